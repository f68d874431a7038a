/*
 * Builds the random state and the act order of a use, and marks item kinds as identified. The
 * random state follows from a key alone or, for two special keys, from the user's own random
 * stream. The order is filled in one pass from the world, the player, the user and the record;
 * without a world or a player its player fields keep their defaults. Identification touches two
 * stores, the flags in the bag and the dungeon records.
 */
#include "battle/logic/actions/action_order.h"

#include "battle/act/order_pool.h"
#include "battle/core/system.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "battle/logic/movement/unit_walks.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "data/items/item_list.h"
#include "data/sections/dungeon_state.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kRandomCellArea = 0x220000f6;
constexpr std::int32_t kRandomUnitCellArea = 0x220000f7;
constexpr std::int32_t kPassiveBlind = 29;

// A uniform value in [1, 2^64 - 1]: two outputs, the first the high word, all ones drawn again.
std::uint64_t draw_nonzero_state(Xorshift::xorshift_t<64>& generator) {
  std::uint64_t value;
  // All ones would wrap to 0 when 1 is added, so that value is drawn again; outputs 0 and 0 give
  // state 1.
  do {
    const std::uint64_t high = generator.next();
    value = high << 32 | generator.next();
  } while (value == ~0ull);
  return value + 1;
}

}  // namespace

// Two generators made for the same non-zero key start alike and so repeat the same sequence.
battle_generator_t battle_generator(std::int32_t key) { return {key, key != 0 ? kBattleGeneratorStart : 0}; }

battle_generator_t battle_generator(std::int32_t key, unit::unit_t& user) {
  if (key != kRandomCellArea && key != kRandomUnitCellArea) return battle_generator(key);
  return {key, draw_nonzero_state(controller_rng(user))};
}

std::shared_ptr<act::action_t> make_action_order(unit::unit_t& user, bool preset,
                                                 const std::shared_ptr<warping_t>& warp, std::uint8_t options,
                                                 const info::skillinf_t& record, std::int32_t value) {
  // Every unit that acts leaves one each turn: its block comes from the orders' pool.
  auto order = act::make_pooled_order<act::action_t>();
  system_t* world = user.owner;
  order->world = world;
  std::shared_ptr<unit::player_unit_t> player = world != nullptr ? world->get_player() : nullptr;
  if (player) {
    order->player_serial = player->serial;
    order->player_area = player->area;
  }
  order->sequence = static_cast<std::uint64_t>(act::event_serial());
  order->skill = record;
  order->value = value;
  order->options = options;
  act::take_snapshot(order->user, user);
  order->warp = warp;
  order->user_area = user.area;
  order->look_area = user.area;
  order->preset = preset;
  order->wait = false;
  order->show = true;
  // The mark is read from the snapshot, so take_snapshot has to run before this. The order is not
  // shown when the user is hidden or decided, the record has byte 86 bit 1 or 2, and the player
  // holds the passive.
  const act::hide_mark_t& view = order->user.hide_mark;
  if ((view.hidden || view.decided) && (record.flags_86 & 0x06) != 0 && player &&
      player->has_passive(kPassiveBlind))
    order->show = false;
  constexpr std::int32_t kHudOrFramed = 0x201;
  // The same record and passive tests, here for a user with type bit 0 or 9 and whether or not it
  // is hidden.
  if ((user.type & kHudOrFramed) != 0 && (record.flags_86 & 0x06) != 0 && player && player->has_passive(kPassiveBlind))
    order->frame_camera = 0;
  if ((record.flags_81 & 0x10) != 0 && world != nullptr) collect_living_units(*world, *order);
  return order;
}

void append_item_use_footer(system_t& system, const item_id_filter_t& filter, act::action_t& action) {
  append_identification_footers(system, filter, action);
}

void mark_item_identified(std::int32_t item_id) {
  if (item_id == 0) return;
  // The loop goes on after a match, because several bag records can share one id.
  for (data::item_t& item : data::bag().modify()) {
    if (item.id != item_id) continue;
    item.flags = (item.flags & ~data::item_t::kUnidentified) | data::item_t::kIdentified;
  }
}

bool identify_item_kind(std::int32_t item_id) {
  if (item_id == 0) return false;
  mark_item_identified(item_id);
  return data::note_identified_item(item_id);
}

}  // namespace velkor::battle::logic
