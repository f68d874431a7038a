/*
 * Supplies the default behaviour of scene objects, the shared list that keeps them alive, and the
 * functions that create and find them. CreateObject picks the class by kind, gives it a
 * description, loads it and lists it only if the load succeeded; CreateCamera lists its object
 * without loading. The rest converts between yaw angles and eight directions, 45 degrees apart.
 */
#include "scene3d/brannit/object.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "scene3d/brannit/camera_object.h"
#include "scene3d/brannit/model_object.h"
#include "scene3d/brannit/sprite_object.h"
#include "model/instance/model.h"
#include "vlib/log.h"

namespace brannit {
namespace {

// k * pi / 4 for k = 0..7, each rounded to float.
float direction_yaw(int k) { return static_cast<float>(3.14159265358979323846 * k / 4.0); }

}  // namespace

CObject::~CObject() = default;

void CObject::Unload() {}

bool CObject::Load(const char*) {
  int status = 0;
  // The demangled name is allocated with malloc, hence the free below, which also accepts the null
  // of a failed call; the raw type name is logged then.
  char* readable = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  LogPrintf("%s Loading.", status == 0 && readable != nullptr ? readable : typeid(*this).name());
  std::free(readable);
  return true;
}

// Only radius and height are scaled. Scale 2, radius 0.5, height 1.8 and height offset 0.1 give
// 1.0 and 3.7.
float3 CObject::GetBounds() {
  return float3{desc.scale * desc.radius, desc.scale * desc.height + desc.height_offset, 0.0f};
}

void CObject::SetPosition(float x, float y, float z) { SetPosition(float3{x, y, z}); }
void CObject::SetPosition(const float3& p) { position = p; }
void CObject::SetOffset(float x, float y, float z) { SetOffset(float3{x, y, z}); }
void CObject::SetOffset(const float3& p) { offset = p; }
void CObject::SetScale(float x, float y, float z) { SetScale(float3{x, y, z}); }
void CObject::SetScale(const float3& s) { scale = s; }
void CObject::SetCenter(float x, float y, float z) { SetCenter(float3{x, y, z}); }
void CObject::SetCenter(const float3& c) { center = c; }
// The arguments come yaw first, but the stored vector holds pitch in x, yaw in y and roll in z.
void CObject::SetRotation(float yaw, float pitch, float roll) { SetRotation(float3{pitch, yaw, roll}); }
void CObject::SetRotation(const float3& pitch_yaw_roll) { rotation = pitch_yaw_roll; }
void CObject::SetColor(float r, float g, float b, float a) {
  const float4 rgba{r, g, b, a};
  SetColor(&rgba);
}
// Reads through the pointer at once, so it must not be null.
void CObject::SetColor(const float4* rgba) { color = *rgba; }
// The getters return pointers into the object: they show later changes and are valid only as long
// as the object lives.
const float3* CObject::GetPosition() { return &position; }
const float3* CObject::GetOffset() { return &offset; }
const float3* CObject::GetScale() { return &scale; }
const float3* CObject::GetCenter() { return &center; }
const float3* CObject::GetRotation() { return &rotation; }
const float4* CObject::GetColor() { return &color; }
void CObject::SetYaw(float yaw) { SetRotation(yaw, rotation.x, rotation.z); }
// The double remainder brings negative numbers into 0 to 7: -1 becomes 7, which is 315 degrees,
// and 9 becomes 1.
void CObject::SetDirection(int direction) { SetYaw(direction_yaw(((direction % 8) + 8) % 8)); }
float CObject::GetYaw() { return rotation.y; }
int CObject::GetDirection() { return DirectionFromYaw(GetYaw()); }
void CObject::ResetAnimation() {}
void CObject::PlayAnimation(const char*, bool, double) {}
// An object without animations answers 0.0, whereas a model object without a model answers -1.0.
double CObject::GetAnimationLength(const char*) { return 0.0; }
bool CObject::HasAnimation(const char*) { return false; }
void CObject::SetSpeed(double value) { speed = value; }
double CObject::GetSpeed() { return speed; }
void CObject::Update(double) {}
void CObject::Draw(int, int) {}
void CObject::DrawShadow() {}
void CObject::SaveState() {}
void CObject::RestoreState() {}

void CObject::Init(const SObjectDesc& source) { desc = source; }

// The list shares ownership, so an object lives at least as long as its entry.
std::vector<std::shared_ptr<CObject>>& ObjectList() {
  static std::vector<std::shared_ptr<CObject>> list;
  return list;
}

// Turns a plain pointer into a shared one; null when the object is not listed.
std::shared_ptr<CObject> FindObject(const CObject* object) {
  for (const auto& entry : ObjectList()) {
    if (entry.get() == object) return entry;
  }
  return nullptr;
}

// With duplicate ids the earliest entry wins; empty entries are skipped.
std::shared_ptr<CObject> FindObjectById(int id) {
  for (const auto& entry : ObjectList()) {
    if (entry && entry->id == id) return entry;
  }
  return nullptr;
}

std::shared_ptr<CObject> CreateObject(int kind, const char* name) {
  std::shared_ptr<CObject> object;
  if (kind == kSpriteObject) object = std::make_shared<CSpriteObj>();
  if (kind == kModelObject) object = std::make_shared<CModelObj>();
  if (!object) return nullptr;
  SObjectDesc desc;
  desc.kind = kind;
  // The description is set before the load, so Load can already read it.
  object->Init(desc);
  // A failed object is not yet listed and is destroyed on return.
  if (!object->Load(name)) return nullptr;
  // The object gives its model its own time.
  if (CModel* model = kind == kModelObject ? static_cast<CModelObj&>(*object).Model() : nullptr) {
    model->flags &= static_cast<uint8_t>(~CModel::kFlagGlobalClock);
  }
  ObjectList().push_back(object);
  return object;
}

std::shared_ptr<CObject> CreateCamera() {
  auto camera = std::make_shared<CCameraObj>();
  SObjectDesc desc;
  desc.kind = kCameraObject;
  camera->Init(desc);
  ObjectList().push_back(camera);
  return camera;
}

int DirectionFromYaw(float yaw) {
  double deg = static_cast<double>(yaw * 57.29578f);
  // Lifts a negative angle to above zero: -45 becomes 315, and -405 gains 720 to give 315 too.
  if (deg < 0.0) deg += (1.0 - std::trunc(deg / 360.0)) * 360.0;
  deg = std::fmod(deg, 360.0);
  // Adding half a slot rounds to the nearest direction. 350 degrees gives 372.5 / 45, so slot 8,
  // which the final remainder turns into 0.
  const double slot = std::trunc((deg + 22.5) / 45.0);
  // A NaN yaw has no direction: 0.
  if (!(slot >= 0.0 && slot < 16.0)) return 0;
  return static_cast<int>(slot) % 8;
}

// Expects a positive period. With a period of 360, -90 becomes 270; -360 is first lifted to 360,
// and the remainder then makes it 0.
float WrapAngle(float a, float m) {
  double value = a;
  const double period = m;
  if (value < 0.0) value += (1.0 - std::trunc(value / period)) * period;
  return static_cast<float>(std::fmod(value, period));
}

}  // namespace brannit
