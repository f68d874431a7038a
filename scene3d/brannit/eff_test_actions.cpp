/*
 * Holds the program's one action choice and maps action numbers to animation names.
 */
#include "scene3d/brannit/eff_test_actions.h"

namespace brannit {
namespace {

constexpr const char* kSpriteActions[10] = {"ATTACK0_%d", "ATTACK10_%d", "CAST0_%d", "CAST1_%d", "DAMAGE_%d",
                                            "DEFENSE_%d", "JUMP0_%d",    "JUMP1_%d", "FAINT_%d",  "BASIC_%d"};
constexpr const char* kModelActions[10] = {"ATTACK01", "ATTACK02", "ATTACK03", "ATTACK04", "CAST",
                                           "DAMAGE",   "DEATH",    "THROW",    nullptr,    nullptr};

}  // namespace

eff_test_actions_t& EffTestActions() {
  static eff_test_actions_t actions;
  return actions;
}

const char* EffTestActionName(int action, bool sprite) {
  // Keeps the index within the tables. Action 5 reads entry 4: DAMAGE_%d for a sprite, CAST for a
  // model; 9 and 10 have names for sprites only.
  if (action < 1 || action > 10) return nullptr;
  return (sprite ? kSpriteActions : kModelActions)[action - 1];
}

}  // namespace brannit
