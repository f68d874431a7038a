#pragma once
// The process-wide values that steer effect updates and draws. Main thread only.
#include <cstdint>

namespace efEffect {

// Update and draw groups.
inline constexpr uint32_t kEffectBaseGroup = 1u << 0;
inline constexpr uint32_t kEffectAttachedGroup = 1u << 1;  // effects started for actors and puppets
inline constexpr uint32_t kEffectScenarioGroup = 1u << 31;
inline constexpr uint32_t kEffectAllGroups = 0xFFFFFFFFu;

inline constexpr int kEffectLayerCount = 17;  // layers 0 to 16
inline constexpr int kEffectDefaultVolume = 100;

// The frame time of the update in progress; 0 outside UpdateEffects.
extern double EffectFrameTime;
// Groups that advance: an effect advances only when its update mask shares a bit with it.
extern uint32_t EffectUpdateMask;
extern int32_t EffectDrawLayer;
extern uint32_t EffectDrawMask;
// While set, newly constructed effects join the attached group.
extern bool EffectInheritFlag;
// The volume percent new effects take; during an effect's update, that effect's own.
extern int32_t EffectVolume;

}  // namespace efEffect
