/*
 * Draws one view of the field group by group: optional stencil marks, the opaque passes, the
 * blended groups, then the fading occluders. The view's pass bits choose the culling side and rule
 * out shadows in reflection and underwater views; with shadows the opaque groups run three times,
 * for the view, the shadow map and the receivers. SceneDraw carries the device, the map and the
 * filters found at the start. Steps count on device states left by earlier ones, so their order
 * matters. The owner's hook can stop the view between groups, and DrawFieldScene then returns 0.
 */
#include "device/graphics/application/d3d_application.h"
#include "model/field/draw_field.h"
#include "model/field/field_render_state.h"
#include "model/field/field_shadow.h"
#include "model/field/sampler_filters.h"
#include "model/instance/model_pass.h"

namespace {

namespace feature = field_feature;
namespace pass_bit = field_pass;

// Draw groups by their material blend.
enum Group : int32_t {
  // The blended groups' numbers are also their hook stages: after kStep the hook gets 5, after
  // kAlpha0 8, after kSub 14. Renumbering a group here alone would break that match.
  kCopy = 1, kCopyA = 2, kCopyM = 3, kMask = 4, kStep = 5, kMulti = 6, kAnti = 7, kAlpha0 = 8,
  kAlpha = 9, kAlpha2 = 10, kAlpha3 = 11, kAdd0 = 12, kAdd = 13, kSub = 14,
};
// Pass masks: normal drawing, "@poket", "@clip", "@trans".
constexpr uint32_t kNormal = 0x1;
constexpr uint32_t kPoket = 0x2;
constexpr uint32_t kClip = 0x4;
constexpr uint32_t kTrans = 0x8;
// kAlpha is the group that draws the two apart: its normal models in DrawBlendedGroups, its
// "@trans" models in the caster pass and in DrawFadingOccluders.
constexpr uint32_t kNormalOrTrans = kNormal | kTrans;

bool Present(int32_t group) { return GetGroupSublayerMax(group) != -1; }

struct Filters {
  uint32_t min = D3DTEXF_POINT;
  uint32_t mag = D3DTEXF_POINT;
  uint32_t anisotropy = 1;
};

// Anisotropic (3) becomes linear (2); point (1) stays as it is.
uint32_t AtMostLinear(uint32_t filter) { return filter > D3DTEXF_LINEAR ? D3DTEXF_LINEAR : filter; }

// The device states and filters one view of the scene works with.
class SceneDraw {
 public:
  SceneDraw(IDirect3DDevice9Ex* device, CFieldMap* map) : device_(device), map_(map) {
    // Read before the first ReduceFilters; later the reduced filters would be taken for the ones
    // to restore.
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &kept_.min);
    device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &kept_.mag);
    device_->GetSamplerState(0, D3DSAMP_MAXANISOTROPY, &kept_.anisotropy);
  }

  void Set(D3DRENDERSTATETYPE state, uint32_t value) { device_->SetRenderState(state, value); }
  uint32_t Get(D3DRENDERSTATETYPE state) {
    uint32_t value = 0;
    device_->GetRenderState(state, &value);
    return value;
  }
  void Blend(uint32_t source, uint32_t destination) {
    Set(D3DRS_SRCBLEND, source);
    Set(D3DRS_DESTBLEND, destination);
  }
  void Cull(uint32_t mode) { Set(D3DRS_CULLMODE, mode); }
  void ReduceFilters() { SetSamplerFilters(0, 1, AtMostLinear(kept_.min), AtMostLinear(kept_.mag), 0); }
  void RestoreFilters() { SetSamplerFilters(0, 1, kept_.min, kept_.mag, kept_.anisotropy); }

  void Draw(int32_t group, uint32_t mask) { DrawModelsPass(group, kEverySublayer, mask, map_); }
  void Sorted(int32_t group, uint32_t mask) { DrawModelsSorted(true, group, kEverySublayer, mask, map_); }

  // False when the owner's hook asks to stop.
  bool Hook(int stage) {
    const SFieldRenderState& state = FieldRenderState();
    return state.hook == nullptr || state.hook(stage, state.pass, map_) != 0;
  }

 private:
  IDirect3DDevice9Ex* device_;
  CFieldMap* map_;
  Filters kept_;
};

// Keeps fog, specular and lighting (and the fog colour) across the additive and subtractive
// groups, which draw unlit and unfogged.
class LightingKeep {
 public:
  explicit LightingKeep(SceneDraw& scene)
      : scene_(scene),
        fog_(scene.Get(D3DRS_FOGENABLE)),
        fog_colour_(scene.Get(D3DRS_FOGCOLOR)),
        specular_(scene.Get(D3DRS_SPECULARENABLE)),
        lighting_(scene.Get(D3DRS_LIGHTING)) {}
  // The kept values are read once, in the constructor, so Off and Restore can alternate as often
  // as needed.
  void Off(bool fog_too) {
    if (fog_too) scene_.Set(D3DRS_FOGENABLE, 0);
    scene_.Set(D3DRS_SPECULARENABLE, 0);
    scene_.Set(D3DRS_LIGHTING, 0);
  }
  void Restore() {
    scene_.Set(D3DRS_FOGENABLE, fog_);
    // Off leaves the fog colour alone; this undoes a change made by something drawn in between.
    if (fog_ != 0) scene_.Set(D3DRS_FOGCOLOR, fog_colour_);
    scene_.Set(D3DRS_SPECULARENABLE, specular_);
    scene_.Set(D3DRS_LIGHTING, lighting_);
  }

 private:
  SceneDraw& scene_;
  uint32_t fog_;
  uint32_t fog_colour_;
  uint32_t specular_;
  uint32_t lighting_;
};

void MarkStencil(SceneDraw& scene) {
  const uint32_t shade = scene.Get(D3DRS_SHADEMODE);
  scene.Set(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  // With depth off, the marks cover the models' whole outline and the depth buffer stays
  // unchanged.
  scene.Set(D3DRS_ZENABLE, D3DZB_FALSE);
  scene.Set(D3DRS_ZWRITEENABLE, 0);
  scene.Set(D3DRS_STENCILENABLE, 1);
  scene.Set(D3DRS_STENCILREF, 0);
  scene.Set(D3DRS_STENCILMASK, 0xFFFFFFFFu);
  scene.Set(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
  // The first fragment on a pixel finds 0 and raises it to 1; later ones find 1, fail and keep it.
  // However many "@clip" models overlap, a marked pixel holds 1, the value DrawPoket tests for.
  scene.Set(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  scene.Set(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  scene.Set(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  scene.Set(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  scene.ReduceFilters();
  scene.Blend(D3DBLEND_ZERO, D3DBLEND_ONE);
  scene.Draw(kCopy, kClip);
  scene.RestoreFilters();
  scene.Set(D3DRS_SHADEMODE, shade);
  scene.Set(D3DRS_ZENABLE, D3DZB_TRUE);
  scene.Set(D3DRS_ZWRITEENABLE, 1);
  scene.Set(D3DRS_STENCILENABLE, 0);
}

// Draws the "@poket" models inside the marks of MarkStencil. The caster pass draws them whole,
// because the marks belong to the view and not to the shadow map.
void DrawPoket(SceneDraw& scene, int p) {
  if (p == 1) {
    scene.Draw(kCopy, kPoket);
    return;
  }
  scene.Set(D3DRS_STENCILENABLE, 1);
  scene.Set(D3DRS_STENCILREF, 1);
  scene.Set(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  // Testing must not change the marks, as pass 2 tests them again after pass 0.
  scene.Set(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  if (p == 2) scene.Draw(kCopy, kPoket);
  if (p == 0) {
    scene.Set(D3DRS_ALPHABLENDENABLE, 1);
    scene.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    scene.Draw(kCopy, kPoket);
    // Back to plain copying for the kCopy draw that follows in DrawOpaquePass.
    scene.Set(D3DRS_ALPHABLENDENABLE, 0);
    scene.Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
  }
  scene.Set(D3DRS_STENCILENABLE, 0);
}

// Closes the shadow brackets that a stop inside pass `p` leaves open, so that the frame goes on
// into its own target with its own states.
void CloseShadowPass(SFieldShadow& shadow, int p) {
  SFieldRenderState& state = FieldRenderState();
  // Pass 0 has opened nothing, so it never comes here. A pass that runs to its end closes its own
  // bracket, and DrawFieldScene calls End after the last one.
  if (p == 1) shadow.EndCasterPass();
  if (p == 2) shadow.EndReceiverPass();
  state.pass &= ~(pass_bit::kShadowCast | pass_bit::kShadowReceive);
  shadow.End();
}

// One of the passes p: 0 the view itself, 1 the casters into the shadow map, 2 the receivers.
// False when the hook stopped it.
bool DrawOpaquePass(SceneDraw& scene, int p, uint32_t cull, SFieldShadow* shadow) {
  SFieldRenderState& state = FieldRenderState();
  // The pass before ended with blending on and culling off, so these states are set afresh each
  // time.
  scene.Cull(cull);
  scene.Set(D3DRS_ALPHABLENDENABLE, 0);
  scene.Set(D3DRS_ALPHATESTENABLE, 0);
  scene.Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
  if (p == 1) {
    scene.ReduceFilters();
    // The matrices are computed once, ahead of the caster pass, and pass 2 follows without
    // computing them again.
    shadow->ComputeLightMatrices();
    shadow->BeginCasterPass();
    state.pass |= pass_bit::kShadowCast;
  } else if (p == 2) {
    shadow->BeginReceiverPass();
    state.pass |= pass_bit::kShadowReceive;
  }
  if (state.features & feature::kPoket) DrawPoket(scene, p);
  scene.Draw(kCopy, kNormalOrTrans);

  scene.Cull(D3DCULL_NONE);
  scene.Set(D3DRS_ALPHATESTENABLE, 1);
  if (Present(kMask)) {
    // Filters are switched in the view's own pass alone; a restore in pass 1 would undo the
    // reduction made at its start.
    if (p == 0) scene.ReduceFilters();
    scene.Draw(kMask, kNormalOrTrans);
    if (p == 0) scene.RestoreFilters();
  }
  // First half of "anti": an alpha of 200 is drawn solid here, with depth writes, while an alpha
  // of 50 fails the test and waits for the LESS draw in DrawBlendedGroups.
  scene.Draw(kAnti, kNormalOrTrans);
  scene.Cull(cull);
  // Runs in every pass, so with shadows the hook gets stage 1 up to three times in one view.
  if (!scene.Hook(1)) {
    if (p != 0) CloseShadowPass(*shadow, p);
    return false;
  }

  // In the shadow passes the blend factors stay as they were after their Begin call.
  if (p == 0) scene.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  scene.Set(D3DRS_ALPHABLENDENABLE, 1);
  scene.Set(D3DRS_ALPHATESTENABLE, 0);
  scene.Sorted(kCopyA, kNormalOrTrans);
  scene.Cull(D3DCULL_NONE);
  if (Present(kCopyM)) {
    scene.Set(D3DRS_ALPHATESTENABLE, 1);
    if (p == 0) scene.ReduceFilters();
    scene.Draw(kCopyM, kNormalOrTrans);
    if (p == 0) scene.RestoreFilters();
    scene.Set(D3DRS_ALPHATESTENABLE, 0);
  }
  // "@trans" models of kAlpha reach the view late, in DrawFadingOccluders, but must be in the
  // shadow map before the receivers are drawn. The alpha test keeps their faint texels out of it.
  if (p == 1 && (state.features & feature::kTrans)) {
    scene.Cull(cull);
    scene.Set(D3DRS_ALPHATESTENABLE, 1);
    scene.Sorted(kAlpha, kTrans);
    scene.Set(D3DRS_ALPHATESTENABLE, 0);
  }
  if (p == 1) {
    state.pass &= ~pass_bit::kShadowCast;
    shadow->EndCasterPass();
  } else if (p == 2) {
    state.pass &= ~pass_bit::kShadowReceive;
    shadow->EndReceiverPass();
  }
  return true;
}

// Draws the "@trans" models of kAlpha over the finished view, then once more as shadow receivers
// when there are shadows. They missed the receiver pass of the opaque groups, so they need their
// own.
void DrawFadingOccluders(SceneDraw& scene, uint32_t cull, SFieldShadow* shadow) {
  SFieldRenderState& state = FieldRenderState();
  const int passes = shadow != nullptr ? 2 : 1;
  for (int q = 0; q < passes; ++q) {
    if (q == 1) {
      shadow->ComputeLightMatrices();
      shadow->BeginReceiverPass();
      state.pass |= pass_bit::kShadowReceive;
    }
    scene.Cull(cull);
    if (q == 0) scene.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    scene.Sorted(kAlpha, kTrans);
    scene.Set(D3DRS_ALPHATESTENABLE, 0);
    if (q == 1) {
      state.pass &= ~pass_bit::kShadowReceive;
      shadow->EndReceiverPass();
      // DrawFieldScene has already ended the first shadow bracket; this ends the one opened again
      // here.
      shadow->End();
    }
  }
}

// The groups after the opaque passes; false when the hook stopped them.
bool DrawBlendedGroups(SceneDraw& scene) {
  scene.Draw(kStep, kNormalOrTrans);
  if (!scene.Hook(5)) return false;

  scene.ReduceFilters();
  scene.Cull(D3DCULL_NONE);
  scene.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  // From here on surfaces are still tested against the opaque depth but write none, so one
  // transparent surface does not cut away another.
  scene.Set(D3DRS_ZWRITEENABLE, 0);
  scene.Sorted(kAlpha0, kNormalOrTrans);
  scene.Cull(D3DCULL_NONE);
  if (!scene.Hook(8)) return false;

  LightingKeep lights(scene);
  // kAdd0 keeps its fog; kSub and kAdd below drop it as well.
  lights.Off(false);
  // Adding gives the same sum in any order, so a plain Draw is enough; the kAlpha groups, where
  // order shows, go through Sorted.
  scene.Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  scene.Draw(kAdd0, kNormalOrTrans);
  if (!scene.Hook(12)) return false;

  lights.Restore();
  scene.Cull(D3DCULL_NONE);
  scene.Set(D3DRS_ZWRITEENABLE, 0);
  // Multiplies what is there by the source: 0.8 under a source of 0.5 becomes 0.4, and white
  // changes nothing.
  scene.Blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
  if (Present(kMulti)) scene.Draw(kMulti, kNormalOrTrans);
  if (!scene.Hook(6)) return false;

  lights.Off(true);
  scene.Blend(D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR);
  scene.Draw(kSub, kNormalOrTrans);
  if (!scene.Hook(14)) return false;
  lights.Restore();

  scene.Cull(D3DCULL_NONE);
  scene.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  scene.Set(D3DRS_ZWRITEENABLE, 0);
  scene.Sorted(kAlpha, kNormal);
  scene.Cull(D3DCULL_NONE);
  if (!scene.Hook(9)) return false;

  // The second half of "anti": what failed the alpha test before, blended without depth writes.
  if (Present(kAnti)) {
    scene.Set(D3DRS_ALPHATESTENABLE, 1);
    scene.Set(D3DRS_ALPHAFUNC, D3DCMP_LESS);
    scene.Draw(kAnti, kNormalOrTrans);
    scene.Set(D3DRS_ALPHATESTENABLE, 0);
    // The other alpha-tested draws count on GREATEREQUAL, which is set once per frame in
    // DrawField.
    scene.Set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }

  scene.Sorted(kAlpha2, kNormalOrTrans);
  scene.Cull(D3DCULL_NONE);
  if (!scene.Hook(10)) return false;

  lights.Off(true);
  scene.Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  scene.Draw(kAdd, kNormalOrTrans);
  if (!scene.Hook(13)) return false;
  lights.Restore();

  scene.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  scene.Sorted(kAlpha3, kNormalOrTrans);
  scene.Cull(D3DCULL_NONE);
  // A stop at this last stage still matters: it skips the fading occluders and makes
  // DrawFieldScene return 0.
  return scene.Hook(11);
}

}  // namespace

int DrawFieldScene(CFieldMap* map) {
  IDirect3DDevice9Ex* device = g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  // Without a device nothing is drawn, but nothing was stopped either, hence 1.
  if (device == nullptr) return 1;
  SFieldRenderState& state = FieldRenderState();
  const bool mirrored = (state.pass & pass_bit::kReflection) != 0;
  // A reflection reverses the winding of the triangles on screen, so the other side has to be
  // culled.
  const uint32_t cull = mirrored ? D3DCULL_CW : D3DCULL_CCW;
  SceneDraw scene(device, map);
  scene.Cull(cull);
  if (!scene.Hook(field_hook_stage::kSceneStart)) return 0;

  scene.Set(D3DRS_ZWRITEENABLE, 1);
  scene.Set(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  scene.Set(D3DRS_ALPHABLENDENABLE, 0);
  scene.Set(D3DRS_ALPHATESTENABLE, 0);
  // Must come before the opaque passes, whose DrawPoket reads the marks.
  if (state.features & feature::kClip) MarkStencil(scene);

  SFieldShadow* shadow = nullptr;
  if (state.shadow != nullptr && (state.features & feature::kShadows) &&
      !(state.pass & (pass_bit::kReflection | pass_bit::kUnderwater))) {
    shadow = state.shadow;
    // Light 0 is copied before the passes start, as the caster pass computes the light matrices.
    device->GetLight(0, &shadow->light);
  }
  const int passes = shadow != nullptr ? 3 : 1;
  for (int p = 0; p < passes; ++p) {
    if (!DrawOpaquePass(scene, p, cull, shadow)) return 0;
  }
  if (shadow != nullptr) {
    shadow->End();
    // Sets the states that pass 0 ends with, so DrawBlendedGroups starts alike with and without
    // shadows.
    scene.Cull(D3DCULL_NONE);
    scene.Set(D3DRS_ALPHABLENDENABLE, 1);
    scene.Set(D3DRS_ALPHATESTENABLE, 0);
    scene.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  }
  if (!DrawBlendedGroups(scene)) return 0;
  if (state.features & feature::kTrans) DrawFadingOccluders(scene, cull, shadow);
  // The filters reduced at the start of the blended groups also serve the fading occluders and are
  // put back after them.
  scene.RestoreFilters();
  return 1;
}
