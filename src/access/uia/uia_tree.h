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

#include "access/tree.h"

namespace accessibility {

class UiaTree : public Tree {
 public:
  // Answers for `window` until deleted; one window at a time.
  UiaTree(const Content& content, Host& host, HWND window);
  ~UiaTree() override;
  UiaTree(const UiaTree&) = delete;
  UiaTree& operator=(const UiaTree&) = delete;

  void Publish(const View& view) override;
  void Renew(const Content& content) override;

  struct Shared;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Provide(WPARAM w, LPARAM l);

  std::shared_ptr<Shared> shared_;
};

}  // namespace accessibility
