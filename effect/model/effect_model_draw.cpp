// Placing and drawing an effect model with its own device states, each put back afterwards.
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/d3d_state_guards.h"
#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_single_state_guards.h"
#include "device/graphics/resources/d3d_texture.h"
#include "effect/model/billboard_camera.h"
#include "effect/model/effect_model.h"
#include "effect/model/rotation_between_vectors.h"
#include "vlib/log.h"
#include "vlib/text/error_text.h"

namespace efEffect {
namespace {

const D3DXVECTOR3 kModelUp(0.0f, 1.0f, 0.0f);

// Sets the texture transform flags for a scope and restores the saved value at its end; copying is
// barred so that this happens once.
class stage_transform_flags_guard_t {
 public:
  explicit stage_transform_flags_guard_t(uint32_t flags)
      : saved_(SaveAndSetTextureStageState(D3DTSS_TEXTURETRANSFORMFLAGS, flags)) {}
  ~stage_transform_flags_guard_t() { RestoreTextureStageState(saved_); }
  stage_transform_flags_guard_t(const stage_transform_flags_guard_t&) = delete;
  stage_transform_flags_guard_t& operator=(const stage_transform_flags_guard_t&) = delete;

 private:
  SavedTextureStageState saved_;
};

using clip_plane_enable_guard_t = velkor::graphic::given_state_guard_t<D3DRS_CLIPPLANEENABLE>;

// Appends the rotation turning the model's up axis onto `to`, when they are not parallel.
void TurnUpOnto(D3DXQUATERNION* q, const D3DXVECTOR3& to) {
  vector_rotation_t turn;
  if (!RotationBetweenVectors(kModelUp, to, &turn)) return;
  D3DXQUATERNION r;
  D3DXQuaternionRotationAxis(&r, &turn.axis, turn.angle);
  // D3DX applies the left factor first, so the turn follows what q already does. The up axis lands
  // exactly on `to` only when q leaves it in place, as a spin about kModelUp does.
  D3DXQuaternionMultiply(q, q, &r);
}

// The texture window as a transform of (u, v): scaled by its size, moved to its corner.
D3DXMATRIX TextureWindowMatrix(const float window[4]) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, window[2] - window[0], window[3] - window[1], 1.0f);
  // Two-component coordinates are extended with a 1 in third place, so the offset belongs in row
  // three. A window of 0.25, 0.5, 0.75, 1 maps (0, 0) to (0.25, 0.5) and (1, 1) to (0.75, 1).
  m._31 = window[0];
  m._32 = window[1];
  return m;
}

}  // namespace

D3DXMATRIX CEffectModel::ComputeWorld() const {
  D3DXQUATERNION q;
  if (upAligned) {
    if (angle == 0.0f) {
      D3DXQuaternionIdentity(&q);
    } else {
      D3DXQuaternionRotationAxis(&q, &kModelUp, angle);
    }
    TurnUpOnto(&q, axis);
  } else {
    D3DXQuaternionRotationAxis(&q, &axis, angle);
  }
  // An empty std::function throws when called, hence the test. The direction is negated to point
  // back at the camera.
  if (faceCamera && billboard_camera_direction_source()) {
    TurnUpOnto(&q, -billboard_camera_direction_source()());
  }
  D3DXMATRIX world;
  D3DXMatrixTransformation(&world, nullptr, nullptr, &scale, nullptr, &q, &position);
  return world;
}

bool CEffectModel::Draw() {
  IDirect3DDevice9Ex* device = velkor::graphic::current_device();
  if (device == nullptr) return false;
  const D3DXMATRIX world = ComputeWorld();
  D3D_SetTransform(D3DTS_WORLD, &world);

  // The guards from here on are locals, so their states hold until Draw returns, after
  // model.Draw() has run.
  stage_transform_flags_guard_t windowFlags(D3DTTFF_COUNT2);
  const D3DXMATRIX windowMatrix = TextureWindowMatrix(window);
  device->SetTransform(D3DTS_TEXTURE0, &windowMatrix);
  // A null texture unbinds the stage, so one left by an earlier draw is not used; a failed bind is
  // logged and drawing goes on.
  const HRESULT hr = device->SetTexture(0, texture != nullptr ? texture->texture.get() : nullptr);
  if (FAILED(hr)) LogPrintf("%s: %s", "D3D_SetTexture", GetErrorText(static_cast<uint32_t>(hr)));

  velkor::graphic::cull_mode_guard_t culling(cull ? D3DCULL_CCW : D3DCULL_NONE);
  velkor::graphic::z_enable_guard_t depth(depthTest ? 1u : 0u);
  velkor::graphic::address_u_guard_t addressU(addressMode);
  velkor::graphic::address_v_guard_t addressV(addressMode);
  if (!clip) return model.Draw();
  // Fixed-function clipping reads the plane in world space, so it does not move with the model.
  device->SetClipPlane(0, clipPlane);
  clip_plane_enable_guard_t clipping(D3DCLIPPLANE0);
  return model.Draw();
}

}  // namespace efEffect
