// The mouse-cursor updater of the per-frame input state, and the shell links it reads.
#include "device/input/input_info.h"
#include "platform/win/cursor.h"
#include "vlib/links_record.h"

namespace velkor::input_info {
namespace {

shell_links_t links;

}  // namespace

void set_shell_links(const shell_links_t& new_links) {
  links_record::Installer install("input_info::shell_links_t");
  install.Pointer("wheel_enabled", links.wheel_enabled, new_links.wheel_enabled);
  install.Pointer("main_window", links.main_window, new_links.main_window);
  install.Pointer("content_rect", links.content_rect, new_links.content_rect);
}
static_assert(sizeof(shell_links_t) == 3 * sizeof(void (*)()), "every member is installed above");
const shell_links_t& shell_links() { return links; }

input_inf_t::cursor_t::cursor_t(input_inf_t* owner) : owner_(owner) {
  // Not a position, so the first update always counts as a change.
  value = {{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()},
           false};
}

void input_inf_t::cursor_t::update() {
  platform::win::POINT point;
  platform::win::GetCursorPos(&point);
  // Without the window link the position stays in screen coordinates.
  if (links.main_window) platform::win::ScreenToClient(links.main_window(), &point);
  // Half a pixel is added to give the pixel's centre: client pixel (10, 20) becomes (10.5, 20.5).
  const cursor_point_t position{static_cast<float>(point.x) + 0.5f,
                                static_cast<float>(point.y) + 0.5f};
  // The inside flag and the change counter below are touched only when the position differs.
  if (position.x == value.first.x && position.y == value.first.y) return;
  value.first = position;
  const platform::win::RECT content = links.content_rect ? links.content_rect() : platform::win::RECT{};
  // Left and top edges are inside, right and bottom outside. Without a content link the rectangle
  // is empty and contains no point, so the flag is false.
  value.second = content.left <= point.x && point.x < content.right && content.top <= point.y &&
                 point.y < content.bottom;
  // Added as unsigned so that the counter wraps after INT32_MAX instead of overflowing a signed
  // value.
  owner_->cursor_changes = static_cast<int32_t>(static_cast<uint32_t>(owner_->cursor_changes) + 1u);
}

}  // namespace velkor::input_info
