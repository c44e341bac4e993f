// A failure report as a message box shows it: the box takes the text as it is, so a long
// path would make it wider than the screen, with the reason off it. Words (a path is one) too
// long for a line keep their start and their end, with "…" between; the rest is wrapped at
// spaces. Standard error keeps the report whole.
#pragma once

#include <string>

namespace forms {

// `report` in lines of at most `width` characters, with no word longer than `longest`.
std::string BoxText(const std::string& report, std::size_t width = 64, std::size_t longest = 60);

}  // namespace forms
