/*
 * Ties a game mode's 3D scene to its core, moves it forward each frame and runs queued functions
 * after a render. Construction installs two callbacks through which the core later attaches the
 * node and renders with it. On advance the camera moves first, then the field's models step and
 * the effects update, unless the freeze token is held. Rendering finishes the pass sequence before
 * it works through the waiting functions, which form a linked chain with the newest at its head.
 */
#include "scene3d/has_3d.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "effect/effect_screen_steps.h"
#include "effect/effect_update.h"
#include "effect/resources/billboard_view.h"
#include "model/field/draw_models.h"
#include "scene/core/core.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "scene3d/effect_setting_guards.h"
#include "vlib/log.h"

namespace velkor::core {
namespace {

constexpr float kDegrees = 57.29578f;
// Every group but the scenario's own, which the scenario player advances itself.
constexpr uint32_t kAllButScenarioGroups = 0x7FFFFFFFu;

void attach(has_3d_t& node) { node.attach_to_core(); }

// The wrapper borrows `layer_draw` by reference, so it must not be called after this function
// returns.
void render_with(has_3d_t& node, const std::function<void()>& prepare, const std::function<void(int)>& layer_draw) {
  node.render(prepare, [&layer_draw](has_3d_t::LAYER layer) { layer_draw(layer); });
}

}  // namespace

// An entry runs its function as it dies. Its members are destroyed after this body, so `next` goes
// afterwards and the older functions follow in turn.
has_3d_t::rendered_function_t::~rendered_function_t() {
  if (!function) return;
  // Reached only when a chain is dropped without a render (the mode ends): nothing may escape.
  try {
    function();
  } catch (const std::exception& e) {
    LogPrintf("has_3d_t: a function waiting for the render failed: %s", e.what());
  }
}

std::shared_ptr<has_3d_t::implement_t> make_implement() { return std::make_shared<has_3d_t::implement_t>(); }

// The raw pointers to the state, renders and shadows point into `implement`, so replacing that
// object would leave them dangling. A null core is accepted, but attach_to_core needs a real one.
has_3d_t::has_3d_t(core_t* core)
    : implement(make_implement()),
      implement_ptr(implement.get()),
      core(core),
      state(&implement->render_state),
      renders(&implement->renders),
      shadows(&implement->shadows) {
  if (core != nullptr) core->three_d = core_t::three_d_t{&attach, &render_with};
}

has_3d_t::~has_3d_t() = default;

void has_3d_t::attach_to_core() {
  // Until this is set scenario_on_top answers false.
  implement->core = core;
  core->advancers->insert(implement);
  core->inputs->insert(implement);
  core->debug->implement->text->add_supplier(implement);
}

void has_3d_t::render(const std::function<void()>& prepare, const std::function<void(LAYER)>& layer_draw) {
  implement->render_sequence(prepare, layer_draw);
  // Newest first; a function that throws leaves the older ones to the chain's release.
  std::shared_ptr<rendered_function_t> chain = std::move(rendered);
  // The chain has already left `rendered`, so a function that calls after_render starts a new
  // chain for the next render.
  while (chain) {
    std::function<void()> function = std::move(chain->function);
    // A moved-from std::function need not be empty, and the entry's destructor would then run it a
    // second time.
    chain->function = nullptr;
    // Taken out before the entry dies, or its release would run the older functions ahead of this
    // one.
    std::shared_ptr<rendered_function_t> next = std::move(chain->next);
    chain.reset();
    chain = std::move(next);
    function();
  }
}

void has_3d_t::after_render(const std::function<void()>& function) {
  if (!function) return;
  auto entry = std::make_shared<rendered_function_t>();
  entry->function = function;
  entry->next = std::move(rendered);
  rendered = std::move(entry);
}

has_3d_t::implement_t::implement_t() {
  advancer::node_t::priority = 2147483646;
  inputter::node_t::priority = -2147483647;
}

void has_3d_t::implement_t::advance(const inputter::state_t& state) {
  render_state.update(state.held ? state.dt : state.elapsed);
  // The camera has already moved, so a freeze does not hold it. Releasing the last reference to
  // the token ends the freeze, with no flag to reset.
  if (!freeze_token.expired()) {
    efEffect::PrepareEffectView();
    effect_update_narrowing_t frozen(efEffect::kEffectAttachedGroup);
    efEffect::UpdateEffects(state.elapsed);
  } else {
    if (field_map) DrawModels(field_map.get(), state.elapsed);
    advance_effects(state.elapsed);
  }
  // Nothing outside the node's own update and render may draw with this frame's view.
  if (GetBillboardView().valid) efEffect::MarkEffectViewStale();
}

void has_3d_t::implement_t::advance_effects(double elapsed) {
  std::optional<effect_update_narrowing_t> scenario;
  // The optional lets the narrowing start conditionally yet last through the update below. Without
  // it the scenario's group would move twice, here and in its player.
  if (scenario_on_top()) scenario.emplace(kAllButScenarioGroups);
  efEffect::PrepareEffectView();
  efEffect::UpdateEffects(elapsed);
}

// The scenario player over the mode keeps the effects moving while the mode's own time stands.
bool has_3d_t::implement_t::scenario_on_top() const {
  if (core == nullptr || core->process == nullptr) return false;
  const auto& stack = ProcessStack();
  if (stack.empty()) return false;
  const CProcess* top = stack.back();
  // A mode whose own process is on top does not count, whatever its name.
  return top != core->process && top->is_named("Script");
}

const char* has_3d_t::implement_t::line(unsigned index) {
  char text[512];
  const SFieldSetting& current = render_state.data->current;
  if (index == 0) {
    const graphic::raw_camera_t& c = current.camera;
    const D3DXVECTOR3 eye = SFieldSetting::EyePosition(c);
    std::snprintf(text, sizeof text, "At(%f,%f,%f)  Axis:%f Angle:%f Dis:%f  Orth(%f,%f,%f)",
                  static_cast<double>(c.targetX), static_cast<double>(c.targetY), static_cast<double>(c.targetZ),
                  static_cast<double>(c.yaw * kDegrees), static_cast<double>(c.pitch * kDegrees),
                  static_cast<double>(c.distance), static_cast<double>(eye.x), static_cast<double>(eye.y),
                  static_cast<double>(eye.z));
  } else if (index == 1) {
    const _FLDPERS& p = current.perspective;
    std::snprintf(text, sizeof text, "Fov:%f Aspect:%f Near:%f Far:%f", static_cast<double>(p.fov * kDegrees),
                  static_cast<double>(p.aspect), static_cast<double>(p.near), static_cast<double>(p.far));
  } else {
    return nullptr;
  }
  // The buffer ends with this call, so the text is kept in the node; the returned pointer holds
  // until the same line is asked for again or the node is destroyed.
  lines[index] = text;
  return lines[index].c_str();
}

}  // namespace velkor::core
