/*
 * Loads an animated model into a field map of the object's own, then places, colours, advances and
 * draws it. PlayAnimation only records the wanted set and the playback mode; the switch itself
 * happens in Update, when the recorded name differs from the current one. Update does nothing
 * while the object is inactive or has no model, so a request made then waits for a later update.
 */
#include "scene3d/brannit/model_object.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/resources/d3d_texture.h"
#include "model/extension/contained_path.h"
#include "model/extension/xfile_extend.h"
#include "model/field/field_map.h"
#include "model/field/field_render_links.h"
#include "model/instance/animation_by_name.h"
#include "model/instance/model.h"
#include "model/object/d3d_object.h"
#include "model/object/object_vertex_colour.h"
#include "scene3d/brannit/object_colour.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"

namespace brannit {
namespace {

constexpr uint32_t kLoadFlags = 0x110;
constexpr double kCrossFade = 0.2;
// The top four bits of the object's flags, cleared together before a new playback mode is written.
constexpr uint32_t kPlaybackBits = 0xF0000000u;

void ignore_event(D3DObject*, const char*, void*, void*) {}

// Scales first, then turns about the centre, then moves. The centre and the height offset are not
// multiplied by the scale, so they are given in scene units.
D3DXMATRIX WorldOf(const CObject& object) {
  const float s = object.desc.scale;
  D3DXMATRIX scaling;
  D3DXMatrixScaling(&scaling, s * object.scale.x, s * object.scale.y, s * object.scale.z);
  // Models face -z in their files; the scene's yaw 0 faces +z.
  D3DXQUATERNION turn;
  D3DXQuaternionRotationYawPitchRoll(&turn, object.rotation.y + D3DX_PI, object.rotation.x, object.rotation.z);
  const D3DXVECTOR3 translation(object.position.x + object.offset.x,
                                object.position.y + object.offset.y + object.desc.height_offset,
                                object.position.z + object.offset.z);
  const D3DXVECTOR3 centre(object.center.x, object.center.y, object.center.z);
  D3DXMATRIX placement;
  D3DXMatrixAffineTransformation(&placement, 1.0f, &centre, &turn, &translation);
  return scaling * placement;
}

}  // namespace

CModel* CModelObj::Model() const { return map ? map->model : nullptr; }

void CModelObj::Unload() { map.reset(); }

// The old model is dropped first, so a failed load leaves the object empty.
bool CModelObj::Load(const char* name) {
  Unload();
  if (name == nullptr || !IsContainedPath(name)) {
    LogPrintf("%s: %s \"%s\"", "brannit::CModelObj::Load", "path outside the program folder",
              name != nullptr ? name : "(NULL)");
    return false;
  }
  std::shared_ptr<CFieldMap> holder = MakeFieldMap();
  if (!holder) return false;
  // A global that applies to the textures loaded below; kept at 1 or more, and put back to 1
  // before the result is tested so that a failure cannot leave it changed.
  g_TextureReduce = std::max(1u, velkor::field::field_reduce_divisor());
  const char* path = GetResourcePathA(20, name);
  std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(path);
  CModel* model = holder->Load(path, extend.get(), nullptr, nullptr, true, kLoadFlags);
  extend.reset();
  g_TextureReduce = 1;
  if (model == nullptr) return false;
  map = std::move(holder);
  model->flags &= static_cast<uint8_t>(~CModel::kFlagVisible);
  return true;
}

// The requested name stays, so the next update starts that set again, without a cross-fade.
void CModelObj::ResetAnimation() { current_animation.clear(); }

void CModelObj::PlayAnimation(const char* name, bool loop, double start) {
  requested_animation = name != nullptr ? name : "";
  CModel* model = Model();
  if (model != nullptr && model->object != nullptr) {
    D3DObject& object = *model->object;
    // Looping writes mode 0, playing once mode 1.
    object.flags = (object.flags & ~kPlaybackBits) | (loop ? 0u : 1u) << D3DObject::kPlaybackModeShift;
  }
  // With a start of 1.5, Update receives -1.5: the new set is advanced by 1.5 and the normal time
  // step is clamped to 0. If the set is already current, no switch takes place and the start has
  // no effect.
  Update(-start);
}

double CModelObj::GetAnimationLength(const char* name) {
  CModel* model = Model();
  if (model == nullptr || model->object == nullptr) return -1.0;
  // A null name is passed on as index -1; a missing model has already answered -1.0.
  return model->object->GetAnimationPeriod(name != nullptr ? model->object->FindAnimation(name) : -1);
}

bool CModelObj::HasAnimation(const char* name) {
  CModel* model = Model();
  return model != nullptr && model->object != nullptr && model->object->FindAnimation(name) >= 0;
}

void CModelObj::Update(double dt) {
  CModel* model = Model();
  if (!(flags & kActive) || model == nullptr || model->object == nullptr) return;
  const double start = std::fabs(dt);
  const double t = GetSpeed() * std::max(0.0, dt);
  D3DObject& object = *model->object;

  if (object.controller != nullptr && !requested_animation.empty() &&
      (current_animation.empty() || current_animation != requested_animation)) {
    // The first set after a load or reset starts at once; later ones blend over the cross-fade
    // time.
    SetAnimationByName(model, requested_animation.c_str(), current_animation.empty() ? 0.0 : kCrossFade);
    if (start > 0.0) model->Draw(nullptr, start);
    current_animation = requested_animation;
  }
  object.eventCallback = &ignore_event;
  object.eventUserData = this;

  // Placement and colour are set before the draw so that it shows this update's values. The speed
  // scales only the normal step: 0.02 at speed 2 advances 0.04.
  model->SetTransform(WorldOf(*this));
  SetObjectVertexColour(&object, PackObjectColour(color));
  model->Draw(nullptr, t);
}

}  // namespace brannit
