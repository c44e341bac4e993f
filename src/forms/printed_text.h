// The texts a surface has printed, for the form's own use (a window built anew prints its
// lines again from them) and for whoever reads the window out.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

// A text as printed: what it says and the rows it took (pixels). The same text printed again
// over itself, as a shadow is, counts once.
struct PrintedText {
  std::string_view text;
  double top = 0.0;
  double bottom = 0.0;
  bool heading = false;  // a section's heading, which a reader says is one
  bool operator==(const PrintedText& other) const {
    return text == other.text && top == other.top && bottom == other.bottom && heading == other.heading;
  }
};

// In the order printed. The texts' bytes are held with them, not copied: a recording image's
// own store, or what was drawn straight onto pixels. Either only grows, and what it holds
// never moves, so a reader on another thread may keep a list as long as it likes.
struct PrintedTexts {
  std::deque<PrintedText> texts;         // in blocks: a long canvas's list never moves to grow
  std::shared_ptr<const void> recorded;  // the recording's texts, where the list is made from one
  std::shared_ptr<std::deque<std::string>> drawn = std::make_shared<std::deque<std::string>>();
};

}  // namespace forms
