#pragma once
// A flat figure from the character sprite "unit\ch%03d" of its record: it plays the first of
// "STAND_1", "RUN_1" and "BASIC_1" that the file has and draws in the core's 2D pass at its
// draw priority. A sprite that fails to load leaves a shape that does nothing.
#include <cstdint>
#include <memory>

#include "interface/shape/shape.h"
#include "scene/node/draw.h"

class ISprite;

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

struct actorinf_t;

class sprite_shape_t : public draw::node_t, public shape_t {
 public:
  sprite_shape_t(const actorinf_t& record, std::int32_t priority);
  ~sprite_shape_t() override;

  void draw(const draw::bone_t& parent) override;

  void set_position(float x, float y) override;
  void set_scale(float scale) override;
  void set_opacity(double opacity) override;

  std::unique_ptr<ISprite> sprite;
  float base_scale;
};

// The shape, entered into the core's draw container.
std::shared_ptr<sprite_shape_t> make_sprite_shape(core::core_t& core, const actorinf_t& record,
                                                  std::int32_t priority);

}  // namespace velkor::Interface
