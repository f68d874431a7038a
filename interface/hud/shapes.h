#pragma once
// What a pop-up moves: one interface picture, or an actor's flat figure scaled for the pop-up
// and placed in layout units.
#include <cstdint>
#include <memory>

#include "interface/shape/shape.h"

namespace velkor::core {
class core_t;
class has_3d_t;
}  // namespace velkor::core
namespace velkor::widget {
class image_box_t;
}

namespace velkor::Interface {
struct actorinf_t;
}

namespace velkor::Interface::POP_ANY {

inline constexpr std::int32_t image_shape_priority = 0x7fff8006;

class image_shape_t final : public shape_t {
 public:
  // The picture enters the core's draw container; it leaves it with the shape.
  image_shape_t(core::core_t& core, std::int32_t image_id);

  void set_position(float x, float y) override;
  void set_scale(float scale) override;
  void set_opacity(double opacity) override;

  std::shared_ptr<widget::image_box_t> picture;
};

class shape_ex final : public shape_t {
 public:
  shape_ex(std::shared_ptr<shape_t> figure, float factor) : figure(std::move(figure)), factor(factor) {}

  // Layout units to screen pixels.
  void set_position(float x, float y) override;
  void set_scale(float scale) override;
  void set_opacity(double opacity) override;

  std::shared_ptr<shape_t> figure;
  float factor;
};

// The record's figure ('M' a model in `scene`, 'S' a sprite in `core`); a shape that does nothing
// for other kinds or without a scene for a model.
std::shared_ptr<shape_ex> make_shape_ex(core::core_t& core, core::has_3d_t* scene, const actorinf_t& record);

}  // namespace velkor::Interface::POP_ANY
