#pragma once
// A unit's figure shown flat on the screen: a sprite animation or a model kept at a fixed size
// on screen. Positions are screen pixels.
namespace velkor::Interface {

class shape_t {
 public:
  virtual ~shape_t() = default;
  virtual void set_position(float x, float y) = 0;
  virtual void set_scale(float scale) = 0;
  // 0..1.
  virtual void set_opacity(double opacity) = 0;
};

// The alpha byte of an opacity: trunc(o * 255 + 0.5), kept within 0..255 (NaN gives 0).
unsigned alpha_byte(double opacity);

}  // namespace velkor::Interface
