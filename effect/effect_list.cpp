#include "effect/effect_list.h"

#include <array>

#include "effect/effect.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/effect_view_hooks.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

struct effect_list_t {
  std::vector<CEffect*> slots;
  std::vector<int32_t> free_slots;  // most recently freed last
  std::array<int32_t, kEffectLayerCount> layer_counts{};
};

effect_list_t& List() {
  static effect_list_t list;
  return list;
}

bool KnownLayer(int layer) { return layer >= 0 && layer < kEffectLayerCount; }

}  // namespace

int AppendEffect(CEffect* effect) {
  std::vector<CEffect*>& slots = List().slots;
  slots.push_back(effect);
  return static_cast<int>(slots.size() - 1);
}

int InsertEffect(CEffect* effect) {
  effect_list_t& list = List();
  if (list.free_slots.empty()) return AppendEffect(effect);
  const int32_t slot = list.free_slots.back();
  list.free_slots.pop_back();
  list.slots[static_cast<size_t>(slot)] = effect;
  return slot;
}

int PushFrontEffect(CEffect* effect) {
  effect_list_t& list = List();
  list.slots.insert(list.slots.begin(), effect);
  for (size_t i = 1; i < list.slots.size(); ++i) {
    if (list.slots[i] != nullptr) ++list.slots[i]->listIndex;
  }
  for (int32_t& slot : list.free_slots) ++slot;
  return 0;
}

void ReleaseEffectSlot(int index) {
  effect_list_t& list = List();
  if (index < 0 || static_cast<size_t>(index) >= list.slots.size()) return;
  list.slots[static_cast<size_t>(index)] = nullptr;
  list.free_slots.push_back(index);
}

void CountListedEffect(int layer, int delta) {
  if (KnownLayer(layer)) List().layer_counts[static_cast<size_t>(layer)] += delta;
}

size_t EffectSlotCount() { return List().slots.size(); }

CEffect* EffectSlot(size_t index) {
  const std::vector<CEffect*>& slots = List().slots;
  return index < slots.size() ? slots[index] : nullptr;
}

const std::vector<int32_t>& FreeEffectSlots() { return List().free_slots; }

int EffectLayerCount(int layer) {
  return KnownLayer(layer) ? List().layer_counts[static_cast<size_t>(layer)] : 0;
}

void ClearEffects() {
  effect_list_t& list = List();
  // A destructor may list or delete other effects, so the count is read again every time; an
  // effect it lists in a slot already passed is met by the next pass (a few at most, so that
  // destructors that keep listing new effects cannot hold the clear up for ever).
  constexpr int kClearPasses = 8;
  for (int pass = 0; pass < kClearPasses; ++pass) {
    bool deleted = false;
    for (size_t i = 0; i < list.slots.size(); ++i) {
      if (CEffect* effect = list.slots[i]) {
        delete effect;
        deleted = true;
      }
    }
    if (!deleted) break;
  }
  list.slots = {};
  list.free_slots = {};
  list.layer_counts = {};
  if (effect_view_hooks().reset_view) effect_view_hooks().reset_view();
  ClearEffectSounds();
  ForgetAbsentEffectTextures();
  EffectVolume = kEffectDefaultVolume;
}

}  // namespace efEffect
