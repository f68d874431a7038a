#pragma once
// The steps the scenario and title screens take around the effects they show over their pictures.
#include <cstdint>

namespace efEffect {

// The billboard view refreshed from the device and the effect lights applied.
void PrepareEffectView();
// UpdateEffects with only `groups` advancing; the update mask in force comes back after.
void UpdateEffectGroups(double dt, uint32_t groups);
// Marks the billboard view for a refresh before its next use.
void MarkEffectViewStale();

}  // namespace efEffect
