#pragma once
// What the widgets ask of the scene core above them, installed by the start-up: a mouse-cursor
// shape held for as long as the returned token lives. Until then no shape is requested.
#include <functional>
#include <memory>

namespace velkor::widget {

struct scene_links_t {
  std::function<std::shared_ptr<int>(int shape)> request_cursor;
};

void set_scene_links(scene_links_t links);
// Empty without a link.
std::shared_ptr<int> request_cursor(int shape);

}  // namespace velkor::widget
