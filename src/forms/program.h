// How the program ends.
#pragma once

namespace forms {

// Thrown by End and caught only by the run time, which closes the window and exits with
// status 0. It is not a failure, so it does not derive from Failure.
struct EndRequest {};

// Stops the program at once: nothing after the call runs, and no further events arrive.
[[noreturn]] void End();

}  // namespace forms
