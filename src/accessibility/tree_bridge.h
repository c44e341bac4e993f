// The window read out: what a form shows, as a screen reader's tree is told it (access/model.h).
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

#include "accessibility/model.h"
#include "forms/accessibility_bridge.h"
#include "forms/form.h"
#include "forms/platform.h"

namespace accessibility {

// What the form's window holds, and what of it shows now.
std::shared_ptr<const Content> ContentOf(const forms::Form& form, const std::string& application);
View ViewOf(const forms::Form& form, std::optional<forms::Point> window_origin);

class TreeBridge : public forms::AccessibilityBridge {
 public:
  // Builds the tree for the window that `platform` shows.
  using Opener = std::function<std::unique_ptr<Tree>(const Snapshot& first, Host& host, forms::Platform& platform)>;
  // `listening` is asked once; `open` builds the tree once the window shows.
  TreeBridge(std::string application, std::function<bool()> listening, Opener open);
  ~TreeBridge() override;

  bool Listening() override;
  void Shown(const forms::Form& form, forms::Platform& platform) override;
  void Changed(const forms::Form& form) override;

 private:
  class Clicks : public Host {
   public:
    explicit Clicks(forms::Platform& platform) : platform_(platform) {}
    void Click(std::size_t button) override;

   private:
    forms::Platform& platform_;
  };

  std::string application_;
  std::function<bool()> ask_;
  std::once_flag asked_;  // from whichever thread asks first
  bool listening_ = false;
  Opener open_;
  forms::Platform* platform_ = nullptr;
  std::unique_ptr<Clicks> clicks_;
  std::unique_ptr<Tree> tree_;
  std::shared_ptr<const Content> content_;
  std::optional<View> published_;
};

}  // namespace accessibility
