/*
 * Gives two kinds of cycling icon their size and offset, and makes them. The base class calls
 * icon_scale and then icon_offset whenever it places an icon, and both sizes are divided by the
 * display scale with its extra 125 %. The makers build a node and enter it into the core's
 * containers. The mark hooks let aura code make and resize marks through untyped pointers.
 */
#include "interface/icon/conditions.h"

#include "device/graphics/drawing/graphic_settings.h"
#include "interface/aura/mark_aura.h"
#include "scene/core/core.h"

namespace velkor::Interface {
namespace {

// The display scale factor with the icons' own 125 %.
float icon_screen_factor() { return static_cast<float>(graphic::content_scale() * 125.0 / 100.0); }

}  // namespace

conditions_t::conditions_t(std::weak_ptr<patapata_images_t> self, core::core_t* containers,
                           std::weak_ptr<actor_t> actor, const std::vector<std::int32_t>& image_ids)
    : patapata_images_t(std::move(self), containers, std::move(actor), image_ids) {
  next_image();
}

// 0.0078125 is 1/128: at display scale 1, a length of 128 gives 1 / 1.25 = 0.8.
float conditions_t::icon_scale(float length) { return length * 0.0078125f / icon_screen_factor(); }

// Scale 0.8 and height 2 give (40, -36): right of the ground point and above it, as screen y grows
// downwards.
std::array<float, 2> conditions_t::icon_offset(float scale, float height) {
  return {scale * 5.0f * 10.0f, -height * scale * 22.5f};
}

manpu_t::manpu_t(std::weak_ptr<patapata_images_t> self, core::core_t* containers, std::weak_ptr<actor_t> actor,
                 std::vector<std::int32_t>&& image_ids, const float& size)
    : patapata_images_t(std::move(self), containers, std::move(actor), std::move(image_ids)),
      size(size),
      unit_scale(size / 80.0f) {
  next_image();
}

float manpu_t::icon_scale(float length) {
  // Worked out anew on each call, since the aura may have changed size; icon_offset relies on the
  // value left here.
  unit_scale = size / 80.0f;
  return unit_scale * length / icon_screen_factor();
}

std::array<float, 2> manpu_t::icon_offset(float scale, float height) {
  // Dividing by unit_scale takes the mark's own size out again, so a larger mark keeps its offset.
  // Length 96 at display scale 1 gives q = 0.8 and x = -28 for size 80 and 160 alike.
  const float q = scale / (unit_scale * 96.0f);
  return {q * -5.0f * 7.0f, -height * q * 22.5f};
}

std::shared_ptr<conditions_t> make_conditions(core::core_t& core, const std::shared_ptr<actor_t>& actor,
                                              const std::vector<std::int32_t>& image_ids) {
  auto made = pre_shared::make<conditions_t>(&core, actor, image_ids);
  enter_containers(core, made);
  return made;
}

std::shared_ptr<manpu_t> make_manpu(core::core_t& core, const std::shared_ptr<actor_t>& actor,
                                    std::vector<std::int32_t> image_ids, float size) {
  auto made = pre_shared::make<manpu_t>(&core, actor, std::move(image_ids), size);
  enter_containers(core, made);
  return made;
}

void install_mark_hooks() {
  aura_mark_hooks_t& hooks = aura_mark_hooks();
  hooks.make = [](core::core_t* core, const std::shared_ptr<actor_t>& actor, std::vector<std::int32_t> images,
                  std::weak_ptr<const void>, float scale, float) -> std::shared_ptr<void> {
    // Checked here because make_manpu dereferences the core and needs a list with ids.
    if (core == nullptr || images.empty()) return nullptr;
    return make_manpu(*core, actor, std::move(images), scale);
  };
  // The pointer must be the one make returned: the cast from void* adjusts nothing, so a pointer
  // to one of the node's bases would be misread.
  hooks.set_size = [](void* mark, float size) { static_cast<manpu_t*>(mark)->size = size; };
}

}  // namespace velkor::Interface
