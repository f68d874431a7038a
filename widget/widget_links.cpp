#include "widget/widget_links.h"

#include <utility>

namespace velkor::widget {
namespace {

scene_links_t& links() {
  static scene_links_t installed;
  return installed;
}

}  // namespace

void set_scene_links(scene_links_t installed) { links() = std::move(installed); }

std::shared_ptr<int> request_cursor(int shape) {
  return links().request_cursor ? links().request_cursor(shape) : nullptr;
}

}  // namespace velkor::widget
