/*
 * Shows a record's character sprite as a flat figure. The constructor loads the sprite, starts an
 * animation and sets the draw order; the setters write straight into the sprite, and draw uses
 * whatever they left there. A null sprite turns the setters and draw into no-ops.
 */
#include "interface/shape/sprite_shape.h"

#include <cstdio>

#include "device/sprite/sprite.h"
#include "scene/core/core.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::Interface {

namespace {

constexpr float kSpriteScale = 0.575f;
// Playing and looping.
constexpr std::uint32_t kPlayFlags = 24;
constexpr int kLinearFilter = 2;

}  // namespace

sprite_shape_t::sprite_shape_t(const actorinf_t& record, std::int32_t priority)
    : base_scale(record.size_factor * kSpriteScale) {
  char path[32];
  // Image number 7 gives "unit\ch007".
  std::snprintf(path, sizeof path, "unit\\ch%03d", static_cast<int>(record.image_number));
  sprite.reset(ISprite::Create(path, 1));
  if (sprite) {
    // The && stops at the first animation that can be set.
    if (!sprite->SetAnimation("STAND_1", kPlayFlags, 0.0) && !sprite->SetAnimation("RUN_1", kPlayFlags, 0.0))
      sprite->SetAnimation("BASIC_1", kPlayFlags, 0.0);
    sprite->textureFilter = kLinearFilter;
  }
  set_order(priority, 1.0f);
}

sprite_shape_t::~sprite_shape_t() = default;

void sprite_shape_t::draw(const draw::bone_t&) {
  if (!sprite || (sprite->colour >> 24) == 0) return;
  // The flag is raised for this one call and lowered again, so it does not stay set between draws.
  sprite->flags |= ISprite::kShown;
  sprite->Draw(true);
  sprite->flags &= ~ISprite::kShown;
}

void sprite_shape_t::set_position(float x, float y) {
  if (!sprite) return;
  sprite->x = x;
  sprite->y = y;
  sprite->z = 0.0f;
}

void sprite_shape_t::set_scale(float scale) {
  if (!sprite) return;
  // With size_factor 2, base_scale is 1.15, and a scale of 0.5 sets 0.575.
  sprite->scaleX = sprite->scaleY = scale * base_scale;
}

void sprite_shape_t::set_opacity(double opacity) {
  if (!sprite) return;
  // Replaces the top byte and keeps the 24 colour bits; 0.5 stores 0x80 there.
  sprite->colour = (sprite->colour & 0x00FFFFFFu) | (alpha_byte(opacity) << 24);
}

std::shared_ptr<sprite_shape_t> make_sprite_shape(core::core_t& core, const actorinf_t& record,
                                                  std::int32_t priority) {
  auto shape = std::make_shared<sprite_shape_t>(record, priority);
  if (shape->sprite && core.draws) core.draws->insert(std::static_pointer_cast<draw::node_t>(shape));
  return shape;
}

}  // namespace velkor::Interface
