/*
 * Routes cursor requests through one process-wide slot, built on first use, which is empty until
 * links are installed.
 */
#include "widget/widget_links.h"

#include <utility>

#include "vlib/links_record.h"
namespace velkor::widget {
namespace {

scene_links_t& links() {
  static scene_links_t installed;
  return installed;
}

}  // namespace

void set_scene_links(scene_links_t installed) {
  links_record::Installer install("widget::scene_links_t");
  install("request_cursor", links().request_cursor, installed.request_cursor,
          std::function<std::shared_ptr<int>(int)>([](int) { return std::shared_ptr<int>(); }));
}
// Adding a member changes the size and stops the build here until the installation above is
// revisited.
static_assert(sizeof(scene_links_t) == 1 * sizeof(std::function<void()>), "every member is installed above");

std::shared_ptr<int> request_cursor(int shape) {
  // Calling an empty std::function would throw, hence the test.
  return links().request_cursor ? links().request_cursor(shape) : nullptr;
}

}  // namespace velkor::widget
