// Colour inversion: the newest live flag decides, and an inverted model draws the subsets of
// the figure's draw groups (1 to 3, 8 to 11) through texture stages that invert the colours,
// unless the battle view's render callback draws them itself.
#include <exception>

#include "device/graphics/drawing/graphic_scope_guards.h"
#include "puppet/holder/holder.h"
#include "puppet/implement.h"
#include "puppet/model_draw_callback.h"
#include "puppet/render/render_callback_param.h"
#include "vlib/log.h"

namespace velkor::puppet {
namespace {

bool inverted_group(std::int32_t group) { return (group >= 1 && group <= 3) || (group >= 8 && group <= 11); }

}  // namespace

void implement_t::push_invert(const std::shared_ptr<bool>& flag) {
  while (!inversions.empty() && inversions.back().expired()) inversions.pop_back();
  if (flag) inversions.push_back(flag);
  count_change(inversion_changes);
}

bool implement_t::is_inverted() const {
  while (!inversions.empty()) {
    if (const std::shared_ptr<bool> flag = inversions.back().lock()) return *flag;
    inversions.pop_back();
  }
  return false;
}

int implement_t::model_draw(CModel* model, int phase, std::int32_t draw_group, std::int32_t sub_layer,
                            std::uint32_t pass_mask) {
  if (model != nullptr && main_holder) main_holder->apply_opacity(model);
  if (owner == nullptr) return 0;
  stage_guard.reset();
  if (render_callback) {
    model_render_callback_param_t param(owner, phase != 0, draw_group, sub_layer, pass_mask);
    if (render_callback(&param)) return 1;
  }
  if (phase == 1 && inverted_group(draw_group) && is_inverted()) {
    stage_guard = std::make_unique<graphic::stage_state_guard_t>();
  }
  return 0;
}

int model_draw_callback(CModel* model, int phase, std::int32_t draw_group, std::int32_t sub_layer,
                        std::uint32_t pass_mask, void*, void* puppet) {
  if (puppet == nullptr) return 0;
  try {
    return static_cast<implement_t*>(puppet)->model_draw(model, phase, draw_group, sub_layer, pass_mask);
  } catch (const std::exception& error) {
    LogPrintf("puppet:model_draw_callback: error. %s", error.what());
    return 0;
  }
}

}  // namespace velkor::puppet
