/*
 * Builds a thrown card out of delayed billboards that hand over to one another at the landing
 * time. SpawnCharmCards starts a large spinning card that lives as long as the throw, then queues
 * what takes its place at landing: a resting card with glow and sparks, or one falling card. Each
 * part is a separate particle that nothing here tracks after the call, and a part that cannot be
 * made is skipped without stopping the others.
 */
#include "effect/library/trap/charm_cards.h"

#include <cstdint>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kCharmCardLayer = 2;
constexpr double kThrowTime = 0.7;
constexpr float kLandedTurn = -0.7853982f;

// The range check runs before the index: kind 7 reads entry 6, while 0 or 8 never reaches the
// array.
uint32_t CardColour(int kind) {
  constexpr uint32_t kColours[] = {0xFFFA5A32, 0xFF5A5AFF, 0xFF6EDC6E, 0xFFF0F032,
                                   0xFF7832F0, 0xFFFAA032, 0xFF64B4FA};
  return kind >= 1 && kind <= 7 ? kColours[kind - 1] : 0xFFFFFFFF;
}

CBillboard* SpawnCard(const D3DXVECTOR3& position, float hw, float hh, float rotation, uint32_t colour,
                      double lifetime, double delay) {
  CBillboard* card = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, hw, hh, colour, rotation), kCharmCardLayer, lifetime), "fuda");
  if (card == nullptr) return nullptr;
  card->depthTest = false;
  DelayParticle(*card, delay);
  return card;
}

}  // namespace

double SpawnCharmCards(const D3DXVECTOR3& position, int kind, float size, bool strong, double delay) {
  const uint32_t colour = CardColour(kind);
  const float hw = 0.5f * size;
  const float hh = size;
  const double landing = delay + kThrowTime;
  // Shrinks from three times the final size and turns from 2.75 pi to -pi/4, one and a half turns.
  // Its lifetime and the landing time both use kThrowTime, so it ends just as its successors
  // start.
  if (CBillboard* thrown = SpawnCard(position, 3.0f * hw, 3.0f * hh, 8.6393795f, colour, kThrowTime, delay)) {
    SetSizeTrack(*thrown, EaseLinear, hw, hh);
    thrown->rotationTrack = {MotionLerp1, EaseLinear, {kLandedTurn}, {}};
    SetEnvelope(*thrown, 0.1f, 1.0f);
  }
  if (strong) {
    // Same size and turn as the thrown card ends with, so the swap shows no jump.
    if (CBillboard* resting = SpawnCard(position, hw, hh, kLandedTurn, colour, 0.7, landing)) {
      SetEnvelope(*resting, 0.0f, 0.7f);
    }
    // Keeps the card's RGB but replaces its full alpha with 0x80.
    if (CBillboard* glow = SpawnCard(position, hw, hh, kLandedTurn, (colour & 0x00FFFFFFu) | 0x80000000u, 0.7, landing)) {
      SetEnvelope(*glow, 0.0f, 0.7f);
      SetSizeTrack(*glow, EaseSqrt, 1.4f * hw, 1.4f * hh);
    }
    for (int i = 0; i < 2; ++i) {
      CBillboard* spark = SpawnBillboard("cross_01", position, 0.4, 3.0f * size, HalfAlpha(colour), 5);
      if (spark != nullptr) DelayParticle(*spark, landing + 0.08 * i);
    }
  } else if (CBillboard* falling = SpawnCard(position, hw, hh, kLandedTurn, colour, 0.8, landing)) {
    // Drops 1.5 sizes while turning a further pi/4, to -pi/2.
    falling->positionTrack = {MotionLerp3, EaseSquare, {position.x, position.y - 1.5f * size, position.z}, {}};
    falling->rotationTrack = {MotionLerp1, EaseLinear, {-1.5707964f}, {}};
    SetEnvelope(*falling, 0.0f, 0.7f);
  }
  return landing;
}

}  // namespace efEffect
