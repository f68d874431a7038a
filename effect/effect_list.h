#pragma once
// The global effect list: one slot per listed effect (index = the effect's list index, null =
// free), the free slots with the most recently freed last, and the number of listed effects per
// layer. The slot array only grows until ClearEffects. Updates may list, unlist and delete
// effects while the list is walked, so every walk re-reads the array at each step. Main thread
// only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace efEffect {

class CEffect;

// Each returns the slot it used.
int InsertEffect(CEffect* effect);     // the most recently freed slot, else as AppendEffect
int AppendEffect(CEffect* effect);     // a new slot at the end
int PushFrontEffect(CEffect* effect);  // slot 0; every later slot and free index moves up one

// Bookkeeping of CEffect::Register and Unregister.
void ReleaseEffectSlot(int index);
void CountListedEffect(int layer, int delta);

size_t EffectSlotCount();
CEffect* EffectSlot(size_t index);  // null for a free slot or one past the end
const std::vector<int32_t>& FreeEffectSlots();
int EffectLayerCount(int layer);  // 0 for a layer outside 0 to 16

// Deletes every listed effect in slot order, empties the list, the billboard view, the sound
// repeat map and the effect camera, forgets the effect textures found absent, and sets
// EffectVolume back to 100.
void ClearEffects();

}  // namespace efEffect
