// The window read out: what a form shows, as a screen reader's tree is told it (access/tree.h).
//
// The form's first picture box is its content, which block copies bring into the window; its
// texts are the lines, in the order printed. The form's own texts are labels, its buttons
// buttons. Nothing is kept or built unless someone listens.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "access/tree.h"
#include "forms/platform.h"
#include "forms/form.h"
#include "forms/accessibility_bridge.h"

namespace accessibility {

// A text as a reader speaks it: controls left out, a tab read as a space, no space at either
// end. A blank line reads as nothing.
std::string ReadAloud(std::string_view text);

// What the form's window holds, and what of it shows now.
Content ContentOf(const platform::Form& form, const std::string& application);
View ViewOf(const platform::Form& form, std::optional<platform::Point> window_origin);

class TreeBridge : public platform::AccessibilityBridge {
 public:
  // Builds the tree for the window that `platform` shows.
  using Opener =
      std::function<std::unique_ptr<Tree>(const Content& content, Host& host, platform::Platform& platform)>;
  // `listening` is asked once; `open` builds the tree once the window shows.
  TreeBridge(std::string application, std::function<bool()> listening, Opener open);
  ~TreeBridge() override;

  bool Listening() override;
  void Shown(const platform::Form& form, platform::Platform& platform) override;
  void Changed(const platform::Form& form) override;

 private:
  class Clicks : public Host {
   public:
    explicit Clicks(platform::Platform& platform) : platform_(platform) {}
    void Click(int index) override;

   private:
    platform::Platform& platform_;
  };

  std::string application_;
  std::function<bool()> ask_;
  std::once_flag asked_;  // from whichever thread asks first
  bool listening_ = false;
  Opener open_;
  platform::Platform* platform_ = nullptr;
  std::unique_ptr<Clicks> clicks_;
  std::unique_ptr<Tree> tree_;
  std::optional<View> published_;
};

}  // namespace accessibility
