#pragma once
// The effect library's arms: every family registers the ids it starts in one call, so the
// dispatcher table is filled in one place at start-up.
namespace efEffect {

class CEffectArmTable;

// Registers every family's arms into `arms`, and makes shattered meshes break into triangle
// billboards as the families' effects expect; false (each refusal logged) when any id is refused.
bool RegisterEffectLibraryArms(CEffectArmTable& arms);

}  // namespace efEffect
