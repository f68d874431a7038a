/*
 * Starts a record at numeric maxima, so MP and TP read as full under any real maximum.
 */
#include "data/player_status_record.h"

#include <cfloat>
#include <climits>

namespace velkor::data {

player_status_t::player_status_t()
    : hp(DBL_MAX), mp(INT32_MAX), tp(INT32_MAX), dp(0.0f), vision(0), kind16_mask(-1), kind58_id(0) {}

}  // namespace velkor::data
