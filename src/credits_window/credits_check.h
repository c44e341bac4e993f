// `credits --check`: a credits file judged as the window would show it, with no window. The
// same reader and decoding, the canvas's font at 96 dpi and its widths, on this machine's
// fonts: each line that will not show as meant is one report, "FILE:LINE: message" (the count
// line is line 1), then one summary line.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "forms/controls.h"

namespace credits_window {

inline constexpr double kCanvasMaxHeight = forms::PictureBox::kMaxHeight;

// Writes the reports and the summary of `file` (named `shown_as` in them) to `out`, and where
// `progress` is set, how far it has got to `errors`. Returns the exit status: 0 when nothing
// was found, 1 when something was, 2 when the file cannot be read (the reason on `errors`).
// `max_height` is the most the canvas can take, as the window's canvas has it.
// A file's name as a report gives it: as given, or quoted where it holds a control character
// (a newline would split a report line, an escape sequence act on the reader's terminal).
std::string ShownAs(const std::string& name);

int CheckCredits(const std::filesystem::path& file, const std::string& shown_as, std::ostream& out,
                 std::ostream& errors, bool progress, double max_height = kCanvasMaxHeight);

}  // namespace credits_window
