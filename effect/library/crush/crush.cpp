/*
 * Runs a model's rise, break and fade against elapsed time, with rings, tubes and debris spawned
 * around it as separate particles. Construction makes the first particles; after that, update
 * advances the sound and animation clocks, while draw triggers the bursts, poses the model and
 * finally releases it. The two share the break flag: draw sets it, and later updates advance the
 * animation because of it. The effect lives as long as its model pointer is set, so the model has
 * to be in place before the first update.
 */
#include "effect/library/crush/crush.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "device/graphics/drawing/d3d_state_guards.h"
#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_model.h"
#include "effect/resources/effect_texture.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"
#include "model/object/mesh_container_walk.h"

namespace efEffect {
namespace {

constexpr int kCrushLayer = 0;
constexpr int kPieceLayer = 5;
constexpr float kTubeHalfTurn = 3.1415927f;
// These three delays count from the end of the rise, not from the start of the effect, so changing
// rise_time moves them all together.
constexpr double kBreakDelay = 0.8;
constexpr double kFadeDelay = 1.8;
constexpr double kReleaseDelay = 2.3;

// A random angle in [0, 2 pi).
float DrawCrushAngle() { return kFullTurn * DrawBelowOne(); }

float DrawCrushBetween(float lo, float hi) { return velkor::draw_uniform_real({lo, hi}); }

}  // namespace

// The particles spawned in the body read position and size, which the initialisers have set by
// then. The sink depth is negative, twice the height: a size.y of 10 starts the rise 20 below its
// end.
CCrush::CCrush(const D3DXVECTOR3& positionIn, const D3DXVECTOR3& sizeIn)
    : CEffect(kCrushLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      size(sizeIn),
      yaw(DrawCrushAngle()),
      sink_depth(-2.0f * sizeIn.y) {
  SpawnPrimitiveQuickGrow("circle_18", Base(), 1.5, 5.0f * size.x, 0xF0C86432, kPieceLayer);
  for (int i = 0; i < 3; ++i) SpawnTube(i);
}

CCrush::~CCrush() {
  ReleaseModel();
  DestroyEffectResources(held);
}

void CCrush::SpawnTube(int index) {
  // Later tubes are lower: 9, 7.2 and 5.4 times size.x for index 0, 1 and 2.
  const float h = static_cast<float>(5 - index) / 5.0f * 9.0f * size.x;
  const float phi = DrawCrushAngle();
  SEffectModelDesc desc;
  desc.position = Base();
  // Starts with full height and no width; the scale track below spreads it to 3 times size.x while
  // the height falls to half.
  desc.scale = D3DXVECTOR3(0.0f, h, 0.0f);
  desc.angle = phi;
  desc.colourA = 0x64C85032;
  desc.colourB = 0x64C85032;
  desc.window[0] = 0.0f;
  desc.window[1] = 0.0f;
  desc.window[2] = 4.0f;
  desc.window[3] = 1.0f;
  auto tube = std::make_unique<CEffectModel>(desc, kPieceLayer, 1.5);
  // On failure the unique pointer still owns the tube and deletes it on return; ownership is given
  // up only once every track is set.
  if (!tube->model.CreateCylinder(12, 1.3f + static_cast<float>(index) / 15.0f, 1.0f)) return;
  LoadEffectTexture(&tube->texture, "effect09");
  tube->start.colourA &= 0x00FFFFFFu;  // a transparent top
  tube->scaleTrack = {MotionLerp3, EaseRoot4, {3.0f * size.x, 0.5f * h, 3.0f * size.x}, {}};
  // A twentieth of a half turn, so the tube rotates 9 degrees from its random start angle.
  tube->angleTrack = {MotionLerp1, EaseLinear, {phi + kTubeHalfTurn / 20.0f}, {}};
  tube->alphaTrack = {MotionEnvelope1, EaseSquare, {0.2f}, {0.6f}};
  tube.release();  // the effect list owns it
}

bool CCrush::Update(double dt) {
  // True only in the update that crosses 0.01 s: with steps of 0.016 the first one has 0.016 now
  // and 0 before, and later ones fail the second test.
  if (with_sound != 0 && elapsed >= 0.01 && elapsed - dt < 0.01) {
    PlayEffectSound("ef073", 100);
    PlayEffectSound("ef060", 100);
  }
  if (model != nullptr && break_done) anim_time += dt;
  return model != nullptr;
}

// Both flags latch, so each burst is made once even though its time test stays true on later
// draws. One long frame can pass both marks and make both bursts in the same draw.
bool CCrush::Draw() {
  const double e = elapsed;
  const double rise = rise_time;
  if (e >= rise + kReleaseDelay) {
    ReleaseModel();
    return false;
  }
  PlaceAndPose();
  if (!burst_done && e >= rise) {
    burst_done = true;
    SpawnDebris(24, true, 6.0f, 12.0f);
  }
  if (!break_done && e >= rise + kBreakDelay) {
    break_done = true;
    SpawnPrimitiveQuickGrow("circle_11", Base(), 0.7, 8.0f * size.x, 0xC8C86432, kPieceLayer);
    SpawnDebris(12, false, 8.0f, 16.0f);
    if (with_sound != 0) {
      PlayEffectSound("ef060", 100);
      PlayEffectSound("ef061", 100);
    }
  }
  if (model != nullptr) {
    // The animation is set anew on each draw and then given the whole time since the break, not a
    // frame step; until the break that time is 0.
    if (model->controller != nullptr) model->SetAnimation(0, 0.0);
    model->Update(break_done ? anim_time : 0.0);
    RenderModel(e);
  }
  return true;
}

void CCrush::PlaceAndPose() {
  if (model == nullptr) return;
  // Squaring the share makes the rise start slowly and speed up. At half the rise time three
  // quarters of the sink depth remain: with size.y 10 the model stands 15 + 6 = 21 below
  // position.y, and it comes to rest 6 below.
  const float p = static_cast<float>(std::min(elapsed / rise_time, 1.0));
  model->position = D3DXVECTOR3(position.x, position.y + (1.0f - p * p) * sink_depth - 0.6f * size.y, position.z);
  model->scale = size * 1.2f;
  model->rotation = D3DXVECTOR3(0.0f, yaw, 0.0f);
  model->flags |= D3DObject::kFlagRebuildWorld;
}

void CCrush::RenderModel(double e) {
  if (e < rise_time + kFadeDelay) {
    ApplyAlpha(255);
    model->Render();
    return;
  }
  // The factor 2 makes the fade last 0.5 s, exactly the gap between the fade and release delays,
  // so the model is invisible when it is let go. After 0.25 s the factor is 0.5 and the alpha 127.
  const double fade = std::clamp(1.0 - 2.0 * (e - (rise_time + kFadeDelay)), 0.0, 1.0);
  ApplyAlpha(static_cast<uint32_t>(255.0 * fade));
  const SavedRenderState blend = SaveAndSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  // With the alpha test left on, faint pixels could be rejected before the fade reaches 0.
  const SavedRenderState test = SaveAndSetRenderState(D3DRS_ALPHATESTENABLE, 0);
  const SavedRenderState source = SaveAndSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  const SavedRenderState destination = SaveAndSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  const SavedRenderState depthWrite = SaveAndSetRenderState(D3DRS_ZWRITEENABLE, 0);
  model->Render();
  RestoreRenderState(depthWrite);
  RestoreRenderState(destination);
  RestoreRenderState(source);
  RestoreRenderState(test);
  RestoreRenderState(blend);
}

// Each piece: where it starts round the base, its size, alpha and life, then its flight.
void CCrush::SpawnDebris(int count, bool pushedOut, float minRise, float maxRise) {
  const D3DXVECTOR3 base = Base();
  for (int i = 0; i < count; ++i) {
    const float theta = DrawCrushAngle();
    const float r = DrawCrushBetween(0.0f, 1.0f) * size.x;
    D3DXVECTOR3 start = base + D3DXVECTOR3(r * std::cos(theta), 0.0f, r * std::sin(theta));
    const float half = DrawCrushBetween(0.15f, 0.5f) * size.x;
    // Alpha runs from 140 to 254, so no piece starts faint.
    const uint32_t alpha = 140u + velkor::random_u32() % 115u;
    const double lifetime = 0.8 + 0.4 * RandomUnit();
    if (pushedOut) {
      // This angle is drawn apart from theta, so the push need not point away from the centre: a
      // piece can land anywhere from 0.6 to 2.6 times size.x from the base.
      const float psi = DrawCrushAngle();
      start += D3DXVECTOR3(std::cos(psi), 0.0f, std::sin(psi)) * (1.6f * size.x);
    }
    auto made = std::make_unique<CBillboard>(WholeTextureDesc(start, half, half, (alpha << 24) | 0xC86432u, 0.0f),
                                             kPieceLayer, lifetime);
    CBillboard* piece = RegisterWithTexture(std::move(made), "ball_02");
    if (piece == nullptr) continue;
    const D3DXVECTOR3 d = RandomUnitVector();
    const float w = DrawCrushBetween(0.4f, 1.8f);
    const float k = DrawCrushBetween(1.0f, 2.0f);
    const float m = DrawCrushBetween(minRise, maxRise);
    // The rise m is at least 6 in the calls above and w stays at or below 1.8, so for a unit d
    // every piece sets off upwards. The speeds scale with size.x but the pull of -30 does not, so
    // bigger crushes throw relatively higher.
    piece->positionTrack = {MotionBallistic3, EaseLinear,
                            {size.x * (k * w * d.x), size.x * (m + w * d.y), size.x * (k * w * d.z)},
                            {0.0f, -30.0f, 0.0f}};
    SetEnvelope(*piece, 0.0f, 0.7f);
  }
}

// Needs a model; the draw tests for one before it comes here. The visitor gets the address of the
// local alpha, which is valid only during the walk.
void CCrush::ApplyAlpha(uint32_t alpha) {
  if (model->rootFrame != nullptr) ForEachMeshContainer(model, model->rootFrame, SetAlphaVisitor, &alpha);
}

void CCrush::ReleaseModel() {
  ReleaseEffectModel(&model);
}

}  // namespace efEffect
