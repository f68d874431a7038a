/*
 * Fills a table of callbacks through which scripts reach the window, settings, version data, web
 * pages and servers, and hands it over in one call. The callbacks capture nothing and look up
 * globals such as mainWindow when they are called, so they report the state of that moment, not of
 * installation. Small helpers turn missing data into an empty result.
 */
#include "app/startup/binding_shell_wiring.h"

#include <string>

#include "app/network/game_server_requests.h"
#include "app/network/update_check.h"
#include "app/settings/settings.h"
#include "app/settings_dialog/settings_dialog.h"
#include "app/window/content_rect.h"
#include "app/window/main_window.h"
#include "app/window/web_links.h"
#include "app/window/window_messages.h"
#include "app/window/window_procedure.h"
#include "bindings/shell_links.h"
#include "platform/shell/shell_open.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"

namespace {

// Without a main window the rectangle stays zero, so width and height both come out as 0.
platform::win::RECT ClientRect() {
  platform::win::RECT rect{};
  if (mainWindow) platform::win::GetClientRect(mainWindow, &rect);
  return rect;
}

// Pages 1 to 9 of the scripts are the help menu's site addresses; 5 and 6 name the same store.
std::string ScriptWebPage(int page) {
  static const uint32_t kCommands[] = {command::kMakerSite, command::kProductPage, command::kAppendPage,
                                       command::kDownloadShop, command::kShopS, command::kShopS,
                                       command::kShop1, command::kShop2, command::kShopB};
  // Has to come before the lookup, which uses page - 1 as the index: page 1 reads entry 0 and page
  // 9 entry 8. Other numbers give an empty address.
  if (page < 1 || page > 9) return {};
  const char* address = WebLinkAddress(kCommands[page - 1]);
  return address ? address : "";
}

std::optional<std::array<uint16_t, 4>> ProductVersion() {
  const FixedFileVersion* version = GetExeFileVersion();
  if (version == nullptr) return {};
  // Each 32-bit half holds two parts, the higher first: an MS half of 0x00010002 gives 1 and 2.
  return std::array<uint16_t, 4>{static_cast<uint16_t>(version->productVersionMS >> 16),
                                 static_cast<uint16_t>(version->productVersionMS & 0xFFFF),
                                 static_cast<uint16_t>(version->productVersionLS >> 16),
                                 static_cast<uint16_t>(version->productVersionLS & 0xFFFF)};
}

}  // namespace

void InstallBindingShellLinks() {
  shell_links_t links;
  links.client_width = [] {
    const platform::win::RECT rect = ClientRect();
    return rect.right - rect.left;
  };
  links.client_height = [] {
    const platform::win::RECT rect = ClientRect();
    return rect.bottom - rect.top;
  };
  links.visual_rect = [] { return contentRect; };
  links.windowed = [] { return isWindowed != 0; };
  links.product_version = ProductVersion;
  links.hscene_skip = [] { return HSceneSkip != 0; };
  links.base_font_height = [] { return baseFontHeight; };
  links.quit_game = [](bool immediate) {
    // The immediate form only marks the program as quitting; the window stays open.
    if (immediate) {
      programClosing = 1;
    } else if (mainWindow) {
      // SendMessage returns only after the window has dealt with WM_CLOSE. With no window, the
      // normal form does nothing.
      platform::win::SendMessage(mainWindow, platform::win::WM_CLOSE, 0, 0);
    }
  };
  links.open_settings_dialog = OpenSettingsDialog;
  links.change_display_mode = [](int mode) { SwitchDisplayMode(mode); };
  links.program_name = [](int which) -> std::string {
    switch (which) {
      case 1: return GetFileDescription();
      case 2: return GetProductName();
      case 3: return GetCompanyName();
      // An unknown number gives an empty string, not an error.
      default: return {};
    }
  };
  links.web_page = ScriptWebPage;
  links.open_address = [](const std::string& address) { return platform::shell::OpenWithDesktop(address); };
  links.request_info_server = RequestInfoServer;
  links.check_update = CheckUpdate;
  // Comes last, since the table is moved from and must not be used afterwards.
  set_shell_links(std::move(links));
}
