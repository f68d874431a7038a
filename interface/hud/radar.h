#pragma once
// The battle radar: the floor's radar picture in the bottom-right corner (mode 2) or as a full
// map centred on the screen (mode 3), hidden in mode 1, with a marker for every lit actor and
// rings (pings) that some kinds send out once a second. All markers and rings go to the device
// in one indexed draw.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"
#include "scene/node/draw.h"

namespace velkor::graphic {
class file_texture_t;
}
namespace velkor::stratum {
struct stratum_t;
}

namespace velkor::Interface {

class implement_t;
class actor_t;
struct radar_style_t;

// Pre-transformed, coloured and textured (XYZRHW | DIFFUSE | TEX1).
struct radar_vertex_t {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};
static_assert(sizeof(radar_vertex_t) == 28);

class radar_t final : public draw::node_t, public advancer::node_t {
 public:
  static constexpr std::int32_t draw_key = 0x7fff8009;

  struct ping_t {
    std::weak_ptr<actor_t> actor;
    double age = 0.0;
    D3DXVECTOR3 position;
    const radar_style_t* style;
  };

  radar_t(implement_t* view, stratum::stratum_t* floor);
  ~radar_t();

  void draw(const draw::bone_t& parent) override;
  void advance(const inputter::state_t& state) override;

  // Modes 1 to 3; the same mode changes nothing. Leaving mode 1 redraws the floor's picture.
  void set_mode(std::int32_t new_mode);
  // The kind's pings start again.
  void reset_pings(std::int32_t kind);

  // Fills the vertices and indices of the markers and rings for a map whose top-left corner is
  // (x0, y0) with `cp` pixels a cell; `tick` lets the kinds send out their pings.
  void build(float x0, float y0, float cp, bool tick);

  implement_t* view;
  stratum::stratum_t* floor;
  std::int32_t mode = 1;
  float zoom = 0.0f;
  double tick_timer = 10.0;
  double blink_phase = 0.0;
  float corner_zoom;
  float fit_limit;
  float fit_share;
  std::array<std::int32_t, 14> ping_counters{};
  std::shared_ptr<graphic::file_texture_t> texture;
  std::uint32_t seen_version = 0;
  bool listed = false;
  std::vector<std::weak_ptr<actor_t>> actors;
  // Oldest first; a vector, so the steady state of pings born and ended allocates nothing.
  std::vector<ping_t> pings;
  std::vector<radar_vertex_t> vertices;
  std::vector<std::uint16_t> indices;

 private:
  void rebuild_actor_list();
  bool drawable();
  void submit();

  bool refused_logged_ = false;
};

}  // namespace velkor::Interface
