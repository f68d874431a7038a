#pragma once
// What the scripts' companion and player bindings do beyond calling one game-data operation.
#include <cstdint>

namespace velkor::data {

// Each changes the companion's level state within the companion level limit and then raises
// its best experience; nothing without a companion.
void BTL_SetValetLevel(int32_t race, int32_t level);
void BTL_SetValetExp(int32_t race, int32_t experience);
void BTL_AddValetExp(int32_t race, int32_t amount);
// build_up_valet, then the best experience is raised; true when bought.
bool BTL_BuildUpValet(int32_t race, int32_t steps);
int32_t BTL_SetValetYouriki(int32_t race, int32_t amount);
int32_t BTL_AddValetYouriki(int32_t race, int32_t amount);
int32_t BTL_AddValetYourikiRank(int32_t race, int32_t amount);
int32_t BTL_AddYoukon(int32_t amount);

void BTL_SetPlayerLevel(int32_t level);
void BTL_SetPlayerExp(int32_t experience);
void BTL_EnterPlayer(int32_t race);
void BTL_LeavePlayer(int32_t race);
bool BTL_IsValetAlive(int32_t race);
// Adds or removes the companion from the active set; false during a battle, for race 0 and for a
// race without a companion (which then leaves the set).
bool BTL_SetValetActive(int32_t race, bool active);
void BTL_ResetCannotImportItems();

}  // namespace velkor::data
