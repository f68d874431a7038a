/*
 * Maps a motion kind to its name, number and flag through a table that is built once and then only
 * read. Kinds that are out of range share the blank entry at index 0.
 */
#include "interface/actor/motion_table.h"

#include <vector>

namespace velkor::Interface {
namespace {

constexpr std::uint32_t kLastKind = 111;

std::vector<motion_entry_t> make_table() {
  // One slot more than the last kind, so that 111 is a valid index; slot 0 is never filled and
  // keeps its empty name.
  std::vector<motion_entry_t> table(kLastKind + 1);
  table[1] = {"STAND", 6, false};
  table[2] = {"HUNGRY", 7, false};
  table[3] = {"HUNGRY", 6, false};
  table[4] = {"FREEZE", 1, false};
  table[5] = {"HUG", 5, false};
  table[6] = {"DAMAGE", 0, true};
  table[7] = {"DEAD", 2, true};
  table[8] = {"READY", 3, true};
  table[9] = {"CHARGE", 3, true};
  table[10] = {"CAST", 3, true};
  // Kinds 11 to 110 all play the same motion as kind 6.
  for (std::uint32_t kind = 11; kind < kLastKind; ++kind) table[kind] = {"DAMAGE", 0, true};
  table[kLastKind] = {"RUN", 5, false};
  return table;
}

}  // namespace

const motion_entry_t& motion_of(std::uint32_t kind) {
  // Built on the first call and kept until the program ends, so the returned references stay
  // valid.
  static const std::vector<motion_entry_t> table = make_table();
  return table[kind <= kLastKind ? kind : 0];
}

}  // namespace velkor::Interface
