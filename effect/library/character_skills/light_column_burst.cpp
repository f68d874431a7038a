/*
 * Builds a burst from short-lived parts laid over one point: columns of light with a flat disc
 * under each, then the ground waves and smoke shared with the falling strike, then three sounds.
 * Each part is given its start values, its tracks and a delay when it is made, and is not touched
 * again here. A column or disc that cannot be made is left out and the rest still appears.
 */
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/character_skills/ostrelan_strike.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kLightColumnLayer = 5;
const D3DXVECTOR3 kColumnUp(0.0f, 1.0f, 0.0f);

constexpr float ColumnByte(int value) { return static_cast<float>(value) / 255.0f; }

// A thin tall sky-blue column that widens and sinks; skipped when its mesh cannot be built.
void SpawnLightColumn(const D3DXVECTOR3& p, float s, double delay) {
  SEffectModelDesc desc;
  desc.position = p;
  desc.scale = D3DXVECTOR3(0.0f, 1.6f * s, 0.0f);
  desc.angle = kFullTurn * DrawBelowOne();
  desc.colourA = desc.colourB = 0x3287CDEB;
  desc.window[2] = 3.0f;
  desc.window[3] = 0.8f;
  auto column = std::make_unique<CEffectModel>(desc, kLightColumnLayer, 0.4);
  // Returning before release() leaves the unique_ptr as owner, so a column without a mesh is
  // deleted here.
  if (!column->model.CreateCylinder(16, 1.0f, 1.0f)) return;
  LoadEffectTexture(&column->texture, "effect01");
  column->scaleTrack = {MotionLerp3, EaseLinear, {0.4f * s, 0.2f * s, 0.4f * s}, {}};
  column->windowTrack = {MotionLerp4, EaseSqrt, {0.0f, 0.0f, 1.0f, 1.0f}, {}};
  column->alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {0.6f}};
  constexpr float_color_t kSky{ColumnByte(135), ColumnByte(205), ColumnByte(235), 0.0f};
  constexpr float_color_t kEmber{ColumnByte(200), ColumnByte(80), ColumnByte(50), 0.0f};
  column->model.SetColorGradient(kSky, kEmber, EaseLinear);
  // Both colours come in with the same RGB and an alpha of 0x32, which is 50; the second goes up
  // to 100, so the two differ in alpha alone.
  column->start.colourA = WithAlpha(column->start.colourA, 50);
  column->start.colourB = WithAlpha(column->start.colourB, 100);
  column->upAligned = true;
  column->axis = kColumnUp;
  // A negative clock holds the column back: with a delay of 0.25 it starts at -0.25 and reaches 0
  // a quarter of a second later.
  column->elapsed = -delay;
  column.release();
}

void SpawnColumnFoot(const D3DXVECTOR3& p, float s, double delay) {
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(p, 0.0f, 0.0f, 0x64C89664, 0.0f), kLightColumnLayer, true,
                                           kColumnUp, 0.29);
  CPrimitive* foot = RegisterWithTexture(std::move(made), "Circle_11");
  if (foot == nullptr) return;
  SetSizeTrack(*foot, EaseSqrt, 0.5f * s, 0.5f * s);
  SetEnvelope(*foot, 0.2f, 0.3f);
  DelayParticle(*foot, delay);
}

}  // namespace

void SpawnLightColumnBurst(const D3DXVECTOR3& p, float s) {
  for (int m = 0; m < 2; ++m) {
    for (int i = 0; i < 3; ++i) {
      // Two groups of three: starts at 0, 0.05 and 0.1 s, then 0.2, 0.25 and 0.3 s, so the last
      // column, living 0.4 s, ends at 0.7 s.
      const double delay = 0.05 * i + 0.2 * m;
      SpawnLightColumn(p, s, delay);
      SpawnColumnFoot(p, s, delay);
    }
  }
  SpawnStrikeWaves(p, 1.5f * s);
  SpawnStrikeSmokes(p + D3DXVECTOR3(0.0f, 0.0625f * s, 0.0f), 0.5f * s, 0x78F0F0F0, 0.012, 0.2);
  for (const char* sound : {"se910", "ef060", "ef073"}) PlayEffectSound(sound, 100);
}

}  // namespace efEffect
