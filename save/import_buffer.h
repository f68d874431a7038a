#pragma once
// Carrying an earlier title's progress over: the queued imports load the earlier saves as data
// and collect items, companion records and one integer into the import buffer; a battle-side
// script later moves the buffer into this game.
#include <cstdint>
#include <vector>

#include "data/items/item_record.h"
#include "data/party/imported_valets.h"

namespace velkor::save {

struct import_buffer_t {
  std::vector<data::item_t> items;
  data::record_table_t records;  // by race number, as the game keeps them under "build"
  int32_t integer = 0;
};
import_buffer_t& ImportBuffer();

// Runs every queued import from the front; false at once on an empty queue, and as soon as a
// request's save cannot be loaded (the failed request is gone, the later ones stay queued).
// Each load replaces the running game's variables and data, as the scripts expect.
bool ApplyImportData();
// Moves the buffer into the game: the integer as storage expansion, the records, the companions'
// entries and the items that the delivery box takes. True when an item was added.
bool ApplyImportedData();
// The refused items' ids in the order of their records.
std::vector<int32_t> CannotImportItemsInOrder();
// Whether the slot of the current source could be imported: it loads and holds no battle.
// Only reads: the running game is not touched.
bool ProbeImportSlot(int slot);

}  // namespace velkor::save
