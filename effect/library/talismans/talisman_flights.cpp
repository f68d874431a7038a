/*
 * Flies a talisman card in a straight line from start to end, with or without spin. Both flights
 * own their card and draw it through the shared base, while Update advances the card and then
 * overrides its position. The effect ends when its clock reaches the flight time.
 */
#include "effect/effect_globals.h"
#include "effect/library/common/owned_card.h"
#include "effect/library/talismans/talismans.h"

namespace efEffect {
namespace {

constexpr uint32_t kPlainCard = 0xFFFFFFFF;
constexpr uint32_t kPinkCard = 0xFFFFA0F0;

}  // namespace

CTalismanEffect::CTalismanEffect()
    : CEffect(kCardLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterAppend) {}

bool CTalismanEffect::Draw() { return DrawOwnedCard(card.get()); }

CHakutoAttack::CHakutoAttack(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float facing, double flightTimeIn,
                             float sizeIn)
    : flightTime(flightTimeIn), startPoint(start), endPoint(end), size(sizeIn) {
  card = MakeTalismanCard(true, start, size, facing, kPlainCard, flightTime);
}

bool CHakutoAttack::Update(double dt) {
  const float u = FlightShare(elapsed, flightTime);
  if (card != nullptr) {
    AdvanceOwnedCard(*this, card.get(), dt);
    card->position = startPoint + (endPoint - startPoint) * u;
  }
  return elapsed < flightTime;
}

CHakutoSexy::CHakutoSexy(const D3DXVECTOR3& start, const D3DXVECTOR3& end, double delay)
    : startPoint(start), endPoint(end) {
  // Holds the launch back by delay seconds. The card made next uses size, facing and flightTime,
  // which are not arguments here and must be set by the class itself.
  elapsed = -delay;
  card = MakeTalismanCard(false, start, size, facing, kPinkCard, flightTime);
}

bool CHakutoSexy::Update(double dt) {
  const float u = FlightShare(elapsed, flightTime);
  if (card != nullptr) {
    AdvanceOwnedCard(*this, card.get(), dt);
    card->position = startPoint + (endPoint - startPoint) * u;
    // Spins evenly with u and settles on the exact facing once the flight is over.
    card->rotation = elapsed < flightTime ? facing + kCardThreeTurns * u : facing;
  }
  return elapsed < flightTime;
}

}  // namespace efEffect
