#pragma once
// Preloading: an effect keeps a texture loaded while it emits particles that load it by name.
#include "effect/resources/effect_resources.h"

// Loads the effect texture `name` and keeps the reference in `resources`; false, keeping
// nothing, when it cannot be loaded.
bool HoldEffectTexture(SEffectResources& resources, const char* name);
