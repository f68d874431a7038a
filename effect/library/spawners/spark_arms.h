#pragma once
// The dispatcher's arms built from the flash, glow, spark and smoke bursts alone.
namespace efEffect {

class CEffectArmTable;

// False when an id could not be registered.
bool RegisterSparkArms(CEffectArmTable& arms);

}  // namespace efEffect
