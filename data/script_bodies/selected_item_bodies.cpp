/*
 * Drives the scripts' selected item: choosing it, describing it, changing its flags or rolling it
 * anew, and moving it between lists. The cursor is shared state that holds either an own copy or a
 * list with a position, so functions that shift records reselect or clear it. Bulk storage sends
 * bag records to the storage or to a temporary holding list, brings the held ones back and wears
 * remembered gear again. DAT_CanAllStorage plays the sorting step through on copies, using the
 * same destination rule.
 */
#include "data/script_bodies/selected_item_bodies.h"

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <vector>

#include "battle_records/battle_presence.h"
#include "battle_records/floor_records.h"
#include "data/items/equipment.h"
#include "data/items/item_making.h"
#include "data/items/item_passives.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "data/items/item_prices.h"
#include "data/items/item_record.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::data {
namespace {

constexpr uint32_t kKindStoredByStorage = 0x40000;  // second flag word of the kind
constexpr int32_t kUnlimited = -1;

// Values rather than a pointer or position, because the record travels through other lists before
// it is worn again.
struct remembered_piece_t {
  int32_t id = 0;
  int32_t wearer = 0;
  int32_t level = 0;
  int32_t abilities[2] = {0, 0};
};

bool worn_uncursed(const item_t& record) {
  return record.is_equipment() && record.wearer != 0 && !record.is_cursed();
}

// Where mode sends a bag record, remembering worn equipment that is to be worn again.
item_list_t& destination(const item_t& record, int32_t mode, item_list_t& holding,
                         std::vector<remembered_piece_t>* remembered) {
  // With remembered null, destination only answers where a record goes and notes nothing.
  const auto remember = [&] {
    if (remembered != nullptr && worn_uncursed(record))
      remembered->push_back({record.id, record.wearer, record.level, {record.abilities[0], record.abilities[1]}});
  };
  // Mode 1 stores the kinds meant for the storage and holds all others, whether worn or not.
  if (mode == 1) {
    if (record.info != nullptr && (record.info->flags2 & kKindStoredByStorage) != 0) return storage();
    remember();
    return holding;
  }
  // Mode 2 holds only worn uncursed equipment; worn cursed gear goes to the storage like the rest.
  // Modes above 2 and negative ones store everything.
  if (mode == 2 && worn_uncursed(record)) {
    remember();
    return holding;
  }
  return storage();
}

// Moves every piece that target takes, from the end of source.
void move_pieces(item_list_t& target, item_list_t& source) {
  // Going backwards means that a removed record does not shift the positions still to be visited.
  for (int32_t at = static_cast<int32_t>(source.records().size()) - 1; at >= 0;) {
    if (item_list_t::check_move(target, source, at) != item_ok) {
      --at;
      continue;
    }
    const auto [still_there, moved] = item_list_t::move_what_fits(target, source, at);
    if (!still_there) {
      // With five records and at 4, a full move leaves four, so min(4, 4) - 1 goes on at 3. The
      // min also keeps at inside a source that shrank further.
      at = std::min<int32_t>(at, static_cast<int32_t>(source.records().size())) - 1;
    } else if (moved == 0) {
      // A record that stays although nothing moved must be passed over, or the loop would never
      // end. After a partial move the same position is tried again.
      --at;
    }
  }
}

bool has_room(item_list_t& target, const item_t& record) {
  item_t piece = record;
  // Room for one piece is enough, so a stack that fits only in part is still moved as far as it
  // goes.
  if (!piece.is_equipment()) piece.stack_count = std::min(piece.stack_count, 1);
  return target.check_add(piece) == item_ok;
}

bool same_abilities(const item_t& record, const remembered_piece_t& piece) {
  return record.abilities[0] == piece.abilities[0] && record.abilities[1] == piece.abilities[1];
}

// Finds each remembered piece among the unworn bag records in three passes, from strict to loose.
// Exact matches go first so that a loose match cannot take a record that belongs to another piece.
// A piece leaves the vector once worn; one without any match is simply not worn again.
void wear_again(std::vector<remembered_piece_t>& pieces) {
  item_list_t& list = bag();
  const auto pass = [&](auto matches) {
    for (auto piece = pieces.begin(); piece != pieces.end();) {
      const std::vector<item_t>& records = list.records();
      const auto found = std::find_if(records.begin(), records.end(), [&](const item_t& record) {
        return record.id == piece->id && record.is_equipment() && record.wearer == 0 && matches(record, *piece);
      });
      if (found == records.end()) {
        ++piece;
        continue;
      }
      equip(list, static_cast<int32_t>(found - records.begin()), piece->wearer, false, {});
      piece = pieces.erase(piece);
    }
  };
  pass([](const item_t& r, const remembered_piece_t& p) { return r.level == p.level && same_abilities(r, p); });
  pass([](const item_t& r, const remembered_piece_t& p) { return same_abilities(r, p); });
  pass([](const item_t& r, const remembered_piece_t& p) { return r.level == p.level; });
}

// Removes a whole record without the unequip rules of item_list_t::erase.
void drop_record(std::vector<item_t>& records, std::size_t at) {
  // Worn cursed gear leaves the bag while worn: what the player wears changed.
  if (records[at].is_equipment() && records[at].wearer != 0) invalidate_player_passives();
  // Later records move down by one, so a caller must look positions up again afterwards.
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

void clear_selection() { selected_item_cursor().reset(); }

// Gives -1 for an own copy and 0 for no list or one other than these three; the copy is tested
// first, whatever list is set.
int32_t DAT_GetSelectItemGroup() {
  selected_item_cursor_t& cursor = selected_item_cursor();
  if (cursor.own_copy) return -1;
  if (cursor.list == &bag()) return 1;
  if (cursor.list == &storage()) return 2;
  if (cursor.list == &delivery_box()) return 3;
  return 0;
}

uint32_t DAT_GetSelectItemStaticFlags(const info::unitinf_t* kind) {
  if (kind == nullptr) return 0;
  uint32_t flags = 0;
  if (is_equipment_type(kind->kind)) flags |= 0x1;
  if (kind->flags1 & 0x1) flags |= 0x10;
  if (kind->flags1 & 0x4) flags |= 0x20;
  if (kind->kind == 7 || kind->kind == 8) {
    // The passives are worked out on a sample of the kind, so the flags describe the kind and not
    // the abilities of the selected record.
    item_t sample;
    sample.init(kind, 2);
    passive_table_t table;
    item_passives(sample, table, 0, true);
    if (table_has_kind(21, table)) flags |= 0x100;
    static constexpr struct {
      uint32_t bit;
      int32_t condition;
    } kConditions[] = {{0x200, 0x24000014}, {0x400, 0x24000001}, {0x800, 0x24000002},  {0x1000, 0x24000003},
                       {0x2000, 0x24000004}, {0x4000, 0x24000006}, {0x8000, 0x24000005}, {0x10000, 0x24000008}};
    for (const auto& entry : kConditions) {
      if (has_passive_value(2, entry.condition, table)) flags |= entry.bit;
    }
  }
  return flags;
}

int32_t DAT_GetSelectItemStackLimit(const info::unitinf_t* kind) {
  if (kind == nullptr) return 0;
  // Only kinds 6 to 11 that are not equipment have a limit of their own; everything else stacks to
  // 1.
  if (kind->kind < 6 || kind->kind > 11 || is_equipment_type(kind->kind)) return 1;
  return kind->stack_limit;
}

bool DAT_SetSelectItemFlags(uint32_t request) {
  selected_item_cursor_t& cursor = selected_item_cursor();
  item_t* record = cursor.selected();
  if (record == nullptr) return false;
  const bool in_list = !cursor.own_copy && cursor.list != nullptr;
  // Called before the first write to a listed record; an own copy has no list to open.
  if (in_list) cursor.list->modify();
  if (record->is_equipment()) {
    // Both slots are emptied first, so the abilities come from the request alone. A request of
    // 0x500 asks for abilities 1 and 3, added in table order.
    record->abilities[0] = 0;
    record->abilities[1] = 0;
    static constexpr struct {
      uint32_t bit;
      int32_t ability;
    } kAbilities[] = {{0x100, 1},  {0x400, 3},  {0x800, 4},  {0x1000, 5},
                      {0x2000, 6}, {0x4000, 7}, {0x8000, 8}, {0x10000, 9}};
    for (const auto& entry : kAbilities) {
      if (request & entry.bit) add_ability(*record, entry.ability);
    }
  } else {
    // Only equipment can carry the curse bit, so it is taken out of the request for anything else.
    request &= ~item_t::kCursed;
  }
  // Bits in the mask stay as the record has them, the others come from the request. Were the mask
  // 0xF0, a record of 0x3C and a request of 0x05 would give 0x35.
  record->flags = (record->flags & item_flags_kept_mask) | (request & ~item_flags_kept_mask);
  if (record->is_equipment() && in_list && cursor.list == &bag()) invalidate_player_passives();
  return true;
}

Xorshift::xorshift_t<64>* fallback_generator_group() {
  // Built on the first call and kept for the rest of the program, so later calls carry on the same
  // four sequences and the returned pointer stays valid.
  static std::array<Xorshift::xorshift_t<64>, 4> group = [] {
    std::array<Xorshift::xorshift_t<64>, 4> made;
    Xorshift::xorshift_t<64> seeds;
    const uint64_t high = Xorshift::xorshift_t<64>::kDefaultSeed & 0xffffffff00000000ull;
    // The generators share the upper half of the default seed and differ by the values drawn from
    // seeds.
    for (Xorshift::xorshift_t<64>& generator : made) generator.set_state(high | seeds.next());
    return made;
  }();
  return group.data();
}

bool DAT_SetSelectEquopmentAutoLF(int32_t floor_id) {
  item_t* record = selected_item_cursor().selected();
  if (record == nullptr || (record->item_type() != 7 && record->item_type() != 8)) return false;
  const info::floorinf_t* floor = info::find_floorinf(floor_id);
  if (floor == nullptr) return false;
  if (selected_item_cursor().list != nullptr && !selected_item_cursor().own_copy) selected_item_cursor().list->modify();
  // Mark, abilities and level are cleared before make_equipment, so nothing of the earlier roll
  // goes into the new one.
  record->flags &= ~item_t::kMark;
  record->abilities[0] = 0;
  record->abilities[1] = 0;
  record->level = 0;
  const battle::battle_presence_t* battle = battle::battle_presence();
  // In a battle that has its own generators the roll advances those; otherwise the fallback group
  // is used.
  Xorshift::xorshift_t<64>* generators =
      battle != nullptr && battle->acquisition_generators != nullptr ? battle->acquisition_generators->data()
                                                                     : fallback_generator_group();
  make_equipment(*record, floor, generators, &current_difficulty(), 0, 0);
  return true;
}

bool select_item(item_list_t& list, int32_t n) {
  selected_item_cursor_t& cursor = selected_item_cursor();
  const int64_t size = static_cast<int64_t>(list.records().size());
  // Positive n counts from 1 at the front and negative n from the end. With five records, 1 gives
  // index 0, -1 gives 4, and -6 gives -1, which is refused. The 64-bit sum cannot overflow.
  const int64_t index = n > 0 ? int64_t{n} - 1 : size + n;
  if (n == 0 || index < 0 || index >= size) {
    cursor.reset();
    return false;
  }
  cursor.select(&list, static_cast<int32_t>(index));
  return true;
}

bool find_item(item_list_t& list) {
  selected_item_cursor_t& cursor = selected_item_cursor();
  if (const item_t* selected = cursor.selected()) {
    // Copied so that the comparison does not depend on the selected record while the target list
    // is read.
    const item_t wanted = *selected;
    const std::vector<item_t>& records = list.records();
    for (std::size_t at = 0; at < records.size(); ++at) {
      // A match is a record the selected one could stack with, not an identical one; the first
      // such record is selected.
      if (!wanted.can_stack_with(records[at])) continue;
      cursor.select(&list, static_cast<int32_t>(at));
      return true;
    }
  }
  cursor.reset();
  return false;
}

int can_add_item(item_list_t& list) {
  selected_item_cursor_t& cursor = selected_item_cursor();
  if (cursor.own_copy) {
    // A worn copy is refused before the list is asked.
    if (cursor.own_copy->is_equipment() && cursor.own_copy->wearer != 0) return 1;
    return list.check_add(*cursor.own_copy);
  }
  if (cursor.selected() == nullptr) return 2;
  return item_list_t::check_move(list, *cursor.list, cursor.index);
}

bool add_item(item_list_t& list) {
  selected_item_cursor_t& cursor = selected_item_cursor();
  if (cursor.own_copy) {
    // Read before records() runs, so it tells whether the list was still undecoded on entry. A
    // delivery list met that way has its limit lifted before check_add measures against it.
    const bool first_look = !list.decoded();
    list.records();
    if (first_look && list.kind() == item_list_t::kind_t::delivery) list.set_limit(kUnlimited);
    // A script that skipped the check must not overfill the list or store a broken record.
    if (list.check_add(*cursor.own_copy) != item_ok) return false;
    list.modify();
    const int32_t position = list.add(*cursor.own_copy);
    // The selection passes from the held copy to the slot it was stored in.
    cursor.select(&list, position);
    return true;
  }
  if (cursor.selected() == nullptr) {
    cursor.reset();
    return false;
  }
  item_list_t& source = *cursor.list;
  // A refused move leaves both lists and the selection as they were.
  if (item_list_t::check_move(list, source, cursor.index) != item_ok) return false;
  source.modify();
  list.modify();
  const int32_t position = item_list_t::move(list, source, cursor.index, false).second;
  // The selection follows the item into the target list, since its old position may now hold
  // something else.
  cursor.select(&list, position);
  return true;
}

// Takes up to n pieces of id from the bag, unworn ones first, and clears the selection. True means
// that at least one whole record went, so taking 2 from a stack of 5 returns false although the
// pieces are gone.
bool erase_items(int32_t id, int32_t n) {
  if (id == 0 || n < 1) return false;
  std::vector<item_t>& records = bag().modify();
  int32_t counted = 0;
  bool erased = false;
  // Searches from the end and is run anew after each removal, so shifted positions do no harm.
  const auto last_of = [&](bool skip_worn) -> int64_t {
    for (int64_t at = static_cast<int64_t>(records.size()) - 1; at >= 0; --at) {
      const item_t& record = records[static_cast<std::size_t>(at)];
      if (record.id != id) continue;
      if (skip_worn && record.is_equipment() && record.wearer != 0) continue;
      return at;
    }
    return -1;
  };
  // False when n was reached while a stack gave up pieces.
  const auto take = [&](std::size_t at) {
    item_t& record = records[at];
    if (!record.is_equipment()) {
      // With a stack of 5 and n of 2 the count goes to 4, then 3, and the search stops. With a
      // stack of 3 and n of 3 it goes down to 1, and the last piece leaves with the record below.
      while (record.stack_count > 1) {
        --record.stack_count;
        if (++counted >= n) return false;
      }
      // An empty stack is removed too but does not count towards n.
      const bool held_piece = record.stack_count >= 1;
      drop_record(records, at);
      erased = true;
      if (held_piece) ++counted;
      return true;
    }
    drop_record(records, at);
    erased = true;
    ++counted;
    return true;
  };
  bool going = true;
  for (int64_t at; going && counted < n && (at = last_of(true)) >= 0;) going = take(static_cast<std::size_t>(at));
  for (int64_t at; going && counted < n && (at = last_of(false)) >= 0;) {
    item_t& record = records[static_cast<std::size_t>(at)];
    // Gear that may be taken off is unequipped properly first; gear that may not is dropped while
    // worn, and drop_record handles the passives.
    if (record.is_equipment() && record.wearer != 0 && check_unequip(bag(), static_cast<int32_t>(at)) == item_ok)
      unequip(record);
    going = take(static_cast<std::size_t>(at));
  }
  clear_selection();
  return erased;
}

void erase_dungeon_items() {
  std::vector<int32_t> ids;
  // The ids are collected first because erase_items changes the very records this loop walks. An
  // id listed twice is harmless, as the second call finds nothing.
  for (const item_t& record : bag().records()) {
    if (record.info != nullptr && (record.info->flags1 & 0x2) != 0) ids.push_back(record.id);
  }
  for (const int32_t id : ids) erase_items(id, INT32_MAX);
}

// Empties the bag into the storage as mode asks. Records go from the end either to the storage or
// to holding, then holding is returned and remembered gear is worn again. True means the sorting
// left nothing behind in the bag, even if held pieces came back to it.
bool DAT_AllStorage(int32_t mode) {
  if (mode == 0) return true;
  item_list_t& pack = bag();
  if (pack.records().empty()) {
    clear_selection();
    return true;
  }
  pack.modify();
  storage().modify();
  item_list_t holding(item_list_t::kind_t::delivery);
  holding.set_limit(kUnlimited);
  std::vector<remembered_piece_t> remembered;
  for (int32_t at = static_cast<int32_t>(pack.records().size()) - 1; at >= 0;) {
    const item_t& record = pack.records()[static_cast<std::size_t>(at)];
    // Asked without remembering, because a record that finds no room stays in the bag and is still
    // worn.
    item_list_t& target = destination(record, mode, holding, nullptr);
    // A record the target has no room for stays in the bag instead of overfilling it.
    if (!has_room(target, record)) {
      --at;
      continue;
    }
    // Called only for its note, and before the move, since record no longer refers to this piece
    // afterwards.
    if (worn_uncursed(record) && &target == &holding) destination(record, mode, holding, &remembered);
    const auto [still_there, moved] = item_list_t::move_what_fits(target, pack, at);
    if (!still_there) {
      at = std::min<int32_t>(at, static_cast<int32_t>(pack.records().size())) - 1;
    } else if (moved == 0) {
      --at;
    }
  }
  // Taken before the held pieces return, or they would count as left behind.
  const bool emptied = pack.records().empty();
  // The order sets the preference: held pieces go back to the bag, then to the storage, and the
  // delivery box takes what is left.
  move_pieces(pack, holding);
  move_pieces(storage(), holding);
  delivery_box().modify();
  move_pieces(delivery_box(), holding);
  // Whatever no list takes still must not be lost.
  for (const item_t& left : holding.records()) delivery_box().add(left);
  // Has to follow the return from holding, as it searches the bag for the pieces.
  wear_again(remembered);
  clear_selection();
  return emptied;
}

// Plays the sorting through without touching the real lists. It returns 0 when everything would
// go, the code of the first refusal, or -1 when a rest stays behind without a reason given.
int DAT_CanAllStorage(int32_t mode) {
  item_list_t pack(bag());
  if (mode == 0 || pack.records().empty()) return 0;
  item_list_t stored(storage());
  item_list_t holding(item_list_t::kind_t::delivery);
  holding.set_limit(kUnlimited);
  while (!pack.records().empty()) {
    const int32_t at = static_cast<int32_t>(pack.records().size()) - 1;
    const item_t& record = pack.records()[static_cast<std::size_t>(at)];
    item_list_t& chosen = destination(record, mode, holding, nullptr);
    // destination names the real storage, so its answer is turned into the copy here; holding is
    // already local.
    item_list_t& target = &chosen == &holding ? holding : stored;
    const int code = item_list_t::check_move(target, pack, at);
    if (code != item_ok) return code;
    // Either the last record leaves or the function returns, so the loop ends.
    if (item_list_t::move_what_fits(target, pack, at).first) {
      // What stayed behind did not fit: the check says why.
      const int left = item_list_t::check_move(target, pack, at);
      return left != item_ok ? left : -1;
    }
  }
  return 0;
}

}  // namespace velkor::data
