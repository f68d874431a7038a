/*
 * Draws line and box markings over the floor grid. Free functions turn map tiles or grid points
 * into flat vertex lists in which every primitive has the same number of vertices, and
 * visible_primitives picks those on screen. A source object owns such a list, culls it once per
 * view in prepare, and shares the result between two drawers: a strong one that is depth tested
 * and a faint one that shows through obstacles. Culling must come before drawing, since the
 * drawers use only what it kept.
 */
#include "battle/stratum/grid_overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "scene3d/render_view.h"
#include "scene/node/frame_state.h"
#include "vlib/math/rounding.h"

namespace velkor::stratum {

namespace {

constexpr std::int32_t kNearPriority = -2147483644;
constexpr std::int32_t kXrayPriority = 6;
constexpr std::int32_t kDirection[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

D3DXVECTOR3 at(float x, float y, float z) { return D3DXVECTOR3{x, y, z}; }

// Stands in for an empty list with one primitive of the right size. NaN fails each viewport
// comparison, so visible_primitives never keeps it and nothing is drawn.
std::vector<D3DXVECTOR3> nan_primitive(std::size_t size) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  return std::vector<D3DXVECTOR3>(size, at(nan, nan, nan));
}

// D3DX lines hold device resources that must be let go before a device reset and restored
// afterwards, and restoring makes sense only if the reset succeeded. The data pointer is the
// line_source_t registered in its constructor.
void line_reset(int phase, int succeeded, void* data) {
  auto* source = static_cast<line_source_t*>(data);
  if (!source->line) return;
  if (phase == 0) source->line->OnLostDevice();
  else if (succeeded) source->line->OnResetDevice();
}

}  // namespace

std::uint32_t scale_alpha(std::uint32_t argb, std::uint32_t factor) {
  // Only the top byte changes, rounded down: alpha 0x80 with factor 64 gives 128 * 64 / 255 = 32.
  return ((argb >> 24) * factor / 255u) << 24 | (argb & 0x00FFFFFFu);
}

// Each drawn tile adds its right edge and its edge at smaller world z. The other two edges are
// added only where the neighbour is not drawn, so a shared edge appears once: a lone tile gives 4
// segments, two side by side give 7. Positions come from the process-wide grid size, which must
// match the map's.
std::vector<D3DXVECTOR3> grid_outline_segments(const ROGUE::CRogueMap& map) {
  std::vector<D3DXVECTOR3> out;
  const std::int64_t count = static_cast<std::int64_t>(map.tiles.size());
  // Starts at the second tile of the second row, so that the lookups of i - 1 and i - tile_columns
  // below stay inside the array.
  for (std::int64_t i = map.tile_columns + 1; i < count; ++i) {
    if (!map.tiles[static_cast<std::size_t>(i)].drawn) continue;
    const battle::world_point_t c = battle::grid_no_to_world(static_cast<grid_no>(i));
    const float l = c.x - 2.5f, r = c.x + 2.5f, n = c.z - 2.5f, f = c.z + 2.5f;
    out.insert(out.end(), {at(r, kLineHeight, n), at(r, kLineHeight, f)});
    out.insert(out.end(), {at(l, kLineHeight, n), at(r, kLineHeight, n)});
    if (!map.tiles[static_cast<std::size_t>(i - 1)].drawn) out.insert(out.end(), {at(l, kLineHeight, n), at(l, kLineHeight, f)});
    if (!map.tiles[static_cast<std::size_t>(i - map.tile_columns)].drawn)
      out.insert(out.end(), {at(l, kLineHeight, f), at(r, kLineHeight, f)});
  }
  if (out.empty()) return nan_primitive(2);
  return out;
}

std::vector<D3DXVECTOR3> square_loops(const overlay_points_t& points) {
  if (points.empty()) return nan_primitive(5);
  std::vector<D3DXVECTOR3> out;
  for (const battle::grid_point_t& p : points) {
    const battle::world_point_t c = battle::grid_point_to_world(p);
    // The first corner is repeated as the fifth vertex to close the loop. Reaching 2 units from
    // the centre of a 5-unit cell leaves a gap of 1 unit between neighbouring squares.
    out.insert(out.end(), {at(c.x - 2, kLineHeight, c.z - 2), at(c.x + 2, kLineHeight, c.z - 2),
                           at(c.x + 2, kLineHeight, c.z + 2), at(c.x - 2, kLineHeight, c.z + 2),
                           at(c.x - 2, kLineHeight, c.z - 2)});
  }
  return out;
}

std::vector<D3DXVECTOR3> box_corners(const overlay_points_t& points) {
  if (points.empty()) return nan_primitive(4);
  std::vector<D3DXVECTOR3> out;
  for (const battle::grid_point_t& p : points) {
    const battle::world_point_t c = battle::grid_point_to_world(p);
    out.insert(out.end(), {at(c.x - 2, kBoxHeight, c.z - 2), at(c.x + 2, kBoxHeight, c.z - 2),
                           at(c.x + 2, kBoxHeight, c.z + 2), at(c.x - 2, kBoxHeight, c.z + 2)});
  }
  return out;
}

// Walks from the start tile, which is not included, until it meets the map's border or a tile that
// is not drawn. A direction outside 0 to 7 gives an empty list.
overlay_points_t ray_tiles(const ROGUE::CRogueMap& map, battle::grid_point_t start, std::int32_t direction) {
  overlay_points_t out;
  if (direction < 0 || direction > 7) return out;
  battle::grid_point_t p = start;
  for (;;) {
    p = {p.x + kDirection[direction][0], p.z + kDirection[direction][1]};
    // The bounds are tested first so that TileAt is reached only with coordinates on the map.
    if (p.x < 0 || p.z < 0 || p.x >= map.tile_columns || p.z >= map.tile_rows || !map.TileAt(p.x, p.z).drawn) break;
    out.push_back(p);
  }
  return out;
}

// Returns primitive indices, not vertex indices: with size 5, index 1 stands for vertices 5 to 9.
// A primitive is kept as soon as one of its vertices projects into the viewport, whose right and
// bottom borders are excluded. Leftover vertices that do not fill a primitive are ignored.
std::vector<std::size_t> visible_primitives(const std::vector<D3DXVECTOR3>& vertices, std::size_t size,
                                            const D3DVIEWPORT9& viewport, const D3DXMATRIX& transform) {
  std::vector<std::size_t> kept;
  if (vertices.empty() || size == 0) return kept;
  std::vector<D3DXVECTOR3> screen(vertices.size());
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The transform goes in as the world matrix with identity view and projection, so it must
  // already combine all three.
  D3DXVec3ProjectArray(screen.data(), sizeof(D3DXVECTOR3), vertices.data(), sizeof(D3DXVECTOR3), &viewport, &identity,
                       &identity, &transform, static_cast<std::uint32_t>(vertices.size()));
  const float x0 = static_cast<float>(viewport.X), y0 = static_cast<float>(viewport.Y);
  const float x1 = x0 + static_cast<float>(viewport.Width), y1 = y0 + static_cast<float>(viewport.Height);
  for (std::size_t first = 0; first + size <= screen.size(); first += size) {
    for (std::size_t i = first; i < first + size; ++i) {
      if (x0 <= screen[i].x && screen[i].x < x1 && y0 <= screen[i].y && screen[i].y < y1) {
        kept.push_back(first / size);
        break;
      }
    }
  }
  return kept;
}

line_source_t::line_source_t(std::size_t size, std::shared_ptr<const std::vector<D3DXVECTOR3>> vertices,
                             std::uint32_t colour, float width, bool ray, draw::container_t& draws)
    : size(size), vertices(std::move(vertices)), colour(colour) {
  if (IDirect3DDevice9Ex* device = graphic::current_device()) {
    // If there is no device or creation fails, line stays null, and draw_lines and the reset
    // callback then do nothing.
    if (SUCCEEDED(D3DXCreateLine(device, &line)) && line) {
      line->SetAntialias(1);
      line->SetWidth(width * static_cast<float>(graphic::content_scale()));
    }
  }
  // The callback receives this raw pointer, so the object must not move while it is registered.
  D3D_AddResetCallback(line_reset, this);
  // The near drawer tests depth at about three quarters of the alpha, the other ignores depth at
  // about one quarter. Rays get a priority one higher than other lines in both.
  near_drawer = std::make_shared<drawer_t>(*this, kNearPriority + (ray ? 1 : 0), scale_alpha(colour, 191), true);
  xray_drawer = std::make_shared<drawer_t>(*this, kXrayPriority + (ray ? 1 : 0), scale_alpha(colour, 64), false);
  draws.insert(near_drawer);
  draws.insert(xray_drawer);
}

line_source_t::~line_source_t() {
  // Unregistered before the release, so the callback cannot reach a line that is already gone.
  D3D_RemoveResetCallback(line_reset, this);
  if (line) line->Release();
}

void line_source_t::prepare(const draw::bone_t&) {
  // The serial limits culling to once per view, however often this is called. While hidden, the
  // stamp is left alone, so a source shown later still gets culled for the current view.
  if (!shown || stamp == render::current_view.serial || vertices->empty()) return;
  stamp = render::current_view.serial;
  cull(render::current_view.viewport, render::current_view.transform);
}

void line_source_t::cull(const D3DVIEWPORT9& viewport, const D3DXMATRIX& transform) {
  // Copies the visible primitives next to each other, so draw_lines can step through them by size
  // without indices.
  kept.clear();
  for (std::size_t primitive : visible_primitives(*vertices, size, viewport, transform))
    kept.insert(kept.end(), vertices->begin() + static_cast<std::ptrdiff_t>(primitive * size),
                vertices->begin() + static_cast<std::ptrdiff_t>((primitive + 1) * size));
}

void line_source_t::draw_lines(std::uint32_t argb, bool depth_test) {
  if (!line || kept.empty()) return;
  graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
  graphic::render_state_guard_t z_enable(D3DRS_ZENABLE, depth_test ? 1 : 0);
  line->Begin();
  // One call per primitive, because a D3DX line joins all the points it is given and would
  // otherwise connect separate squares.
  for (std::size_t first = 0; first + size <= kept.size(); first += size)
    line->DrawTransform(&kept[first], static_cast<std::uint32_t>(size), &render::current_view.transform, argb);
  line->End();
}

box_source_t::box_source_t(const overlay_points_t& points, std::uint32_t colour, draw::container_t& draws,
                           advancer::container_t& advancers)
    : corners(box_corners(points)), colours{scale_alpha(colour, 191), scale_alpha(colour, 64)}, points(points) {
  // The third argument is the drawer's slot in colours: 0 for the strong alpha, 1 for the faint
  // one.
  near_drawer = std::make_shared<drawer_t>(*this, kNearPriority, 0, true);
  xray_drawer = std::make_shared<drawer_t>(*this, kXrayPriority, 1, false);
  draws.insert(std::static_pointer_cast<draw::node_t>(near_drawer));
  draws.insert(std::static_pointer_cast<draw::node_t>(xray_drawer));
  // The same objects go into both containers, because advance computes the pulse that draw then
  // uses.
  advancers.insert(std::static_pointer_cast<advancer::node_t>(near_drawer));
  advancers.insert(std::static_pointer_cast<advancer::node_t>(xray_drawer));
}

void box_source_t::prepare(const draw::bone_t&) {
  if (stamp == render::current_view.serial || corners.empty()) return;
  stamp = render::current_view.serial;
  cull(render::current_view.viewport, render::current_view.transform);
}

void box_source_t::cull(const D3DVIEWPORT9& viewport, const D3DXMATRIX& transform) {
  screen.clear();
  indices.clear();
  const std::vector<std::size_t> kept = visible_primitives(corners, 4, viewport, transform);
  // visible_primitives returns only indices, so the corners are projected again here to get their
  // screen positions.
  std::vector<D3DXVECTOR3> projected(corners.size());
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3DXVec3ProjectArray(projected.data(), sizeof(D3DXVECTOR3), corners.data(), sizeof(D3DXVECTOR3), &viewport, &identity,
                       &identity, &transform, static_cast<std::uint32_t>(corners.size()));
  // The indices are 16 bits wide: 16384 boxes of 4 vertices use 0 to 65535 exactly, and one more
  // would wrap round.
  for (std::size_t n = 0; n < kept.size() && n < 16384; ++n) {
    for (std::size_t i = 0; i < 4; ++i) {
      const D3DXVECTOR3& p = projected[kept[n] * 4 + i];
      // The 1.0 is the reciprocal w that pre-transformed vertices need. The colour stays 0 here
      // because draw fills it in.
      screen.push_back({p.x, p.y, p.z, 1.0f, 0});
    }
    const auto base = static_cast<std::uint16_t>(4 * n);
    // Splits each box into two triangles sharing the diagonal from corner 0 to corner 2.
    for (std::uint16_t i : {0, 1, 2, 2, 3, 0}) indices.push_back(static_cast<std::uint16_t>(base + i));
  }
}

// The pulse swings between 0 and 1 and repeats each time the phase grows by π, or about 1.57 units
// of elapsed time. When the state is not running, the phase holds and the box keeps its current
// brightness.
void box_source_t::drawer_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  phase += 2.0 * state.elapsed;
  pulse = std::fabs(std::cos(phase));
}

void box_source_t::drawer_t::draw(const draw::bone_t&) {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (!device || source.screen.empty()) return;
  const std::uint32_t colour = source.colours[slot];
  const double alpha = round_half_even(static_cast<double>(colour >> 24) * pulse);
  const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0, 255.0));
  // Both drawers share these vertices, so each writes its own colour just before drawing. With
  // alpha 191 and pulse 0.5, 95.5 rounds to 96. The draw call has finished with the array when it
  // returns, so the other drawer may overwrite it.
  for (vertex_t& v : source.screen) v.colour = a << 24 | (colour & 0x00FFFFFFu);
  graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 0);
  graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 0);
  graphic::render_state_guard_t z_enable(D3DRS_ZENABLE, depth_test ? 1 : 0);
  graphic::render_state_guard_t cull(D3DRS_CULLMODE, D3DCULL_NONE);
  graphic::texture_guard_t texture;
  device->SetTexture(0, nullptr);
  // XYZRHW marks the positions as screen coordinates, so the device applies no transform, but
  // their z still takes part in the depth test.
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<std::uint32_t>(source.screen.size()),
                                 static_cast<std::uint32_t>(source.indices.size() / 3), source.indices.data(),
                                 D3DFMT_INDEX16, source.screen.data(), sizeof(vertex_t));
}

}  // namespace velkor::stratum
