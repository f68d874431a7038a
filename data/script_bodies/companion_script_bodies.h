#pragma once
// What the scripts' companion and player bindings do beyond calling one game-data operation.
#include <cstdint>

namespace velkor::data {

// Each changes the companion's level state within the companion level limit and then raises
// its best experience; the level-result kind, 0 without a companion.
int32_t BTL_SetValetLevel(int32_t race, int32_t level);
int32_t BTL_SetValetExp(int32_t race, int32_t experience);
int32_t BTL_AddValetExp(int32_t race, int32_t amount);
// build_up_valet, then the best experience is raised; the kind of the build level's change, 0
// when nothing was bought.
int32_t BTL_BuildUpValet(int32_t race, int32_t steps);
int32_t BTL_SetValetYouriki(int32_t race, int32_t amount);
int32_t BTL_AddValetYouriki(int32_t race, int32_t amount);
int32_t BTL_AddValetYourikiRank(int32_t race, int32_t amount);
int32_t BTL_AddYoukon(int32_t amount);

// The level-result kinds; a level of 0 or below puts the player back to level 1 with no
// experience.
int32_t BTL_SetPlayerLevel(int32_t level);
int32_t BTL_SetPlayerExp(int32_t experience);
// False for race 0.
bool BTL_EnterPlayer(int32_t race);
bool BTL_LeavePlayer(int32_t race);
bool BTL_IsValetAlive(int32_t race);
// Adds or removes the companion from the active set; false during a battle, for race 0 and for a
// race without a companion (which then leaves the set).
bool BTL_SetValetActive(int32_t race, bool active);
void BTL_ResetCannotImportItems();

}  // namespace velkor::data
