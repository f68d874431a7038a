/*
 * Carries items, companion records and one integer variable from other saves into the current
 * game, in two stages. ApplyImportData empties the request queue, loading each save into the live
 * data sections and gathering what the request's flags ask for in the shared import buffer.
 * ApplyImportedData then spends that buffer on the live game, filtering and cleaning the items
 * before delivery, and resets it. The target game must therefore be loaded between the two stages.
 */
#include "save/import_buffer.h"

#include <algorithm>
#include <climits>

#include "data/items/item_list.h"
#include "data/items/item_prices.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "save/format/save_slot_info.h"
#include "save/import_source.h"
#include "save/save_engine.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace velkor::save {
namespace {

constexpr int32_t kSpecialItemCategory = 0x21000020;
constexpr int32_t kSpecialItemKind = 7;
constexpr int32_t kRaceKind = 1;
constexpr uint32_t kNotImportable = 0x02;  // in the item record's flag word
constexpr int32_t kFlagSpecialItems = 0x1;
constexpr int32_t kFlagItemsAndRecords = 0x4;
constexpr int32_t kFlagEmptyFirst = 0x40000000;
constexpr int32_t kStorageVariable = 17;
constexpr int kHighestSlot = 110;

// Slot 5 gives 40205; a slot outside 0 to 110 gives 0, which lies outside the load command range.
int LoadCommandFor(int slot) { return slot >= 0 && slot <= kHighestSlot ? kFirstLoadCommand + slot : 0; }

template <typename Take>
void ForEachLoadedItem(Take take) {
  for (data::item_list_t* list : {&data::bag_section(), &data::storage_section(), &data::delivery_section()})
    for (const data::item_t& item : list->records()) take(item);
}

// The lookup key holds the title's number in the upper 16 bits and its code in the lower: number 2
// with code 1 gives 0x20001. A result of 0 means that no race was found for the unit.
int32_t RaceNumberIn(title_id_t title, int32_t unit_id) {
  const uint32_t kind = static_cast<uint32_t>(title.number) << 16 | static_cast<uint32_t>(title.code);
  const info::racenoinf_t* found = info::find_racenoinf(kind, unit_id);
  return found ? found->number : 0;
}

bool IsEmptyRow(const data::imported_valet_t& row) {
  return row.best_experience == 0 && row.youriki == 0 && row.youriki_rank == 0 && row.youkon[0] == 0 &&
         row.youkon[1] == 0 && row.youkon[2] == 0;
}

// The loaded game's records, with its companions' youkon and power maps entered under the race
// numbers of this game.
void CollectImportRecords(const import_request_t& request, import_buffer_t& buffer) {
  // Items unknown to this game are left out, and so are those of the special kind. ImportOne
  // gathers the latter under their own flag, so setting both flags does not enter an item twice.
  ForEachLoadedItem([&](const data::item_t& item) {
    const info::unitinf_t* record = info::find_unitinf(item.id);
    if (record && record->kind != kSpecialItemKind) buffer.items.push_back(item);
  });
  const title_id_t title = ParseTitleId(request.source.title.value_or(""));
  // Without a title number there is no race mapping, so the request contributes its items but no
  // records or integer.
  if (title.number == 0) return;
  // The records are replaced by each request that gets here, whereas items pile up across
  // requests.
  buffer.records = data::record_table();
  for (const auto& [race, companion] : data::valets()) {
    const int32_t number = RaceNumberIn(title, companion.unit_id);
    if (number == 0) continue;
    data::imported_valet_t& row = buffer.records[number];
    // Companion positions 1 to 3 land in row positions 0 to 2; position 0 is not carried over.
    for (int i = 0; i < 3; ++i) row.youkon[i] = companion.youkon[i + 1];
  }
  // Indexing by race number creates a missing row, so a race with a stored value but no companion
  // is still entered. Units without a race number are skipped.
  const auto enter = [&](const std::map<int32_t, int32_t>& values, int32_t data::imported_valet_t::*member) {
    for (const auto& [unit_id, value] : values)
      if (const int32_t number = RaceNumberIn(title, unit_id)) buffer.records[number].*member = value;
  };
  enter(data::valet_youriki_section().get(), &data::imported_valet_t::youriki);
  enter(data::youriki_ranks_section().get(), &data::imported_valet_t::youriki_rank);
  enter(data::best_experience_section().get(), &data::imported_valet_t::best_experience);
  // Drops rows that hold nothing but zeros, such as those the indexing above created. Continuing
  // from erase's result keeps the iterator valid.
  for (auto row = buffer.records.begin(); row != buffer.records.end();)
    row = IsEmptyRow(row->second) ? buffer.records.erase(row) : std::next(row);
  const std::vector<int32_t>& integers = data::ivalues();
  // The title with code 1 and number 1 is read at index 16, the others at 17; a save with fewer
  // integers yields 0.
  const size_t source_variable = title.code == 1 && title.number == 1 ? 16 : 17;
  buffer.integer = source_variable < integers.size() ? integers[source_variable] : 0;
}

bool ImportOne(const import_request_t& request) {
  CurrentImportSource() = request.source;
  UseCurrentImportFolder();
  // Without a folder of the title the import root is the documents folder itself, whose files
  // are not the title's saves.
  if (!IsAvailableImport()) return false;
  if (LoadGameData(true, LoadCommandFor(request.slot), true) != SAVELOAD_DONE) return false;
  import_buffer_t& buffer = ImportBuffer();
  // Clearing waits until the load has succeeded, so a failed request leaves what earlier ones
  // gathered.
  if (request.flags & kFlagEmptyFirst) {
    buffer.items.clear();
    buffer.records.clear();
  }
  if (request.flags & kFlagSpecialItems) {
    ForEachLoadedItem([&](const data::item_t& item) {
      const info::unitinf_t* record = info::find_unitinf(item.id);
      if (record && record->kind == kSpecialItemKind && record->family_id == kSpecialItemCategory)
        buffer.items.push_back(item);
    });
  }
  if (request.flags & kFlagItemsAndRecords) CollectImportRecords(request, buffer);
  return true;
}

// Joins the race masks of units 10, 20 and 30 by OR, where their records are of the race kind;
// masks 1 and 4 give 5. ApplyImportedData uses the result to admit special items.
int32_t ImportRaceMask() {
  int32_t mask = 0;
  for (const int32_t id : {10, 20, 30}) {
    const info::unitinf_t* record = info::find_unitinf(id);
    if (record && record->kind == kRaceKind) mask |= record->race_mask;
  }
  return mask;
}

// The item as this game takes it over: nothing worn, nothing cursed, identified, no decay.
void Clean(data::item_t& item) {
  // Equipment keeps its decay value; other items start again at zero.
  if (!item.is_equipment()) item.decay = 0.0f;
  if (item.id != 0) item.flags = (item.flags & ~data::item_t::kUnidentified) | data::item_t::kIdentified;
  if (item.is_equipment()) {
    item.flags &= ~data::item_t::kCursed;
    item.wearer = 0;
  }
}

}  // namespace

import_buffer_t& ImportBuffer() {
  static import_buffer_t buffer;
  return buffer;
}

bool ApplyImportData() {
  std::deque<import_request_t>& queue = ImportQueue();
  if (queue.empty()) return false;
  while (!queue.empty()) {
    // The request is copied because pop_front destroys the queue's element. A failed request has
    // thus already left the queue, while those behind it stay there.
    const import_request_t request = queue.front();
    queue.pop_front();
    if (!ImportOne(request)) return false;
  }
  return true;
}

bool ApplyImportedData() {
  import_buffer_t& buffer = ImportBuffer();
  const auto [expansion, converted] = data::apply_storage_expansion(static_cast<uint32_t>(buffer.integer));
  // The variable is written only when the expansion value was converted; otherwise the game keeps
  // its own.
  if (converted) data::set_ivalue(kStorageVariable, static_cast<int32_t>(expansion));
  data::record_table_section().modify() = buffer.records;
  if (!data::valets().empty()) {
    for (auto& [race, companion] : data::valets_section().modify()) data::apply_imported_valet(companion);
  }
  const int32_t race_mask = ImportRaceMask();
  bool added = false;
  for (data::item_t item : buffer.items) {
    // The loop works on a copy, whose record pointer is looked up afresh in this game's table.
    // Items without a record or with a kind outside 6 to 11 are dropped.
    item.info = info::find_unitinf(item.id);
    if (!item.info || item.info->kind < 6 || item.info->kind > 11) continue;
    // For this kind, stack_limit is tested as a set of race bits: with a race mask of 5, a value
    // of 2 is skipped and 4 passes.
    if (item.info->kind == kSpecialItemKind && (item.info->stack_limit & race_mask) == 0) continue;
    if (item.info->flags1 & kNotImportable) {
      // Refused ids are noted so that CannotImportItemsInOrder can list them.
      data::cannot_import_items_section().modify().insert(item.id);
      continue;
    }
    Clean(item);
    if (data::delivery_section().check_add(item) == data::item_ok) {
      data::delivery_section().add(item);
      added = true;
    }
  }
  data::delivery_section().merge_stacks();
  // Items that check_add turned away are lost with the rest of the buffer. Another call without a
  // new import would add no items and put an empty record table in place.
  buffer = import_buffer_t{};
  return added;
}

std::vector<int32_t> CannotImportItemsInOrder() {
  std::vector<std::pair<int32_t, int32_t>> keyed;  // (sort key, id)
  for (const int32_t id : data::cannot_import_items()) {
    const info::unitinf_t* record = info::find_unitinf(id);
    // Ids without a record get the largest key and so sort to the end; the stable sort keeps ids
    // with equal keys in their incoming order.
    keyed.emplace_back(record ? record->order : INT32_MAX, id);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  std::vector<int32_t> ids;
  for (const auto& [key, id] : keyed) ids.push_back(id);
  return ids;
}

bool ProbeImportSlot(int slot) {
  if (!IsAvailableImport()) return false;
  const int was_logging = loggingEnabled;
  loggingEnabled = 0;
  // Starts as true, so a probe that leaves it unset makes the slot count as unusable.
  bool holds_battle = true;
  const bool loads = ProbeSaveSlot(true, LoadCommandFor(slot), holds_battle);
  loggingEnabled = was_logging;
  return loads && !holds_battle;
}

}  // namespace velkor::save
