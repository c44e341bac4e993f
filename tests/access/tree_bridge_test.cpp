#include "access/tree_bridge.h"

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
      {"", ""},
      {" \t \x02 ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAloud(c.text), c.spoken) << c.text;
}

// A tree that keeps what it is told.
struct Recorded {
  std::optional<accessibility::Content> content;
  std::vector<accessibility::View> views;
  accessibility::Host* host = nullptr;
};

class RecordingTree : public accessibility::Tree {
 public:
  explicit RecordingTree(Recorded& recorded) : recorded_(recorded) {}
  void Publish(const accessibility::View& view) override { recorded_.views.push_back(view); }
  void Renew(const accessibility::Content& content) override { recorded_.content = content; }

 private:
  Recorded& recorded_;
};

struct ReadRun {
  explicit ReadRun(const std::string& credits, bool listening) {
    folder.WriteCredits(credits);
    reading = std::make_unique<accessibility::TreeBridge>(
        "Credits", [listening] { return listening; },
        [this](const accessibility::Content& content, accessibility::Host& host, platform::Platform&) {
          recorded.content = content;
          recorded.host = &host;
          return std::make_unique<RecordingTree>(recorded);
        });
    loop.SetAccessibilityBridge(reading.get());
    loop.Start();
  }
  const accessibility::View& Last() const { return recorded.views.back(); }
  // The names of the lines that show in the last view.
  std::vector<std::string> Showing() const {
    std::vector<std::string> names;
    for (const accessibility::Line& line : recorded.content->lines) {
      if (accessibility::Shows(line, Last())) names.push_back(line.name);
    }
    return names;
  }

  testing_support::ScratchFolder folder;
  platform::OffscreenPlatform offscreen;
  frmVesk* form = nullptr;
  Recorded recorded;
  std::unique_ptr<accessibility::TreeBridge> reading;
  platform::EventLoop loop{offscreen, [this](const platform::Screen& screen) {
                             auto made = std::make_unique<frmVesk>(folder.Path(), screen);
                             form = made.get();
                             return made;
                           }};
};

TEST(TreeBridge, NobodyListeningKeepsNothing) {
  ReadRun run("2\nAda\nGrace\n", false);
  run.offscreen.RunUntil(run.loop, 20ms);
  EXPECT_FALSE(run.recorded.content.has_value());
  EXPECT_TRUE(run.form->P1.Texts().empty());
}

// The lines as printed, each once though drawn four times, blank ones left out, each taking
// one line step of the canvas; the button; the window's frame around the client area.
TEST(TreeBridge, ContentIsTheLinesInOrder) {
  ReadRun run("4\nAda\n\n  \nGrace\tHopper\n", true);
  run.offscreen.RunUntil(run.loop, 0ms);
  ASSERT_TRUE(run.recorded.content.has_value());
  const accessibility::Content& content = *run.recorded.content;
  EXPECT_EQ(content.application, "Credits");
  EXPECT_EQ(content.list, "Credits");
  ASSERT_EQ(content.lines.size(), 2u);
  EXPECT_EQ(content.lines[0].name, "Ada");
  EXPECT_EQ(content.lines[1].name, "Grace Hopper");
  const double step = run.form->P1.TextHeight("Test Height") + 3;
  EXPECT_EQ(content.lines[0].top, 0.0);
  EXPECT_EQ(content.lines[0].bottom, step);  // three shadow rows below a text line
  EXPECT_EQ(content.lines[1].top, 3 * step);
  ASSERT_EQ(content.buttons.size(), 1u);
  EXPECT_EQ(content.buttons[0].name, "OK");
  EXPECT_EQ(content.window_box.width, 452);
  EXPECT_EQ(content.window_box.height, 276);
  EXPECT_EQ(content.client.left, 3);
  EXPECT_EQ(content.client.width, 446);
  EXPECT_NE(content.description.find("Pause"), std::string::npos);
}

// The credits rise from below the window, a row a tick; what shows follows them, and once
// they have gone the end message is a label. Home brings the first line to the window's top.
TEST(TreeBridge, ViewFollowsTheScroll) {
  ReadRun run("3\nAda\nGrace\nHedy\n", true);
  run.offscreen.SetWindowOrigin(platform::Point{100, 50});
  run.offscreen.RunUntil(run.loop, 0ms);
  EXPECT_TRUE(run.Showing().empty());

  // The first tick copies the canvas just below the window; the second brings its top row in.
  run.offscreen.RunUntil(run.loop, 10ms);
  EXPECT_TRUE(run.Showing().empty());
  run.offscreen.RunUntil(run.loop, 20ms);
  EXPECT_EQ(run.Last().content_top, 3 + 269);
  EXPECT_EQ(run.Last().shown_top, 3 + 269);
  EXPECT_EQ(run.Last().shown_bottom, 3 + 270);
  EXPECT_EQ(run.Showing(), std::vector<std::string>{"Ada"});
  EXPECT_EQ(run.Last().screen_x, 100);
  EXPECT_EQ(run.Last().screen_y, 50);

  const double step = run.form->P1.TextHeight("Test Height") + 3;
  run.offscreen.RunUntil(run.loop, 10ms * int(step + 2));
  EXPECT_EQ(run.Showing(), (std::vector<std::string>{"Ada", "Grace"}));
  EXPECT_TRUE(run.Last().labels.empty());

  const std::size_t views = run.recorded.views.size();
  run.offscreen.RunUntil(run.loop, 10ms * int(step + 2));  // nothing new: nothing told
  EXPECT_EQ(run.recorded.views.size(), views);

  run.offscreen.Script(run.offscreen.Elapsed(), {.kind = platform::InputKind::kKeyDown, .key = platform::KeyName::kHome});
  run.offscreen.RunUntil(run.loop, run.offscreen.Elapsed());
  EXPECT_EQ(run.Last().content_top, 3);
  EXPECT_EQ(run.Showing(), (std::vector<std::string>{"Ada", "Grace", "Hedy"}));

  run.offscreen.Script(run.offscreen.Elapsed(), {.kind = platform::InputKind::kKeyDown, .key = platform::KeyName::kEnd});
  run.offscreen.RunUntil(run.loop, run.offscreen.Elapsed());
  EXPECT_TRUE(run.Showing().empty());
  ASSERT_EQ(run.Last().labels.size(), 1u);
  EXPECT_EQ(run.Last().labels[0].name, "Finished With Scrolling");
}

// The end message once the scroll has run out on its own, and a click from the reader's
// thread ends the program as a click on "OK" does.
TEST(TreeBridge, EndMessageThenClick) {
  ReadRun run("1\nAda\n", true);
  run.offscreen.RunUntil(run.loop, 10s);
  ASSERT_EQ(run.Last().labels.size(), 1u);
  EXPECT_TRUE(run.Showing().empty());
  std::thread([&] { run.recorded.host->Click(0); }).join();
  run.offscreen.RunUntil(run.loop, 11s);
  EXPECT_TRUE(run.loop.Ended());
  EXPECT_EQ(run.loop.ExitStatus(), 0);
}

}  // namespace
