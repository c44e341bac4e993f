// What a screen reader is told of the window: one flat list of nodes, each with its role, its
// name, its box and its states, and the events that take one snapshot of them to the next.
// A platform's tree (ATK on Linux, UI Automation on Windows) maps nodes and events to its own
// objects and signals, and decides nothing itself.
//
// The nodes, by id:
//
//   0  application "Credits"
//   1    window (its description says how to move the credits)
//   2      list "Credits", whose items are the lines: built only when asked for
//   3…       the buttons ("OK"), whose one action clicks them
//   …        the lines' items, children of the list
//   …        the messages the window shows ("Finished With Scrolling"), polite live regions,
//            announced as they come
//
// Boxes are window pixels, counted from the top-left corner of the window's frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/printed_text.h"

namespace accessibility {

using NodeId = std::int64_t;
inline constexpr NodeId kNoNode = -1;

struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Box&) const = default;
};

// A heading is an item of the list too: a section's, over the items after it.
enum class Role { kApplication, kWindow, kList, kListItem, kHeading, kButton, kLabel };

struct Node {
  Role role = Role::kLabel;
  std::string name;
  std::string description;
  Box box;
  bool showing = true;
  bool focused = false;  // where the keyboard goes: the button, the window's only control
  bool live = false;     // a polite live region: readers speak it as it comes
  bool clickable = false;
};

// A text as a reader speaks it: controls left out, a tab read as a space, no space at either
// end. A blank line reads as nothing.
std::string ReadAloud(std::string_view text);

// What does not change while the window shows at one resolution.
struct Content {
  std::string application;  // the application's name
  std::string window;       // the window's
  std::string description;  // how to use it, beyond what it shows
  std::string list;         // the list of lines'
  // The content's texts in reading order, as the canvas printed them, each with the rows it
  // takes of the content, which moves through the window as a whole. Their bytes are the
  // canvas's own, held here.
  std::shared_ptr<const forms::PrintedTexts> texts;
  // The texts that are lines: those that read as something, by their place in `texts`.
  std::vector<std::uint32_t> spoken;
  bool all_spoken = true;     // every text reads as something: `spoken` is left empty
  bool tops_in_order = true;  // the lines go down the content, so a search finds what shows
  int content_width = 0;      // pixels across the content
  Box window_box;             // the window, frame included, at its own origin
  Box client;                 // the area that shows the content
  struct Button {
    std::string name;
    Box box;
  };
  std::vector<Button> buttons;

  // Builds `texts`' lines and order: blank ones left out.
  void TakeTexts(std::shared_ptr<const forms::PrintedTexts> printed);
  std::size_t Lines() const { return all_spoken ? (texts ? texts->texts.size() : 0) : spoken.size(); }
  const forms::PrintedText& Line(std::size_t i) const { return texts->texts[all_spoken ? i : spoken[i]]; }
};

// What shows now.
struct View {
  // Where the content's row 0 is in the window (rows), and its left edge; content rows that
  // show lie within [shown_top, shown_bottom) of the window, none where they are equal.
  double content_top = 0.0;
  int content_left = 0;
  int shown_top = 0;
  int shown_bottom = 0;
  struct Label {
    std::string name;
    Box box;
    bool operator==(const Label&) const = default;
  };
  std::vector<Label> labels;
  std::vector<bool> buttons_shown;  // by button
  std::optional<int> screen_x;      // the window's place on the desktop, where it is known
  std::optional<int> screen_y;
  bool operator==(const View&) const = default;
};

// The window's nodes at one moment. Cheap to copy: the content is shared.
class Snapshot {
 public:
  static constexpr NodeId kApplication = 0;
  static constexpr NodeId kWindow = 1;
  static constexpr NodeId kList = 2;

  Snapshot(std::shared_ptr<const Content> content, View view) : content_(std::move(content)), view_(std::move(view)) {}

  bool Has(NodeId id) const { return id >= 0 && id < LabelId(view_.labels.size()); }
  Node At(NodeId id) const;
  NodeId Parent(NodeId id) const;
  int ChildCount(NodeId id) const;
  NodeId Child(NodeId id, std::int64_t index) const;  // kNoNode past the ends
  std::int64_t IndexInParent(NodeId id) const;

  NodeId ButtonId(std::size_t button) const { return kList + 1 + NodeId(button); }
  NodeId ItemId(std::size_t line) const { return ButtonId(content_->buttons.size()) + NodeId(line); }
  NodeId LabelId(std::size_t label) const { return ItemId(content_->Lines()) + NodeId(label); }
  // The button a node is, if it is one.
  std::optional<std::size_t> ButtonOf(NodeId id) const;

  // The lines that show: [first, last).
  std::pair<std::size_t, std::size_t> ShownLines() const;

  const Content& TheContent() const { return *content_; }
  const View& TheView() const { return view_; }

 private:
  Box LineBox(std::size_t line) const;
  // Where a line is against the part of the window that shows the credits: wholly above it,
  // wholly below it, or (neither, and not empty) showing. The one rule for what shows.
  bool EndsAbove(std::size_t line) const;
  bool StartsBelow(std::size_t line) const;
  bool LineShows(std::size_t line) const;

  std::shared_ptr<const Content> content_;
  View view_;
};

// A change from one snapshot to the next, as readers hear of one.
struct Event {
  enum class Kind {
    kShows,    // the node came into view
    kHides,    // it left the view
    kAdded,    // a new child of `parent`, at `index`
    kRemoved,  // gone from `parent`, where it was at `index` (ids of the snapshot before)
    kRenamed,
  };
  Kind kind;
  NodeId node;
  NodeId parent = kNoNode;
  std::int64_t index = 0;
  bool operator==(const Event&) const = default;
};

// What readers hear between `before` and `after`, which show the same lines (the same
// content, or the same lines built anew at another resolution): lines and buttons that come
// and go from view, messages removed (last first), renamed, and added.
std::vector<Event> Diff(const Snapshot& before, const Snapshot& after);

// The window's side, which a tree calls from its own thread.
class Host {
 public:
  virtual ~Host() = default;
  // Clicks the `button`-th button (Snapshot::ButtonOf), as a click with the pointer would.
  virtual void Click(std::size_t button) = 0;
};

class Tree {
 public:
  virtual ~Tree() = default;
  // What shows now; called on the window's thread after each change, and with the content
  // built anew when the window is.
  virtual void Publish(const Snapshot& snapshot) = 0;
};

}  // namespace accessibility
