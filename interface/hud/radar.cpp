/*
 * Draws the battle radar's markers and rings over the floor's own map picture. advance moves the
 * clocks and ages the pings. draw has the map drawn first and reads its drawn size to find the
 * map's corner, then build turns actors and pings into quads and submit sends them to the device.
 * set_mode has to pick a zoom before drawable lets a draw through, since zoom starts at 0. The
 * actor list is a sorted copy of the view's, made again when the view's version number differs
 * from the one last seen.
 */
#include "interface/hud/radar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/stratum/floor_holder.h"
#include "battle/stratum/grid.h"
#include "battle_records/bt_config.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/graphics/drawing/graphic_texture.h"
#include "interface/actor/actor.h"
#include "interface/hud/radar_styles.h"
#include "interface/marker/marker_place.h"
#include "interface/view/implement.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"
#include "vlib/math/rounding.h"

namespace velkor::Interface {
namespace {

constexpr std::uint32_t kRadarFvf = 0x144;  // XYZRHW | DIFFUSE | TEX1
constexpr std::int32_t kInterfaceImageKind = 17;
constexpr std::size_t kMaxVertices = 0x10000;
constexpr float kMarkerFactor = 0.725f;
constexpr std::int32_t kCornerZoomConfig = 73;
constexpr std::int32_t kFitShareConfig = 74;
constexpr std::int32_t kFitLimitConfig = 75;

stratum::floor_structure_t* structure_of(stratum::stratum_t* floor) {
  return floor != nullptr ? floor->structure.get() : nullptr;
}

// A point with not-a-number in x or z counts as having no position; y is not tested.
bool present(const D3DXVECTOR3& point) { return !std::isnan(point.x) && !std::isnan(point.z); }

// A live hider keeps the actor off the radar; expired ones go from the back first.
bool hidden_from_radar(marker_t& marker) {
  std::vector<std::weak_ptr<const void>>& hiders = marker.watch_list;
  while (!hiders.empty() && hiders.back().expired()) hiders.pop_back();
  // An expired entry can still sit in front of a live one, so what is left after the trimming is
  // tested entry by entry.
  return std::any_of(hiders.begin(), hiders.end(), [](const std::weak_ptr<const void>& h) { return !h.expired(); });
}

// An actor that has gone counts as kind 0, so the sort can handle expired entries.
std::int32_t marker_kind(const std::weak_ptr<actor_t>& entry) {
  const std::shared_ptr<actor_t> actor = entry.lock();
  return actor ? actor->marker.effective_kind : 0;
}

// Replaces the alpha byte and keeps the colour. The fraction is cut off and the result held to 0
// to 255; not-a-number fails both comparisons and gives 0.
std::uint32_t with_alpha(std::uint32_t colour, double alpha) {
  const double whole = std::trunc(alpha);
  const std::uint32_t byte = whole > 255.0 ? 255u : whole > 0.0 ? static_cast<std::uint32_t>(whole) : 0u;
  return (colour & 0x00ffffffu) | byte << 24;
}

}  // namespace

radar_t::radar_t(implement_t* view, stratum::stratum_t* floor)
    : draw::node_t(draw_key, 1.0f),
      view(view),
      floor(floor),
      corner_zoom(::get_config_float(kCornerZoomConfig, 5.0f)),
      fit_limit(::get_config_float(kFitLimitConfig, 8.0f)),
      fit_share(::get_config_float(kFitShareConfig, 0.75f)),
      texture(std::make_shared<graphic::file_texture_t>(GetResourcePathA(kInterfaceImageKind, "battle\\radar"), 1)) {}

radar_t::~radar_t() = default;

void radar_t::set_mode(std::int32_t new_mode) {
  if (new_mode == mode) return;
  const std::int32_t previous = mode;
  mode = new_mode;
  if (mode == 2) {
    zoom = corner_zoom;
  } else if (mode == 3) {
    const stratum::floor_structure_t* structure = structure_of(floor);
    const float width = structure != nullptr ? static_cast<float>(structure->width) : 0.0f;
    const float height = structure != nullptr ? static_cast<float>(structure->height) : 0.0f;
    // Fits the floor into fit_share of the 1280 x 720 layout, capped by fit_limit and rounded to a
    // whole number. With the defaults 0.75 and 8, a 200 x 150 floor gives the smaller of 4.8 and
    // 3.6, rounded to 4. No floor or an empty one gives 0, which drawable refuses.
    zoom = width > 0.0f && height > 0.0f
               ? round_half_even(std::min(std::min(1280.0f / width * fit_share, 720.0f / height * fit_share), fit_limit))
               : 0.0f;
  }
  stratum::floor_structure_t* structure = structure_of(floor);
  // Tests the saved value, because mode already holds the new one.
  if (previous == 1 && structure != nullptr && structure->rogue_map)
    structure->radar.redraw_radar_map(*structure->rogue_map);
}

// Lets the kind send its full number of pings again; rings already under way are left alone, and a
// kind outside the counters is ignored.
void radar_t::reset_pings(std::int32_t kind) {
  if (kind >= 0 && kind < static_cast<std::int32_t>(ping_counters.size())) ping_counters[kind] = 0;
}

void radar_t::advance(const inputter::state_t& state) {
  // All three clocks stop together while the state is not running, so blinking, ping rate and ring
  // growth freeze in step.
  if (!state.running) return;
  tick_timer += state.elapsed;
  blink_phase += state.elapsed;
  for (ping_t& ping : pings) ping.age += state.elapsed;
}

// A floor without a structure is refused silently. A zero size or an unusable zoom is logged the
// first time only, so repeated draws do not fill the log.
bool radar_t::drawable() {
  const stratum::floor_structure_t* structure = structure_of(floor);
  if (structure == nullptr) return false;
  const bool fine = structure->width > 0 && structure->height > 0 && zoom > 0.0f && std::isfinite(zoom);
  if (!fine && !refused_logged_) {
    LogPrintf("radar_t::draw: error. floor %u x %u, zoom %g (config 73 %g, 74 %g, 75 %g)", structure->width,
              structure->height, static_cast<double>(zoom), static_cast<double>(corner_zoom),
              static_cast<double>(fit_share), static_cast<double>(fit_limit));
    refused_logged_ = true;
  }
  return fine;
}

// Sorting by kind makes higher kinds draw later and so on top; the stable sort keeps the view's
// order within a kind. The order reflects the kinds at the time of the rebuild.
void radar_t::rebuild_actor_list() {
  actors.clear();
  for (const auto& [unit, actor] : view->actors) actors.push_back(actor);
  std::stable_sort(actors.begin(), actors.end(), [](const std::weak_ptr<actor_t>& a, const std::weak_ptr<actor_t>& b) {
    return marker_kind(a) < marker_kind(b);
  });
  seen_version = view->actors_version;
  listed = true;
}

void radar_t::draw(const draw::bone_t&) {
  if (mode == 1 || !drawable()) return;
  stratum::radar_map_t& map = structure_of(floor)->radar;
  const bool centred = mode == 3;
  // The map's own draw leaves its vertex format behind; the radar puts the caller's back.
  const graphic::fvf_guard_t format(kRadarFvf);
  map.DrawRadarMap(zoom, centred ? 1 : 0);
  if (view != nullptr && (!listed || view->actors_version != seen_version)) rebuild_actor_list();
  // The timer starts at 10, so the first draw to get here ticks at once. It is cleared instead of
  // reduced by 1, so a long time hidden gives one tick and not a burst.
  const bool tick = tick_timer >= 1.0;
  if (tick) tick_timer = 0.0;
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  D3DVIEWPORT9 viewport{};
  device->GetViewport(&viewport);
  // Dividing the free space by 1 pushes the map to the bottom-right corner, by 2 centres it: a map
  // 300 wide in a viewport of 1280 starts at 980 or at 490.
  const float divisor = centred ? 2.0f : 1.0f;
  const float x0 = (static_cast<float>(viewport.Width) - map.drawn_width) / divisor + static_cast<float>(viewport.X);
  const float y0 = (static_cast<float>(viewport.Height) - map.drawn_height) / divisor + static_cast<float>(viewport.Y);
  build(x0, y0, zoom * static_cast<float>(graphic::content_scale()), tick);
  submit();
}

void radar_t::build(float x0, float y0, float cp, bool tick) {
  vertices.clear();
  indices.clear();
  const battle::grid_size_t grid = battle::current_grid_size();
  // Adding 0.5 aims at the middle of the cell: column 10 with 4 pixels a cell and x0 at 980 gives
  // 1022.
  const auto centre = [&](const D3DXVECTOR3& point) {
    const float column = battle::world_axis_to_grid(point.x, static_cast<std::int32_t>(grid.width), false);
    const float row = battle::world_axis_to_grid(point.z, static_cast<std::int32_t>(grid.height), true);
    return D3DXVECTOR2((column + 0.5f) * cp + x0, (row + 0.5f) * cp + y0);
  };
  const auto quad = [&](float left, float top, float right, float bottom, radar_icon icon, std::uint32_t colour) {
    // Indices are 16 bits wide and reach 65536 vertices, which is 16384 quads; further quads are
    // dropped instead of wrapping round to earlier vertices.
    if (vertices.size() + 4 > kMaxVertices) return;
    const radar_uv_t uv = radar_icon_uv(icon);
    const auto n = static_cast<std::uint16_t>(vertices.size());
    vertices.push_back({left, top, 0.0f, 1.0f, colour, uv.u0, uv.v0});
    vertices.push_back({right, top, 0.0f, 1.0f, colour, uv.u1, uv.v0});
    vertices.push_back({left, bottom, 0.0f, 1.0f, colour, uv.u0, uv.v1});
    vertices.push_back({right, bottom, 0.0f, 1.0f, colour, uv.u1, uv.v1});
    // The two triangles wind in opposite directions, so submit has to turn culling off or half of
    // each quad would vanish.
    for (const std::uint16_t offset : {0, 1, 3, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(n + offset));
  };

  for (const std::weak_ptr<actor_t>& entry : actors) {
    const std::shared_ptr<actor_t> actor = entry.lock();
    if (!actor || !actor->marker.lit || hidden_from_radar(actor->marker)) continue;
    const D3DXVECTOR3 point = radar_point(*actor);
    const std::int32_t kind = actor->marker.effective_kind;
    const radar_style_t* style = find_radar_style(kind);
    if (!present(point) || style == nullptr) continue;
    const D3DXVECTOR2 c = centre(point);
    std::uint32_t colour = style->colour;
    // The alpha follows the absolute cosine, so it goes from full to nothing and back about every
    // 1.05 seconds (pi / 3).
    if (style->blinks) colour = with_alpha(colour, (colour >> 24) * std::fabs(std::cos(3.0 * blink_phase)));
    // Half the side of the marker: size 1.25 at 8 pixels a cell gives 7.25, rounded to 7, so the
    // marker is 14 pixels wide.
    const float half = round_half_even(style->size * kMarkerFactor * cp);
    quad(c.x - half, c.y - half, c.x + half, c.y + half, style->icon, colour);
    // The counter belongs to the kind, not the actor: with a limit of 4, two actors of one kind
    // send two rings each. A kind that has a style lies between 1 and 13, so it is a valid index
    // into the 14 counters.
    if (tick && style->pings != 0 && ping_counters[kind] < style->pings) {
      if (style->pings != unlimited_pings) ++ping_counters[kind];
      pings.push_back({actor, 0.0, point, style});
    }
  }

  const bool full_map = mode == 3;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pings.size(); ++i) {
    ping_t& ping = pings[i];
    if (ping.age >= 1.0) continue;
    const double t = ping.age;
    // The ring follows its actor while that exists and has a position; afterwards it finishes at
    // the last place known.
    if (const std::shared_ptr<actor_t> actor = ping.actor.lock()) {
      const D3DXVECTOR3 point = radar_point(*actor);
      if (present(point)) ping.position = point;
    }
    // Fades slowly at first and faster later: alpha 192 at birth, 152 at half a second and near 32
    // at the end.
    const std::uint32_t colour = with_alpha(ping.style->colour, 192.0 - 160.0 * t * t);
    // For size 1.25 at 8 pixels a cell, the half side grows from 5.5 pixels to 22.5.
    const double half = (t * 3.4 + 1.1) * ping.style->size * 0.5 * cp;
    const D3DXVECTOR2 c = centre(ping.position);
    const auto far_edge = [full_map](double v) { return full_map ? std::ceil(v) : std::floor(v); };
    // The half pixel lines the edges up with Direct3D 9 pixel centres. The right and bottom edges
    // round up on the full map and down in the corner view.
    quad(static_cast<float>(std::floor(c.x - half) - 0.5), static_cast<float>(std::floor(c.y - half) - 0.5),
         static_cast<float>(far_edge(c.x + half) - 0.5), static_cast<float>(far_edge(c.y + half) - 0.5),
         radar_icon::ring, colour);
    // Live pings move down over ended ones, which keeps their order and needs no second vector;
    // the test avoids moving a ping onto itself.
    if (kept != i) pings[kept] = std::move(ping);
    ++kept;
  }
  pings.erase(pings.begin() + static_cast<std::ptrdiff_t>(kept), pings.end());
}

void radar_t::submit() {
  if (indices.empty()) return;
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  const graphic::fvf_guard_t format(kRadarFvf);
  const graphic::filter_guard_t linear(D3DTEXF_LINEAR);
  const graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 0);
  const graphic::render_state_guard_t blending(D3DRS_ALPHABLENDENABLE, 1);
  const graphic::render_state_guard_t source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  const graphic::render_state_guard_t destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  const graphic::render_state_guard_t culling(D3DRS_CULLMODE, D3DCULL_NONE);
  const graphic::sampler_state_guard_t no_mip(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  const graphic::sampler_state_guard_t clamp_u(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  const graphic::texture_guard_t saved_texture;
  graphic::texture_stage_t(0).bind(texture);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<std::uint32_t>(vertices.size()),
                                 static_cast<std::uint32_t>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                 vertices.data(), sizeof(radar_vertex_t));
}

}  // namespace velkor::Interface
