#include "script/title/title_links.h"

#include <utility>

#include "vlib/links_record.h"

namespace {

title_links_t TitleStoredDefaults() {
  title_links_t links;
  links.balloon_time = [] { return 500; };
  links.wheel_enabled = [] { return true; };
  links.fast_forward_key = []() -> uint32_t { return 256; };
  links.cancel_cursor_glide = [] {};
  links.dialog_mode = [] { return false; };
  return links;
}

void Install(title_links_t& target, title_links_t given) {
  title_links_t stand_in = TitleStoredDefaults();
  links_record::Installer install("title_links_t");
  install("balloon_time", target.balloon_time, given.balloon_time, std::move(stand_in.balloon_time));
  install("wheel_enabled", target.wheel_enabled, given.wheel_enabled, std::move(stand_in.wheel_enabled));
  install("fast_forward_key", target.fast_forward_key, given.fast_forward_key, std::move(stand_in.fast_forward_key));
  install("cancel_cursor_glide", target.cancel_cursor_glide, given.cancel_cursor_glide,
          std::move(stand_in.cancel_cursor_glide));
  install("dialog_mode", target.dialog_mode, given.dialog_mode, std::move(stand_in.dialog_mode));
}

title_links_t& TitleStoredLinks() {
  // Built on the first call, so the links can be used even from static initialisers of other
  // files.
  static title_links_t links = [] {
    title_links_t installed;
    Install(installed, {});
    return installed;
  }();
  return links;
}

}  // namespace

// A sixth std::function member changes the size and stops the build until Install and this count
// are extended.
static_assert(sizeof(title_links_t) == 5 * sizeof(std::function<void()>), "every member is installed above");

void SetTitleLinks(title_links_t links) { Install(TitleStoredLinks(), std::move(links)); }

const title_links_t& TitleLinks() { return TitleStoredLinks(); }

void RestoreDefaultTitleLinks() { TitleStoredLinks() = TitleStoredDefaults(); }
