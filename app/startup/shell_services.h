#pragma once
// The window's shell service on the real dialogs and the desktop's document opener.
#include "app/window/window_services.h"

class DialogShellService : public ShellService {
 public:
  void open_settings_dialog(int command) override;
  void about_dialog() override;
  int display_switch_failed_dialog(int fallbackMode) override;
  void screenshot_upload_dialog(const std::string& path) override;
  void send_support_mail() override;
  void open_with_shell(const std::wstring& target) override;
};
