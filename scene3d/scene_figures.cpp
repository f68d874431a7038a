// The figures of a scene without a field: their models drawn by draw group, as the field
// renderer orders them, but only the scene's own (other modes' models stay out of its camera).
#include <cstdint>
#include <vector>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "model/instance/model.h"
#include "model/instance/model_pass.h"
#include "scene3d/has_3d.h"
#include "scene3d/pass_states.h"
#include "scene3d/scene_figure.h"
#include "scene3d/world_guard.h"

namespace velkor::core {
namespace {

// Pass masks of the field's normal and "@trans" subsets.
constexpr uint32_t kNormalOrTrans = 0x9;

// One step of the draw order. The blended flag decides two states at once: blended steps turn
// alpha blending on and depth writing off, the others do the reverse.
struct group_draw_t {
  int32_t group;
  uint32_t source_blend;
  uint32_t destination_blend;
  bool blended;
};

// Opaque groups first with depth writes, then the blended ones over them.
constexpr group_draw_t kGroupOrder[] = {
    {1, D3DBLEND_ONE, D3DBLEND_ZERO, false},           {4, D3DBLEND_ONE, D3DBLEND_ZERO, false},
    {7, D3DBLEND_ONE, D3DBLEND_ZERO, false},           {2, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
    {3, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true}, {5, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
    {8, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true}, {12, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true},
    {6, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, true},       {14, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, true},
    {9, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true}, {10, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
    {13, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true},       {11, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
};

// Collects the models in the container's node order. The pointers are not owned, so the list is
// meant for use within one draw and not for keeping.
std::vector<CModel*> figure_models(render::container_t& renders) {
  std::vector<CModel*> models;
  renders.call_each([&models](render::node_t& node) {
    // The node type and scene_figure_t are separate bases, so this casts across the object; a node
    // that is no figure gives null and is passed over.
    const auto* figure = dynamic_cast<const scene_figure_t*>(&node);
    CModel* model = figure != nullptr ? figure->figure_model() : nullptr;
    if (model != nullptr && model->object != nullptr) models.push_back(model);
  });
  return models;
}

}  // namespace

// Draws nothing without a device, a container or a loaded model. The guards matter mostly for what
// they restore: the loop overwrites depth writing, blending and both factors with plain calls, and
// the guards bring back the caller's values at the end.
void has_3d_t::draw_figures() {
  IDirect3DDevice9Ex* device = graphic::current_device();
  if (device == nullptr || renders == nullptr) return;
  const std::vector<CModel*> models = figure_models(*renders);
  if (models.empty()) return;
  world_guard_t world;
  graphic::render_state_guard_t z_test(D3DRS_ZENABLE, 1);
  graphic::render_state_guard_t z_function(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, 1);
  graphic::render_state_guard_t alpha_blending(D3DRS_ALPHABLENDENABLE, 0);
  graphic::render_state_guard_t source_blend(D3DRS_SRCBLEND, D3DBLEND_ONE);
  graphic::render_state_guard_t destination_blend(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  graphic::render_state_guard_t culling(D3DRS_CULLMODE, D3DCULL_CCW);
  // Groups form the outer loop, so the opaque groups of all models are drawn before the first
  // blended group of any of them; with two models, group 1 is drawn for both before group 4. Group
  // 6 multiplies: a source of 0.5 over 0.8 leaves 0.4. Groups 12 and 13 add light in proportion to
  // the source alpha.
  for (const group_draw_t& step : kGroupOrder) {
    set_render_state(D3DRS_ALPHABLENDENABLE, step.blended ? 1u : 0u);
    set_render_state(D3DRS_ZWRITEENABLE, step.blended ? 0u : 1u);
    set_render_state(D3DRS_SRCBLEND, step.source_blend);
    set_render_state(D3DRS_DESTBLEND, step.destination_blend);
    for (CModel* model : models) model->DrawPass(step.group, kEverySublayer, kNormalOrTrans, nullptr);
  }
}

}  // namespace velkor::core
