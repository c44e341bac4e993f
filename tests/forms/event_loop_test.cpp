#include "forms/event_loop.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "backends/offscreen/offscreen_platform.h"
#include "base/failure.h"
#include "forms/program.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;
using forms::InputEvent;
using forms::InputKind;
using forms::KeyName;

// A form that notes what reached it, and when.
class ProbeForm : public forms::Form {
 public:
  explicit ProbeForm(backends::OffscreenPlatform& offscreen, int interval = 10)
      : forms::Form(Layout(), "/nonexistent"),
        timer(*this),
        button(*this, image::Rect{0, 40, 30, 20}, "OK", text::FontRequest{"Sans", false, 8.25f}),
        offscreen_(offscreen),
        interval_(interval) {
    timer.OnTimer = [this] { ticks.push_back(offscreen_.Elapsed()); };
    button.OnClick = [this] {
      ++clicks;
      forms::End();
    };
  }

  static forms::FormLayout Layout() {
    forms::FormLayout layout;
    layout.client_width = 100;
    layout.client_height = 50;
    layout.frame = 3;
    return layout;
  }

  void Form_Load() override {
    shown_at_load = offscreen_.Shown();
    timer.SetEnabled(true);
    timer.SetInterval(interval_);
  }

  forms::Timer timer;
  forms::CommandButton button;
  std::vector<forms::Platform::Clock::duration> ticks;
  int clicks = 0;
  // Starts as true so that a Form_Load that did not run would fail the test that expects false.
  bool shown_at_load = true;

 private:
  backends::OffscreenPlatform& offscreen_;
  int interval_;
};

struct ProbeRun {
  backends::OffscreenPlatform offscreen;
  ProbeForm* form = nullptr;
  forms::EventLoop loop{offscreen, [this](const forms::Screen&) {
                          auto made = std::make_unique<ProbeForm>(offscreen);
                          form = made.get();
                          return made;
                        }};
};

TEST(EventLoop, LoadsBeforeShowingThenTicksOnTheInterval) {
  ProbeRun run;
  ASSERT_TRUE(run.loop.Start());
  EXPECT_FALSE(run.form->shown_at_load);
  EXPECT_TRUE(run.offscreen.Shown());
  run.offscreen.RunUntil(run.loop, 55ms);
  EXPECT_EQ(run.form->ticks, (std::vector<forms::Platform::Clock::duration>{10ms, 20ms, 30ms, 40ms, 50ms}));
}

TEST(EventLoop, ClickOnTheButtonBetweenTicksEndsTheProgramAndNoTickFollows) {
  ProbeRun run;
  ASSERT_TRUE(run.loop.Start());
  // Client (5, 45) lies in the button; the window adds its 3-pixel frame.
  run.offscreen.Script(33ms, InputEvent{InputKind::kPress, 8, 48});
  run.offscreen.Script(34ms, InputEvent{InputKind::kRelease, 8, 48});
  run.offscreen.RunUntil(run.loop, 100ms);
  EXPECT_TRUE(run.loop.Ended());
  EXPECT_EQ(run.loop.ExitStatus(), 0);
  EXPECT_EQ(run.form->clicks, 1);
  EXPECT_EQ(run.form->ticks.size(), 3u);
  EXPECT_EQ(run.offscreen.Elapsed(), 34ms);
}

// A press dragged off the button lets it up, back on presses it again, and a release off it
// is no click.
TEST(EventLoop, ReleaseOutsideTheButtonIsNoClick) {
  ProbeRun run;
  ASSERT_TRUE(run.loop.Start());
  run.offscreen.Script(5ms, InputEvent{InputKind::kPress, 8, 48});
  run.offscreen.Script(6ms, InputEvent{InputKind::kMotion, 80, 10});
  run.offscreen.RunUntil(run.loop, 6ms);
  EXPECT_FALSE(run.form->button.Pressed()) << "dragged off";
  run.offscreen.Script(7ms, InputEvent{InputKind::kMotion, 9, 47});
  run.offscreen.RunUntil(run.loop, 7ms);
  EXPECT_TRUE(run.form->button.Pressed()) << "dragged back on";
  run.offscreen.Script(8ms, InputEvent{InputKind::kMotion, 80, 10});
  run.offscreen.Script(9ms, InputEvent{InputKind::kRelease, 80, 10});
  run.offscreen.RunUntil(run.loop, 20ms);
  EXPECT_EQ(run.form->clicks, 0);
  EXPECT_FALSE(run.form->button.Pressed());
  EXPECT_FALSE(run.loop.Ended());
}

TEST(EventLoop, ReturnClicksTheButtonAndACloseRequestEndsLikeIt) {
  for (const InputEvent event :
       {InputEvent{.kind = InputKind::kKeyDown, .key = KeyName::kReturn}, InputEvent{.kind = InputKind::kQuit}}) {
    ProbeRun run;
    ASSERT_TRUE(run.loop.Start());
    run.offscreen.Script(15ms, event);
    run.offscreen.RunUntil(run.loop, 100ms);
    EXPECT_TRUE(run.loop.Ended());
    EXPECT_EQ(run.loop.ExitStatus(), 0);
    EXPECT_EQ(run.form->ticks.size(), 1u);
  }
}

TEST(EventLoop, SpacePressesTheButtonAndClicksItOnRelease) {
  ProbeRun run;
  ASSERT_TRUE(run.loop.Start());
  run.offscreen.Script(5ms, InputEvent{.kind = InputKind::kKeyDown, .key = KeyName::kSpace});
  // Held: the desktop repeats it, and the button stays pressed, unclicked.
  run.offscreen.Script(15ms, InputEvent{.kind = InputKind::kKeyDown, .key = KeyName::kSpace, .repeat = true});
  run.offscreen.RunUntil(run.loop, 30ms);
  EXPECT_TRUE(run.form->button.Pressed());
  EXPECT_EQ(run.form->clicks, 0);
  run.offscreen.Script(35ms, InputEvent{.kind = InputKind::kKeyUp, .key = KeyName::kSpace});
  run.offscreen.RunUntil(run.loop, 100ms);
  EXPECT_EQ(run.form->clicks, 1);
  EXPECT_TRUE(run.loop.Ended());
  EXPECT_EQ(run.loop.ExitStatus(), 0);
}

TEST(EventLoop, SpaceUpWithoutSpaceDownIsNoClick) {
  ProbeRun run;
  ASSERT_TRUE(run.loop.Start());
  run.offscreen.Script(5ms, InputEvent{.kind = InputKind::kKeyUp, .key = KeyName::kSpace});
  run.offscreen.RunUntil(run.loop, 30ms);
  EXPECT_EQ(run.form->clicks, 0);
  EXPECT_FALSE(run.loop.Ended());
}

TEST(EventLoop, AFailureEndsWithStatusOneAndItsReport) {
  backends::OffscreenPlatform offscreen;
  forms::EventLoop loop(offscreen,
                        [](const forms::Screen&) -> std::unique_ptr<forms::Form> { throw base::Failure("it broke"); });
  EXPECT_EQ(loop.Run(), 1);
  EXPECT_EQ(offscreen.Failures(), std::vector<std::string>{"it broke"});
  EXPECT_FALSE(offscreen.Shown());
}

TEST(EventLoop, AnyOtherExceptionIsAFailureReportToo) {
  backends::OffscreenPlatform offscreen;
  forms::EventLoop loop(offscreen,
                        [](const forms::Screen&) -> std::unique_ptr<forms::Form> { throw std::out_of_range("row 9"); });
  EXPECT_EQ(loop.Run(), 1);
  ASSERT_EQ(offscreen.Failures().size(), 1u);
  EXPECT_NE(offscreen.Failures()[0].find("row 9"), std::string::npos) << offscreen.Failures()[0];
}

// Out of memory says what was going on: before any file, the step alone; while a file is
// read, the file and how far reading had got.
TEST(EventLoop, OutOfMemoryNamesWhatWasBeingDoneAndTheFile) {
  class Hungry : public forms::Form {
   public:
    explicit Hungry(std::filesystem::path file) : forms::Form(ProbeForm::Layout(), "/nonexistent"), file_(file) {}
    void Form_Load() override {
      if (file_.empty()) throw std::bad_alloc();
      Files().Open(1, file_);
      std::string line;
      Files().LineInput(1, line);
      Files().LineInput(1, line);
      throw std::bad_alloc();
    }

   private:
    std::filesystem::path file_;
  };
  testing_support::ScratchFolder folder;
  const auto file = folder.Write("about.txt", "2\nAda\nBen\n");
  for (const auto& [path, report] :
       {std::pair{std::filesystem::path(), std::string("out of memory while loading the window")},
        std::pair{file, file.string() + ": out of memory while loading the window, after "
                                        "reading 2 lines of the file"}}) {
    backends::OffscreenPlatform offscreen;
    forms::EventLoop loop(offscreen, [&](const forms::Screen&) { return std::make_unique<Hungry>(path); });
    EXPECT_EQ(loop.Run(), 1);
    EXPECT_EQ(offscreen.Failures(), std::vector<std::string>{report});
  }
}

TEST(EventLoop, AfterAStallTheScheduleRestartsInsteadOfRacing) {
  ProbeRun run;
  ASSERT_TRUE(run.loop.Start());
  run.offscreen.RunUntil(run.loop, 10ms);
  run.offscreen.Stall(1000ms);  // the machine was suspended between two steps
  run.offscreen.RunUntil(run.loop, 1040ms);
  EXPECT_EQ(run.form->ticks, (std::vector<forms::Platform::Clock::duration>{10ms, 1010ms, 1020ms, 1030ms, 1040ms}));
}

TEST(EventLoop, ALateTickRunsAtOnceAndKeepsTheSchedule) {
  ProbeRun run;
  ASSERT_TRUE(run.loop.Start());
  run.offscreen.RunUntil(run.loop, 10ms);
  run.offscreen.Stall(25ms);  // a slow moment: the ticks due at 20 and 30 ms run late, back to back
  // One late tick a step, each presented after it: the window shows every frame, not only
  // the last of those that were late.
  run.loop.Step();
  EXPECT_EQ(run.form->ticks.size(), 2u);
  run.offscreen.RunUntil(run.loop, 50ms);
  EXPECT_EQ(run.form->ticks, (std::vector<forms::Platform::Clock::duration>{10ms, 35ms, 35ms, 40ms, 50ms}));
}

// A display that holds what it is sent until a time lets ticks run early, a few at a wake:
// each is held until it is due, none runs before its wake or more than the lead early, and
// a click still ends the program when it comes.
TEST(EventLoop, WithALeadTicksRunInBatchesEachHeldUntilDue) {
  ProbeRun run;
  run.offscreen.SetTicksHandedOverAhead(50ms);
  ASSERT_TRUE(run.loop.Start());
  run.offscreen.Script(75ms, InputEvent{.kind = InputKind::kKeyDown, .key = KeyName::kReturn});
  run.offscreen.RunUntil(run.loop, 200ms);
  EXPECT_TRUE(run.loop.Ended());
  // Woken 10 ms before the first tick, the loop runs those due up to 50 ms from then; the
  // next wake is 10 ms before the one after.
  using D = std::vector<forms::Platform::Clock::duration>;
  EXPECT_EQ(run.form->ticks, (D{0ms, 0ms, 0ms, 0ms, 0ms, 50ms, 50ms, 50ms, 50ms, 50ms}));
  EXPECT_EQ(run.offscreen.Holds(), (D{10ms, 20ms, 30ms, 40ms, 50ms, 60ms, 70ms, 80ms, 90ms, 100ms}));
  EXPECT_EQ(run.offscreen.Elapsed(), 75ms);
}

}  // namespace
