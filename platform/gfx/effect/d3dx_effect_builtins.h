#pragma once
// The effects this platform has programs for, one file each (effect_<name>.cpp). The registry
// (d3dx_effect_registry.cpp) lists them.
#include "platform/gfx/effect/d3dx_effect_definition.h"

namespace platform::gfx {

// "transition", technique "universal": a scenario layer's picture revealed through a rule image.
const EffectDefinition& TransitionEffect();

// "ShadowMap", technique "RenderShadowScene": field shadow casters into a float depth map (pass
// 0) and receivers darkened by it (pass 1).
const EffectDefinition& ShadowMapEffect();

// "NormalMap", techniques "DefaultMap" to "WaterUnderMap": the field material effect.
const EffectDefinition& NormalMapEffect();

}  // namespace platform::gfx
