/*
 * Turns the program's arguments into one CommandLine, or into a usage error with its message, and
 * holds the help and version texts. ParseCommandLine walks the arguments once, storing values as
 * it meets them; the tests of which options go together stand after the loop, where the order of
 * the options no longer matters. The small parsers above it take a value whole or refuse it. One
 * table of output formats serves the choice by file ending, the test for alpha and the wording of
 * errors.
 */
#include "credits_window/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>

namespace credits_window {

namespace {

// A lone "-" is not an option by this test, since it has one character only; nor is an empty
// argument.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// `end` in any case: .MP4 is an MP4, as a file manager takes it.
bool EndsWith(const std::string& text, const std::string& end) {
  // Without this test, the iterator below would start before the beginning of a shorter text.
  if (text.size() < end.size()) return false;
  // Only the letters of `text` are lowered, and only A to Z, so `end` must be given in lower case.
  return std::equal(end.begin(), end.end(), text.end() - std::ptrdiff_t(end.size()),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b); });
}

// A number as every option takes it, on every system: decimal digits with an optional
// fraction, nothing before or after (no blank, sign, exponent or 0x).
std::optional<double> Decimal(const std::string& text) {
  const std::size_t point = text.find('.');
  // With no point, `point` is npos and substr gives the whole text.
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  auto digits = [](const std::string& part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // The part before the point has one to nine digits, so ".5" is refused here; the next test
  // refuses "5.", which has a point and no fraction.
  if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(fraction)) return std::nullopt;
  if (point != std::string::npos && fraction.empty()) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);  // digits and a point only: the C locale's reading
}

// A whole number of at most `digits` digits, and nothing else.
std::optional<int> Count(const std::string& text, std::size_t digits = 5) {
  // The limit on length comes before stoi, which throws on a number too large for an int; five
  // digits give 99999 at most. Leading zeros count towards the limit, so "000001" is refused.
  if (text.empty() || text.size() > digits ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoi(text);
}

// Where a sequence's frame number goes: one %d or %0Nd, and no other %.
bool IsFramePattern(const std::string& name) {
  // In credits%04d.png the % is at 7, then come 0, one width digit and d. The width is a single
  // digit from 1 to 9 and needs its 0: %4d and %010d are both refused.
  const std::size_t at = name.find('%');
  if (at == std::string::npos || name.find('%', at + 1) != std::string::npos) return false;
  std::size_t i = at + 1;
  if (i < name.size() && name[i] == '0') {
    ++i;
    if (i >= name.size() || name[i] < '1' || name[i] > '9') return false;
    ++i;
  }
  return i < name.size() && name[i] == 'd';
}

// Returns the error's words, or nothing when `out` names a format; `format` is written only in
// that second case.
std::optional<std::string> FormatOf(const std::string& out, VideoFormat& format) {
  if (out == "-") {  // standard output: raw frames, for a pipe into any encoder
    format = VideoFormat::kY4m;
    return std::nullopt;
  }
  std::string offered;
  for (const OutputFormat& row : OutputFormats()) {
    const bool sequence = row.format == VideoFormat::kPngSequence;
    // The list grows as the loop goes, so when no ending has matched it names every row of the
    // table, for the error at the end.
    offered += std::string(offered.empty() ? "" : ", ") + (sequence ? "a " : "") + row.what;
    if (!EndsWith(out, row.ending)) continue;
    if (sequence && !IsFramePattern(out)) {
      return "a PNG sequence's name holds its frame number: %d or %0Nd, as credits%04d.png";
    }
    format = row.format;
    return std::nullopt;
  }
  return "'" + out + "': --render writes " + offered;
}

// The rates a video takes: the common ones by name, or any fraction N/D of 1 to 1000 frames a second.
bool ParseRate(const std::string& text, RenderChoices& render) {
  // These names stand for exact fractions, 24000/1001 being about 23.976. They are matched first
  // because Count below takes no decimal point and would refuse them.
  static const std::pair<const char*, std::pair<int, int>> kNamed[] = {
      {"23.976", {24000, 1001}}, {"29.97", {30000, 1001}}, {"59.94", {60000, 1001}}};
  for (const auto& [name, rate] : kNamed) {
    if (text == name) {
      std::tie(render.fps_num, render.fps_den) = rate;
      return true;
    }
  }
  const std::size_t slash = text.find('/');
  // Without a slash the whole text is the numerator, over 1: "25" becomes 25/1.
  const std::optional<int> num = Count(text.substr(0, slash));
  const std::optional<int> den = slash == std::string::npos ? std::optional<int>(1) : Count(text.substr(slash + 1));
  // Multiplying instead of dividing keeps the limits exact: 24000/1001 passes because 24000 is at
  // least 1001 and at most 1001000. Count's five digits keep the product below 100 million, well
  // inside an int. The fraction is stored as given, not reduced: 50/2 stays 50 over 2.
  if (!num || !den || *den == 0 || *num == 0 || *num > 1000 * *den || *num < *den) return false;
  render.fps_num = *num;
  render.fps_den = *den;
  return true;
}

// WxH, each even (YUV 4:2:0 halves both) and from 2 to 8192.
bool ParseSize(const std::string& text, RenderChoices& render) {
  // The split is at the first x; a second one lands in the height's text, where Count refuses it.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const std::optional<int> width = Count(text.substr(0, x)), height = Count(text.substr(x + 1));
  auto fits = [](std::optional<int> v) { return v && *v >= 2 && *v <= 8192 && *v % 2 == 0; };
  // Both sides are tested before either is stored, so a refused size leaves `render` as it was.
  if (!fits(width) || !fits(height)) return false;
  render.width = *width;
  render.height = *height;
  return true;
}

// Starts from a fresh CommandLine, so nothing parsed before the error is carried into the result.
CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

std::span<const OutputFormat> OutputFormats() {
  // Static, so that the span returned stays valid after the call. The order of the rows is the
  // order in which messages list the formats.
  static const OutputFormat kFormats[] = {
      {VideoFormat::kMp4, ".mp4", ".mp4 (H.264)", false, true},
      {VideoFormat::kWebm, ".webm", ".webm (VP9)", true, true},
      {VideoFormat::kMov, ".mov", ".mov (ProRes)", true, true},
      {VideoFormat::kY4m, ".y4m", ".y4m (raw frames)", false, false},
      {VideoFormat::kPngSequence, ".png", "PNG sequence (credits%04d.png)", true, false},
  };
  return kFormats;
}

const OutputFormat& FormatInfo(VideoFormat format) {
  for (const OutputFormat& row : OutputFormats()) {
    if (row.format == format) return row;
  }
  // A format with no row falls back to the first one, so the reference returned always has a row
  // behind it.
  return OutputFormats().front();
}

// `arguments` must leave out the program's own name: the loop starts at index 0 and would take
// that name for the FILE.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool file_given = false;
  std::string render_option;  // --fps or --size, where one was given
  bool transparent = false;   // of the window, or of the video
  std::string show_option;    // --speed, --loop, --fullscreen or --monitor
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Inside the loop kUsageError means that the argument is not a known action; the tests near
    // the loop's end read it that way to tell a FILE or an unknown option from an action.
    CommandLine::Action action = CommandLine::Action::kUsageError;
    if (argument == "--help" || argument == "-h") action = CommandLine::Action::kHelp;
    if (argument == "--version") action = CommandLine::Action::kVersion;
    if (argument == "--check") action = CommandLine::Action::kCheck;
    if (argument == "--render") {
      // The next argument is taken as OUT even when it starts with a dash, which lets "--render -"
      // name standard output.
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        return UsageError("--render takes OUT, the file to write");
      }
      // A non-empty `out` shows that --render has come before.
      if (!line.render.out.empty()) return UsageError("--render takes one OUT, not '" + arguments[i + 1] + "' too");
      // Stepping `i` here keeps the loop from reading OUT again as a FILE.
      line.render.out = arguments[++i];
      if (std::optional<std::string> wrong = FormatOf(line.render.out, line.render.format)) {
        return UsageError(*wrong);
      }
      action = CommandLine::Action::kRender;
    }
    if (argument == "--transparent") {
      transparent = true;
      continue;
    }
    if (argument == "--loop") {
      // The last such option is remembered by name, so that the error after the loop can quote it.
      show_option = argument;
      line.showing.loop = true;
      continue;
    }
    if (argument == "--fullscreen") {
      show_option = argument;
      line.showing.full_screen = true;
      continue;
    }
    if (argument == "--monitor") {
      show_option = argument;
      const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
      // Two digits at most, so the numbers run from 1 to 99. Zero is refused, and after the loop 0
      // stands for no monitor given.
      const std::optional<int> monitor = Count(value, 2);
      // Any monitor's number: whether the desktop has it is the desktop's to say, with how many.
      if (!monitor || *monitor < 1) {
        return UsageError("--monitor takes the monitor's number, from 1, not '" + value + "'");
      }
      line.showing.monitor = *monitor;
      continue;
    }
    if (argument == "--speed") {
      show_option = argument;
      const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
      // Text that is no number becomes 0, which lies below the slowest speed, so one test and one
      // message cover both a malformed factor and one out of range. A missing value ends there
      // too, as an empty string.
      const double speed = Decimal(value).value_or(0.0);
      if (!(speed >= Showing::kSlowest && speed <= Showing::kFastest)) {
        return UsageError("--speed takes a factor from 0.25 to 8 (1 is the window's own pace), not '" + value + "'");
      }
      line.showing.speed = speed;
      continue;
    }
    if (argument == "--duration") {
      const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
      const double seconds = Decimal(value).value_or(0.0);
      // Up to a day: a roll fitted to music, not a clock.
      if (!(seconds > 0 && seconds <= 86400)) {
        return UsageError("--duration takes the seconds the roll lasts, as 95 or 62.5, not '" + value + "'");
      }
      // Kept for both the window and the video, because a later argument may still be the --render
      // that decides which of them it is for.
      line.showing.duration = seconds;
      line.render.duration = seconds;
      continue;
    }
    if (argument == "--fps" || argument == "--size") {
      render_option = argument;
      const std::string value = i + 1 < arguments.size() ? arguments[++i] : std::string();
      // A good value goes straight into the render choices, even before any --render has been
      // seen; whether it belongs there is tested after the loop.
      if (argument == "--fps" && !ParseRate(value, line.render)) {
        return UsageError(
            "--fps takes 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 100 or a fraction like 24000/1001, not '" + value +
            "'");
      }
      if (argument == "--size" && !ParseSize(value, line.render)) {
        return UsageError("--size takes WIDTHxHEIGHT, each even, from 2 to 8192, as 1920x1080, not '" + value + "'");
      }
      continue;
    }
    // An empty name must be an error, because a command line without a FILE is a valid one and
    // means the default file. The second half of the test catches the same empty name after "--".
    if (argument.empty() || (argument == "--" && i + 2 == arguments.size() && arguments[i + 1].empty())) {
      // An unset variable, as in `credits --check "$FILE"`: not the file beside the program.
      return UsageError("an empty FILE name");
    }
    if (argument == "--") {  // what follows is a file, whatever its name
      if (i + 2 != arguments.size() || file_given) return UsageError("-- takes one FILE");
      line.file = arguments[i + 1];
      return line;
    }
    // Options that take a value, and the plain switches, have already gone on to the next
    // argument, so only actions, files and unknown options get this far.
    if (action == CommandLine::Action::kUsageError && !IsOption(argument)) {
      if (file_given) return UsageError("a second FILE, '" + argument + "': one file at a time");
      line.file = argument;
      file_given = true;
      continue;
    }
    if (action == CommandLine::Action::kUsageError) return UsageError("unknown option '" + argument + "'");
    // kShow counts here as no action chosen yet. The same action twice passes, as in "--check
    // --check"; two different ones do not.
    if (line.action != CommandLine::Action::kShow && line.action != action) {
      return UsageError("--check, --render, --help and --version go one at a time");
    }
    line.action = action;
  }
  // Tested only now, so that "--fps 25 --render out.mp4" is as good as the other order.
  if (!render_option.empty() && line.action != CommandLine::Action::kRender) {
    return UsageError(render_option + " goes with --render");
  }
  if (!show_option.empty() && line.action != CommandLine::Action::kShow) {
    return UsageError(show_option + " goes with the window, not with --check or --render");
  }
  // A monitor number is kept without asking for the full screen, so it needs --fullscreen beside
  // it.
  if (line.showing.monitor != 0 && !line.showing.full_screen) return UsageError("--monitor goes with --fullscreen");
  // --fullscreen with another action has been refused above, so a duration that passes here
  // belongs to a full-screen window or to a video.
  if (line.showing.duration > 0 && !line.showing.full_screen && line.action != CommandLine::Action::kRender) {
    return UsageError("--duration goes with --fullscreen or --render: a window keeps its own pace");
  }
  // The speed is compared by value, so "--speed 1" beside a duration passes: it changes nothing
  // about the pace.
  if (line.showing.duration > 0 && line.showing.speed != 1.0) {
    return UsageError("--duration and --speed go one at a time: the duration sets the pace");
  }
  if (transparent && line.action != CommandLine::Action::kShow && line.action != CommandLine::Action::kRender) {
    return UsageError("--transparent goes with the window or with --render");
  }
  // One switch serves two places: the final action decides whether the video or the window gets
  // it, and never both.
  line.render.transparent = transparent && line.action == CommandLine::Action::kRender;
  line.showing.transparent = transparent && line.action == CommandLine::Action::kShow;
  // The format was set when --render was parsed, so it can be looked up here. With an .mp4 the
  // message names the endings that do carry alpha, gathered from the table, so a row added there
  // appears without a change here.
  if (line.render.transparent && !FormatInfo(line.render.format).alpha) {
    std::string with;
    for (const OutputFormat& row : OutputFormats()) {
      if (row.alpha) with += std::string(with.empty() ? "" : ", ") + row.ending;
    }
    return UsageError("--transparent needs a format with alpha (" + with + "): " + FormatInfo(line.render.format).what +
                      " has none");
  }
  // Tested by `file_given` and after the loop, so the file may stand before or after the option.
  if (file_given && (line.action == CommandLine::Action::kHelp || line.action == CommandLine::Action::kVersion)) {
    return UsageError("'" + line.file + "': --help and --version take no FILE");
  }
  return line;
}

std::string Usage(const std::string& name) {
  // The 8 is the length of "Usage: " and the blank after the name: for a seven-letter name that
  // makes 15 spaces, which puts the continuation under the first option.
  const std::string more(name.size() + 8, ' ');  // a usage line's continuation, under its options
  // The limits and endings in this text are written out by hand, not taken from the parsers or the
  // format table, so a change to a range, a rate or a format above needs the same change here.
  return "Usage: " + name + " [--fullscreen [--monitor N] [--duration SECONDS]] [--speed FACTOR]\n" + more +
         "[--loop] [--transparent] [FILE]\n" + "       " + name + " --check [FILE]\n" + "       " + name +
         " --render OUT [--fps RATE] [--size WxH] [--duration SECONDS]\n" + more + "[--transparent] [FILE]\n" +
         "       " + name + " --help | --version\n" +
         "Shows the credits of FILE (by default about.txt, in the program's own folder) rising\n"
         "through a small window; \"OK\" ends it. A FILE whose name ends .csv (or .tsv, with\n"
         "tabs) is a table, as a spreadsheet saves one: its first row names the columns Head\n"
         "(a section heading), Role, Name (several lines: one name a line) and Gap (empty lines\n"
         "before the row), in any order; any other FILE is a count line and one line a line.\n"
         "\n"
         "  --check    report every line (or a table's row) of FILE that will not show as meant\n"
         "             (\"FILE:LINE: ...\"),\n"
         "             judged by this machine's fonts, with no window; status 0 when nothing is\n"
         "             found, 1 when something is, 2 when FILE cannot be read\n"
         "  --render OUT\n"
         "             write the scroll to OUT with no window: OUT.mp4 (H.264), OUT.webm\n"
         "             (VP9), OUT.mov (ProRes 422 HQ), OUT.y4m (raw frames, for any encoder;\n"
         "             - writes them to standard output) or a PNG sequence (credits%04d.png):\n"
         "             the window enlarged to the frame, every frame moving the same whole\n"
         "             pixels, the end message held 2 s\n"
         "  --fps RATE 23.976, 24, 25, 29.97, 30, 50 (the default), 59.94, 60, 100, or N/D\n"
         "  --size WxH the frame's size, 1920x1080 by default; the window's client area is\n"
         "             drawn at the resolution that fits it, centred\n"
         "  --duration SECONDS\n"
         "             with --render or --fullscreen, fit the roll to SECONDS (to the music):\n"
         "             the pace that ends the scroll in time, the end message held for the rest\n"
         "  --transparent\n"
         "             a window the desktop shows through where it composites (Wayland,\n"
         "             Windows, X11 with a compositing manager): only the lines, their\n"
         "             shadows, the message and \"OK\" drawn; with --render,\n"
         "             leave the background transparent (.webm, .mov and PNG), to lay the\n"
         "             credits over footage\n"
         "  --fullscreen\n"
         "             fill the monitor that holds the pointer, the credits at its height;\n"
         "             the pointer and \"OK\" show while the pointer moves\n"
         "  --monitor N\n"
         "             with --fullscreen, fill monitor N (from 1) instead\n"
         "  --speed FACTOR\n"
         "             scroll FACTOR times the window's own pace, from 0.25 to 8\n"
         "  --loop     after the end message has shown two seconds, rise again, until \"OK\"\n"
         "  --help     print this help and exit\n"
         "  --version  print the version and exit\n"
         "\n"
         "In the window: P or Pause pauses the scroll and resumes it; Up and Down move the\n"
         "credits a line, Page Up and Page Down a window's height, the mouse wheel a few lines,\n"
         "Home to the first line and End to the end (each move pauses); + and - double and halve\n"
         "the speed, 0 brings it back; F11 fills the monitor and leaves it; Escape ends the\n"
         "program, as \"OK\" does; Return and Space click \"OK\".\n";
}

// CREDITS_VERSION must be something that can be joined to a std::string, such as a string literal.
std::string VersionLine() { return std::string("credits ") + CREDITS_VERSION; }

}  // namespace credits_window
