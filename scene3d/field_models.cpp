// The loaded field of a 3D scene node: its field map, its models and the hooks the node puts
// on them.
#include <string>
#include <unordered_map>

#include "device/graphics/drawing/graphic_scope_guards.h"
#include "effect/effect_list.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/field_setting.h"
#include "model/instance/model.h"
#include "model/instance/model_state.h"
#include "model/object/d3d_object.h"
#include "model/skinning/skinning_pool.h"
#include "scene3d/field_stage_hook.h"
#include "scene3d/has_3d.h"
#include "vlib/log.h"
#include "vlib/text/error_text.h"

namespace velkor::core {
namespace {

// Screens narrower than this get a wider field of view in load_field.
constexpr double kWidestNarrowAspect = 16.0 / 9.0;

// Gives back the reference taken with AddRef, where the default deleter would delete the object
// outright.
struct object_releaser_t {
  void operator()(D3DObject* object) const { object->Release(); }
};
using published_models_t = std::unordered_map<std::string, std::unique_ptr<D3DObject, object_releaser_t>>;

// A failure is only logged, and the model stays in the list.
void start_first_animation(CModel& model) {
  D3DObject* object = model.object;
  if (object == nullptr || object->controller == nullptr) return;
  const HRESULT result = object->SetAnimation(0, 0.0);
  if (FAILED(result)) {
    LogPrintf("%s: %s \"%s:%s\"", "D3DObject::SetAnimation", GetErrorText(static_cast<uint32_t>(result)),
              object->NameForLog(), "(NULL)");
  }
}

bool is_inverted_group(int32_t group) { return (group >= 1 && group <= 3) || (group >= 8 && group <= 11); }

}  // namespace

has_3d_t::implement_t::~implement_t() {
  {
    const SkinningBatch batch;
    const SublayerRangesBatch ranges;
    efEffect::ClearEffects();
    release_models();
    field_map.reset();
  }
  // The field renderer must not call a node that is gone.
  SFieldRenderState& field = FieldRenderState();
  // Another node may have loaded a field since and taken the hook over, so only the node still
  // registered clears it.
  if (field.hook_context == this) {
    field.hook = nullptr;
    field.hook_context = nullptr;
  }
}

void has_3d_t::implement_t::release_models() {
  const SublayerRangesBatch ranges;
  for (const std::shared_ptr<CModel>& model : models) {
    if (!model) continue;
    // Someone else may share the model, so its callback and user data are cleared before the list
    // lets go; a surviving model then cannot call back with them.
    model->passCallback = nullptr;
    model->passUserData = nullptr;
  }
  models.clear();
}

bool has_3d_t::implement_t::load_field(const std::function<bool(loader_args_t&)>& loader) {
  const SkinningBatch batch;
  {
    const SublayerRangesBatch ranges;
    // The old models go before the assignment below drops the old map.
    release_models();
    field_map = MakeFieldMap();
  }

  bool loaded = false;
  if (loader) {
    loader_args_t args{render_state.data, field_map.get(), &models};
    loaded = loader(args);
  }

  render_state_t::data_t& data = *render_state.data;
  const float aspect = field::screen_aspect();
  // A 4:3 screen gives 1.778 / 1.333, so the field of view grows by a third. The base is widened
  // before it is copied, which gives the current setting and both targets the same value.
  if (aspect < kWidestNarrowAspect) data.base.perspective.fov *= static_cast<float>(kWidestNarrowAspect / aspect);
  data.current = data.base;
  data.target_camera = std::make_shared<graphic::raw_camera_t>(data.current.camera);
  data.target_perspective = std::make_shared<_FLDPERS>(data.current.perspective);

  // Loaders may leave null entries; removing them here lets the loop below and publish_models
  // dereference every model untested.
  std::erase_if(models, [](const std::shared_ptr<CModel>& model) { return !model; });
  for (const std::shared_ptr<CModel>& model : models) start_first_animation(*model);

  SFieldRenderState& field = FieldRenderState();
  // Installed whatever the loader returned, and only once the models and camera are set up,
  // replacing any other node's hook.
  field.hook = &field_stage_hook;
  field.hook_context = this;
  return loaded;
}

// The map owns its own references, so the objects outlive release_models for as long as the entry
// in `keep` does. An object without a name is filed under the empty string.
void has_3d_t::implement_t::publish_models(std::vector<std::shared_ptr<void>>& keep) {
  auto published = std::make_shared<published_models_t>();
  published->max_load_factor(1.0f);
  published->rehash(8);
  for (const std::shared_ptr<CModel>& model : models) {
    D3DObject* object = model->object;
    if (object == nullptr) continue;
    const std::string name = object->name.value_or(std::string());
    // Tested before AddRef, since a skipped duplicate would otherwise keep a reference that
    // nothing releases.
    if (published->contains(name)) continue;
    object->AddRef();
    published->emplace(name, std::unique_ptr<D3DObject, object_releaser_t>(object));
  }
  // The shared pointer to void still remembers the map's real deleter, so the references are
  // released correctly.
  keep.push_back(std::move(published));
}

int has_3d_t::implement_t::invert_model_hook(CModel*, int draw, int32_t group, int32_t, uint32_t, void*,
                                             void* context) {
  const std::shared_ptr<std::optional<graphic::stage_state_guard_t>> invert =
      static_cast<implement_t*>(context)->invert.lock();
  // Locking keeps the guard's holder alive for this call; once its owner has dropped it, the hook
  // does nothing.
  if (!invert) return 0;
  if (draw != 0 && is_inverted_group(group)) {
    // The old guard ends before the next begins, so two never overlap. Draw 0, or a group outside
    // 1..3 and 8..11, just ends it.
    invert->reset();
    invert->emplace();
  } else {
    invert->reset();
  }
  return 0;
}

}  // namespace velkor::core
