/*
 * Connects the marker ids and the charm card ids to their spawners. TrapMarkerArm looks up the
 * style and hands back a lasting CTrap; the card arms differ only in the count they pass to
 * ThrowCharmCards, which returns null because the cards run out by themselves.
 */
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/trap/charm_cards.h"
#include "effect/library/trap/trap_marker.h"

namespace efEffect {
namespace {

CEffect* TrapMarkerArm(const SEffectRequest& request) {
  const trap_marker_look_t* look = TrapMarkerLook(request.id);
  if (look == nullptr) return nullptr;
  // CTrap does not list itself, so whoever receives it must list and later delete it.
  return new CTrap(request.position, look->colour, look->twinkle, look->pillar, request.scale);
}

CEffect* ThrowCharmCards(const SEffectRequest& request, int cards) {
  const bool strong = request.param1.AsFloat() != 0.0f;
  double landing = 0.0;
  for (int i = 0; i < cards; ++i) {
    // Cards go to the same point 0.08 s apart. Each pass overwrites landing, so the landing sounds
    // wait for the last card: with three, 0.16 + 0.7 = 0.86 s.
    landing = SpawnCharmCards(request.position, request.variant, request.scale, strong, 0.08 * i);
  }
  PlayEffectSound("ef037", 100);
  PlayEffectSound("ef906", 90, landing);
  PlayEffectSound(strong ? "ef014" : "se023", 100, landing);
  return nullptr;
}

CEffect* OneCharmCard(const SEffectRequest& request) { return ThrowCharmCards(request, 1); }
CEffect* TwoCharmCards(const SEffectRequest& request) { return ThrowCharmCards(request, 2); }
CEffect* ThreeCharmCards(const SEffectRequest& request) { return ThrowCharmCards(request, 3); }

// The marker ids must stay within the range TrapMarkerLook knows; any other id would get null and
// show nothing.
constexpr library_arm_t kTrapMarkerArms[] = {
    {469, TrapMarkerArm}, {470, TrapMarkerArm}, {471, TrapMarkerArm}, {472, TrapMarkerArm},
    {473, TrapMarkerArm}, {474, TrapMarkerArm}, {475, TrapMarkerArm}, {476, TrapMarkerArm},
    {477, TrapMarkerArm}, {478, TrapMarkerArm}, {479, TrapMarkerArm}, {480, TrapMarkerArm},
    {658, OneCharmCard},  {659, TwoCharmCards}, {660, ThreeCharmCards},
};

}  // namespace

bool RegisterTrapMarkerArms(CEffectArmTable& arms) { return RegisterArmList(arms, kTrapMarkerArms); }

}  // namespace efEffect
