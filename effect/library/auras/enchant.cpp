/*
 * Makes enchantment sparks, a star flash and a ring flash out of short-lived billboards.
 * CEffectEnchant makes none itself: its Update counts the periods passed and calls
 * SpawnEnchantSpark for each, which takes its colour through CycledColour, where the shared cycle
 * index moves on. The star flash feeds a table of parts to SpawnStarPart, while the ring flash
 * spawns circles and converging lines directly. A piece that could not be made is left out and the
 * others go on.
 */
#include "effect/library/auras/enchant.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/streak_aim.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {

// Used as an index into seven colours without a check, so whoever sets it must keep it from 0 to
// 6.
int enchant_colour_index = 0;

namespace {

constexpr int kEnchantLayer = 5;
constexpr double kEnchantPeriod = 0.05;
constexpr double kEnchantSparkLife = 0.4;
constexpr float kEighthTurn = 0.7853982f;
constexpr uint32_t kEnchantCycle[7] = {0xC83232, 0xC86432, 0x969632, 0x32C832, 0x5FBEFF, 0x3232C8, 0x643296};

uint32_t CycledColour(uint32_t color) {
  if ((color & 0x00FFFFFFu) != 0) return color;
  // Only the alpha of the given colour is kept. At index 0, 0x64000000 becomes 0x64C83232, the
  // next such spark gets 0x64C86432, and after index 6 the cycle returns to 0.
  const uint32_t cycled = (color & 0xFF000000u) | kEnchantCycle[enchant_colour_index];
  enchant_colour_index = (enchant_colour_index + 1) % 7;
  return cycled;
}

struct star_part_t {
  const char* texture;
  double lifetime;
  float base_w, base_h;      // times the size
  float target_w, target_h;  // times the size
  float rotation;
  float fade_in;
  double delay;
};

void SpawnStarPart(const D3DXVECTOR3& p, const star_part_t& part, uint32_t colour, float s) {
  const SBillboardDesc desc = WholeTextureDesc(p, part.base_w * s, part.base_h * s, colour, part.rotation);
  CBillboard* made = RegisterWithTexture(std::make_unique<CBillboard>(desc, kEnchantLayer, part.lifetime), part.texture);
  if (made == nullptr) return;
  made->depthTest = false;
  // The easing falls back to 0, so a part returns to its base size: with a life of 1 second the
  // cross grows from nothing to 1.2 times the size by 0.15, holds until 0.6 and shrinks away
  // again.
  SetSizeTrack(*made, EaseRiseHoldFall, part.target_w * s, part.target_h * s);
  // The fade-out begins at 0.6 of the life, the same point at which EaseRiseHoldFall starts to
  // fall; keep the two in step.
  SetEnvelope(*made, part.fade_in, 0.6f);
  if (part.delay > 0.0) DelayParticle(*made, part.delay);
}

uint32_t RingConcentrateColour(int kind) {
  switch (kind) {
    case 1: return 0x64C85050;
    case 2: return 0x646464C8;
    case 3: return 0x5064FA14;
    case 4: return 0x64969632;
    case 5: return 0x78643296;
    case 6: return 0x64C86432;
    default: return 0xC8FFFFFF;
  }
}

}  // namespace

// Expects t from 0 to 1. The three pieces meet without a jump: 1 at 0.15 and at 0.6, then for
// example (1 - 0.8) / 0.4 = 0.5 at 0.8.
float EaseRiseHoldFall(double t) {
  if (t < 0.15) return static_cast<float>(t / 0.15);
  if (t < 0.6) return 1.0f;
  return static_cast<float>((1.0 - t) / 0.4);
}

CEffectEnchant::CEffectEnchant(const D3DXVECTOR3& positionIn, uint32_t colorIn, float sizeIn)
    : CEffect(kEnchantLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterNone),
      position(positionIn),
      size(sizeIn),
      color(colorIn) {}

void CEffectEnchant::SetPosition(const D3DXVECTOR3& value) { position = value; }

bool CEffectEnchant::Update(double dt) {
  // A slow frame that spans two periods gives two sparks, so the rate does not depend on the frame
  // rate.
  const uint64_t sparks = TickCount(elapsed, dt, kEnchantPeriod);
  for (uint64_t i = 0; i < sparks; ++i) SpawnEnchantSpark(position, color, size, size);
  return true;
}

void SpawnEnchantSpark(const D3DXVECTOR3& p, uint32_t color, float reach, float size) {
  const float h = (0.4f + 0.4f * DrawAmount()) * size;
  const float r = (0.5f + 0.3f * DrawAmount()) * reach;
  const float a = kFullTurn * DrawBelowOne();
  const D3DXVECTOR3 start(p.x + r * std::cos(a), p.y + 0.5f * DrawAmount() * reach, p.z + r * std::sin(a));
  // The colour is taken before the spark is registered, so the cycle moves on even if no spark
  // comes of it.
  const uint32_t colour = CycledColour(color);
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(start, 0.8f * h, 2.0f * h, colour, 0.0f), kEnchantLayer,
                                           false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), kEnchantSparkLife);
  CPrimitive* spark = RegisterWithTexture(std::move(made), "ball_02");
  if (spark == nullptr) return;
  const D3DXVECTOR3 rimEnd(p.x + 1.25f * r * std::cos(a), p.y + (1.0f + 0.5f * DrawAmount()) * reach,
                           p.z + 1.25f * r * std::sin(a));
  // Carries the flight on by 0.8 of its length beyond the rim point. Outwards that means from r
  // past 1.25 r to 1.45 r.
  const D3DXVECTOR3 end = rimEnd + (rimEnd - start) * 0.8f;
  AimStreak(*spark, end);
  SetEnvelope(*spark, 0.3f, 0.7f);
}

void SpawnSparkleFlash(const D3DXVECTOR3& p, uint32_t color, float s) {
  const uint32_t alpha = color >> 24;
  // An alpha of 0xC8, which is 200, gives 200 * 2 / 3 / 2 = 66 for the glow in whole numbers, and
  // 100 for the white ring.
  const uint32_t glow = (color & 0x00FFFFFFu) | ((alpha * 2 / 3 / 2) << 24);
  const uint32_t ring = 0x00FFFFFFu | ((alpha >> 1) << 24);
  const star_part_t parts[] = {
      {"cross_01", 1.0, 0.0f, 0.0f, 1.2f, 1.2f, kEighthTurn, 0.1f, 0.0},
      {"shine_00", 1.0, 0.0f, 0.0f, 0.3f, 1.0f, kEighthTurn, 0.1f, 0.0},
      {"shine_00", 1.0, 0.0f, 0.0f, 0.3f, 1.0f, -kEighthTurn, 0.1f, 0.0},
      {"circle_01", 1.0, 0.2f, 0.2f, 0.3f, 0.3f, 0.0f, 0.1f, 0.0},
      {"ring00", 0.9, 0.8f, 0.8f, 0.9f, 0.9f, 0.0f, 0.3f, 0.05},
  };
  // Colours go by position in the table: the first three parts take the given colour, the fourth
  // the glow, the fifth the ring. Reordering the parts means changing this choice too.
  for (int i = 0; i < 5; ++i) SpawnStarPart(p, parts[i], i < 3 ? color : (i == 3 ? glow : ring), s);
  PlayEffectSound("ef906", 100);
}

void SpawnRingConcentrate(const D3DXVECTOR3& p, int kind) {
  const uint32_t colour = RingConcentrateColour(kind);
  for (int i = 0; i < 3; ++i) {
    for (float half : {26.6f, 13.3f}) {
      if (CBillboard* ring = SpawnBillboard("circle_04", p, 0.4, half, colour, kEnchantLayer)) {
        // The waves start at 0, 0.06 and 0.12 seconds, each with a large ring and one of half its
        // size.
        DelayParticle(*ring, 0.06 * i);
      }
    }
  }
  // Two of the three line effects are white whatever the kind; only the last takes its colour.
  for (uint32_t lines : {0x78FFFFFFu, 0x78FFFFFFu, colour}) {
    std::make_unique<CConcentrate>(&p, lines, kEnchantLayer, 0.15, 0.005, 63.0f, 0.2f).release();
  }
  PlayEffectSound("ef906", 88);
  PlayEffectSound("ef802", 100);
}

}  // namespace efEffect
