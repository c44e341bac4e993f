// The window to UI Automation, Windows' screen-reader interface: a provider for the window,
// answered on WM_GETOBJECT, whose root is named as the window and whose children are the list
// of lines (each named as it reads, its bounding rectangle on the desktop and off screen where
// it does not show) and the window's own message, a polite live region. The window's native
// "OK" button is the system's own, reached through the window's host provider.
//
// uiautomationcore.dll is loaded from the system's folder when a client first asks.
#pragma once

#include <windows.h>

#include <memory>

#include "accessibility/model.h"
#include "forms/platform.h"

namespace accessibility {

class UiaTree : public Tree {
 public:
  // Answers for the window whose native messages it is given (Answer) until deleted.
  UiaTree(const Snapshot& first, Host& host);
  ~UiaTree() override;
  UiaTree(const UiaTree&) = delete;
  UiaTree& operator=(const UiaTree&) = delete;

  void Publish(const Snapshot& snapshot) override;
  // UI Automation's request for the window's provider, answered; every other message let by.
  bool Answer(forms::NativeMessage& message);

  struct Shared;

 private:
  LRESULT Provide(HWND window, WPARAM w, LPARAM l);

  std::shared_ptr<Shared> shared_;
};

}  // namespace accessibility
