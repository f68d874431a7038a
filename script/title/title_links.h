#pragma once
// What the title and the staff roll read of the application shell; the start-up installs the
// shell's values; a link not installed logs its first call while the game runs and answers its
// default.
#include <cstdint>
#include <functional>

struct title_links_t {
  std::function<int()> balloon_time;          // "BalloonTime" in ms; default 500
  std::function<bool()> wheel_enabled;        // "WheelEnable"; default on
  std::function<uint32_t()> fast_forward_key; // key-customisation slot 6; default none (256)
  std::function<void()> cancel_cursor_glide;  // default nothing
  std::function<bool()> dialog_mode;          // a modal dialog is open; default false
};
// Members left empty keep what they were.
void SetTitleLinks(title_links_t links);
const title_links_t& TitleLinks();
void RestoreDefaultTitleLinks();
