/*
 * Keeps one flag for the whole program, false until the setter changes it.
 */
#include "data/sections/game_in_progress.h"

namespace velkor::data {
namespace {

bool& flag() {
  static bool value = false;
  return value;
}

}  // namespace

bool game_in_progress() { return flag(); }
void set_game_in_progress(bool value) { flag() = value; }

}  // namespace velkor::data
