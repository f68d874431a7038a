/*
 * Builds an arched ribbon arrow between two world points once, in the constructor, and draws the
 * stored geometry whenever render is called for its pass. The arc is sampled step by step,
 * projected to the screen, widened there, and the resulting pairs are unprojected to world space.
 * The ribbon's width therefore suits the view that was current at construction, and
 * render::current_view must be set by then. The two coloured faces and the outline all derive from
 * the same run of vertices.
 */
#include "interface/hud/arrow.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "interface/motion/fit_parabola.h"
#include "scene3d/render_view.h"

namespace velkor::Interface {
namespace {

constexpr int kArrowSteps = 30;
constexpr float kArrowHalfPi = 1.5707964f;
// A tenth of a step in t: how far to either side of a step the tangent is sampled.
constexpr float kArrowProbe = 0.1f / 30.0f;

bool finite_point(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The shaft widens from 0.05 to 1.0 at the head step, then the head narrows toward 0.05 at the
// tip. With head_step 25, step 26 gives 0.05 + 2.95 x 4/5 = 2.41. head_step must lie between 1 and
// 29, or one of the divisions is by zero.
float ribbon_width_factor(int step, int head_step) {
  if (step <= head_step) return 0.05f + 0.95f * static_cast<float>(step) / static_cast<float>(head_step);
  return 0.05f + 2.95f * static_cast<float>(step - kArrowSteps) / static_cast<float>(head_step - kArrowSteps);
}

// Steps 30 - n onwards carry the head, n shrinking as the arc's end steepens and the arc grows.
int head_step_of(float end_slope, float length) {
  // With a flat end and length 10, n is 2500 / 10 / 30 = 8.33, so the head takes 8 steps and
  // starts at step 22.
  const float n = (2500.0f / (std::sqrt(std::atan2(end_slope, 0.2f)) + 1.0f)) / length / 30.0f;
  // Comparing before the cast keeps a huge n from a very short arrow out of the integer
  // conversion. The two lower bounds of 1 keep the result between 1 and 29.
  const int whole = n < static_cast<float>(kArrowSteps) ? std::max(1, static_cast<int>(n)) : kArrowSteps;
  return std::max(1, kArrowSteps - whole);
}

class ribbon_builder_t {
 public:
  ribbon_builder_t(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height, const arrow_camera_t& camera)
      : start_(start), span_(end - start), length_(D3DXVec3Length(&span_)), camera_(camera) {
    // The three points are the start, the middle of the straight line raised by height, and the
    // end, all relative to the start. The horizontal axis is distance along the straight line,
    // which is why screen_at passes t * length_.
    arc_ = fit_parabola<float>(0.0f, 0.0f, length_ / 2.0f, span_.y / 2.0f + height, length_, span_.y);
  }

  // Equal end points give length 0 and are refused, which also protects the divisions by length.
  // One sum tests all three coefficients, as a NaN or infinity in any of them carries through.
  bool usable() const { return std::isfinite(length_) && length_ > 0.0f && std::isfinite(arc_.a + arc_.b + arc_.c); }

  int head_step() const {
    // The height difference over 0.2 of a step around the tip, matched by the 0.2 in head_step_of.
    const float slope = std::fabs(arc_.at(30.1f * length_ / 30.0f) - arc_.at(29.9f * length_ / 30.0f));
    return head_step_of(slope, length_);
  }

  D3DXVECTOR3 screen_at(float t) const {
    const D3DXVECTOR3 world(start_.x + t * span_.x, start_.y + arc_.at(t * length_), start_.z + t * span_.z);
    D3DXVECTOR3 screen;
    // The camera's combined transform goes in as the world matrix, with view and projection left
    // null. step_pairs must unproject with the same arrangement to get back to the same space.
    D3DXVec3Project(&screen, &world, &camera_.viewport, nullptr, nullptr, &camera_.transform);
    return screen;
  }

  // The pairs of one step in world space; false when the camera cannot be inverted.
  bool step_pairs(int step, int head_step, D3DXVECTOR3 (&world)[4], int& count) const {
    const float t = static_cast<float>(step) / static_cast<float>(kArrowSteps);
    const D3DXVECTOR3 before = screen_at(t - kArrowProbe);
    const D3DXVECTOR3 centre = screen_at(t);
    const D3DXVECTOR3 after = screen_at(t + kArrowProbe);
    // The direction on the screen turned back by a quarter turn, so the ribbon is widened across
    // its visible course.
    const float normal = std::atan2(after.y - before.y, after.x - before.x) - kArrowHalfPi;
    // With z at 0, both edge points keep the screen depth of the centre.
    const D3DXVECTOR3 across(std::cos(normal), std::sin(normal), 0.0f);
    D3DXVECTOR3 screen[4];
    count = 0;
    auto add_pair = [&](float factor) {
      // At screen scale 1, factor 1.0 puts each edge 10 pixels from the centre, and the head's 3.0
      // puts it 30 pixels away.
      const float half = camera_.screen_scale * 10.0f * factor;
      screen[count++] = centre + across * half;
      screen[count++] = centre - across * half;
    };
    add_pair(ribbon_width_factor(step, head_step));
    // The head step gets a second pair at the same centre. The fraction is 1, so the factor jumps
    // from 1.0 to 3.0 and forms the barbs.
    if (step == head_step) add_pair(0.05f + 2.95f * static_cast<float>(head_step - kArrowSteps) /
                                                static_cast<float>(head_step - kArrowSteps));
    return D3DXVec3UnprojectArray(world, sizeof(D3DXVECTOR3), screen, sizeof(D3DXVECTOR3), &camera_.viewport,
                                  nullptr, nullptr, &camera_.transform, static_cast<std::uint32_t>(count)) != nullptr;
  }

  bool along_z() const { return 3.0f * std::fabs(span_.x) < std::fabs(span_.z); }
  bool forward() const { return span_.z > 0.0f; }

 private:
  D3DXVECTOR3 start_;
  D3DXVECTOR3 span_;
  // Computed from span_ in the initialiser list, so it must stay declared after it.
  float length_;
  // Held by reference: the camera must outlive the builder.
  const arrow_camera_t& camera_;
  basic_parabola3_t<float> arc_{};
};

std::vector<D3DXVECTOR3> closed_outline(const std::vector<arrow_vertex_t>& ribbon) {
  std::deque<D3DXVECTOR3> around;
  for (std::size_t i = 0; i < ribbon.size(); ++i) {
    const D3DXVECTOR3 point(ribbon[i].x, ribbon[i].y, ribbon[i].z);
    // Even vertices run forward along one edge and odd ones back along the other. Six vertices
    // give 5, 3, 1, 0, 2, 4, and then 5 again to close the loop.
    if (i % 2 == 0) around.push_back(point);
    else around.push_front(point);
  }
  std::vector<D3DXVECTOR3> outline(around.begin(), around.end());
  if (!outline.empty()) outline.push_back(outline.front());
  return outline;
}

}  // namespace

// The masks drop bits shifted in from the neighbouring channel. 0xff804020 gives the fill
// 0x7f804020, with half the alpha, and the edge 0xff402010, opaque with half the brightness.
D3DCOLOR arrow_fill_colour(D3DCOLOR colour) { return (colour & 0x00ffffffu) | ((colour >> 1) & 0x7f000000u); }
D3DCOLOR arrow_edge_colour(D3DCOLOR colour) { return ((colour >> 1) & 0x007f7f7fu) | 0xff000000u; }

// Pair order sets the triangles' winding, which culling depends on. Running toward positive z, x
// values 2 and 1 are out of order and get swapped; equal values stay as they are.
bool arrow_pair_in_order(const D3DXVECTOR3& first, const D3DXVECTOR3& second, bool along_z, bool forward) {
  if (!along_z) return true;
  return forward ? !(first.x > second.x) : !(second.x > first.x);
}

arrow_geometry_t build_arrow_geometry(D3DCOLOR colour, const D3DXVECTOR3& start, const D3DXVECTOR3& end,
                                      float height, const arrow_camera_t& camera) {
  // Each failure returns empty geometry, which render recognises by its empty index list.
  if (!finite_point(start) || !finite_point(end) || !std::isfinite(height)) return {};
  const ribbon_builder_t builder(start, end, height, camera);
  if (!builder.usable()) return {};
  arrow_geometry_t geometry;
  geometry.head_step = builder.head_step();
  const D3DCOLOR fill = arrow_fill_colour(colour);
  // 31 steps plus the extra pair at the head make 32 pairs, or 64 vertices.
  geometry.fill.reserve(2 * (kArrowSteps + 2));
  for (int step = 0; step <= kArrowSteps; ++step) {
    D3DXVECTOR3 world[4];
    int count = 0;
    if (!builder.step_pairs(step, geometry.head_step, world, count)) return {};
    for (int i = 0; i < count; i += 2) {
      const bool in_order = arrow_pair_in_order(world[i], world[i + 1], builder.along_z(), builder.forward());
      const D3DXVECTOR3& a = in_order ? world[i] : world[i + 1];
      const D3DXVECTOR3& b = in_order ? world[i + 1] : world[i];
      geometry.fill.push_back({a.x, a.y, a.z, fill});
      geometry.fill.push_back({b.x, b.y, b.z, fill});
    }
  }
  geometry.back = geometry.fill;
  for (arrow_vertex_t& vertex : geometry.back) vertex.colour = arrow_edge_colour(colour);
  for (int step = 0; step <= kArrowSteps; ++step) {
    // Each quad joins pair number step to the next pair. At the head step those are the narrow and
    // wide pairs at one centre, so there is no area to fill. The extra pair also gives step 30 a
    // following pair, ending at vertex 63.
    if (step == geometry.head_step) continue;
    for (const int corner : {0, 2, 1, 1, 2, 3}) geometry.indices.push_back(static_cast<std::uint16_t>(2 * step + corner));
  }
  geometry.outline = closed_outline(geometry.back);
  return geometry;
}

arrow_t::arrow_t(D3DCOLOR colour, const D3DXVECTOR3& start, const D3DXVECTOR3& end, float height)
    : geometry(build_arrow_geometry(colour, start, end, height,
                                    {render::current_view.viewport, render::current_view.transform,
                                     static_cast<float>(graphic::content_scale())})),
      edge_colour(arrow_edge_colour(colour)) {
  // The line is optional: without a device, or if creation fails, the ribbon is still drawn but
  // has no outline.
  if (IDirect3DDevice9Ex* device = graphic::current_device()) {
    if (SUCCEEDED(D3DXCreateLine(device, &line)) && line != nullptr) {
      line->SetAntialias(1);
      line->SetWidth(static_cast<float>(graphic::content_scale()) * 1.5f);
    } else {
      line = nullptr;
    }
  }
  // The callback stores this object's address, so the arrow must not move while registered. The
  // destructor unregisters before it releases the line.
  D3D_AddResetCallback(&arrow_t::on_reset, this);
}

arrow_t::~arrow_t() {
  D3D_RemoveResetCallback(&arrow_t::on_reset, this);
  if (line != nullptr) line->Release();
}

void arrow_t::on_reset(int phase, int succeeded, void* data) {
  auto* arrow = static_cast<arrow_t*>(data);
  if (arrow->line == nullptr) return;
  // Phase 0 releases the line's device resources before the reset. They are restored only after a
  // reset that succeeded.
  if (phase == 0) arrow->line->OnLostDevice();
  else if (succeeded) arrow->line->OnResetDevice();
}

void arrow_t::render(render::context_t& context) {
  if (context.pass != drawn_pass || geometry.indices.empty()) return;
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr) return;
  // Clearing depth lets the arrow cover what was drawn before it, while its own parts still test
  // against each other.
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  const graphic::fvf_guard_t format(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  const graphic::texture_guard_t texture;
  // DrawIndexedPrimitiveUP leaves stream 0 unset when it returns.
  const graphic::stream_source_guard_t stream;
  const graphic::blend_guard_t blend;
  graphic::default_blend()->apply();
  const graphic::world_matrix_guard_t world;
  graphic::set_world_matrix(graphic::identity_matrix());
  const graphic::render_state_guard_t alpha_blend(D3DRS_ALPHABLENDENABLE, 1);
  const graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, 0);
  const graphic::render_state_guard_t depth_test(D3DRS_ZENABLE, D3DZB_TRUE);
  const graphic::render_state_guard_t depth_write(D3DRS_ZWRITEENABLE, 1);
  const graphic::render_state_guard_t depth_func(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  const graphic::render_state_guard_t fog(D3DRS_FOGENABLE, 0);
  const graphic::render_state_guard_t lighting(D3DRS_LIGHTING, 0);
  const graphic::render_state_guard_t cull(D3DRS_CULLMODE, D3DCULL_CW);
  const auto vertex_count = static_cast<std::uint32_t>(geometry.fill.size());
  const auto triangle_count = static_cast<std::uint32_t>(geometry.indices.size() / 3);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertex_count, triangle_count, geometry.indices.data(),
                                 D3DFMT_INDEX16, geometry.back.data(), sizeof(arrow_vertex_t));
  // The same triangles are drawn twice with opposite culling, so those facing one way take the
  // dark edge colour and those facing the other way the translucent fill.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertex_count, triangle_count, geometry.indices.data(),
                                 D3DFMT_INDEX16, geometry.fill.data(), sizeof(arrow_vertex_t));
  if (line == nullptr) return;
  // Without the depth test the outline stays complete where the ribbon overlaps itself.
  const graphic::render_state_guard_t outline_depth(D3DRS_ZENABLE, D3DZB_FALSE);
  line->DrawTransform(geometry.outline.data(), static_cast<std::uint32_t>(geometry.outline.size()),
                      &render::current_view.transform, edge_colour);
}

}  // namespace velkor::Interface
