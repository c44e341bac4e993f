// frmVesk, the credits window: reads the credits once, draws them onto the hidden canvas P1,
// then scrolls that canvas up through the window a pixel a tick.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "credits_file/credits_file.h"
#include "credits_window/canvas_plan.h"
#include "credits_window/layout.h"
#include "credits_window/showing.h"
#include "credits_window/table_layout.h"
#include "forms/controls.h"
#include "forms/form.h"

class frmVesk : public forms::Form {
 public:
  // Built for `screen`, the desktop's the window shows on (96 dpi unless given). It shows the
  // about.txt beside the program, or `credits_file` where one is named (a preview).
  explicit frmVesk(std::filesystem::path app_path, const forms::Screen& screen = forms::Screen(),
                   std::filesystem::path credits_file = {}, credits_window::Showing showing = {});

  void Form_Load() override;
  // The window anew at another resolution: the lines as the canvas before holds them, drawn
  // at the new size in the same places, and the scroll on from the same place in the credits.
  void Form_Reload(forms::Form& before) override;
  // A file named to preview is followed as its author saves it: read again, the credits go on
  // from the same place, paused or not; a save that cannot be shown keeps the credits as they
  // were, and says what is wrong in one line at the window's top until the next good save.
  std::optional<std::filesystem::path> FollowedFile() const override;
  void Form_Reread(forms::Form& before) override;
  void Form_RereadFailed(const std::string& message) override;
  void Timer1_Timer();
  void Timer2_Timer();
  void Timer3_Timer();
  void Command1_Click();
  // Pausing and moving the credits by hand, as the key table (keys.h) binds the keys: a pause
  // resumes from where the credits stand; each move pauses. The wheel moves lines.
  void Form_KeyDown(forms::KeyName key, bool repeat) override;
  void Form_MouseWheel(int lines, bool pages) override;
  // Filling a monitor, the pointer and "OK" show while the pointer moves, and hide once it
  // has rested a while.
  void Form_MouseMove(int x, int y) override;
  // What a tick moves, and the ticks from where the credits stand until the end message
  // shows: what a video's frames are counted by.
  std::int32_t PixelsATick() const { return pixels_a_tick_; }
  std::int64_t TicksToEnd() const;
  // With a duration, where the slowest pace still leaves the end message more than the rest of
  // it: the scroll ends sooner, and the message holds longer.
  bool HeldLonger() const { return held_longer_; }
  // A table's items as a reader is told them: a heading, "Role: Name, Name", a name alone.
  std::shared_ptr<const forms::PrintedTexts> ReadingTexts() const override { return reading_; }

  // Controls.
  forms::PictureBox P1;
  forms::Timer Timer1;
  forms::Timer Timer2;  // a loop's hold on the end message
  forms::Timer Timer3;  // the pointer's rest, filling a monitor
  forms::CommandButton Command1;

  // Window-level variables.
  std::int32_t PicTop = 0;     // window y of the canvas's top edge for the next copy
  std::int32_t PicHeight = 0;  // canvas inner height, pixels
  std::int32_t PicWidth = 0;   // canvas inner width, pixels
  std::int32_t PicLeft = 0;    // window x of the canvas's left edge
  std::string LineText;        // the line last read from the credits file

 private:
  void PrintText(const std::string& Text);
  void PrintShadowed(const std::string& Text);
  void PrintTable();
  // Prints the piece; returns the rows it takes.
  std::pair<double, double> PrintPiece(const credits_window::TablePiece& piece);
  image::Rect InClientArea(const credits_window::TwipsRect& rect) const;
  void SetUpCanvas();
  void Redraw();
  void MoveTo(std::int64_t top);
  bool PastTheEnd() const { return PicTop < area_.top - PicHeight; }
  std::optional<double> RowTop(bool on) const;
  credits_window::CanvasPlan MakePlan() const;
  const credits_window::CanvasPlan& Plan() const { return plan_; }
  double LineStep() const { return plan_.NextLine(0.0); }
  void FitDuration();
  void ShowEndMessage();
  void ShowRereadFailure();
  void SizeCanvas(double count);
  void MakeRoomForLine(const std::string& Text);
  void SetSpeed(double speed);
  void ShowPointer(bool shown);

  credits_file::CreditsFile credits_;
  std::shared_ptr<const credits_file::Table> table_;  // a file that is a table (.csv, .tsv)
  std::shared_ptr<forms::PrintedTexts> reading_;      // its items, for a reader
  std::string reread_failure_;                        // why the last save cannot be shown
  bool paused_ = false;                               // by a key, the wheel or a move: the timer waits for P
  credits_window::Showing showing_;
  std::int32_t pixels_a_tick_ = 1;
  bool held_longer_ = false;
  // Device pixels to one of the window's procedures: 1 for a window of its own size; filling a
  // monitor or a video's frame, the fit, by which every length and the pace grow.
  double unit_ = 1.0;
  // The client area in the form: all of a window, centred in a monitor it fills.
  image::Rect area_;
  credits_window::CanvasPlan plan_{0.0, 0.0};  // once the canvas's font is set
  double counted_ = 0.0;                       // the lines the count line gives
};
