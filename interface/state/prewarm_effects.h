#pragma once
// One second of aura and effect time in one call, for actors made ahead of their showing.
namespace velkor::Interface {

// 30 steps of 1/30 s: the pre-roll actors' auras tick, then every effect outside the attached
// group advances. The update mask in force comes back after.
void prewarm_effects();

}  // namespace velkor::Interface
