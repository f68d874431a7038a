#pragma once
// The place of the tray icon. The desktop offers no notification area the game can rely on, so
// by default a small window of its own stands in for the icon: its left and right clicks reach
// the main window as the icon's callback message (lParam = the button-up message).
#include <cstdint>
#include <string>

#include "platform/win/types.h"

class TrayIconHost {
 public:
  virtual ~TrayIconHost() = default;
  // False when the icon cannot be shown. `tip` is code page 932.
  virtual bool add(HWND owner, uint32_t callbackMessage, const std::string& tip) = 0;
  virtual void remove() = 0;
};

// The host in use (tests install their own; null restores the window standing in for the icon).
TrayIconHost& GetTrayIconHost();
void SetTrayIconHost(TrayIconHost* host);
