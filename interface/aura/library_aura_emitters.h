#pragma once
// Hands the auras the effect library's ring spawners. The evasion ring is not among them: its
// aura counts its period and bursts nothing until that spawner exists.
namespace velkor::Interface {

void install_library_aura_emitters();

}  // namespace velkor::Interface
