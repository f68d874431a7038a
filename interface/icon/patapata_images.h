#pragma once
// Small pictures over a unit's head: a list of image ids shown one after another, switching
// every half second in ascending id order, placed each frame over the actor's head in screen
// space, scaled with its apparent size and faded with its opacity. A single id holds still.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/node/advancer.h"
#include "scene/node/draw.h"
#include "scene/node/pre_shared.h"

namespace velkor::core {
class core_t;
}
namespace velkor::widget {
class image_box_t;
}

namespace velkor::Interface {

class actor_t;

class patapata_images_t : public advancer::node_t,
                          public draw::has_children_t,
                          public pre_shared::enable_pre_shared_from_this<patapata_images_t> {
 public:
  static constexpr std::int32_t key = 0x7fff8000;
  static constexpr double period = 0.5;

  virtual ~patapata_images_t();

  void advance(const inputter::state_t& state) override;
  void prepare_content(const draw::bone_t& own, const draw::bone_t& parent) override;

  // The icon's scale for `length` pixels of apparent unit width.
  virtual float icon_scale(float length) = 0;
  // Where the icon sits from the unit's ground point, for its scale and the unit's height.
  virtual std::array<float, 2> icon_offset(float scale, float height) = 0;

  // Shows the next id above the current one, wrapping to the first.
  void next_image();
  void show(std::shared_ptr<widget::image_box_t> shown, bool hold);
  // A new list (sorted, without repeats): the shown id stays and cycles on when it is still in
  // the list and was cycling, otherwise the next one shows at once.
  void replace_ids(const std::vector<std::int32_t>& new_ids);

  std::weak_ptr<actor_t> actor;
  double countdown = -1.0;
  std::shared_ptr<widget::image_box_t> image;
  std::int32_t last_x = 0;
  std::int32_t last_y = 0;
  float last_scale = 0.0f;
  float last_height = 0.0f;
  core::core_t* containers;
  std::vector<std::int32_t> ids;
  std::int32_t current = 0;

 protected:
  patapata_images_t(std::weak_ptr<patapata_images_t> self, core::core_t* containers, std::weak_ptr<actor_t> actor,
                    std::vector<std::int32_t> image_ids);
};

// Ids sorted ascending without repeats.
std::vector<std::int32_t> sorted_image_ids(std::vector<std::int32_t> ids);

// Enters the node into the core's draw and advancer containers.
void enter_containers(core::core_t& core, const std::shared_ptr<patapata_images_t>& node);

}  // namespace velkor::Interface
