// The stopped time: the scene's freeze token and inverted-texture holder are shared by every stop
// that overlaps, while each call makes a holder of its own that the actors and the caller keep.
#include <optional>
#include <utility>

#include "device/graphics/drawing/graphic_scope_guards.h"
#include "interface/view/view_facade.h"
#include "scene3d/has_3d.h"

namespace velkor::Interface {
namespace {

using time_stop_holder_t = std::pair<std::shared_ptr<const void>, std::shared_ptr<const void>>;

std::shared_ptr<const void> freeze_token(core::has_3d_t::implement_t& scene) {
  if (std::shared_ptr<void> token = scene.freeze_token.lock()) return token;
  auto token = std::make_shared<int>(0);
  scene.freeze_token = token;
  return token;
}

std::shared_ptr<const void> inverted_texture(core::has_3d_t::implement_t& scene) {
  if (auto texture = scene.invert.lock()) return texture;
  auto texture = std::make_shared<std::optional<graphic::stage_state_guard_t>>();
  scene.invert = texture;
  return texture;
}

}  // namespace

interface_t::command_t view_facade_t::the_world(where_t& where,
                                                std::function<void(std::shared_ptr<const void>)> on_held) {
  return view_moment(where, [view = view, on_held = std::move(on_held)] {
    std::shared_ptr<const void> token;
    std::shared_ptr<const void> texture;
    if (view->scene != nullptr && view->scene->implement_ptr != nullptr) {
      token = freeze_token(*view->scene->implement_ptr);
      texture = inverted_texture(*view->scene->implement_ptr);
    }
    const std::shared_ptr<const void> holder =
        std::make_shared<const time_stop_holder_t>(std::move(token), std::move(texture));
    view->time_stop = holder;
    for (const auto& [unit, actor] : view->actors)
      if (actor) actor->invert(holder, true);
    if (on_held) on_held(holder);
  });
}

}  // namespace velkor::Interface
