#pragma once
// The scope overlay: the battle screen darkened except for a soft-edged opening around the point
// the camera looks at, while a ranged aim or a narrow sight holds it. The opening follows the
// camera's focus actor when the camera does not follow it. It fades in over a third of a second,
// and out and away once every holder has gone.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "device/graphics/drawing/graphic_texture.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"
#include "scene/node/draw.h"
#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

// What the scope asks of the battle view every frame.
struct scope_focus_t {
  // The camera follows its regard target (no hold pauses it).
  std::function<bool()> camera_free;
  // The focus actor's screen offset from the camera's look-at point.
  std::function<D3DXVECTOR2()> offset;
};

class scope_t : public suicider::node_t, public draw::node_t, public advancer::node_t {
 public:
  static constexpr std::int32_t draw_key = 0x7FFF8004;
  static constexpr D3DCOLOR darkness = 0x60000000;
  static constexpr double fades_per_second = 3.0;

  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
  };
  using grid_t = std::array<vertex_t, 16>;

  // Made in the core's draw and advancer containers and kept by its owner list.
  static std::shared_ptr<scope_t> create(core::core_t& core, scope_focus_t focus, std::int32_t size_class,
                                         bool show_now);
  scope_t(scope_focus_t focus, std::int32_t size_class, bool show_now);

  void draw(const draw::bone_t& parent) override;
  void advance(const inputter::state_t& state) override;

  // Places the grid around the opening moved by (dx, dy) pixels.
  void lay_out(grid_t& grid, float dx, float dy) const;

  scope_focus_t focus;
  graphic::texture_handle_t texture;
  grid_t base{};
  std::optional<grid_t> shifted;
  float half_width = 0.0f;
  float half_height = 0.0f;
  float horizontal_factor = 0.5f;
  float vertical_factor = 0.5f;
  double opacity = 0.0;
  std::vector<std::weak_ptr<const void>> holders;
  std::int32_t size_class = 0;

 private:
  void draw_grid(grid_t& grid, D3DCOLOR colour);
};

// The darkness at an opacity: the alpha byte scaled, truncated and clamped.
D3DCOLOR scope_colour(double factor);

}  // namespace velkor::Interface
