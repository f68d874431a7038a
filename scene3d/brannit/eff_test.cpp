/*
 * Builds a field scene around one character and runs it step by step. Create loads the field
 * settings, field, walk collision, figure and camera in that order, then calls Update with ready
 * at 0 so that the scene settles before the user takes part. Update runs the controls first, then
 * the listed objects, then the aim of the field camera, which therefore sees positions of the same
 * update. The scene keeps only weak pointers to field, figure and camera, so later uses lock them
 * first.
 */
#include "scene3d/brannit/eff_test.h"

#include <algorithm>
#include <string>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "effect/effect_list.h"
#include "model/collision/collision_load.h"
#include "model/field_setting.h"
#include "scene/links/scene_links.h"
#include "scene/process/process_stack.h"
#include "scene3d/brannit/camera_object.h"
#include "scene3d/brannit/eff_field_object.h"
#include "scene3d/brannit/eff_test_controls.h"
#include "scene3d/brannit/eff_test_links.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"

namespace brannit {
namespace {

constexpr int kMeshKind = 20;
constexpr int kSpriteKind = 5;
constexpr int kPreRollFrames = 30;
constexpr double kLongestStep = 1.0 / 12.0;
constexpr float kLookAboveFeet = 2.6666667f;
constexpr uint32_t kMouseMove = 0x200;

// Either Ctrl key or pad button 2. Ctrl also turns the camera controls off in Input, so fast
// forward by key does not turn the view.
bool FastForwardHeld() {
  const camera_input_links_t& links = camera_input_links();
  const InputSnapshot* input = links.snapshot ? links.snapshot() : nullptr;
  return input != nullptr && (KeyHeld(*input, 0xA2) || KeyHeld(*input, 0xA3) || PadHeld(*input, 2));
}

}  // namespace

SWalker MakeWalker(const D3DXVECTOR3& position, float radius, float height) {
  SWalker walker{};
  walker.position = position;
  walker.ground = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  walker.radius = radius;
  walker.height = height;
  walker.face = walker.wallFace = walker.wallEdge = -1;
  walker.carried[0] = walker.carried[1] = walker.carried[2] = -1;
  walker.flags = 0;
  return walker;
}

CEffTest::CEffTest(std::string name)
    : CGameMain(std::move(name)), walker(MakeWalker(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 2.0f, 4.0f)) {}

CEffTest::~CEffTest() {
  ObjectList().clear();
  efEffect::ClearEffects();
  if (collision != nullptr) collision->Release();
}

bool CEffTest::IsTop() const { return IsTopProcess(name.c_str()); }

bool CEffTest::Create(const char* field_name, const char* character_name) {
  // The field object resolves the mesh resource names itself.
  const auto stage = std::make_shared<CEffFieldObj>();
  // Runs before Load, because it resets the global field setting and LoadMap hands that setting to
  // the model loader.
  CFieldObj::LoadFieldEnvironment(field_name);
  if (stage->Load(field_name)) ObjectList().push_back(stage);
  stage->id = kEffTestFieldId;

  // Create may be called again, so an earlier collision is released first. If the pointer stays
  // null, the figure starts at the origin and walks without collision.
  if (collision != nullptr) collision->Release();
  collision = nullptr;
  const std::string walk_name = std::string(field_name) + "wayB";
  Collision_Load(&collision, GetResourcePathA(kMeshKind, walk_name.c_str()));
  if (collision != nullptr) {
    walker = MakeWalker(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.1f, 4.0f);
    PlaceWalker(collision, &walker, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  }
  field = stage;

  // The caller does not say which kind the character is: a sprite file of that name makes it a
  // sprite, otherwise it is created as a model.
  const bool sprite = FindFileInfo(GetResourcePathA(kSpriteKind, character_name), nullptr, nullptr);
  const std::shared_ptr<CObject> figure = CreateObject(sprite ? kSpriteObject : kModelObject, character_name);
  character = figure;
  if (figure) {
    figure->id = kEffTestCharacterId;
    SObjectDesc desc = figure->desc;
    desc.directions = figure->desc.kind == kSpriteObject ? 4 : 0;
    desc.radius = figure->desc.kind == kSpriteObject ? 2.0f : 1.0f;
    desc.height = 8.0f;
    figure->Init(desc);
    if (collision != nullptr) {
      figure->SetPosition(walker.position.x, walker.position.y, walker.position.z);
    } else {
      figure->SetPosition(0.0f, 0.0f, 0.0f);
    }
    figure->SetScale(1.0f, 1.0f, 1.0f);
    figure->SetDirection(4);
    PlayStand(*figure);
  }

  const auto view = std::static_pointer_cast<CCameraObj>(CreateCamera());
  camera = view;
  view->id = kEffTestCameraId;
  view->SetTarget(kEffTestCharacterId);

  ready = 0;
  // Thirty steps of 1/30 s make one second. Each is below kLongestStep and is taken whole, and
  // with ready at 0 there is no input, no fast forward and no action timer.
  for (int frame = 0; frame < kPreRollFrames; ++frame) Update(1.0 / 30.0);
  ready = 1;

  const std::shared_ptr<CObject> made_figure = character.lock();
  // The local stage still holds the field here, so locking the weak pointer succeeds even after a
  // failed load; only the object list tells the difference.
  const std::shared_ptr<CFieldObj> made_field = field.lock();
  // The field object lives while listed; one that failed to load is not listed.
  const bool field_listed = made_field && FindObject(made_field.get()) != nullptr;
  if (made_figure && field_listed) return true;
  LogPrintf("error: is not 3d-data. %p %p", static_cast<void*>(made_figure.get()),
            static_cast<void*>(field_listed ? made_field.get() : nullptr));
  return false;
}

bool CEffTest::AddObject(const char* name_of_part, float x, float y, float z, float sx, float sy, float sz,
                         float rx, float ry, float rz) {
  const std::shared_ptr<CFieldObj> stage = field.lock();
  if (!stage) return false;
  D3DXQUATERNION rotation;
  // D3DX takes yaw, pitch, roll, that is the turns about y, x and z, hence ry before rx.
  D3DXQuaternionRotationYawPitchRoll(&rotation, ry, rx, rz);
  const D3DXVECTOR3 scaling(sx, sy, sz);
  const D3DXVECTOR3 translation(x, y, z);
  D3DXMATRIX placement;
  D3DXMatrixTransformation(&placement, nullptr, nullptr, &scaling, nullptr, &rotation, &translation);
  return !stage->AddPart(name_of_part, &placement).expired();
}

void CEffTest::Update(double dt) {
  const bool was_top = IsTop();
  if (ready != 0 && FastForwardHeld()) dt *= 4.0;
  // The limit comes after the factor of 4: at 1/60 s fast forward gives 1/15 s, but at 1/30 s the
  // product 0.133 is cut to 0.083, which is 2.5 times normal speed.
  const double step = std::min(dt, kLongestStep);
  if (IsTop() && ready != 0) Input(step);
  // Objects may be listed or unlisted meanwhile: the list is read again at every step.
  std::vector<std::shared_ptr<CObject>>& objects = ObjectList();
  for (size_t i = 0; i < objects.size(); ++i) {
    const std::shared_ptr<CObject> object = objects[i];
    if (object && object->desc.kind != kCameraObject) object->Update(step);
  }
  FollowCharacter();
  // Ends at exactly 0, which Input tests for: 0.05 s left minus a step of 0.083 s gives 0, not a
  // negative value.
  if (ready != 0 && action_timer > 0.0) action_timer = std::max(0.0, action_timer - step);
  // Input can give up the top place through Leave. The controls are then ignored until all are
  // idle, so that the key that left the scene does nothing on return.
  if (was_top && !IsTop()) {
    press_x = press_y = -1;
    wait_release = 1;
  }
  std::erase_if(objects, [](const std::shared_ptr<CObject>& object) {
    return object && (object->flags & CObject::kDiscard) != 0;
  });
}

void CEffTest::FollowCharacter() {
  const std::shared_ptr<CCameraObj> view = camera.lock();
  const std::shared_ptr<CObject> figure = character.lock();
  std::shared_ptr<CObject> followed = figure;
  if (view) followed = view->GetTarget() != 0 ? FindObjectById(view->GetTarget()) : nullptr;
  // Another target, or target 0 while the character exists, leaves the field camera alone. When
  // neither a target nor the figure is found, both are null and the view's look-at point is used.
  if (followed != figure) return;
  const float3* p = figure ? figure->GetPosition() : view ? view->GetLookAt() : nullptr;
  if (p == nullptr) return;
  const float3 at = *p;
  velkor::graphic::raw_camera_t& field_camera = GlobalFieldSetting().camera;
  field_camera.targetX = at.x;
  field_camera.targetY = at.y + kLookAboveFeet;
  field_camera.targetZ = at.z;
  if (view && figure) view->SyncFromFieldCamera();
}

void CEffTest::Draw() {
  D3D_SetRenderTarget(nullptr);
  // Gives a black picture even when the field is gone or its Render returns early.
  if (IDirect3DDevice9Ex* device = velkor::graphic::current_device()) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  if (const std::shared_ptr<CFieldObj> stage = field.lock()) {
    const platform::win::RECT content = velkor::scene_links::shell().content_rect();
    stage->Render(&content, nullptr);
  }
}

int CEffTest::OnMessage(HWND, uint32_t message, uintptr_t, intptr_t) {
  if (message == kMouseMove && IsTop() && eff_test_links().requested_cursor() == 0) {
    velkor::scene_links::shell().set_cursor_type(1);
  }
  return 1;
}

void CEffTest::PlayStand(CObject& figure) {
  figure.PlayAnimation(figure.desc.kind == kSpriteObject ? "STAND_%d" : "STAND", true, 0.0);
}

}  // namespace brannit
