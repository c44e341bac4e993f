#include "accessibility/tree_bridge.h"

#include <gtest/gtest.h>

#include "backends/offscreen/offscreen_platform.h"
#include "credits_window/frm_vesk.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;
using accessibility::ReadAloud;

TEST(ReadAloud, LeavesOutControlsAndBlankEnds) {
  const struct {
    std::string text, spoken;
  } cases[] = {
      {"Ada Lovelace", "Ada Lovelace"},
      {"  Ada\t Lovelace  ", "Ada  Lovelace"},
      {"Ada\x01\x1b\x7f Lovelace", "Ada Lovelace"},
      {"Ada\xc2\x85"
       " Lovelace",
       "Ada Lovelace"},  // C1 NEXT LINE
      {"\xc2\xa0"
       "Ada",
       "\xc2\xa0"
       "Ada"},                                                   // a no-break space is text
      {"\xd7\xa9\xd7\xa8\xd7\x94", "\xd7\xa9\xd7\xa8\xd7\x94"},  // right to left, as stored
      {"Ada\xe2\x80\xa8Lovelace\xe2\x80\xa9", "AdaLovelace"},    // the separators the window draws as nothing
      {"", ""},
      {" \t \x02 ", ""},
      {"\xe2\x80\xa9 ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAloud(c.text), c.spoken) << c.text;
}

// Nodes for hand-made snapshots: lines of 10 rows each at the given tops, one button.
std::shared_ptr<accessibility::Content> ContentWithLines(const std::vector<std::pair<std::string, double>>& lines) {
  auto printed = std::make_shared<forms::PrintedTexts>();
  for (const auto& [text, top] : lines) {
    printed->drawn->push_back(text);
    printed->texts.push_back({printed->drawn->back(), top, top + 10});
  }
  auto content = std::make_shared<accessibility::Content>();
  content->buttons.push_back({"OK", {3, 250, 30, 20}});
  content->TakeTexts(printed);
  return content;
}

std::string Describe(const accessibility::Snapshot& snapshot, const accessibility::Event& event) {
  static const char* const kinds[] = {"shows", "hides", "added", "removed", "renamed"};
  std::string said = std::string(kinds[int(event.kind)]) + " " + snapshot.At(event.node).name;
  if (event.parent != accessibility::kNoNode) said += " at " + std::to_string(event.index);
  return said;
}

// Lines that read as nothing are no items; the items' order is the printed order, and a line
// said twice is two items.
TEST(Snapshot, LinesAreTheTextsThatReadAsSomething) {
  auto content = ContentWithLines({{"Ada", 0}, {" \t", 13}, {"Ada", 26}, {"", 39}, {"Grace", 52}});
  const accessibility::Snapshot snapshot(content, {});
  ASSERT_EQ(snapshot.ChildCount(accessibility::Snapshot::kList), 3);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    const accessibility::NodeId item = snapshot.Child(accessibility::Snapshot::kList, i);
    EXPECT_EQ(snapshot.Parent(item), accessibility::Snapshot::kList);
    EXPECT_EQ(snapshot.IndexInParent(item), i);
    names.push_back(snapshot.At(item).name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Ada", "Ada", "Grace"}));
  EXPECT_EQ(snapshot.At(snapshot.Child(accessibility::Snapshot::kList, 2)).box.top, 52);
  // The window holds the list, then the button, then the messages.
  const accessibility::NodeId button = snapshot.Child(accessibility::Snapshot::kWindow, 1);
  EXPECT_EQ(snapshot.At(button).role, accessibility::Role::kButton);
  EXPECT_TRUE(snapshot.At(button).clickable);
  EXPECT_EQ(snapshot.ButtonOf(button), 0u);
  EXPECT_EQ(snapshot.Child(accessibility::Snapshot::kWindow, 2), accessibility::kNoNode);
}

// What readers hear from one snapshot to the next: lines that leave the view and come into it
// (at either end of a move, or all of them after a jump), the button shown and hidden, and
// messages removed, renamed and added.
TEST(Diff, TellsWhatCameAndWent) {
  auto content = ContentWithLines({{"A", 0}, {"B", 10}, {"C", 20}, {"D", 30}, {"E", 40}});
  auto view = [](double content_top, std::vector<std::string> labels = {}, bool button = true) {
    accessibility::View v;
    v.content_top = content_top;
    v.shown_top = 0;
    v.shown_bottom = 25;  // a window 25 rows high
    for (std::string& name : labels) v.labels.push_back({std::move(name), {}});
    v.buttons_shown = {button};
    return v;
  };
  const struct {
    accessibility::View before, after;
    std::vector<std::string> heard;
  } cases[] = {
      {view(0), view(0), {}},
      {view(0), view(-10), {"hides A", "shows D"}},                                   // up a line: A goes, D comes
      {view(-10), view(0), {"hides D", "shows A"}},                                   // and back
      {view(0), view(-30), {"hides A", "hides B", "hides C", "shows D", "shows E"}},  // a jump
      {view(0), view(0, {}, false), {"hides OK"}},
      {view(0, {}, false), view(0), {"shows OK"}},  // shown again: the pointer moved, filling a monitor
      {view(-60), view(-60, {"Finished"}), {"added Finished at 2"}},
      {view(-60, {"Finished"}), view(-60, {"Done"}), {"renamed Done"}},
      {view(-60, {"One", "Two"}), view(-60), {"removed Two at 3", "removed One at 2"}},
  };
  for (const auto& c : cases) {
    const accessibility::Snapshot before(content, c.before), after(content, c.after);
    std::vector<std::string> heard;
    for (const accessibility::Event& event : accessibility::Diff(before, after)) {
      heard.push_back(Describe(event.kind == accessibility::Event::Kind::kRemoved ? before : after, event));
    }
    EXPECT_EQ(heard, c.heard) << "from " << c.before.content_top << " to " << c.after.content_top;
  }
}

// A tree that keeps what it is told.
struct Recorded {
  std::vector<accessibility::Snapshot> snapshots;
  accessibility::Host* host = nullptr;
};

class RecordingTree : public accessibility::Tree {
 public:
  explicit RecordingTree(Recorded& recorded) : recorded_(recorded) {}
  void Publish(const accessibility::Snapshot& snapshot) override { recorded_.snapshots.push_back(snapshot); }

 private:
  Recorded& recorded_;
};

struct ReadRun {
  // `named`, where given, is the file's name, shown in place of about.txt.
  explicit ReadRun(const std::string& credits, bool listening, const std::string& named = "") {
    if (named.empty()) {
      folder.WriteCredits(credits);
    } else {
      file = folder.Write(named, credits);
    }
    reading = std::make_unique<accessibility::TreeBridge>(
        "Credits", [listening] { return listening; },
        [this](const accessibility::Snapshot& first, accessibility::Host& host, forms::Platform&) {
          recorded.snapshots.push_back(first);
          recorded.host = &host;
          return std::make_unique<RecordingTree>(recorded);
        });
    loop.SetAccessibilityBridge(reading.get());
    loop.Start();
  }
  const accessibility::Snapshot& Last() const { return recorded.snapshots.back(); }
  // The names of the lines that show in the last snapshot.
  std::vector<std::string> Showing() const {
    std::vector<std::string> names;
    const auto [first, last] = Last().ShownLines();
    for (std::size_t i = first; i < last; ++i) names.push_back(Last().At(Last().ItemId(i)).name);
    return names;
  }
  // What a reader heard from the first snapshot to the last, told one by one.
  std::vector<std::string> Heard() const {
    std::vector<std::string> heard;
    for (std::size_t i = 1; i < recorded.snapshots.size(); ++i) {
      const accessibility::Snapshot &before = recorded.snapshots[i - 1], &after = recorded.snapshots[i];
      for (const accessibility::Event& event : accessibility::Diff(before, after)) {
        heard.push_back(Describe(event.kind == accessibility::Event::Kind::kRemoved ? before : after, event));
      }
    }
    return heard;
  }

  testing_support::ScratchFolder folder;
  std::filesystem::path file;
  backends::OffscreenPlatform offscreen;
  frmVesk* form = nullptr;
  Recorded recorded;
  std::unique_ptr<accessibility::TreeBridge> reading;
  forms::EventLoop loop{offscreen, [this](const forms::Screen& screen) {
                          auto made = std::make_unique<frmVesk>(folder.Path(), screen, file);
                          form = made.get();
                          return made;
                        }};
};

// A table is read as its makers wrote it: a heading as a heading, a role and all its names as
// one item, "Role: Name, Name", across the rows they take, and names alone as lines.
TEST(TreeBridge, ATableReadsAsHeadingsAndRolesWithTheirNames) {
  ReadRun run(
      "Head,Role,Name\nCast,,\n,Villagers,\"Ada Marsh\nBen Okafor\"\n,,Chloe Lindqvist\n,Keeper,Dmitri\n,,\n,,Thanks\n",
      true, "credits.csv");
  run.offscreen.RunUntil(run.loop, 0ms);
  ASSERT_FALSE(run.recorded.snapshots.empty());
  const accessibility::Snapshot& first = run.recorded.snapshots.front();
  using accessibility::Role;
  using accessibility::Snapshot;
  const struct {
    std::string name;
    Role role;
  } items[] = {{"Cast", Role::kHeading},
               {"Villagers: Ada Marsh, Ben Okafor, Chloe Lindqvist", Role::kListItem},
               {"Keeper: Dmitri", Role::kListItem},
               {"Thanks", Role::kListItem}};
  ASSERT_EQ(first.ChildCount(Snapshot::kList), int(std::size(items)));
  for (int i = 0; i < int(std::size(items)); ++i) {
    const accessibility::Node node = first.At(first.Child(Snapshot::kList, i));
    EXPECT_EQ(node.name, items[i].name);
    EXPECT_EQ(node.role, items[i].role) << items[i].name;
  }
  // The villagers' item takes the rows of their three names.
  const double step = run.form->P1.TextHeight("Test Height") + 3;
  EXPECT_GT(first.At(first.Child(Snapshot::kList, 1)).box.height, 2 * step);
}

TEST(TreeBridge, NobodyListeningBuildsNoTree) {
  ReadRun run("2\nAda\nGrace\n", false);
  run.offscreen.RunUntil(run.loop, 20ms);
  EXPECT_TRUE(run.recorded.snapshots.empty());
}

// The lines as printed, each once though drawn four times, blank ones left out, each taking
// one line step of the canvas, and a line said twice in a row twice; the button; the window's
// frame around the client area.
TEST(TreeBridge, ContentIsTheLinesInOrder) {
  ReadRun run("5\nAda\n\n  \nGrace\tHopper\nGrace\tHopper\n", true);
  run.offscreen.RunUntil(run.loop, 0ms);
  ASSERT_FALSE(run.recorded.snapshots.empty());
  const accessibility::Snapshot& first = run.recorded.snapshots.front();
  using accessibility::Snapshot;
  EXPECT_EQ(first.At(Snapshot::kApplication).name, "Credits");
  EXPECT_EQ(first.At(Snapshot::kList).name, "Credits");
  ASSERT_EQ(first.ChildCount(Snapshot::kList), 3);
  const double step = run.form->P1.TextHeight("Test Height") + 3;
  const struct {
    std::string name;
    double top;
  } lines[] = {{"Ada", 0}, {"Grace Hopper", 3 * step}, {"Grace Hopper", 4 * step}};
  for (int i = 0; i < 3; ++i) {
    const forms::PrintedText& line = first.TheContent().Line(std::size_t(i));
    EXPECT_EQ(first.At(first.ItemId(std::size_t(i))).name, lines[i].name);
    EXPECT_EQ(line.top, lines[i].top) << lines[i].name;
    EXPECT_EQ(line.bottom, lines[i].top + step) << "three shadow rows below a text line";
  }
  const accessibility::Node button = first.At(first.ButtonId(0));
  EXPECT_EQ(button.name, "OK");
  EXPECT_TRUE(button.focused);
  const accessibility::Node window = first.At(Snapshot::kWindow);
  EXPECT_EQ(window.box, (accessibility::Box{0, 0, 452, 276}));
  EXPECT_EQ(first.At(Snapshot::kList).box, (accessibility::Box{3, 3, 446, 270}));
  EXPECT_NE(window.description.find("Pause"), std::string::npos);
}

// The credits rise from below the window, a row a tick; what shows follows them, and once
// they have gone the end message is a polite live region. Home brings the first line to the
// window's top, End past the last.
TEST(TreeBridge, ViewFollowsTheScroll) {
  ReadRun run("3\nAda\nGrace\nHedy\n", true);
  run.offscreen.SetWindowOrigin(forms::Point{100, 50});
  run.offscreen.RunUntil(run.loop, 0ms);
  EXPECT_TRUE(run.Showing().empty());

  // The first tick copies the canvas just below the window; the second brings its top row in.
  run.offscreen.RunUntil(run.loop, 10ms);
  EXPECT_TRUE(run.Showing().empty());
  run.offscreen.RunUntil(run.loop, 20ms);
  EXPECT_EQ(run.Last().TheView().shown_top, 3 + 269);
  EXPECT_EQ(run.Showing(), std::vector<std::string>{"Ada"});
  EXPECT_EQ(run.Last().At(run.Last().ItemId(0)).box.top, 3 + 269);
  EXPECT_EQ(run.Last().TheView().screen_x, 100);
  EXPECT_EQ(run.Last().TheView().screen_y, 50);

  const double step = run.form->P1.TextHeight("Test Height") + 3;
  run.offscreen.RunUntil(run.loop, 10ms * int(step + 2));
  EXPECT_EQ(run.Showing(), (std::vector<std::string>{"Ada", "Grace"}));

  const std::size_t snapshots = run.recorded.snapshots.size();
  run.offscreen.RunUntil(run.loop, 10ms * int(step + 2));  // nothing new: nothing told
  EXPECT_EQ(run.recorded.snapshots.size(), snapshots);

  run.offscreen.Script(run.offscreen.Elapsed(), {.kind = forms::InputKind::kKeyDown, .key = forms::KeyName::kHome});
  run.offscreen.RunUntil(run.loop, run.offscreen.Elapsed());
  EXPECT_EQ(run.Showing(), (std::vector<std::string>{"Ada", "Grace", "Hedy"}));

  run.offscreen.Script(run.offscreen.Elapsed(), {.kind = forms::InputKind::kKeyDown, .key = forms::KeyName::kEnd});
  run.offscreen.RunUntil(run.loop, run.offscreen.Elapsed());
  EXPECT_TRUE(run.Showing().empty());
  EXPECT_EQ(run.Heard(), (std::vector<std::string>{"shows Ada", "shows Grace", "shows Hedy", "hides Ada", "hides Grace",
                                                   "hides Hedy", "added Finished With Scrolling at 2"}));
  const accessibility::Node message = run.Last().At(run.Last().LabelId(0));
  EXPECT_TRUE(message.live);
  EXPECT_EQ(message.role, accessibility::Role::kLabel);
}

// The end message once the scroll has run out on its own, and a click from the reader's
// thread ends the program as a click on "OK" does.
TEST(TreeBridge, EndMessageThenClick) {
  ReadRun run("1\nAda\n", true);
  run.offscreen.RunUntil(run.loop, 10s);
  EXPECT_EQ(run.Last().At(run.Last().LabelId(0)).name, "Finished With Scrolling");
  EXPECT_TRUE(run.Showing().empty());
  std::thread([&] { run.recorded.host->Click(0); }).join();
  run.offscreen.RunUntil(run.loop, 11s);
  EXPECT_TRUE(run.loop.Ended());
  EXPECT_EQ(run.loop.ExitStatus(), 0);
}

}  // namespace
