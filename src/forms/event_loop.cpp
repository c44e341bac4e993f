#include "forms/event_loop.h"

#include <exception>
#include <future>
#include <iostream>
#include <new>
#include <utility>

#include "base/failure.h"
#include "forms/program.h"

namespace forms {

EventLoop::EventLoop(Platform& platform, FormFactory make_form, std::vector<text::FontRequest> fonts_ahead)
    : platform_(platform), make_form_(std::move(make_form)), fonts_ahead_(std::move(fonts_ahead)) {}

EventLoop::~EventLoop() = default;

template <typename Action>
void EventLoop::Guard(Action&& action) {
  std::string failure;
  try {
    action();
    return;
  } catch (const EndRequest&) {
    ended_ = true;
    exit_status_ = 0;
    return;
  } catch (const base::Failure& error) {
    failure = error.what();
  } catch (const std::bad_alloc&) {
    failure = OutOfMemory();
  } catch (const std::exception& error) {
    // A fault of the run time or of a library below it (a bad length, a file system error):
    // still a failure to report, not a crash.
    failure = std::string("an unexpected failure: ") + error.what();
  }
  ended_ = true;
  exit_status_ = 1;
  std::cerr << platform_.ProgramName() << ": " << failure << std::endl;
  platform_.ShowFailure(failure);
}

// Which file was being read, if any, and what the loop was doing.
std::string EventLoop::OutOfMemory() const {
  std::string report = std::string("out of memory while ") + doing_;
  if (form_ == nullptr || form_->Files().LastPath().empty()) return report;
  const std::uint64_t lines = form_->Files().LastLines();
  return form_->Files().LastPath().string() + ": " + report + ", after reading " + std::to_string(lines) +
         (lines == 1 ? " line" : " lines") + " of the file";
}

bool EventLoop::Start() {
  Guard([&] {
    doing_ = "opening the display";
    // Opening the display, and reading the fonts' configuration and faces, each take about as
    // long as the other, and neither needs the other: side by side. Where the desktop's
    // resolution is known before the display opens, the form is built and loaded meanwhile
    // too; the window still shows only once its load procedure has returned.
    std::function<void()> alongside;
    std::optional<Screen> early;
    std::exception_ptr load_failure;
    const char* load_failed_while = nullptr;
    if (platform_.KnowsScreenBeforeOpen()) {
      alongside = [&] {
        const char* doing = "building the window";
        try {
          // The display's resolution is read on a third thread meanwhile: the fonts'
          // libraries and configuration need none. So is whether a screen reader listens.
          auto screen = std::async(std::launch::async, [this] { return platform_.ScreenBeforeOpen(); });
          // The bridge keeps its answer; what is wanted here is that the asking not wait for the window.
          auto asked = std::async(std::launch::async, [this] {
            if (bridge_ != nullptr) bridge_->Listening();
          });
          text::Font::Prepare();
          early = screen.get();
          if (!early) return;
          form_ = MakeForm(*early);
          doing = "loading the window";
          // The captions' first layout opens their font's faces, some milliseconds, which
          // the load of a long file covers: beside it. The fonts the form asks for are open
          // first, so that the load never waits on that layout for one.
          for (const text::FontRequest& font : fonts_ahead_) text::Font::Open(font, early->DotsPerInch());
          auto captions = std::async(std::launch::async, [this] {
            for (const CommandButton* button : form_->Buttons()) button->CaptionMask();
          });
          form_->Form_Load();
          captions.get();
          asked.get();
        } catch (...) {
          load_failure = std::current_exception();
          load_failed_while = doing;
        }
      };
    } else if (!fonts_ahead_.empty()) {
      // The display's resolution is not known yet; most desktops have the default, and a
      // font at another size still finds what the first one read.
      alongside = [this] { text::Font::WarmUp(fonts_ahead_, Screen().DotsPerInch()); };
    }
    platform_.Open(alongside);
    if (load_failure) {
      doing_ = load_failed_while;
      std::rethrow_exception(load_failure);
    }
    if (!early || platform_.DisplayScreen() != *early) {
      doing_ = "building the window";
      form_ = MakeForm(platform_.DisplayScreen());
      doing_ = "loading the window";
      form_->Form_Load();
    }
    doing_ = "showing the window";
    presenter_ = &platform_.Show(*form_);
    // Followed from once it shows: a save before then was read by the load.
    if (const std::optional<std::filesystem::path> file = form_->FollowedFile()) platform_.WatchFile(*file);
    FollowWindowWishes();
    if (observer_ != nullptr) observer_->OnShown(platform_.Now());
    if (bridge_ != nullptr && !bridge_->Listening()) bridge_ = nullptr;
    if (bridge_ != nullptr) bridge_->Shown(*form_, platform_);
  });
  doing_ = "drawing the window";
  if (!ended_) Guard([&] { PresentIfChanged(true); });
  // The canvas's lines are laid out when first drawn, so the libraries' first layout (its
  // faces, its fallback list) is done now, after the window shows and before the first tick.
  if (!ended_) text::Font::WarmUp(fonts_ahead_, platform_.DisplayScreen().DotsPerInch());
  return !ended_;
}

bool EventLoop::Step() {
  if (ended_) return false;
  doing_ = "running the window";
  Guard([&] {
    const InputEvent event = platform_.Wait(ScheduleTimers());
    Handle(event);
    RunDueTimers();
    FollowWindowWishes();
    PresentIfChanged(event.kind == InputKind::kExpose || event.kind == InputKind::kScreenChanged);
    if (bridge_ != nullptr && !ended_) bridge_->Changed(*form_);
  });
  return !ended_;
}

// The window anew at another resolution: the form built for it takes over from the one
// before, and the window shows it from the next present.
void EventLoop::Rebuild(const Screen& screen) {
  if (screen == built_for_) return;
  doing_ = "building the window anew";
  std::unique_ptr<Form> next = MakeForm(screen);
  next->Form_Reload(*form_);
  TakeOver(std::move(next));
}

// The file the form follows was saved: the form read anew from it takes over, where it stood.
// A file that cannot be shown (half written, or wrong) leaves the form as it is, told why.
void EventLoop::Reread() {
  doing_ = "reading the file again";
  std::unique_ptr<Form> next = make_form_(built_for_);
  try {
    next->Form_Reread(*form_);
  } catch (const base::Failure& failure) {
    form_->Form_RereadFailed(failure.what());
    doing_ = "running the window";
    return;
  }
  TakeOver(std::move(next));
}

// `next`, loaded, takes over from the form shown, and the window shows it from the next present.
void EventLoop::TakeOver(std::unique_ptr<Form> next) {
  captured_ = nullptr;
  key_pressed_ = nullptr;
  // A timer that runs on at the same period keeps its next due time: a loop's hold on the end
  // message lasts its time from the end, however often the window is built anew meanwhile.
  // The forms are the same class: their timers match by place. Any other counts from now.
  std::unordered_map<const Timer*, Schedule> carried;
  const std::vector<Timer*>& was = form_->Timers();
  const std::vector<Timer*>& now = next->Timers();
  for (std::size_t i = 0; i < std::min(was.size(), now.size()); ++i) {
    const auto found = schedules_.find(was[i]);
    if (found == schedules_.end() || found->second.settings_seen != was[i]->SettingsChanges()) continue;
    if (!was[i]->Running() || !now[i]->Running() || was[i]->Period() != now[i]->Period()) continue;
    carried[now[i]] = Schedule{found->second.due, now[i]->SettingsChanges()};
  }
  schedules_ = std::move(carried);
  presenter_ = &platform_.ShowAgain(*next);
  std::swap(form_, next);
  presented_version_ = ~std::uint64_t{0};
  if (bridge_ != nullptr) bridge_->Shown(*form_, platform_);
  doing_ = "running the window";
}

std::unique_ptr<Form> EventLoop::MakeForm(const Screen& screen) {
  std::unique_ptr<Form> form = make_form_(screen);
  built_for_ = screen;
  return form;
}

// The form asked to fill its monitor or to leave it, or to hide the pointer or show it.
void EventLoop::FollowWindowWishes() {
  const bool filled = built_for_.Filled().has_value();
  if (form_->WantsFullScreen() != filled) {
    const std::optional<Screen> screen = platform_.FillMonitor(form_->WantsFullScreen());
    if (screen) {
      Rebuild(*screen);
    } else {
      form_->SetFullScreen(filled);  // the platform cannot: the window stays as it is
    }
  }
  if (form_->PointerHidden() != pointer_hidden_) {
    pointer_hidden_ = form_->PointerHidden();
    platform_.HidePointer(pointer_hidden_);
  }
}

int EventLoop::Run() {
  if (Start()) {
    while (Step()) {
    }
  }
  return exit_status_;
}

std::optional<Platform::Clock::time_point> EventLoop::ScheduleTimers() {
  std::optional<Platform::Clock::time_point> deadline;
  for (const Timer* timer : form_->Timers()) {
    if (!timer->Running()) continue;
    // A timer started or changed since its last tick counts its interval from now.
    Schedule& schedule = schedules_[timer];
    if (schedule.settings_seen != timer->SettingsChanges()) {
      schedule.due = platform_.Now() + timer->Period();
      schedule.settings_seen = timer->SettingsChanges();
    }
    if (!deadline || schedule.due < *deadline) deadline = schedule.due;
  }
  if (!deadline) return deadline;
  // Woken a little before the next tick, the loop has time to send it and those after it.
  *deadline -= presenter_->Lead() / 5;
  // What is presented before the awaited frame shows with it: ticks due meanwhile wait for
  // it (the platform wakes the loop when it comes). Ticks already late run at once.
  if (presenter_->FrameAwaited() && *deadline > platform_.Now()) *deadline += kFrameGrace;
  return deadline;
}

void EventLoop::RunDueTimers() {
  // Ticks run in the order they are due. One that is late runs at once, and any others that
  // are late wait for the next step, as input may have come meanwhile; those due within the
  // lead all run now, each held back by the presenter until its time.
  bool ran_late = false;
  for (;;) {
    const auto now = platform_.Now();
    const auto lead = presenter_->Lead();
    Timer* timer = nullptr;
    Schedule* schedule = nullptr;
    for (Timer* candidate : form_->Timers()) {
      const auto found = schedules_.find(candidate);
      if (!candidate->Running() || found == schedules_.end()) continue;
      Schedule& s = found->second;
      if (s.settings_seen != candidate->SettingsChanges() || s.due > now + lead) continue;
      if (ran_late && s.due <= now) continue;
      if (schedule == nullptr || s.due < schedule->due) {
        timer = candidate;
        schedule = &s;
      }
    }
    if (timer == nullptr) return;
    const auto due = schedule->due;
    const bool late = due <= now;
    ran_late = ran_late || late;
    if (!late && lead > Platform::Clock::duration::zero()) presenter_->ShowNoEarlierThan(due);
    if (timer->OnTimer) timer->OnTimer();
    if (observer_ != nullptr) observer_->OnTick(late ? now : due);
    if (schedule->settings_seen != timer->SettingsChanges()) continue;  // the handler changed the timer
    const auto interval = timer->Period();
    schedule->due = due + interval;
    if (now - due > kMaxLateTicks * interval) schedule->due = now + interval;
  }
}

void EventLoop::Handle(const InputEvent& event) {
  const int frame = form_->Layout().frame;
  const int x = event.x - frame;
  const int y = event.y - frame;
  const int width = form_->Picture().Width();
  const int height = form_->Picture().Height();
  const bool in_client = x >= 0 && y >= 0 && x < width && y < height;
  auto button_at = [&]() -> CommandButton* {
    if (!in_client) return nullptr;
    for (CommandButton* button : form_->Buttons()) {
      if (button->Visible() && button->Bounds().Contains(x, y)) return button;
    }
    return nullptr;
  };
  switch (event.kind) {
    case InputKind::kPress:
      captured_ = button_at();
      if (captured_ != nullptr) captured_->SetPressed(true);
      break;
    case InputKind::kMotion:
      if (captured_ != nullptr) captured_->SetPressed(button_at() == captured_);
      form_->Form_MouseMove(x, y);
      break;
    case InputKind::kRelease:
      if (captured_ != nullptr) {
        CommandButton* released = captured_;
        const bool inside = button_at() == released;
        released->SetPressed(false);
        captured_ = nullptr;
        if (inside) Click(*released);
      }
      break;
    case InputKind::kKeyDown:
      KeyDown(event.key, event.repeat);
      break;
    case InputKind::kKeyUp:
      // Space clicks the button it pressed as it comes up.
      if (event.key == KeyName::kSpace && key_pressed_ != nullptr) {
        CommandButton* released = std::exchange(key_pressed_, nullptr);
        released->SetPressed(false);
        Click(*released);
      }
      break;
    case InputKind::kWheel:
      form_->Form_MouseWheel(event.lines, event.pages);
      break;
    case InputKind::kClick:
      if (event.control >= 0 && std::size_t(event.control) < form_->Buttons().size()) {
        Click(*form_->Buttons()[std::size_t(event.control)]);
      }
      break;
    case InputKind::kScreenChanged:
      // The platform's screen has changed with it: its resolution, and where the window
      // fills a monitor, the monitor's size.
      Rebuild(platform_.DisplayScreen());
      break;
    case InputKind::kFileSaved:
      Reread();
      break;
    case InputKind::kQuit:
      End();
    case InputKind::kNone:
    case InputKind::kExpose:
      break;
  }
}

// Return clicks the button that has the focus (the form's first), and Space presses it, as
// buttons take keys; every other key is the form's.
void EventLoop::KeyDown(KeyName key, bool repeat) {
  CommandButton* focused = form_->Buttons().empty() ? nullptr : form_->Buttons().front();
  if (key == KeyName::kReturn || key == KeyName::kSpace) {
    if (focused == nullptr || repeat) return;
    if (key == KeyName::kReturn) return Click(*focused);
    if (captured_ == nullptr) {
      key_pressed_ = focused;
      key_pressed_->SetPressed(true);
    }
    return;
  }
  form_->Form_KeyDown(key, repeat);
}

void EventLoop::Click(CommandButton& button) {
  if (button.OnClick) button.OnClick();
}

void EventLoop::PresentIfChanged(bool force) {
  bool pressed = false;
  const std::vector<CommandButton*>& buttons = form_->Buttons();
  presented_visible_.resize(buttons.size(), true);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    pressed = pressed || buttons[i]->Pressed();
    // A button shown or hidden changes what its rectangle shows, whatever the client drew.
    if (buttons[i]->Visible() != presented_visible_[i]) force = true;
    presented_visible_[i] = buttons[i]->Visible();
  }
  const std::uint64_t version = form_->Picture().Version();
  if (!force && version == presented_version_ && pressed == presented_pressed_) return;
  const image::Rect changed = form_->WritablePicture().TakeChanged();
  presenter_->Present(*form_, force ? nullptr : &changed);
  presented_version_ = version;
  presented_pressed_ = pressed;
  if (observer_ != nullptr) observer_->OnPresented(platform_.Now());
}

}  // namespace forms
