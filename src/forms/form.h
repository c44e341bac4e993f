// A form: the window's client area as a drawing surface, the controls placed on it, and the
// load procedure the run time calls before the window shows.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/key_name.h"
#include "forms/surface.h"
#include "io/text_file.h"

namespace forms {

struct FormLayout {
  int client_width = 0;   // pixels
  int client_height = 0;  // pixels
  int frame = 0;          // pixels of thin frame around the client area
  image::Colour back_colour = 0x000000;
  image::Colour fore_colour = 0xFFFFFF;
  text::FontRequest font;
  std::string caption;  // what a title bar would show (there is none without one)
  // What task lists, window switchers and the taskbar call the window, caption or none.
  std::string name;
  std::span<const char* const> icon_xpm;  // XPM image data, or none
};

class Form : public Surface {
 public:
  // `screen` is the desktop's the window shows on, whose resolution sizes its fonts and turns
  // twips into pixels.
  Form(const FormLayout& layout, std::filesystem::path app_path, const Screen& screen = Screen());

  // Runs once, before the window shows.
  virtual void Form_Load() {}
  // Runs in place of Form_Load where the window is built anew for another resolution: the
  // form takes over what `before`, the same window as it was, holds, and goes on from where
  // it stood, reading nothing again. By default it loads afresh.
  virtual void Form_Reload(Form& /*before*/) { Form_Load(); }
  // A key went down (or `repeat`s, held), but Return and Space, which are the focused
  // button's; and the mouse wheel (`lines` as the desktop counts the notches turned, positive
  // towards the end; pages of the window where the desktop scrolls by pages).
  virtual void Form_KeyDown(KeyName /*key*/, bool /*repeat*/) {}
  virtual void Form_MouseWheel(int /*lines*/, bool /*pages*/) {}
  // The pointer moved to (x, y) of the client area, or anywhere over the window.
  virtual void Form_MouseMove(int /*x*/, int /*y*/) {}

  // A file the form shows and follows as it is saved, if any.
  virtual std::optional<std::filesystem::path> FollowedFile() const { return std::nullopt; }
  // Runs in place of Form_Load where that file was saved: the form reads it again and goes on
  // from where `before` stood. A Failure keeps `before`, whose Form_RereadFailed is told it.
  virtual void Form_Reread(Form& before) {
    (void)before;
    Form_Load();
  }
  virtual void Form_RereadFailed(const std::string& message) { (void)message; }

  // What a reader is told the content is, in reading order, where it is not each text printed
  // on the content (its first picture box): a form that draws one item in several pieces
  // says it once. Null by default: the printed texts.
  virtual std::shared_ptr<const PrintedTexts> ReadingTexts() const { return nullptr; }

  // What the form asks of its window, which the run time passes on where the platform can:
  // to fill its monitor, or to be a window of its own size again (the form is then built
  // anew for it); and the pointer hidden while it is over the window.
  void SetFullScreen(bool full) { wants_full_screen_ = full; }
  bool WantsFullScreen() const { return wants_full_screen_; }
  void SetPointerHidden(bool hidden) { pointer_hidden_ = hidden; }
  bool PointerHidden() const { return pointer_hidden_; }

  const FormLayout& Layout() const { return layout_; }
  // The directory that holds the program.
  const std::filesystem::path& AppPath() const { return app_path_; }
  // The program's open files by number; whatever is still open closes with the form.
  io::FileTable& Files() { return files_; }

  const std::vector<PictureBox*>& PictureBoxes() const { return picture_boxes_; }
  const std::vector<Timer*>& Timers() const { return timers_; }
  const std::vector<CommandButton*>& Buttons() const { return buttons_; }

 private:
  friend class PictureBox;
  friend class Timer;
  friend class CommandButton;

  FormLayout layout_;
  std::filesystem::path app_path_;
  io::FileTable files_;
  std::vector<PictureBox*> picture_boxes_;
  std::vector<Timer*> timers_;
  std::vector<CommandButton*> buttons_;
  bool wants_full_screen_ = false;
  bool pointer_hidden_ = false;
};

}  // namespace forms
