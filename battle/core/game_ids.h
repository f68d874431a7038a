#pragma once
// Typed ids of the game tables, as the battle code names them.
#include <cstdint>

namespace gameid {

// A unit race id (the id of a race record of the unit table).
enum RACE_ID : std::int32_t {};
// A unit's serial as the battle view keys its actors.
enum UNIT_ID : std::int32_t {};

}  // namespace gameid
