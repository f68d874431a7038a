/*
 * Forwards each request of the window code, made through the ShellService interface, straight to
 * one dialog, report or desktop function, keeping no state of its own.
 */
#include "app/startup/shell_services.h"

#include "app/dialogs/about_dialog.h"
#include "app/dialogs/emergency_dialog.h"
#include "app/network/screenshot_upload.h"
#include "app/settings_dialog/settings_dialog.h"
#include "platform/shell/shell_open.h"
#include "vlib/log.h"

void DialogShellService::open_settings_dialog(int command) {
  OpenSettingsDialog(command);
}

void DialogShellService::about_dialog() { ShowAboutDialog(); }

// The dialog's result goes back unchanged, so its meaning is settled between the dialog and the
// caller.
int DialogShellService::display_switch_failed_dialog(int fallbackMode) {
  return ShowDisplaySwitchFailedDialog(fallbackMode);
}

void DialogShellService::screenshot_upload_dialog(const std::string& path) { RunScreenshotUploadDialog(path); }

void DialogShellService::send_support_mail() { SendSupportReport(); }

void DialogShellService::open_with_shell(const std::wstring& target) { platform::shell::OpenWithDesktop(target); }
