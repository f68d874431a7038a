/*
 * Loads field models as parts, moves them and the effects on in time, and draws the scene's
 * objects at set stages of the field's drawing. Load replaces the parts and AddPart adds one, both
 * through LoadMap, which uses the global field setting; LoadFieldEnvironment resets that setting
 * and so belongs before them. Render sets up viewport, view, lights and fog and enters this object
 * as the hook, through which DrawField calls DrawLayer stage by stage.
 */
#include "scene3d/brannit/field_object.h"

#include <algorithm>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/graphics/drawing/graphic_sampler_filters.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/sprite.h"
#include "effect/effect_draw.h"
#include "effect/effect_globals.h"
#include "effect/effect_screen_steps.h"
#include "effect/effect_update.h"
#include "effect/resources/billboard_view.h"
#include "model/extension/contained_path.h"
#include "model/extension/field_extend.h"
#include "model/extension/split_path.h"
#include "model/extension/xfile_extend.h"
#include "model/field/draw_models.h"
#include "model/field/field_map.h"
#include "model/field/field_render_links.h"
#include "model/field/field_render_state.h"
#include "model/field_setting.h"
#include "model/instance/model.h"
#include "model/object/d3d_object.h"
#include "model/field/draw_field.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"

namespace brannit {
namespace {

constexpr uint32_t kFieldLoadFlags = 0x110;
constexpr uint32_t kPreRenderFlags = 0x30000000;

int field_object_hook(int stage, uint32_t flags, CFieldMap*) {
  auto* object = static_cast<CFieldObj*>(FieldRenderState().hook_context);
  if (object != nullptr) object->DrawLayer(stage, flags, 0);
  return 1;
}

IDirect3DDevice9Ex* Device() { return velkor::graphic::current_device(); }

void SetState(D3DRENDERSTATETYPE state, uint32_t value) {
  if (IDirect3DDevice9Ex* device = Device()) device->SetRenderState(state, value);
}

uint32_t GetState(D3DRENDERSTATETYPE state) {
  uint32_t value = 0;
  if (IDirect3DDevice9Ex* device = Device()) device->GetRenderState(state, &value);
  return value;
}

void RestoreStoredWorld() {
  if (g_D3DApplication != nullptr) D3D_SetTransform(D3DTS_WORLD, &g_D3DApplication->world);
}

void SetOverlayStates() {
  SetState(D3DRS_ALPHATESTENABLE, 0);
  SetState(D3DRS_ALPHABLENDENABLE, 1);
  SetState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  SetState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  SetState(D3DRS_FOGENABLE, 0);
  SetState(D3DRS_LIGHTING, 0);
  SetState(D3DRS_SPECULARENABLE, 0);
  SetState(D3DRS_ZENABLE, 0);
  SetState(D3DRS_ZWRITEENABLE, 0);
}

void DrawEffectLayer(int layer) { efEffect::DrawEffects(layer, efEffect::kEffectAllGroups); }

void DrawObjects(int pass, int group) {
  for (const std::shared_ptr<CObject>& object : ObjectList()) object->Draw(pass, group);
}

// Both draw groups of stage 9: the opaque pixels with depth write, then the blended rest.
void DrawStageNine() {
  const uint32_t z_test = GetState(D3DRS_ZENABLE);
  const uint32_t z_write = GetState(D3DRS_ZWRITEENABLE);
  const uint32_t alpha_test = GetState(D3DRS_ALPHATESTENABLE);
  const uint32_t alpha_ref = GetState(D3DRS_ALPHAREF);
  const uint32_t fog = GetState(D3DRS_FOGENABLE);
  // Fog goes off for the whole group and gets its old state back in the last line.
  SetState(D3DRS_FOGENABLE, 0);
  SetState(D3DRS_ZENABLE, 1);
  SetState(D3DRS_ZWRITEENABLE, 1);
  SetState(D3DRS_ALPHATESTENABLE, 0);
  DrawEffectLayer(0);
  SetState(D3DRS_ALPHATESTENABLE, 1);
  SetState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // Pixels with an alpha of at least 0x60 (96 of 255) pass: 96 is drawn, 95 is not.
  SetState(D3DRS_ALPHAREF, 0x60);
  DrawObjects(0, 1);
  SetState(D3DRS_ZWRITEENABLE, 0);
  SetState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
  SetState(D3DRS_ZENABLE, z_test);
  SetState(D3DRS_ZWRITEENABLE, z_write);
  SetState(D3DRS_ALPHATESTENABLE, alpha_test);
  SetState(D3DRS_ALPHAREF, alpha_ref);
  DrawObjects(1, 1);
  DrawEffectLayer(2);
  SetState(D3DRS_FOGENABLE, fog);
}

}  // namespace

CFieldObj::CFieldObj() { desc.kind = kFieldObject; }

CFieldObj::~CFieldObj() {
  // The field renderer keeps its hook after a render; it must not call an object that is gone.
  SFieldRenderState& field = FieldRenderState();
  if (field.hook_context == this) {
    field.hook = nullptr;
    field.hook_context = nullptr;
  }
  parts.clear();
}

void CFieldObj::Unload() { parts.clear(); }

std::shared_ptr<CFieldMap> CFieldObj::LoadMap(const char* name, bool with_extension, const D3DXMATRIX* placement) {
  if (name == nullptr || !IsContainedPath(name)) {
    LogPrintf("%s: %s \"%s\"", "brannit::CFieldObj::Load", "path outside the program folder",
              name != nullptr ? name : "(NULL)");
    return {};
  }
  std::shared_ptr<CFieldMap> map = MakeFieldMap();
  if (!map) return {};
  // A divisor of 0 is raised to 1. The global goes back to 1 right after the load and before the
  // failure test, so a failed load does not leave its reduction to the next one.
  g_TextureReduce = std::max(1u, velkor::field::field_reduce_divisor());
  const std::string path = GetResourcePathA(20, name);
  std::unique_ptr<CXFileExtend> extend = with_extension ? LoadXFileExtend(path.c_str()) : nullptr;
  CModel* model = map->Load(path.c_str(), extend.get(), &GlobalFieldSetting(), placement, false, kFieldLoadFlags);
  g_TextureReduce = 1;
  if (model == nullptr) return {};
  return map;
}

bool CFieldObj::Load(const char* name) {
  // The old parts go first, so a failed load leaves the field empty, and Update and Render then
  // return at once.
  Unload();
  std::shared_ptr<CFieldMap> map = LoadMap(name, true, nullptr);
  if (!map) return false;
  CModel* model = map->model;
  if (model->object != nullptr && model->object->controller != nullptr) model->SetAnimation(0, 0.0);
  parts.push_back(std::move(map));
  return true;
}

std::weak_ptr<CFieldMap> CFieldObj::AddPart(const char* path, const D3DXMATRIX* placement) {
  // Unlike Load, this reads no extension file and keeps the parts already there.
  std::shared_ptr<CFieldMap> map = LoadMap(path, false, placement);
  if (!map) return {};
  parts.push_back(map);
  // The parts list holds the map; the caller gets a weak pointer and must be ready for it to
  // expire.
  return map;
}

bool CFieldObj::LoadFieldEnvironment(const char* field_path) {
  const SplitPath split = SplitPathCp932(field_path != nullptr ? field_path : "");
  // The extension is dropped: folder\town.x gives folder\town_env.txt.
  const std::string environment = split.drive + split.folder + split.base + "_env.txt";
  SFieldSetting& setting = GlobalFieldSetting();
  // Defaults come first, so that values of the previous field do not remain where the new file is
  // silent. After a failed read they are set again, since part of the file may already have been
  // taken over.
  setting = SFieldSetting();
  if (!IsContainedPath(environment)) {
    LogPrintf("%s: %s \"%s\"", "brannit::CFieldObj::LoadFieldEnvironment", "path outside the program folder",
              environment.c_str());
    return false;
  }
  if (CFieldExtend::LoadFile(&setting, GetResourcePathA(20, environment.c_str()))) return true;
  setting = SFieldSetting();
  return false;
}

bool CFieldObj::OnLayer(int, uint32_t, int) { return true; }

void CFieldObj::Update(double dt) {
  if ((flags & kActive) == 0 || parts.empty()) return;
  const double t = GetSpeed() * dt;
  // Cleared before the effects run, so that the shake of the last update does not stay.
  GlobalFieldSetting().camera_shake = 0.0f;
  DrawModels(nullptr, t);
  efEffect::PrepareEffectView();
  efEffect::UpdateEffects(t);
  // The view prepared for this update must not pass for that of the next draw; Render prepares its
  // own.
  if (GetBillboardView().valid) efEffect::MarkEffectViewStale();
}

void CFieldObj::Render(const platform::win::RECT* rect, D3DTexture* target) {
  if ((flags & kVisible) == 0 || parts.empty()) return;
  ApplySamplerFilters(velkor::graphic::texture_filter_min(), velkor::graphic::texture_filter_mag(), 1);
  // A given rect wins, then the size of the back buffer; 1280 by 720 remains only without an
  // application object.
  platform::win::RECT area{0, 0, 1280, 720};
  if (rect != nullptr) {
    area = *rect;
  } else if (g_D3DApplication != nullptr) {
    area = platform::win::RECT{0, 0, static_cast<int32_t>(g_D3DApplication->present.BackBufferWidth),
                               static_cast<int32_t>(g_D3DApplication->present.BackBufferHeight)};
  }
  const D3DVIEWPORT9 viewport{static_cast<uint32_t>(area.left), static_cast<uint32_t>(area.top),
                              static_cast<uint32_t>(area.right - area.left),
                              static_cast<uint32_t>(area.bottom - area.top), 0.0f, 1.0f};
  D3D_SetViewport(&viewport);

  SFieldSetting& setting = GlobalFieldSetting();
  setting.ApplyView();
  // An area of 1280 by 720 gives 1.78; at height 0 the old aspect stays, which avoids a division
  // by zero.
  if (viewport.Height != 0) setting.perspective.aspect = static_cast<float>(viewport.Width) / viewport.Height;
  D3D_SetPerspective(setting.perspective.fov, setting.perspective.aspect, setting.perspective.near,
                     setting.perspective.far);
  setting.ApplyLights();
  setting.ApplyAmbient();
  SetState(D3DRS_SPECULARENABLE, static_cast<uint32_t>(setting.specular_enable));
  setting.ApplyFog();
  D3D_UpdateScreenTransform();
  // A step of zero time, so drawing more often than updating does not speed the sprites up.
  AdvanceAllSprites(0.0);

  IDirect3DDevice9Ex* device = Device();
  if ((area.left != 0 || area.top != 0) && device != nullptr)
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);

  if (!FieldMapList().empty()) {
    efEffect::PrepareEffectView();
    SFieldRenderState& field = FieldRenderState();
    // Must be set before DrawField, which reaches DrawLayer through it. It stays set afterwards,
    // until the destructor or another render changes it.
    field.hook = &field_object_hook;
    field.hook_context = this;
    DrawField(target, &setting, &area, nullptr);
    if (GetBillboardView().valid) efEffect::MarkEffectViewStale();
  } else if (device != nullptr) {
    D3D_SetRenderTarget(nullptr);
    const D3DRECT clear{area.left, area.top, area.right, area.bottom};
    device->Clear(1, &clear, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  // Leaves the device ready for flat drawing on top of the field, with depth test, fog and
  // lighting off. The viewport is set again in case the field pass changed it.
  SetOverlayStates();
  D3D_SetViewport(&viewport);
}

bool CFieldObj::DrawLayer(int stage, uint32_t flags, int arg) {
  // Either of the two flag bits is enough to leave, before the world matrix is touched.
  if ((flags & kPreRenderFlags) != 0) return true;
  // Objects and effects start from an identity world matrix; both exits below put the
  // application's stored one back.
  velkor::graphic::set_world_matrix(velkor::graphic::identity_matrix());
  if (!OnLayer(stage, flags, arg)) {
    RestoreStoredWorld();
    return true;
  }
  // Stage 9 takes object passes 0 and 1 with effect layers 0 and 2, stage 13 pass 2 with layer 5,
  // stage 14 pass 3 with layer 6. Stages 8, 12 and 15 draw effects only, and other stages draw
  // nothing here.
  switch (stage) {
    case 9: DrawStageNine(); break;
    case 13:
      DrawObjects(2, 1);
      DrawEffectLayer(5);
      break;
    case 14:
      for (const std::shared_ptr<CObject>& object : ObjectList()) {
        object->Draw(3, 1);
        object->DrawShadow();
      }
      DrawEffectLayer(6);
      break;
    case 15:
      // With the depth test off, layer 8 lies over whatever was drawn before it.
      SetOverlayStates();
      DrawEffectLayer(8);
      break;
    case 8: DrawEffectLayer(1); break;
    case 12: DrawEffectLayer(4); break;
    default: break;
  }
  RestoreStoredWorld();
  return true;
}

}  // namespace brannit
