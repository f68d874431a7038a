/*
 * Runs the shadow steps of a frame in a fixed order. ComputeLightMatrices saves the render states,
 * fits the light to the visible receivers and begins the effect; the caster bracket then fills the
 * shadow map in effect pass 0, the receiver bracket reads it in pass 1, and End restores the
 * states. Inside a bracket, SetObjectMatrices comes before SetSubsetShading for a subset, since
 * only the latter commits the values. Both skip values that the effect is known to hold already,
 * judged by its change count.
 */
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/graphics/resources/d3d_surface.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_shadow.h"
#include "model/field/field_shadow_focus.h"

namespace {

constexpr D3DRENDERSTATETYPE kSavedStates[] = {
    D3DRS_FOGENABLE, D3DRS_SPECULARENABLE,   D3DRS_LIGHTING,         D3DRS_DITHERENABLE,
    D3DRS_ZENABLE,   D3DRS_ZWRITEENABLE,     D3DRS_ALPHATESTENABLE,  D3DRS_ALPHABLENDENABLE,
    D3DRS_SRCBLEND,  D3DRS_DESTBLEND,        D3DRS_CULLMODE};
constexpr size_t kSavedStateCount = sizeof kSavedStates / sizeof kSavedStates[0];

// What the shadow brackets replace, one set per process: brackets do not nest.
struct SavedShadowState {
  uint32_t states[kSavedStateCount] = {};
  ComPtr<IDirect3DSurface9> target;
  // Also the mark of an open caster bracket: EndCasterPass does nothing while it is null and
  // resets it when done.
  ComPtr<IDirect3DSurface9> depth;
  D3DVIEWPORT9 viewport{};
};

SavedShadowState& Saved() {
  static SavedShadowState saved;
  return saved;
}

IDirect3DDevice9Ex* Device() { return g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr; }

ID3DXEffect* EffectOf(const SFieldShadow& shadow) {
  return shadow.effect != nullptr ? shadow.effect->effect.get() : nullptr;
}

// The states set here are all listed in kSavedStates, which is how End can undo them; a state
// added here needs an entry there too.
void SetPassStates(IDirect3DDevice9Ex* device, bool write_depth, uint32_t source, uint32_t destination) {
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  device->SetRenderState(D3DRS_SPECULARENABLE, 0);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_DITHERENABLE, 0);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, write_depth ? 1 : 0);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, source);
  device->SetRenderState(D3DRS_DESTBLEND, destination);
}

// Without points the box stays inverted, low above high, and UsableBox rejects it.
void BoxOf(const std::vector<D3DXVECTOR3>& points, const D3DXMATRIX& transform, D3DXVECTOR3* low, D3DXVECTOR3* high) {
  *low = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  *high = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const D3DXVECTOR3& point : points) {
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &point, &transform);
    D3DXVec3Minimize(low, low, &p);
    D3DXVec3Maximize(high, high, &p);
  }
}

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A box that an orthographic fit can cover: finite and of some extent on every axis.
bool UsableBox(const D3DXVECTOR3& low, const D3DXVECTOR3& high) {
  // The comparisons are strict because the orthographic matrix divides by the extent on each axis.
  return Finite(low) && Finite(high) && high.x > low.x && high.y > low.y && high.z > low.z;
}

enum GivenValue : uint32_t {
  kGivenWvp = 1u << 0,
  kGivenWv = 1u << 1,
  kGivenLvp = 1u << 2,
  kGivenTex0 = 1u << 3,
  kGivenSceneTex = 1u << 4,
  kGivenLightAmbient = 1u << 5,
};

// True when `value` must be set: the effect is not known to hold it, bit for bit.
template <typename T>
bool Give(SFieldShadowGiven& given, uint32_t bit, T& slot, const T& value) {
  // Comparing bytes can only err towards setting again, as with 0.0 and -0.0. The value is
  // recorded before the caller has set it, so a caller that gets true must go on to set it.
  if ((given.known & bit) && std::memcmp(&slot, &value, sizeof value) == 0) return false;
  slot = value;
  given.known |= bit;
  return true;
}

// The projection already contains the warp, so world x view x projection leads straight to the
// light's clip space.
struct LightFit {
  D3DXMATRIX view;
  D3DXMATRIX projection;
};

// The light-space perspective fit; false where none can be made (no focus body, the view
// along the light, a body without extent), so that the caller keeps its last good matrices.
bool FitLight(const SFieldShadow& shadow, const D3DXVECTOR3& eye, const D3DXVECTOR3& look, const D3DXVECTOR3& light,
              LightFit* fit) {
  // Every frame grows a copy by its own eye only: keeping the eyes of earlier frames would
  // widen the fit and coarsen the shadows for good.
  D3DXVECTOR3 box_min = shadow.box_min;
  D3DXVECTOR3 box_max = shadow.box_max;
  D3DXVec3Minimize(&box_min, &box_min, &eye);
  D3DXVec3Maximize(&box_max, &box_max, &eye);
  static thread_local std::vector<D3DXVECTOR3> body;
  ComputeFocusBody(box_min, box_max, light, &body);
  if (body.empty()) return false;

  D3DXVECTOR3 left, up;
  D3DXVec3Cross(&left, &light, &look);
  // For a unit light vector this is the look direction less its part along the light, so up points
  // away from the camera as seen from the light. It vanishes when the two are parallel.
  D3DXVec3Cross(&up, &left, &light);
  if (D3DXVec3LengthSq(&up) == 0.0f) return false;
  D3DXVec3Normalize(&up, &up);

  D3DXMATRIX view;
  D3DXVECTOR3 target = eye + light;
  D3DXMatrixLookAtLH(&view, &eye, &target, &up);
  D3DXVECTOR3 low, high;
  BoxOf(body, view, &low, &high);
  // The body's extent along up, which is the axis that the warp compresses.
  const double depth = std::fabs(static_cast<double>(high.y) - static_cast<double>(low.y));

  const double cosine = static_cast<double>(D3DXVec3Dot(&look, &light));
  const double sine = std::sqrt(1.0 - cosine * cosine);
  // Written as a negation so that NaN fails too: rounding can push the cosine slightly past 1, and
  // the square root is then not a number.
  if (!(sine > 1e-6) || !std::isfinite(depth)) return false;
  const double z0 = 10.0 / sine;
  // With sine 1 and depth 30, z0 is 10, the near distance 10 + sqrt(40 * 10) = 30 and the far
  // distance 60. A smaller sine moves both planes outwards, which brings their ratio closer to 1
  // and weakens the warp.
  const double near_plane = (z0 + std::sqrt((z0 + depth * sine) * z0)) / sine;
  const double far_plane = near_plane + depth;
  if (!(far_plane > near_plane)) return false;

  // Steps back along up so that the near distance ends 10 units ahead of the camera's eye: for a
  // near distance of 30 the eye moves back 20.
  const D3DXVECTOR3 moved_eye = eye - up * static_cast<float>(near_plane - 10.0);
  target = moved_eye + light;
  D3DXMatrixLookAtLH(&view, &moved_eye, &target, &up);

  D3DXMATRIX warp;
  D3DXMatrixIdentity(&warp);
  // A perspective along y instead of z: w becomes y, and the near and far distances map to -1 and
  // 1. For 30 and 60 the terms are 3 and -120, so y = 30 gives (90 - 120) / 30 = -1 and y = 60
  // gives (180 - 120) / 60 = 1. What is close to the camera thus gets a larger share of the map.
  warp._22 = static_cast<float>((far_plane + near_plane) / (far_plane - near_plane));
  warp._42 = static_cast<float>(-2.0 * far_plane * near_plane / (far_plane - near_plane));
  warp._24 = 1.0f;
  warp._44 = 0.0f;

  D3DXMATRIX view_warp;
  D3DXMatrixMultiply(&view_warp, &view, &warp);
  // Measured again after the warp, so that the orthographic step stretches exactly the warped body
  // over the map.
  BoxOf(body, view_warp, &low, &high);
  if (!UsableBox(low, high)) return false;
  D3DXMATRIX ortho;
  D3DXMatrixOrthoOffCenterLH(&ortho, low.x, high.x, low.y, high.y, low.z, high.z);
  fit->view = view;
  D3DXMatrixMultiply(&fit->projection, &warp, &ortho);
  return true;
}

}  // namespace

HRESULT SFieldShadow::ComputeLightMatrices() {
  IDirect3DDevice9Ex* device = Device();
  ID3DXEffect* fx = EffectOf(*this);
  if (device == nullptr || fx == nullptr) return E_FAIL;
  SavedShadowState& saved = Saved();
  // Must come before either pass changes these states, since End writes back what is read here.
  for (size_t i = 0; i < kSavedStateCount; ++i) device->GetRenderState(kSavedStates[i], &saved.states[i]);
  fx->SetTechnique("RenderShadowScene");

  const D3DXVECTOR3 eye = g_D3DApplication->eye;
  D3DXVECTOR3 light(this->light.Direction.x, this->light.Direction.y, this->light.Direction.z);
  // FitLight takes the dot product of light and look as a cosine, so both have to be of unit
  // length.
  D3DXVec3Normalize(&light, &light);
  D3DXVECTOR3 look = g_D3DApplication->at - eye;
  D3DXVec3Normalize(&look, &look);
  LightFit fit;
  // Until a first fit succeeds, the matrices are the identities set by the constructor.
  if (FitLight(*this, eye, look, light, &fit)) {
    light_view = fit.view;
    light_projection = fit.projection;
  }
  return effect->Begin();
}

HRESULT SFieldShadow::BeginCasterPass() {
  IDirect3DDevice9Ex* device = Device();
  ID3DXEffect* fx = EffectOf(*this);
  if (texture == nullptr || depth == nullptr || device == nullptr || fx == nullptr) return E_FAIL;
  // Closes a caster bracket that is still open; otherwise the shadow map itself would be saved as
  // the target to return to. With none open the call fails harmlessly and its result is ignored.
  EndCasterPass();
  SavedShadowState& saved = Saved();
  // Read before the target changes, because Direct3D 9 resets the viewport when a render target is
  // set.
  device->GetViewport(&saved.viewport);
  HRESULT hr = device->GetRenderTarget(0, saved.target.put());
  if (FAILED(hr)) return hr;
  hr = device->GetDepthStencilSurface(saved.depth.put());
  // Reached also when no depth surface is bound. Dropping both references leaves the bracket
  // marked as closed.
  if (FAILED(hr)) {
    saved.target.reset();
    saved.depth.reset();
    return hr;
  }
  D3D_SetRenderTarget(texture);
  device->SetDepthStencilSurface(depth->surface.get());
  const D3DVIEWPORT9 viewport{0, 0, texture->imageWidth, texture->imageHeight, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0);
  SetPassStates(device, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);

  // SetObjectMatrices builds the subsets' matrices from view and view_projection, so these members
  // must describe the light before anything is drawn.
  projection = light_projection;
  fx->SetMatrix("mP", &light_projection);
  view = light_view;
  D3DXMatrixMultiply(&view_projection, &view, &projection);
  return fx->BeginPass(0);
}

HRESULT SFieldShadow::EndCasterPass() {
  SavedShadowState& saved = Saved();
  IDirect3DDevice9Ex* device = Device();
  if (!saved.depth || device == nullptr) return E_FAIL;
  device->SetRenderTarget(0, saved.target.get());
  device->SetDepthStencilSurface(saved.depth.get());
  // Set after the render target, which would otherwise replace it with a viewport of the full
  // target size.
  D3D_SetViewport(&saved.viewport);
  saved.target.reset();
  saved.depth.reset();
  ID3DXEffect* fx = EffectOf(*this);
  return fx != nullptr ? fx->EndPass() : E_FAIL;
}

HRESULT SFieldShadow::BeginReceiverPass() {
  IDirect3DDevice9Ex* device = Device();
  ID3DXEffect* fx = EffectOf(*this);
  if (texture == nullptr || device == nullptr || fx == nullptr) return E_FAIL;
  SetPassStates(device, false, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
  fx->SetTexture("ShadowTex", texture->texture.get());
  fx->SetFloat("TexSize", static_cast<float>(texture->imageWidth));

  // The caster pass left the light's matrices in these members; the device's transforms bring the
  // camera's back for the receivers.
  device->GetTransform(D3DTS_VIEW, &view);
  D3DXMATRIX light_matrix;
  D3DXMatrixMultiply(&light_matrix, &light_view, &light_projection);
  // Holds no world matrix yet; SetObjectMatrices replaces it with one that does when asked for the
  // light matrix.
  fx->SetMatrix("mLVP", &light_matrix);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  fx->SetMatrix("mP", &projection);
  D3DXMatrixMultiply(&view_projection, &view, &projection);
  fx->SetFloat("Bias", bias);
  return fx->BeginPass(1);
}

void SFieldShadow::EndReceiverPass() {
  if (ID3DXEffect* fx = EffectOf(*this)) fx->EndPass();
}

HRESULT SFieldShadow::End() {
  if (IDirect3DDevice9Ex* device = Device()) {
    const SavedShadowState& saved = Saved();
    // Relies on an earlier ComputeLightMatrices having filled the saved values.
    for (size_t i = 0; i < kSavedStateCount; ++i) device->SetRenderState(kSavedStates[i], saved.states[i]);
  }
  return effect != nullptr ? effect->End() : E_FAIL;
}

bool SFieldShadow::Holds(ID3DXEffect* fx) {
  SFieldShadowGiven& given = given_;
  // If the count stood at 12 after our last setting and is now 13, something else changed a value,
  // so all known bits are dropped. Callers use the call for this effect and ignore the result.
  if (given.effect == fx && given.changes == fx->ValueChanges()) return true;
  given.effect = fx;
  given.known = 0;
  return false;
}

int SFieldShadow::SetObjectMatrices(bool view_projection_form, bool light_matrix) {
  IDirect3DDevice9Ex* device = Device();
  ID3DXEffect* fx = EffectOf(*this);
  if (device == nullptr || fx == nullptr) return 0;
  D3DXMATRIX world;
  device->GetTransform(D3DTS_WORLD, &world);
  // Comes before Holds, because for a new effect it resets given_, including the effect that Holds
  // records.
  const SFieldShadowHandles& handles = HandlesOf(fx);
  Holds(fx);
  D3DXMATRIX matrix;
  if (light_matrix) {
    D3DXMatrixMultiply(&matrix, &world, &light_view);
    // D3DXMatrixMultiply allows its output to be one of its inputs.
    D3DXMatrixMultiply(&matrix, &matrix, &light_projection);
    if (Give(given_, kGivenLvp, given_.lvp, matrix)) fx->SetMatrix(handles.mLVP, &matrix);
  }
  D3DXMatrixMultiply(&matrix, &world, view_projection_form ? &view_projection : &view);
  // The two forms have their own slots and bits, so giving one does not disturb what is known of
  // the other.
  if (view_projection_form ? Give(given_, kGivenWvp, given_.wvp, matrix) : Give(given_, kGivenWv, given_.wv, matrix))
    fx->SetMatrix(view_projection_form ? handles.mWVP : handles.mWV, &matrix);
  uint32_t flags = D3DTTFF_DISABLE;
  device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
  if (flags != D3DTTFF_DISABLE) {
    device->GetTransform(D3DTS_TEXTURE0, &matrix);
  } else {
    // A texture matrix may still be set on the device while stage 0 has transforms disabled; the
    // identity keeps it from being applied.
    D3DXMatrixIdentity(&matrix);
  }
  if (Give(given_, kGivenTex0, given_.tex0, matrix)) fx->SetMatrix(handles.mTex0, &matrix);
  // Read after our own settings, so that the next Holds does not take them for changes made
  // elsewhere.
  given_.changes = fx->ValueChanges();
  return 0;
}

void SFieldShadow::SetSubsetShading(IDirect3DBaseTexture9* scene, bool receiving, float light_ambient) {
  ID3DXEffect* fx = EffectOf(*this);
  if (fx == nullptr) return;
  const SFieldShadowHandles& handles = HandlesOf(fx);
  Holds(fx);
  // Give deduces a single type from slot and value, so the pointer needs the slot's const type.
  const IDirect3DBaseTexture9* given_scene = scene;
  if (Give(given_, kGivenSceneTex, given_.sceneTex, given_scene)) fx->SetTexture(handles.SceneTex, scene);
  // Testing `receiving` first keeps Give from recording a caster's value that is never set.
  if (receiving && Give(given_, kGivenLightAmbient, given_.lightAmbient, light_ambient))
    fx->SetFloat(handles.LightAmbient, light_ambient);
  given_.changes = fx->ValueChanges();
  // The pass is already open, and D3DX applies values changed inside a pass only on a commit. This
  // covers the matrices from SetObjectMatrices as well.
  fx->CommitChanges();
}

const SFieldShadowHandles& SFieldShadow::HandlesOf(ID3DXEffect* fx) {
  SFieldShadowHandles& h = handles_;
  if (h.effect.get() == fx) return h;
  h.effect = ComPtr<ID3DXEffect>::Share(fx);
  // What the previous effect was given says nothing about the new one, so its values must all be
  // set afresh.
  given_ = SFieldShadowGiven{};
  const auto named = [fx](const char* name) { return fx->GetParameterByName(nullptr, name); };
  h.SceneTex = named("SceneTex");
  h.LightAmbient = named("LightAmbient");
  h.mWVP = named("mWVP");
  h.mWV = named("mWV");
  h.mLVP = named("mLVP");
  h.mTex0 = named("mTex0");
  return h;
}
