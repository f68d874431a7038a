/*
 * Holds the one slot table, built on first use, and turns menu command ids into slots by
 * subtracting the first id: save command 40405 gives slot 5, while 40511 gives -1.
 */
#include "save/format/save_slot_info.h"

namespace velkor::save {

namespace {

int slot_in_range(int command, int first) {
  const int slot = command - first;
  return command >= first && slot < kSaveSlotCount ? slot : -1;
}

}  // namespace

SaveSlotInfoTable& save_slot_info_table() {
  static SaveSlotInfoTable table{};
  return table;
}

int save_slot_for_command(int command) { return slot_in_range(command, kFirstSaveCommand); }
int load_slot_for_command(int command) { return slot_in_range(command, kFirstLoadCommand); }

}  // namespace velkor::save
