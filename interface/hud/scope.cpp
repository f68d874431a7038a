/*
 * Darkens the content area with one picture stretched over a grid of 4 x 4 vertices, whose middle
 * cell holds the opening. advance raises or lowers the opacity depending on whether holders
 * remain, and removes the scope once it has faded out. draw chooses between the base grid, laid
 * out once in the constructor, and a shifted copy laid out again from the camera offset. A holder
 * has to be added before the first running advance, or a scope made with show_now false removes
 * itself there.
 */
#include "interface/hud/scope.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "vlib/files/resource_names.h"
#include "vlib/math/rounding.h"

namespace velkor::Interface {
namespace {

constexpr std::uint32_t kScreenTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(scope_t::vertex_t) == 28);

struct opening_size_t {
  double radius;
  double width_factor;
  double height_factor;
  float vertical_factor;
};

// Classes outside 0 to 4 use the nearest end of the table. Class 2 gives a half width of 220 and a
// half height of 193.2 before the content scale.
const opening_size_t& opening_size(std::int32_t size_class) {
  static const opening_size_t sizes[5] = {
      {80.0, 1.0, 1.0, 0.43f},     {140.0, 1.0, 1.0, 0.4475f}, {200.0, 1.1, 0.966, 0.465f},
      {260.0, 1.2, 0.933, 0.4825f}, {320.0, 1.3, 0.9, 0.5f},
  };
  return sizes[std::clamp(size_class, 0, 4)];
}

// Each cell of the 4 x 4 grid as two triangles from its top-left vertex a.
constexpr std::array<std::uint16_t, 54> kScopeGridIndices = [] {
  std::array<std::uint16_t, 54> indices{};
  std::size_t n = 0;
  for (std::uint16_t row = 0; row < 3; ++row) {
    for (std::uint16_t column = 0; column < 3; ++column) {
      // The last cell starts at vertex 10 and uses 10, 11, 15 and 14. Nine cells of six indices
      // fill the 54 entries exactly.
      const auto a = static_cast<std::uint16_t>(4 * row + column);
      for (std::uint16_t i : {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 5),
                              static_cast<std::uint16_t>(a + 5), static_cast<std::uint16_t>(a + 4), a})
        indices[n++] = i;
    }
  }
  return indices;
}();

float scope_snapped_edge(float value) { return round_half_even(value) - 0.5f; }

// The HUD's stage texture set up for the darkness: the picture's alpha times the vertex alpha
// and black, since the fade lives in the vertex alpha and the stage defaults ignore it.
class modulated_stage_guard_t {
 public:
  modulated_stage_guard_t()
      : states_{graphic::save_and_set(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
                graphic::save_and_set(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                graphic::save_and_set(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
                graphic::save_and_set(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
                graphic::save_and_set(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
                graphic::save_and_set(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE)} {}
  ~modulated_stage_guard_t() {
    for (auto it = states_.rbegin(); it != states_.rend(); ++it) graphic::restore(*it);
  }
  // A copy would restore the saved states a second time.
  modulated_stage_guard_t(const modulated_stage_guard_t&) = delete;
  modulated_stage_guard_t& operator=(const modulated_stage_guard_t&) = delete;

 private:
  std::array<graphic::SavedStageState, 6> states_;
};

}  // namespace

// Half opacity turns the alpha 0x60 (96) into 48, giving 0x30000000.
D3DCOLOR scope_colour(double factor) {
  if (factor == 1.0) return scope_t::darkness;
  const double alpha = std::trunc(static_cast<double>(scope_t::darkness >> 24) * factor);
  // Not-a-number has to be caught first: std::clamp would pass it through, and converting it to an
  // integer is undefined.
  const double clamped = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 255.0);
  return static_cast<D3DCOLOR>(clamped) << 24 | (scope_t::darkness & 0x00FFFFFFu);
}

std::shared_ptr<scope_t> scope_t::create(core::core_t& core, scope_focus_t focus, std::int32_t size_class,
                                         bool show_now) {
  auto scope = std::make_shared<scope_t>(std::move(focus), size_class, show_now);
  core.draws->insert(std::static_pointer_cast<draw::node_t>(scope));
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(scope));
  core.owned->attach(scope);
  return scope;
}

scope_t::scope_t(scope_focus_t focus, std::int32_t size_class, bool show_now)
    : draw::node_t(draw_key),
      focus(std::move(focus)),
      texture(std::make_shared<graphic::file_texture_t>(GetResourcePathA(17, "battle\\hole"), 1)),
      opacity(show_now ? 1.0 : 0.0),
      size_class(size_class) {
  const opening_size_t& size = opening_size(size_class);
  const double radius = graphic::content_scale() * size.radius;
  half_width = static_cast<float>(size.width_factor * radius);
  half_height = static_cast<float>(size.height_factor * radius);
  vertical_factor = size.vertical_factor;
  // The outer columns and rows repeat the coordinate of their inner neighbour, so the picture
  // itself fills only the middle cell and its edge is stretched over the rest.
  static constexpr float kCoordinates[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      vertex_t& vertex = base[static_cast<std::size_t>(4 * row + column)];
      vertex.z = 0.0f;
      vertex.rhw = 1.0f;
      vertex.u = kCoordinates[column];
      vertex.v = kCoordinates[row];
    }
  }
  // Has to come after the half sizes and vertical_factor are set, since lay_out reads them.
  lay_out(base, 0.0f, 0.0f);
}

void scope_t::lay_out(grid_t& grid, float dx, float dy) const {
  const platform::win::RECT rect = scene_links::shell().content_rect();
  const auto left = static_cast<float>(rect.left);
  const auto top = static_cast<float>(rect.top);
  const auto right = static_cast<float>(rect.right);
  const auto bottom = static_cast<float>(rect.bottom);
  const float cx = left + (right - left) * horizontal_factor + dx;
  const float cy = top + (bottom - top) * vertical_factor + dy;
  const float x1 = scope_snapped_edge(cx - half_width);
  const float x2 = scope_snapped_edge(cx + half_width);
  const float y1 = scope_snapped_edge(cy - half_height);
  const float y2 = scope_snapped_edge(cy + half_height);
  // The minimum and maximum keep the columns in order when the opening passes the content's edge:
  // with left at 0 and x1 at -20.5, the outer column also lands on -20.5 and its cells shrink to
  // no width instead of folding back.
  const float columns[4] = {std::min(x1, left - 0.5f), x1, x2, std::max(x2, right - 0.5f)};
  const float rows[4] = {std::min(y1, top - 0.5f), y1, y2, std::max(y2, bottom - 0.5f)};
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      grid[4 * row + column].x = columns[column];
      grid[4 * row + column].y = rows[row];
    }
  }
}

void scope_t::draw(const draw::bone_t& parent) {
  const D3DCOLOR colour = scope_colour(opacity * parent.alpha);
  if ((colour >> 24) == 0) return;
  // Without a camera_free function the camera counts as not following its target.
  const bool free = focus.camera_free && focus.camera_free();
  // The copy starts from base because lay_out writes only x and y; depth, rhw and texture
  // coordinates come from here. It is kept after the camera is free again until the offset is back
  // to zero, so the opening glides home instead of jumping.
  if (!free && !shifted) shifted = base;
  if (shifted) {
    const D3DXVECTOR2 offset = focus.offset ? focus.offset() : D3DXVECTOR2(0.0f, 0.0f);
    if (offset.x != 0.0f || offset.y != 0.0f) {
      lay_out(*shifted, offset.x, offset.y);
      draw_grid(*shifted, colour);
      return;
    }
    if (free) shifted.reset();
  }
  draw_grid(base, colour);
}

void scope_t::draw_grid(grid_t& grid, D3DCOLOR colour) {
  for (vertex_t& vertex : grid) vertex.colour = colour;
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  const graphic::filter_guard_t filter(D3DTEXF_LINEAR);
  // Has to stand before the default blend is applied, so that the caller's blend state is the one
  // saved.
  const graphic::blend_guard_t blend;
  graphic::default_blend()->apply();
  const graphic::fvf_guard_t format(kScreenTexturedFvf);
  const graphic::texture_guard_t saved_texture;
  graphic::texture_stage_t(0).bind(texture);
  const modulated_stage_guard_t modulated;
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<std::uint32_t>(grid.size()),
                                 static_cast<std::uint32_t>(kScopeGridIndices.size() / 3), kScopeGridIndices.data(),
                                 D3DFMT_INDEX16, grid.data(), sizeof(vertex_t));
}

void scope_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  while (!holders.empty() && holders.back().expired()) holders.pop_back();
  // Trimming from the back is enough, since only an empty list matters: a live holder keeps it
  // filled, and once the last one has gone the loop clears whatever expired in front of it.
  if (holders.empty()) {
    // A step of 0.1 seconds takes off 0.3. A holder that arrives during the fade makes the opacity
    // climb again from where it stands.
    opacity -= fades_per_second * state.elapsed;
    if (opacity <= 0.0) suicide();
  } else if (opacity < 1.0) {
    // Stopping at exactly 1.0 ends the climb and lets scope_colour return the darkness unchanged
    // when the parent's alpha is 1 too.
    opacity = std::min(1.0, opacity + fades_per_second * state.elapsed);
  }
}

}  // namespace velkor::Interface
