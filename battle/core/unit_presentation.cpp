// What the battle queues on the view when a floor starts and when an object's actor is built:
// the player's panel and gauges, the battle-wide condition marks and each object's status.
#include "battle/core/system.h"

#include <functional>
#include <utility>

#include "battle_records/game_mode_state.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"

namespace velkor::battle {

namespace {

// The aura a computer-controlled unit's mark shows.
constexpr std::int32_t kSenseAuraKind = 2;

// Joins a tag in the top byte with an id in the lower 24 bits: 0x34000000 and 0x20 give
// 0x34000020. An id of 0 yields plain 0, without the tag. Callers mask the id first, since higher
// bits would mix into the tag.
std::int32_t sign_id(std::uint32_t tag, std::int32_t low) {
  return low == 0 ? 0 : static_cast<std::int32_t>(tag | static_cast<std::uint32_t>(low));
}

// A local static, so it exists even when another file's static initialisation installs the
// function.
std::function<void(system_t&, driver::has_push_t&)>& visibility_marks() {
  static std::function<void(system_t&, driver::has_push_t&)> marks;
  return marks;
}

}  // namespace

void install_visibility_marks(std::function<void(system_t&, driver::has_push_t&)> marks) {
  visibility_marks() = std::move(marks);
}

// When the cached player is gone, falls back to the first unit in serial order whose type has bit
// 0 set; the cache is left as it was.
std::shared_ptr<unit::unit_t> system_t::find_player_unit() const {
  if (std::shared_ptr<unit::unit_t> player = player_cache.lock()) return player;
  for (const auto& [serial, unit] : units)
    if (unit && (unit->type & 1) != 0) return unit;
  return nullptr;
}

void system_t::show_floor_start_status(const std::shared_ptr<unit::player_unit_t>& player) {
  if (!player || !view) return;
  const unit::player_gauges_t maxima = unit::get_player_gauge_max(*player);
  const unit::player_gauges_t current = unit::clamp_player_gauges(*player, maxima);
  // After a gain the cockpit is built one MP short so that the second driver can show the step:
  // with 3 MP it opens at 2, then show_mp gives 3 and pip 2 flashes. The flag is cleared past the
  // early return, so a call without a view keeps it for the next.
  const bool raised = mp_gained;
  const std::int32_t shown_mp = raised ? current.mp - 1 : current.mp;
  mp_gained = false;
  const info::level_record_t& progress = data::player_progress();
  view->build_cockpit(unit::info_int(player->info, 0), progress.level,
                      {current.hp, static_cast<double>(shown_mp), static_cast<double>(current.tp), current.dp},
                      {maxima.hp, static_cast<double>(maxima.mp), static_cast<double>(maxima.tp), maxima.dp},
                      static_cast<std::uint16_t>(floor_state ? floor_state->mode_word & 0xFFFF : 0));
  driver::container_t& first = view->first_driver();
  view->battle_conditions(first, conditions.values ? (*conditions.values)[0] : 0);
  view->radar_reveal(first, (data::floor_flag_word(data::dungeon_state()) & 1) != 0);
  if (raised) {
    driver::container_t& second = view->second_driver();
    view->wait_time(second, 0.0);
    view->show_mp(second, current.mp, maxima.mp);
    view->flash_mp(second, shown_mp);
    view->sound(second, "sc299");
  }
  show_dp_gauge(first);
}

void system_t::show_dp_gauge(driver::has_push_t& driver) {
  if (!view || game_mode_state().floor_flag) return;
  if (find_player_unit()) {
    const float dp = data::player_status().get().dp;
    // The range test comes before the cast, as converting a float that does not fit std::int32_t
    // is undefined; NaN fails it too and shows 0, while 42.9 shows 42.
    const std::int32_t shown = dp >= -2147483648.0f && dp < 2147483648.0f ? static_cast<std::int32_t>(dp) : 0;
    const std::shared_ptr<driver::node_t> display = view->show_dp(driver, shown, true);
    if (display) view->gauge_follow_up(*display);
    return;
  }
  // Without a player there is no DP display to chain onto, so the follow-up goes straight on the
  // driver.
  if (!data::valets().empty()) view->gauge_follow_up(driver);
}

// Takes any unit: the cockpit is for companions alone and is left out in mode 2, the condition,
// aura and status commands do not depend on the mode, and the signs at the end depend on bit 0 of
// the type.
void system_t::queue_valet_status(driver::has_push_t& driver, unit::unit_t& unit, std::int32_t mode) {
  if (!view) return;
  if (mode != 2) {
    if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit)) {
      view->add_valet_cockpit(driver, unit.serial, unit::info_int(unit.info, 0), valet->get_data()->level,
                              unit.get_raw_hp(), unit.get_max_hp(),
                              {static_cast<std::int32_t>(valet->order_key.order), valet->order_key.late});
    }
  }
  const std::vector<std::int32_t> passive_ids = unit.get_passive32_ids();
  const std::vector<std::int32_t> condition_ids = unit.get_condition_ids();
  if (!passive_ids.empty() || !condition_ids.empty()) view->conditions(driver, unit.serial, condition_ids, passive_ids);
  // The controller's own test belongs to the turn logic: until it lands only a mark shows an aura.
  const bool aura = unit.get_controller().mark > 0;
  if (aura) {
    const auto [first, second] = unit.get_passive119_pair();
    view->change_aura(driver, unit.serial, {kSenseAuraKind, first, second}, true);
  }
  view->npc_status_command(driver, unit.serial, aura, unit.get_hp(), unit.get_max_hp());
  const std::int32_t info_id = unit::info_int(unit.info, 0);
  // Units without bit 0, the bit find_player_unit looks for, get at most one sign here, made from
  // their info id, and leave before the race signs.
  if ((unit.type & 1) == 0) {
    if ((unit::info_byte(unit.info, 0x4A) & 0x80) != 0)
      view->sign(driver, unit.serial, 0, sign_id(0x34000000u, info_id & 0xFFFFFF));
    if ((unit.type & 0xFF00) != 0) queue_visibility_marks(driver, mode);
    return;
  }
  const std::int32_t category = unit.get_race();
  std::int32_t low;
  // This race value gets signs only with info id 10, under the fixed id 0x20, which gives
  // 0x2E000020 and 0x30000020. Other races use their own low 24 bits.
  if (category == 0x21FFFFFF) {
    if (info_id != 10) return;
    low = 0x20;
  } else {
    low = category & 0xFFFFFF;
  }
  view->sign(driver, unit.serial, 0, sign_id(0x2E000000u, low));
  view->sign(driver, unit.serial, 1, sign_id(0x30000000u, low));
}

void system_t::queue_lower_status(driver::has_push_t& driver, unit::lower_t& object, std::int32_t mode) {
  if (!view) return;
  const bool flag0 = difficulty != nullptr && (difficulty->flags & 0x01) != 0;
  if (!flag0) {
    // The fade is immediate and runs opposite to `ext`: a trap with it set is faded out, one
    // without it is faded in.
    if (auto* trap = dynamic_cast<unit::ltrap_t*>(&object); trap != nullptr && (unit::info_byte(object.info, 0x47) & 1) != 0)
      view->fade(driver, object.serial, !trap->ext, true);
  }
  view->footer_text(driver, object.serial);
  queue_visibility_marks(driver, mode);
}

// Only an object added during play: the floor's set-up leaves every unit's sight to the player's
// first sight refresh.
void system_t::queue_visibility_marks(driver::has_push_t& driver, std::int32_t mode) {
  if (mode != 2 || !view || !find_player_unit()) return;
  // Empty until a function is installed, and calling an empty std::function would throw.
  if (const auto& marks = visibility_marks()) marks(*this, driver);
}

}  // namespace velkor::battle
