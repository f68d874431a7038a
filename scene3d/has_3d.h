#pragma once
// The 3D scene node of a game mode: the scene camera and lights, the render nodes drawn pass by
// pass with the core's 2D layers between them, the round-shadow batches, and functions that run
// once after the next render. The mode's class derives from it (or holds it) beside its core;
// the core reaches it only through the functions this node installs into the core.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene3d/render_state.h"
#include "scene3d/shadow.h"
#include "scene/debugdraw/debug_overlay.h"
#include "scene/node/advancer.h"
#include "scene/node/inputter.h"
#include "scene/node/render.h"

class CFieldMap;
class CModel;

namespace velkor::graphic {
class stage_state_guard_t;
}

namespace velkor::core {

class core_t;

class has_3d_t {
 public:
  // The core's 2D draw nodes by priority: below 0, and 0 and above.
  enum LAYER : int32_t { LAYER_BACK = 0, LAYER_FRONT = 1 };

  // One waiting function; releasing the chain's head runs every function, newest first.
  struct rendered_function_t {
    ~rendered_function_t();
    std::function<void()> function;
    std::shared_ptr<rendered_function_t> next;
  };

  class implement_t;

  // What a field loader fills: the base setting of the render state, the field map through
  // which it loads and the list that keeps every loaded model.
  struct loader_args_t {
    render_state_t::data_t* state;
    CFieldMap* map;
    std::vector<std::shared_ptr<CModel>>* models;
  };

  explicit has_3d_t(core_t* core);
  ~has_3d_t();
  has_3d_t(const has_3d_t&) = delete;
  has_3d_t& operator=(const has_3d_t&) = delete;

  // Inserts the node into the core's advancers and inputs and its two text lines into the
  // core's developer overlay. The core calls it when it is activated.
  void attach_to_core();
  // The render pass sequence, then every function pushed since the last render.
  void render(const std::function<void()>& prepare, const std::function<void(LAYER)>& layer_draw);
  // Runs `function` once after the next render; an empty function is ignored.
  void after_render(const std::function<void()>& function);
  // Draws the models of the render nodes that are figures (core::scene_figure_t) over what is
  // drawn so far, on a cleared depth buffer. Nothing else draws them in a scene without a
  // field; a scene with a field must not call it (the field draws every model).
  void draw_figures();

  std::shared_ptr<implement_t> implement;
  implement_t* implement_ptr;
  std::shared_ptr<rendered_function_t> rendered;
  core_t* core;
  render_state_t* state;
  render::container_t* renders;
  std::vector<std::weak_ptr<SHADOW::shadow_t>>* shadows;
};

class has_3d_t::implement_t : public advancer::node_t,
                              public inputter::node_t,
                              public debugdraw::supplier_t {
 public:
  implement_t();
  ~implement_t() override;

  // Moves the camera with the frame's time (its raw time while the mode is held), steps the
  // field's models and advances the effects.
  void advance(const inputter::state_t& state) override;
  void input(const inputter::state_t&) override {}
  // Line 0 the camera, line 1 the perspective, null for any other index.
  const char* line(unsigned index) override;

  // Drops the old models and field map, then lets `loader` fill a new field; false when the
  // loader failed or is empty, the new field staying installed either way.
  bool load_field(const std::function<bool(loader_args_t&)>& loader);
  // Adds a map from each model object's name (the first model of a name wins) to one more
  // reference of the object.
  void publish_models(std::vector<std::shared_ptr<void>>& keep);
  // The radar's model draw hook: the inverted texture set-up around the opaque and blended
  // draw groups while `invert` lives. `context` is the node.
  static int invert_model_hook(CModel* model, int draw, int32_t group, int32_t sublayer, uint32_t mask,
                               void* pass_context, void* context);
  // What the node draws at a stage of the field frame.
  void draw_field_stage(int stage);

  // The render pass sequence.
  void render_sequence(const std::function<void()>& prepare, const std::function<void(LAYER)>& layer_draw);
  void render_pass(int pass);
  // Blend preset, identity world, the pass, then the effects of `effect_layer`.
  void layer_pass(int preset, int pass, int effect_layer);
  // The same with the blend in force put back afterwards.
  void guarded_layer_pass(int preset, int pass, int effect_layer);

  core_t* core = nullptr;
  std::shared_ptr<CFieldMap> field_map;
  std::vector<std::shared_ptr<CModel>> models;
  // Whether fog was on when the render began; every pass context carries it.
  bool fog = false;
  std::string lines[2];
  std::function<void(LAYER)> layer_draw;
  int stamp = 0;
  // The field draw stage of the opaque pass and the shadows: 1, or 5 for some floors.
  int opaque_stage = 1;
  // While anybody keeps the token alive only the attached effect group advances and the models stand.
  std::weak_ptr<void> freeze_token;
  std::weak_ptr<std::optional<graphic::stage_state_guard_t>> invert;
  std::vector<std::weak_ptr<SHADOW::shadow_t>> shadows;
  render::container_t renders;
  render_state_t render_state;

 private:
  void release_models();
  void advance_effects(double elapsed);
  bool scenario_on_top() const;
  void render_with_field();
  void render_without_field(const std::function<void(LAYER)>& layer_draw);
  void draw_overlay_effects();
};

std::shared_ptr<has_3d_t::implement_t> make_implement();

}  // namespace velkor::core
