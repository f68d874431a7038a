/*
 * Turns script numbers into 32-bit indexes and values and hands them to the stores of the numbered
 * variables. Numbers that do not fit become fixed substitutes before any cast, since casting them
 * directly would be undefined. Setters check the index first and log a refusal, while getters pass
 * the converted index straight on.
 */
#include "data/script_bodies/variable_bodies.h"

#include <cmath>

#include "battle_records/game_mode_state.h"
#include "data/sections/game_variables.h"
#include "vlib/log.h"

namespace velkor::data {

namespace {

// Sets above the limit are refused by the stores; the script learns of it through the log.
bool index_accepted(const char* binding, std::uint32_t index) {
  // The absent index passes without a log line, so a NaN or negative index from a script is left
  // to the store.
  if (index < kVariableIndexLimit || index == kAbsentVariableIndex) return true;
  GetLogStream() << binding << ": variable index " << index << " is too large; nothing stored"
                 << LOG::log_endl;
  return false;
}

}  // namespace

std::uint32_t variable_index_from_number(double number) {
  if (!(number > -1.0 && number < 4294967296.0)) return kAbsentVariableIndex;
  return static_cast<std::uint32_t>(std::trunc(number));
}

std::int32_t signed_from_number(double number) {
  const double truncated = std::trunc(number);
  // The range is tested after truncation, so 2147483647.9 still gives 2147483647.
  if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) return INT32_MIN;
  return static_cast<std::int32_t>(truncated);
}

double DAT_GetSigned(double index) { return get_signed(variable_index_from_number(index)); }

double DAT_GetUnsigned(double index) {
  // The stored bits are read as unsigned: a stored -1 answers 4294967295.
  return static_cast<std::uint32_t>(get_signed(variable_index_from_number(index)));
}

void DAT_SetSigned(double index, double value) {
  const std::uint32_t position = variable_index_from_number(index);
  if (!index_accepted("DAT_SetSigned", position)) return;
  set_ivalue(position, signed_from_number(value));
}

void DAT_SetUnsigned(double index, double value) {
  const std::uint32_t position = variable_index_from_number(index);
  if (!index_accepted("DAT_SetUnsigned", position)) return;
  // The index conversion serves for the value as well: 3000000000 is stored as -1294967296 and
  // DAT_GetUnsigned turns it back. A value out of range is stored as -1.
  set_ivalue(position, static_cast<std::int32_t>(variable_index_from_number(value)));
}

double DAT_GetReal(double index) { return get_real(variable_index_from_number(index)); }

void DAT_SetReal(double index, double value) {
  const std::uint32_t position = variable_index_from_number(index);
  if (!index_accepted("DAT_SetReal", position)) return;
  set_real(position, value);
}

const string_t& DAT_GetString(double index) { return get_svalue(variable_index_from_number(index)); }

void DAT_SetString(double index, const char* text, std::size_t length) {
  const std::uint32_t position = variable_index_from_number(index);
  if (!index_accepted("DAT_SetString", position)) return;
  // A null text gets length 0 whatever length was passed.
  set_string(position, text, text == nullptr ? 0 : length);
}

bool DAT_IsMazeLike() { return battle::game_mode_state().maze_rank > 0; }

double DAT_GetMazeRank() { return battle::game_mode_state().maze_rank; }

}  // namespace velkor::data
