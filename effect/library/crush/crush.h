#pragma once
// Impacts: the crush pushes a model up out of the ground, throws debris, breaks it with a second
// burst and fades it out, its timeline run by its own draw; the critical hit makes two slashes
// turned towards the camera after a short concentration.
#include <cstdint>

#include "effect/effect.h"
#include "effect/resources/effect_resources.h"
#include "platform/gfx/math/d3dx_math.h"

class D3DObject;

namespace efEffect {

class CCrush : public CEffect {
 public:
  // Spawns its ground ring and three tubes at once; the caller loads the model into `model`.
  CCrush(const D3DXVECTOR3& position, const D3DXVECTOR3& size);
  ~CCrush() override;

  // False while no model is held: an effect whose model never loaded ends at its first update.
  bool Update(double dt) override;
  // Places, poses and draws the model, making the debris at 0.15 s and the break at 0.95 s; from
  // 1.95 s it fades out, and at 2.45 s it lets the model go.
  bool Draw() override;

  SEffectResources held;
  double anim_time = 0.0;  // advanced only after the break
  double rise_time = 0.15;
  D3DXVECTOR3 position;
  D3DXVECTOR3 size;
  float yaw;
  float sink_depth;
  bool burst_done = false;
  bool break_done = false;
  int32_t with_sound = 1;
  D3DObject* model = nullptr;  // one reference

 private:
  D3DXVECTOR3 Base() const { return position + D3DXVECTOR3(0.0f, 1.0f, 0.0f); }
  void SpawnTube(int index);
  void SpawnDebris(int count, bool pushedOut, float minRise, float maxRise);
  void PlaceAndPose();
  void RenderModel(double e);
  void ApplyAlpha(uint32_t alpha);
  void ReleaseModel();
};

}  // namespace efEffect
