// What a screen reader is told of the window, in plain values: the content once, as the
// window shows, then each change of what shows. A platform's accessibility tree (ATK on
// Linux, UI Automation on Windows) is built from these and keeps to them.
//
// Positions are window pixels, counted from the top-left corner of the window's frame.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace accessibility {

// A text line of the window's content as it is read: its name, and the rows it takes of the
// content, which moves through the window as a whole.
struct Line {
  std::string name;
  double top = 0.0;
  double bottom = 0.0;
};

struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Box&) const = default;
};

// A text the window shows on its own (a message), and a button.
struct Label {
  std::string name;
  Box box;
  bool operator==(const Label&) const = default;
};
struct Button {
  std::string name;
  Box box;
};

// What does not change while the window shows.
struct Content {
  std::string application;  // the application's name
  std::string window;       // the window's
  std::string description;  // how to use it, beyond what it shows
  std::string list;         // the list of lines'
  std::vector<Line> lines;  // in reading order, blank lines left out
  int content_width = 0;    // pixels across the content
  Box window_box;           // the window, frame included, at its own origin
  Box client;               // the area that shows the content
  std::vector<Button> buttons;
};

// What shows now.
struct View {
  // Where the content's row 0 is in the window (rows), and its left edge; content rows that
  // show lie within [shown_top, shown_bottom) of the window, none where they are equal.
  double content_top = 0.0;
  int content_left = 0;
  int shown_top = 0;
  int shown_bottom = 0;
  std::vector<Label> labels;
  std::optional<int> screen_x;  // the window's place on the desktop, where it is known
  std::optional<int> screen_y;
  bool operator==(const View&) const = default;
};

// The window's side, which a tree calls from its own thread.
class Host {
 public:
  virtual ~Host() = default;
  // Clicks the `index`-th button, as a click with the pointer would.
  virtual void Click(int index) = 0;
};

class Tree {
 public:
  virtual ~Tree() = default;
  // What shows now; called on the window's thread, after each change.
  virtual void Publish(const View& view) = 0;
  // The window was built anew (another resolution): the same lines, in new places.
  virtual void Renew(const Content& content) = 0;
};

// Whether a line shows: any of its rows within the window's shown rows.
inline bool Shows(const Line& line, const View& view) {
  const double top = line.top + view.content_top, bottom = line.bottom + view.content_top;
  return bottom > view.shown_top && top < view.shown_bottom && bottom > top;
}

}  // namespace accessibility
