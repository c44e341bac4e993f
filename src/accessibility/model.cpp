/*
 * Presents the window's content and current view as a tree of numbered nodes, and works out what
 * changed between two such snapshots. The application holds the window, which holds the list, then
 * the buttons, then the labels; the list holds the lines. A node's kind and position come from the
 * range its id falls in, with button ids below item ids and item ids below label ids, so the order
 * of the tests on ids matters. Names and boxes are worked out when At is called, and Diff compares
 * the shown ranges, buttons and labels of two snapshots to yield events.
 */
#include "accessibility/model.h"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "base/utf8.h"

namespace accessibility {

namespace {

// Whether ReadAloud(text) is empty, without building it.
bool Silent(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = base::NextCodePoint(text, at);
    if (cp != U' ' && cp != U'\t' && !base::IsSilentControl(cp)) return false;
  }
  return true;
}

}  // namespace

// What the window draws, said: the characters that draw nothing left out (as the window
// leaves them out), a tab a blank, and no blanks at either end.
std::string ReadAloud(std::string_view text) {
  std::string spoken;
  spoken.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // The start is kept so that a character's own bytes are copied as they stand, not encoded
    // again.
    const std::size_t from = at;
    const char32_t cp = base::NextCodePoint(text, at);
    if (cp == U'\t') {
      spoken += ' ';
    } else if (!base::IsSilentControl(cp)) {
      spoken.append(text.substr(from, at - from));
    }
  }
  const std::size_t first = spoken.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return spoken.substr(first, spoken.find_last_not_of(' ') - first + 1);
}

// Needs a non-null pointer. `spoken` holds the indices of the texts that say something, but stays
// empty while all of them do, so the usual case costs no list.
void Content::TakeTexts(std::shared_ptr<const forms::PrintedTexts> printed) {
  texts = std::move(printed);
  spoken.clear();
  all_spoken = true;
  const auto& all = texts->texts;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!Silent(all[i].text)) {
      if (!all_spoken) spoken.push_back(std::uint32_t(i));
      continue;
    }
    // The first silent text ends the shortcut, and the indices before it are filled in. For "A",
    // "", "B" this adds 0 at the second text, and the third then adds 2.
    if (all_spoken) {
      for (std::size_t j = 0; j < i; ++j) spoken.push_back(std::uint32_t(j));
      all_spoken = false;
    }
  }
  // Tops and bottoms must both never decrease, because ShownLines searches by halves on each of
  // them.
  tops_in_order = true;
  for (std::size_t i = 1; i < Lines(); ++i) {
    if (Line(i).top < Line(i - 1).top || Line(i).bottom < Line(i - 1).bottom) tops_in_order = false;
  }
}

std::optional<std::size_t> Snapshot::ButtonOf(NodeId id) const {
  if (id < ButtonId(0) || id >= ItemId(0)) return std::nullopt;
  return std::size_t(id - ButtonId(0));
}

NodeId Snapshot::Parent(NodeId id) const {
  if (!Has(id) || id == kApplication) return kNoNode;
  if (id == kWindow) return kApplication;
  if (id >= ItemId(0) && id < LabelId(0)) return kList;
  return kWindow;
}

int Snapshot::ChildCount(NodeId id) const {
  switch (id) {
    case kApplication:
      return 1;
    case kWindow:
      return int(1 + content_->buttons.size() + view_.labels.size());
    case kList:
      // The count is an int, so a longer list is capped.
      return int(std::min<std::size_t>(content_->Lines(), INT32_MAX));
    default:
      return 0;
  }
}

NodeId Snapshot::Child(NodeId id, std::int64_t index) const {
  // Also turns away negative indices before the casts below, and ids without children, whose count
  // is 0.
  if (index < 0 || index >= ChildCount(id)) return kNoNode;
  switch (id) {
    case kApplication:
      return kWindow;
    case kWindow:
      // With two buttons and one label, index 0 is the list, 1 and 2 are the buttons and 3 is the
      // label. IndexInParent is the inverse and must keep the same order.
      if (index == 0) return kList;
      if (std::size_t(index - 1) < content_->buttons.size()) return ButtonId(std::size_t(index - 1));
      return LabelId(std::size_t(index - 1) - content_->buttons.size());
    case kList:
      return ItemId(std::size_t(index));
    default:
      return kNoNode;
  }
}

std::int64_t Snapshot::IndexInParent(NodeId id) const {
  if (!Has(id) || id == kApplication) return -1;
  if (id == kWindow || id == kList) return 0;
  if (id >= LabelId(0)) return 1 + std::int64_t(content_->buttons.size()) + (id - LabelId(0));
  if (id >= ItemId(0)) return id - ItemId(0);
  return 1 + (id - ButtonId(0));
}

Box Snapshot::LineBox(std::size_t line) const {
  const forms::PrintedText& text = content_->Line(line);
  const double top = std::floor(text.top + view_.content_top);
  // The height comes from the line alone, not from its rounded ends, so it stays the same as the
  // content moves by parts of a row.
  return {view_.content_left, int(top), content_->content_width, int(std::ceil(text.bottom - text.top))};
}

bool Snapshot::EndsAbove(std::size_t line) const {
  // A line that ends exactly on shown_top has no row in view, as shown rows start there.
  return content_->Line(line).bottom + view_.content_top <= view_.shown_top;
}

bool Snapshot::StartsBelow(std::size_t line) const {
  return content_->Line(line).top + view_.content_top >= view_.shown_bottom;
}

bool Snapshot::LineShows(std::size_t line) const {
  const forms::PrintedText& text = content_->Line(line);
  // A line without height never shows, even within the shown rows.
  return text.bottom > text.top && !EndsAbove(line) && !StartsBelow(line);
}

Node Snapshot::At(NodeId id) const {
  Node node;
  if (!Has(id)) return node;
  const Content& content = *content_;
  if (id == kApplication || id == kWindow) {
    node.role = id == kApplication ? Role::kApplication : Role::kWindow;
    node.name = id == kApplication ? content.application : content.window;
    if (id == kWindow) node.description = content.description;
    node.box = content.window_box;
  } else if (id == kList) {
    node.role = Role::kList;
    node.name = content.list;
    node.box = content.client;
  } else if (const std::optional<std::size_t> button = ButtonOf(id)) {
    node.role = Role::kButton;
    node.name = content.buttons[*button].name;
    node.box = content.buttons[*button].box;
    // A button that buttons_shown has no entry for counts as showing.
    node.showing = *button >= view_.buttons_shown.size() || view_.buttons_shown[*button];
    node.focused = true;
    node.clickable = true;
  } else if (id < LabelId(0)) {
    const std::size_t line = std::size_t(id - ItemId(0));
    node.role = content.Line(line).heading ? Role::kHeading : Role::kListItem;
    node.name = ReadAloud(content.Line(line).text);
    node.box = LineBox(line);
    node.showing = LineShows(line);
  } else {
    const View::Label& label = view_.labels[std::size_t(id - LabelId(0))];
    node.role = Role::kLabel;
    node.name = label.name;
    node.box = label.box;
    node.live = true;
  }
  return node;
}

std::pair<std::size_t, std::size_t> Snapshot::ShownLines() const {
  const Content& content = *content_;
  if (view_.shown_bottom <= view_.shown_top) return {0, 0};
  if (!content.tops_in_order) {
    // These starting values leave first >= last if no line shows, which gives the empty range.
    std::size_t first = content.Lines(), last = 0;
    for (std::size_t i = 0; i < content.Lines(); ++i) {
      if (LineShows(i)) {
        first = std::min(first, i);
        last = i + 1;
      }
    }
    return first < last ? std::pair{first, last} : std::pair{std::size_t{0}, std::size_t{0}};
  }
  const auto lines = std::views::iota(std::size_t{0}, content.Lines());
  const auto first = std::ranges::partition_point(lines, [&](std::size_t i) { return EndsAbove(i); });
  const auto last = std::ranges::partition_point(std::ranges::subrange(first, lines.end()),
                                                 [&](std::size_t i) { return !StartsBelow(i); });
  return {std::size_t(first - lines.begin()), std::size_t(last - lines.begin())};
}

std::vector<Event> Diff(const Snapshot& before, const Snapshot& after) {
  std::vector<Event> events;
  // Lines: those that left the view, then those that came in. Ranges of shown lines overlap
  // as a rule, so this is the few at either end.
  const auto [was_first, was_last] = before.ShownLines();
  const auto [first, last] = after.ShownLines();
  // Lines are matched by index and take their ids from `after`, so both snapshots must hold the
  // same lines. A range with from >= to tells nothing.
  auto tell = [&](std::size_t from, std::size_t to, Event::Kind kind) {
    for (std::size_t i = from; i < to; ++i) events.push_back({kind, after.ItemId(i)});
  };
  // Ranges that do not meet are told whole. This also covers an empty one, such as {0, 0} when
  // nothing showed before.
  if (last <= was_first || first >= was_last) {
    tell(was_first, was_last, Event::Kind::kHides);
    tell(first, last, Event::Kind::kShows);
  } else {
    // From [2, 6) to [4, 8), this hides 2 and 3 and the last call shows 6 and 7; the two calls
    // between get empty ranges.
    tell(was_first, std::min(first, was_last), Event::Kind::kHides);
    tell(std::max(last, was_first), was_last, Event::Kind::kHides);
    tell(first, std::min(was_first, last), Event::Kind::kShows);
    tell(std::max(was_last, first), last, Event::Kind::kShows);
  }
  for (std::size_t i = 0; i < after.TheContent().buttons.size(); ++i) {
    const NodeId id = after.ButtonId(i);
    // A button that `before` did not have counts as not showing, so it is told only if it shows
    // now.
    const bool was = before.Has(id) && before.At(id).showing, is = after.At(id).showing;
    if (was != is) events.push_back({is ? Event::Kind::kShows : Event::Kind::kHides, id});
  }
  // Messages come and go with the window's own texts.
  const std::vector<View::Label>& had = before.TheView().labels;
  const std::vector<View::Label>& has = after.TheView().labels;
  // Removed from the end, so that each index still holds when its event is handled: from three
  // labels to one, label 2 goes before label 1.
  for (std::size_t i = had.size(); i > has.size(); --i) {
    const NodeId gone = before.LabelId(i - 1);
    events.push_back({Event::Kind::kRemoved, gone, Snapshot::kWindow, before.IndexInParent(gone)});
  }
  // Labels are matched by position, so a new text in an old place is a rename, and a change of box
  // alone yields no event.
  for (std::size_t i = 0; i < has.size(); ++i) {
    const NodeId id = after.LabelId(i);
    if (i >= had.size()) {
      events.push_back({Event::Kind::kAdded, id, Snapshot::kWindow, after.IndexInParent(id)});
    } else if (had[i].name != has[i].name) {
      events.push_back({Event::Kind::kRenamed, id});
    }
  }
  return events;
}

}  // namespace accessibility
