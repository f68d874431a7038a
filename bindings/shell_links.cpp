/*
 * Keeps the one table of functions through which the bindings reach the shell. The table starts
 * with harmless defaults, so callers can invoke a member without testing whether the shell has
 * been installed. Installing replaces members one by one, restoring puts all the defaults back,
 * and readers get a reference to the same table, so they see later changes.
 */
#include "bindings/shell_links.h"

#include <utility>

#include "vlib/links_record.h"

namespace {

// Every member must get a callable here, because calling an empty std::function throws.
shell_links_t default_shell_links() {
  shell_links_t links;
  links.client_width = [] { return 1280; };
  links.client_height = [] { return 720; };
  links.visual_rect = [] { return platform::win::RECT{0, 0, 1280, 720}; };
  links.windowed = [] { return true; };
  // An empty optional means no version, which ScriptVersionNumber turns into 256.
  links.product_version = [] { return std::optional<std::array<uint16_t, 4>>(); };
  links.hscene_skip = [] { return false; };
  // The header's formula at the default size: min(1280 / 1280, 720 / 720) * 25 = 25.
  links.base_font_height = [] { return 25; };
  links.quit_game = [](bool) {};
  links.open_settings_dialog = [](int) {};
  links.change_display_mode = [](int) {};
  links.program_name = [](int) { return std::string(); };
  links.web_page = [](int) { return std::string(); };
  links.open_address = [](const std::string&) { return false; };
  links.request_info_server = [](const char*, const char*) { return std::string(); };
  links.check_update = [] { return false; };
  return links;
}

shell_links_t& installed_shell_links() {
  // A static inside the function is built on the first call, so the table is ready even if another
  // file's static initialisation asks for it.
  static shell_links_t links = default_shell_links();
  return links;
}

}  // namespace

void set_shell_links(shell_links_t given) {
  shell_links_t& current = installed_shell_links();
  // A copy of the whole table is taken before anything is installed, so each line below can offer
  // the member's former value after current has begun to change.
  shell_links_t kept = current;
  links_record::Installer install("shell_links_t");
  // Each line names one member and passes its present place, the new function and the former one.
  // All four mentions must be of the same member.
  install("client_width", current.client_width, given.client_width, std::move(kept.client_width));
  install("client_height", current.client_height, given.client_height, std::move(kept.client_height));
  install("visual_rect", current.visual_rect, given.visual_rect, std::move(kept.visual_rect));
  install("windowed", current.windowed, given.windowed, std::move(kept.windowed));
  install("product_version", current.product_version, given.product_version, std::move(kept.product_version));
  install("hscene_skip", current.hscene_skip, given.hscene_skip, std::move(kept.hscene_skip));
  install("base_font_height", current.base_font_height, given.base_font_height, std::move(kept.base_font_height));
  install("quit_game", current.quit_game, given.quit_game, std::move(kept.quit_game));
  install("open_settings_dialog", current.open_settings_dialog, given.open_settings_dialog,
          std::move(kept.open_settings_dialog));
  install("change_display_mode", current.change_display_mode, given.change_display_mode,
          std::move(kept.change_display_mode));
  install("program_name", current.program_name, given.program_name, std::move(kept.program_name));
  install("web_page", current.web_page, given.web_page, std::move(kept.web_page));
  install("open_address", current.open_address, given.open_address, std::move(kept.open_address));
  install("request_info_server", current.request_info_server, given.request_info_server,
          std::move(kept.request_info_server));
  install("check_update", current.check_update, given.check_update, std::move(kept.check_update));
}
// Fifteen members and fifteen install lines. Adding another std::function changes the size and
// stops the build until the count, and with it the list above, is looked at again.
static_assert(sizeof(shell_links_t) == 15 * sizeof(std::function<void()>), "every member is installed above");

void restore_default_shell_links() { installed_shell_links() = default_shell_links(); }

const shell_links_t& shell_links() { return installed_shell_links(); }
