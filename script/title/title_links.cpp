#include "script/title/title_links.h"

#include <utility>

namespace {

title_links_t Defaults() {
  title_links_t links;
  links.balloon_time = [] { return 500; };
  links.wheel_enabled = [] { return true; };
  links.fast_forward_key = []() -> uint32_t { return 256; };
  links.cancel_cursor_glide = [] {};
  links.dialog_mode = [] { return false; };
  return links;
}

title_links_t& Links() {
  static title_links_t links = Defaults();
  return links;
}

template <typename F>
void Take(F& target, F& source) {
  if (source) target = std::move(source);
}

}  // namespace

void SetTitleLinks(title_links_t links) {
  title_links_t& current = Links();
  Take(current.balloon_time, links.balloon_time);
  Take(current.wheel_enabled, links.wheel_enabled);
  Take(current.fast_forward_key, links.fast_forward_key);
  Take(current.cancel_cursor_glide, links.cancel_cursor_glide);
  Take(current.dialog_mode, links.dialog_mode);
}

const title_links_t& TitleLinks() { return Links(); }

void RestoreDefaultTitleLinks() { Links() = Defaults(); }
