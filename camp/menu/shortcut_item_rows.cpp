/*
 * Makes the item rows of the shortcut list and carries out what choosing one does.
 * make_item_slot_row looks the slot's id up in the bag: a record found there becomes a usable row,
 * an id that only the item table knows becomes a disabled row, and anything else gives null. A
 * usable row works out one use state on first need and caches it. Its enabled flag, its cursor
 * preview and decide() read that same value, so what is shown agrees with what is done.
 */
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_item.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/shortcut_slots.h"
#include "camp/menu/shortcuts_menu.h"
#include "camp/menu/target_lists.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "scene/node/frame_state.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"
#include "vlib/text/cp932_lead_byte.h"

namespace velkor::camp {
namespace {

// Indexed by use state minus kThrowMode0, so the order must match kThrowMode0 to kThrowMode2.
constexpr int32_t kThrowActions[3] = {0x10000020, 0x10000029, 0x1000002a};
// Kinds of tools whose use kind opens a list of the bag.
constexpr int32_t kToolKinds[3] = {6, 10, 11};

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_tool_kind(int32_t kind) {
  for (const int32_t tool : kToolKinds)
    if (kind == tool) return true;
  return false;
}

// Bit 2 of the item record's flag byte at offset 71: the item is not used up from a list.
bool use_goes_as_throw(const info::unitinf_t& info) {
  // With flags1 at offset 68, byte 71 is its top byte on a little-endian machine, hence the shift
  // by 24. If the field moved, the shift would read some other flag.
  static_assert(offsetof(info::unitinf_t, flags1) == 68);
  return ((info.flags1 >> 24) & 0x04) != 0;
}

// The order of the checks decides: an item that cannot be dropped is unusable, then mode 0 wins if
// its check passes. Mode 1 is what remains when neither mode 0 nor mode 2 is picked, even if its
// own check failed.
int32_t throw_state(data::io_t& io, int32_t index) {
  using S = shortcuts_menu_t;
  if (!io.drop_item(index, false)) return S::kUnusable;
  if (io.throw_avoids_player_side(index, 0)) return S::kThrowMode0;
  const bool far = io.throw_reaches_target_side(index, 2) ||
                   (!io.throw_avoids_player_side(index, 1) && io.throw_avoids_player_side(index, 2));
  return far ? S::kThrowMode2 : S::kThrowMode1;
}

// Equipment that can be neither put on nor taken off is not refused at once; it goes on to the
// general use test. There a negative answer means unusable, zero goes straight to throwing, and a
// positive one looks at the item's kind first.
int32_t compute_use_state(data::io_t& io, const data::item_t& item, int32_t index) {
  using S = shortcuts_menu_t;
  if (item.is_equipment()) {
    const bool worn_by_player = item.wearer != 0 && item.wearer == io.get_player_race();
    if (worn_by_player && io.can_unequip(index, false)) return S::kUnequip;
    if (!worn_by_player && io.equip_check(index, false)) return S::kEquip;
  }
  const int32_t usable = io.get_item_use_state(index);
  if (usable < 0) return S::kUnusable;
  if (usable > 0 && item.info != nullptr) {
    // A tool whose value_switch is none of 1, 2, 3 and 6 leaves the switch and is treated like
    // other usable items: consumed, or thrown if its flag says so.
    if (is_tool_kind(item.info->kind)) {
      switch (item.info->value_switch) {
        case 1:
          return S::kAppraisalList;
        case 2:
          return S::kRefusedUse;
        case 3:
          return S::kExtraList;
        case 6:
          return S::kTransferList;
        default:
          break;
      }
    }
    if (!use_goes_as_throw(*item.info)) return S::kConsume;
  }
  return throw_state(io, index);
}

void hold_plan(held_handles_t& held, io_t::skill_preview_t preview) {
  if (preview.plan) held.push_back(std::move(preview.plan));
}

// The icon is cut to one byte so that the code has two hex digits even for a negative value. Digit
// 3 with icon 0x1a gives "3 {1a}" followed by the name.
string_t digit_label(int32_t digit, int32_t icon, const string_t& name) {
  string_t text;
  text.format("%d {%02x}%s", digit, static_cast<unsigned>(icon) & 0xffu, name.c_str());
  return text;
}

}  // namespace

string_t strip_icon_codes(const string_t& text) {
  const std::string in(text.view());
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const auto byte = static_cast<unsigned char>(in[i]);
    // The second byte of a code page 932 character can equal '{', so a pair is copied whole. A
    // lead byte at the very end has no partner and is copied alone below.
    if (IsCp932LeadByte(byte) && i + 1 < in.size()) {
      out.append(in, i, 2);
      i += 2;
      continue;
    }
    if (in[i] == '{') {
      size_t end = i + 1;
      while (end < in.size() && is_hex_digit(in[end])) ++end;
      // "{1a}Sword" becomes "Sword", and "{}" goes too because no digit is required. A brace
      // without its closing partner stays as text.
      if (end < in.size() && in[end] == '}') {
        i = end + 1;
        continue;
      }
    }
    out.push_back(in[i]);
    ++i;
  }
  return string_t(out.c_str());
}

// The use, equip, unequip and throw calls get this bag index, so the row is good only as long as
// the bag keeps its order.
shortcuts_menu_t::have_data_t::have_data_t(system_t* system, int32_t digit, const data::item_t& item, int32_t index)
    : item_data_t(system, item), item_data_t::holding_t(&data::bag(), index), digit_(digit) {}

string_t shortcuts_menu_t::have_data_t::label() const {
  return digit_label(digit_, wearer_icon(item()), strip_icon_codes(data::titled_item_name(item())));
}

int32_t shortcuts_menu_t::have_data_t::use_state() const {
  // compute_use_state does not return 0, so one call settles the row, and a clone takes the cached
  // value along.
  if (use_state_ == kNotComputed) {
    data::io_t* io = system != nullptr ? system->io() : nullptr;
    use_state_ = io != nullptr ? compute_use_state(*io, item(), index) : kUnusable;
  }
  return use_state_;
}

void shortcuts_menu_t::have_data_t::describe_for_cursor(held_handles_t& held) const {
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  if (io == nullptr) return;
  const int32_t state = use_state();
  switch (state) {
    case kAppraisalList:
    case kRefusedUse:
    case kExtraList:
    case kTransferList:
      if (std::shared_ptr<void> mark = io->mark_player_cell()) held.push_back(std::move(mark));
      break;
    case kConsume:
      if (const info::skillinf_t* skill = info::find_skillinf(item().id)) hold_plan(held, io->prepare_skill_use(skill));
      break;
    case kThrowMode0:
    case kThrowMode1:
    case kThrowMode2:
      // State 9 (kThrowMode1) picks index 1. Only identified equipment hands over its own skill
      // record; other items pass null.
      if (const info::skillinf_t* action = info::find_skillinf(kThrowActions[state - kThrowMode0])) {
        const bool own_skill = item().is_equipment() && item().is_identified();
        hold_plan(held, io->prepare_skill_use_ex(action, own_skill ? info::find_skillinf(item().id) : nullptr));
      }
      break;
    default:
      break;
  }
}

int32_t shortcuts_menu_t::have_data_t::decide(itemlike_menu_t& menu, const menu2::CMenu2Item*,
                                              const inputter::state_t& state, bool) const {
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  auto& input = const_cast<inputter::state_t&>(state);
  const int32_t chosen = use_state();
  if (io == nullptr || system == nullptr) {
    play_sound("se003");
    return io_t::refused;
  }
  // kRefusedUse is not in this test: its row is enabled, but it matches no case below either, so
  // the answer stays refused and se003 plays.
  if (chosen == kAppraisalList || chosen == kExtraList || chosen == kTransferList) {
    // The list plays its own sound.
    if (!open_item_list(menu, make_target_list(*system, item(), index), state)) return io_t::refused;
    input.fresh = false;
    return result_none;
  }
  int32_t answer = io_t::refused;
  switch (chosen) {
    case kConsume:
      answer = io->consume_item(index, &state, nullptr, nullptr);
      break;
    case kEquip:
      answer = io->equip_item(index, &state);
      break;
    case kUnequip:
      answer = io->unequip_item(index);
      break;
    case kThrowMode0:
    case kThrowMode1:
    case kThrowMode2:
      // States 8 to 10 become throw modes 0 to 2.
      answer = io->throw_item(index, &state, chosen - kThrowMode0);
      break;
    default:
      break;
  }
  if (answer == io_t::refused) {
    play_sound("se003");
    return io_t::refused;
  }
  // The press is marked as used up only after success; a refused choice leaves the caller's state
  // as it was.
  input.fresh = false;
  play_sound("se001");
  return result_close_all;
}

shortcuts_menu_t::devoid_data_t::devoid_data_t(system_t* system, int32_t digit, const data::item_t& item)
    : item_data_t(system, item), digit_(digit) {}

string_t shortcuts_menu_t::devoid_data_t::label() const {
  std::string name(get_bt_text(1, item().id).view());
  // The sign is printed for positive levels too: level 3 adds " +3". Sixteen bytes hold the
  // longest 32-bit value with its space and sign.
  if (item().is_equipment() && item().level != 0) {
    char level[16];
    std::snprintf(level, sizeof level, " %+d", item().level);
    name += level;
  }
  return digit_label(digit_, 0, string_t(name.c_str()));
}

// Only the item's description is shown; there is no bag record to preview a use with.
void shortcuts_menu_t::devoid_data_t::describe_for_cursor(held_handles_t& held) const {
  if (system != nullptr && system->balloon_viewer() && system->io() != nullptr)
    held.push_back(describe_item(*system->balloon_viewer(), *system->io(), item(), 0, 0));
}

std::unique_ptr<itemlike_data_t> make_item_slot_row(system_t* system, int32_t digit, int32_t id, int32_t extra) {
  if (id == 0) return nullptr;
  data::item_list_t& bag = data::bag();
  const int32_t index = bag.find_best(id, extra, kShortcutOwnerRace);
  if (index != data::item_list_t::npos)
    return std::make_unique<shortcuts_menu_t::have_data_t>(system, digit, bag.records()[static_cast<size_t>(index)],
                                                           index);
  const info::unitinf_t* kind = info::find_unitinf(id);
  // The lookup's answer counts only if it carries the very id asked for; otherwise the slot ends
  // up as an empty row.
  if (kind == nullptr || kind->id != id) return nullptr;
  data::item_t record;
  record.init(kind, 2);
  // The slot's extra value is a level for equipment only; for other items it is dropped here.
  if (record.is_equipment()) record.level = extra;
  return std::make_unique<shortcuts_menu_t::devoid_data_t>(system, digit, record);
}

}  // namespace velkor::camp
