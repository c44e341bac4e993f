// What showing the failure report in a box needs of the process, on Linux: the box is a
// library's, run in a child process that it forks, with its own event loop and the
// environment's locale.
#pragma once

namespace os {

// A report written to a standard error whose reader has gone must not kill the program
// before its box shows: SIGPIPE is ignored, and a write's error with it. Call at start.
void IgnoreBrokenPipes();

// Children forked from now on end with the program: a quit signal that ends it while the
// box is up takes the box, in its child, with it.
void EndChildrenWithProgram();

// The box draws its text in the character set of the environment's locale, and stops at
// the first character that set lacks (a folder named in another script, under LANG=C). Where
// that locale's set is not UTF-8, the box's child takes C.UTF-8: the report is UTF-8.
void GiveChildrenUtf8();

}  // namespace os
