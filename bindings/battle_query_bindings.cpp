/*
 * Answers script questions about floors and the running battle, one expression per binding. The
 * floor lookups take the script's number as a1 and use no battle. The others pass on the current
 * battle pointer untested, so the query functions receive null when no battle runs. The macros put
 * tolua_ before the name, which is why _BTL_GetStageID matches tolua__BTL_GetStageID in the
 * header.
 */
#include "bindings/battle_query_bindings.h"

#include <tolua++.h>

#include "battle/core/battle_queries.h"
#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle_records/floor_records.h"
#include "bindings/argument_checks.h"
#include "bindings/binding_shapes.h"

namespace battle = velkor::battle;

INT_BINDING_1(_BTL_GetStageID, battle::find_stage_id(a1))
INT_BINDING_1(BTL_FindBossFloorSerial, battle::find_boss_floor(a1))
INT_BINDING_1(_BTL_GetFloorNo, battle::floor_number(a1))
INT_BINDING_1(_BTL_GetFloorLevel, battle::floor_level(a1))

BOOL_BINDING_0(BTL_IsAccelHungry, battle::is_hunger_accelerated(battle::current_system()))
BOOL_BINDING_0(BTL_IsSnowFloor, battle::is_snow_floor(battle::current_system()))
BOOL_BINDING_0(BTL_IsRainFloor, battle::is_rain_floor(battle::current_system()))
INT_BINDING_0(BTL_GetDeadTime, battle::dead_time_of(battle::current_system()))

INT_BINDING_0(BTL_GetRoomSizeX, battle::room_size_x(battle::current_system()))
INT_BINDING_0(BTL_GetRoomSizeZ, battle::room_size_z(battle::current_system()))
BOOL_BINDING_0(BTL_IsStayEnemy, battle::enemy_stays(battle::current_system()))
INT_BINDING_0(BTL_GetEnemyCount, battle::count_enemies(battle::current_system()))
BOOL_BINDING_0(BTL_IsStopTheWorld, battle::is_world_stopped(battle::current_system()))
