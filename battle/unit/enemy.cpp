// Enemy units: their embedded record and its "npc" encoding, HP, level, danger, carried items
// and money.
#include "battle/unit/enemy.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <optional>

#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "data/items/item_list.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::battle::unit {

namespace {

constexpr std::int32_t kHiddenCondition = 0x24000019;
constexpr int kMoneyEffect = 62;

// Accepts signed and unsigned nodes alike. A missing node, another type or a failed conversion
// gives no value, so each caller picks its own default.
std::optional<std::int32_t> int_of(const packed_node_t* node) {
  if (node == nullptr || (node->type() != packed_int && node->type() != packed_uint)) return std::nullopt;
  const packed_result_t<std::int32_t> value = node->as_int();
  if (!value.ok) return std::nullopt;
  return value.value;
}

data::item_t item_of_kind(const info::unitinf_t* record) {
  data::item_t item;
  item.init(record, 0);
  if (!item.is_equipment()) item.stack_count = 1;
  return item;
}

}  // namespace

// `decode_npc_status` keeps this value when the saved array has no HP element, and a new enemy's
// HP is overwritten in the constructor.
npc_status_t::npc_status_t() : hp(DBL_MAX) {}

std::vector<std::uint8_t> encode_npc_status(const npc_status_t& status) {
  std::vector<std::uint8_t> bytes;
  encode_npc_status_into(status, bytes);
  return bytes;
}

// The order of the writes is the saved format, since the decoder finds the fields by index:
// conditions in 0 to 2, level at 3, HP at 5, form at 7, carried items at 8 and money at 10.
// Inserting a field would shift all that follow.
void encode_npc_status_into(const npc_status_t& status, std::vector<std::uint8_t>& out) {
  tree_array_writer_t writer;
  write_condition_map(writer, status.conditions);
  writer.write_int(status.level.level);
  writer.write_int(status.level.highest);
  writer.write_double(status.hp);
  // Holds index 6, which the decoder reads as an item id only in arrays of fewer than 9 elements.
  writer.write_int(0);
  writer.write_int(status.form_id);
  // A single item is written as its bare record, several as an array of records; the decoder tells
  // them apart by whether the first element is itself an array.
  if (status.carried.empty()) {
    writer.write_null();
  } else if (status.carried.size() == 1) {
    data::encode_record(writer, status.carried.front());
  } else {
    tree_array_writer_t items = tree_array_writer_t::open_nested(writer);
    for (const data::item_t& item : status.carried) data::encode_record(items, item);
  }
  writer.write_int(status.stored_level);
  // Null keeps money that was never set distinct from a stored 0, a difference `get_money` depends
  // on.
  if (status.money_set) writer.write_int(status.money);
  else writer.write_null();
  out.clear();
  writer.finish_append(out);
}

void decode_npc_status(npc_status_t& status, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* position = bytes.data();
  const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) {
    LogPrintf("battle: a saved enemy record is not an array; the enemy starts from the default record");
    return;
  }
  const auto element = [elements](std::size_t index) -> const packed_node_t* {
    return index < elements->size() ? &(*elements)[index] : nullptr;
  };
  const packed_node_t* cursor = elements->data();
  // The later fields are read by index, so they don't depend on how far the condition reader moves
  // the cursor.
  read_condition_map(status.conditions, cursor, elements->data() + elements->size());
  status.level.level = int_of(element(3)).value_or(1);
  status.level.highest = int_of(element(4)).value_or(1);
  status.level.experience = 0;
  if (const packed_node_t* hp = element(5)) status.hp = hp->as_double_or(status.hp);
  // A short array names one item by its id alone, and an id without a record yields no item.
  if (elements->size() < 9) {
    const std::int32_t old_item = int_of(element(6)).value_or(0);
    if (old_item != 0) {
      if (const info::unitinf_t* record = info::find_unitinf(old_item)) status.carried.push_back(item_of_kind(record));
    }
  }
  if (const std::optional<std::int32_t> form = int_of(element(7))) status.form_id = *form;
  if (const packed_node_t* carried = element(8); carried != nullptr && carried->array() != nullptr) {
    const packed_node_t::array_t& items = *carried->array();
    const bool several = !items.empty() && items.front().array() != nullptr;
    if (several) {
      for (const packed_node_t& item : items)
        if (const packed_node_t::array_t* record = item.array()) status.carried.push_back(data::decode_record(*record));
    } else {
      status.carried.push_back(data::decode_record(items));
    }
  }
  // Falls back on the level read above, so it has to come after it.
  status.stored_level = int_of(element(9)).value_or(status.level.level);
  if (const std::optional<std::int32_t> money = int_of(element(10))) {
    status.money = *money;
    status.money_set = true;
  }
  status.level.clamp_experience(0);
}

enemy_unit_t::enemy_unit_t(const enemy_args_t& args) : npc_unit_t(args) {
  keeps_passive_answers_ = true;
  if (!args.is_new) {
    blob_ = args.saved_bytes;
    // `decode_status` reads the bytes only while they are marked valid. The mark is dropped again
    // afterwards, so the next save encodes the record afresh instead of repeating the bytes
    // received.
    blob_valid_ = true;
    npc_status_t& record = get_npc_status();
    blob_valid_ = false;
    if (record.form_id != 0) {
      if (const info::unitinf_t* form = info::find_unitinf(record.form_id)) set_info(form, false, false, 0);
    }
  } else {
    // Marks the default record as the current one, as a new enemy has no bytes to decode.
    decoded_ = true;
    reseed();
    npc_status_t& record = status_for_write();
    record.stored_level = args.level;
    record.level = info::level_record_t();
    info::level_result_t ignored;
    record.level.set_level(ignored, args.level, info::kUnitLevelCap, 0);
    // The base version is called because this class's own may return the current HP when that is
    // larger, and here it is still DBL_MAX. The level is set first for the maximum to build on.
    record.hp = unit_t::get_max_hp();

    const bool excluded = (type & (0x200 | 0x400 | 0x0C)) != 0 || (info_byte(base_info, 70) & 0x80) != 0 ||
                          (info_byte(info, 70) & 0x02) != 0;
    // An excluded enemy stops before the roll and so takes nothing from the shared item stream.
    if (!excluded && owner != nullptr &&
        owner->rng_item.test_probability(get_config_real(126, 0.0))) {
      const std::int32_t id = data::pick_configured_entry(owner->rng_item, false);
      if (const info::unitinf_t* item = info::find_unitinf(id)) record.carried.push_front(item_of_kind(item));
    }
  }
  setup_awareness();
}

enemy_unit_t::~enemy_unit_t() = default;

// Without valid bytes the result is the default record. The kept passive answers are dropped
// because they depend on the conditions just replaced.
npc_status_t& enemy_unit_t::decode_status() const {
  status_ = npc_status_t();
  if (blob_valid_) decode_npc_status(status_, blob_);
  decoded_ = true;
  forget_passive_answers();
  return status_;
}

npc_status_t& enemy_unit_t::status_for_write() {
  npc_status_t& record = get_npc_status();
  // Every change to the record must come through here: a write through `get_npc_status` would
  // leave the old bytes marked valid, and the next save would store them.
  blob_valid_ = false;
  // The kept answers read which kinds the conditions hold, with the passive table and the
  // appended conditions, which stay till the caches are reset. Taken without conditions and
  // without any now, they hold until a condition comes, which changes the count has_passive
  // watches; the upkeep writes every enemy's status each turn, most without conditions.
  if (!(record.conditions.empty() && passive_answers_without_conditions())) forget_passive_answers();
  return record;
}

void enemy_unit_t::write_properties(tree_writer_t& properties) const {
  unit_t::write_properties(properties);
  // The bytes are kept between saves, so an enemy unchanged since the last one is not encoded
  // again.
  if (!blob_valid_) {
    encode_npc_status_into(get_npc_status(), blob_);
    blob_valid_ = true;
  }
  properties.put_string("npc");
  properties.put_binary(blob_.data(), blob_.data() + blob_.size());
}

bool enemy_unit_t::is_active() const {
  // With type bit 0x100 the area is not consulted; other enemies need an area whose `x0` is not
  // negative.
  if ((type & 0x100) == 0 && area.x0 < 0) return false;
  return !ai_inactive();
}

std::int32_t enemy_unit_t::check_awareness(bool force) {
  if (!aware_enabled) return 0;
  if (looks_now()) {
    const std::shared_ptr<player_unit_t> player = battle_of()->get_player();
    if (player && notices(*player)) return 1;
  }
  return unnoticed_result(force);
}

info::level_result_t enemy_unit_t::set_level(std::int32_t level) {
  // Returning before `status_for_write` keeps the encoded bytes valid when nothing changes.
  if (level == get_npc_status().level.level) return {};
  npc_status_t& record = status_for_write();
  const std::int32_t old = record.level.level;
  info::level_result_t result;
  record.level.set_level(result, level, info::kUnitLevelCap, level < old ? 1 : 0);
  // Moves by the change that really took place, which the cap may have shortened. With level 10
  // raised to 14, a stored level of 12 becomes 16.
  record.stored_level = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.stored_level) +
                                                  static_cast<std::uint32_t>(record.level.level) -
                                                  static_cast<std::uint32_t>(old));
  if (result.kind == 2) reset_caches();
  return result;
}

double enemy_unit_t::get_max_hp() const {
  // HP above the status value raises the maximum with it: status 50 and HP 70 give 70, while
  // `get_gauge_max_hp` stays at 50.
  if ((info_byte(info, 70) & 0x02) == 0) return std::max(get_status()[0], get_npc_status().hp);
  if ((info_byte(info, 69) & 0x40) != 0) return 1.0;
  return unit_t::get_max_hp();
}

double enemy_unit_t::get_gauge_max_hp() const {
  if ((info_byte(info, 69) & 0x40) != 0) return 1.0;
  return get_status()[0];
}

bool enemy_unit_t::set_hp(double value, bool clamp, double max) {
  // A value of 99999 or more stands for full HP.
  if (value >= 99999.0) value = max;
  npc_status_t& record = status_for_write();
  // Clamping applies only to a rise: from 30 HP, a value of 80 with maximum 50 stores 50 and
  // returns false. Without `clamp`, 80 is stored and true reports that it exceeds the maximum.
  if (clamp && value > record.hp && (info_byte(info, 69) & 0x40) == 0) {
    record.hp = std::min(value, max);
    return false;
  }
  record.hp = value;
  return value > max;
}

bool enemy_unit_t::add_hp(double value, bool clamp) { return set_hp(value, clamp, get_max_hp()); }

bool enemy_unit_t::is_in_danger() const {
  if ((type & 0x200) != 0) return unit_t::is_in_danger();
  const double raw = get_raw_hp();
  if (raw < 1.0) return true;
  const double maximum = std::max(1.0, get_max_hp());
  const double ratio = std::min(raw, maximum) / maximum;
  const double a = get_config_real(29, 0.4);
  const double b = get_config_real(28, 0.1);
  double threshold = b;
  if (a != b) {
    // The threshold runs from `b` at level 1 to `a` at level 100. With the defaults 0.1 and 0.4,
    // level 34 gives t = 1/3 and a threshold of about 0.2, so 39 HP of 200 is danger. The clamp
    // holds higher levels at `a`, whichever of the two is larger.
    const double t = static_cast<double>(get_npc_status().level.level - 1) / 99.0;
    threshold = std::clamp(b + (a - b) * t, std::min(a, b), std::max(a, b));
  }
  return ratio <= threshold;
}

vision_t enemy_unit_t::get_vision() const {
  if (has_passive(29)) return {0, true};
  // 0 marks the cache as empty. The passive is tested on each call before it, so gaining or losing
  // it takes effect without a reset.
  if (vision_cache_ == 0) vision_cache_ = get_config_int(95, 2);
  return {vision_cache_, false};
}

bool enemy_unit_t::set_info(const info::unitinf_t* new_info, std::int32_t form, bool new_inactive, std::int32_t reserved) {
  const bool changed = unit_t::set_info(new_info, form, new_inactive, reserved);
  // Type bit 0x400 follows `form`. The caches are reset when it flips, even if the base call saw
  // no change, because the passive table is built with that bit.
  if ((form != 0) != ((type & 0x400) != 0)) {
    type = form != 0 ? (type | 0x400) : (type & ~0x400);
    reset_caches();
  } else if (!changed) {
    return false;
  }
  npc_status_t& record = status_for_write();
  // 0 means the unit has its base record; the constructor then restores no form when the enemy is
  // loaded.
  record.form_id = info_int(base_info, 0) == info_int(info, 0) ? 0 : info_int(info, 0);
  return true;
}

bool enemy_unit_t::has_condition_19() const { return has_condition(kHiddenCondition); }

void enemy_unit_t::reseed() {
  if ((seed_flags & kReseedFlag) == 0) return;
  has_seeds_t::reseed();
  logic::ai_t& controller = *get_ai();
  // Each stream is advanced by a count of its own. The attack stream is optional and comes last,
  // only when it exists.
  for (logic::generator_t* generator :
       {&controller.move_rng, &controller.spare_rng, &controller.skill_rng, &controller.search_rng})
    generator->discard(next_reseed_count());
  if (controller.attack_rng) controller.attack_rng->discard(next_reseed_count());
}

bool enemy_unit_t::is_flagged() const { return (info_byte(info, 70) & 0x02) != 0 || has_condition_19(); }

// Differs from `is_flagged` in one case: bit 0x40 in byte 69 of the base record cancels the
// record's flag, but not the condition.
bool enemy_unit_t::is_flagged_active() const {
  return ((info_byte(info, 70) & 0x02) != 0 && (info_byte(base_info, 69) & 0x40) == 0) || has_condition_19();
}

data::shared_passive_table_t enemy_unit_t::get_passive_table() const {
  if (passive_cache_ || info == nullptr) return passive_cache_;
  const std::shared_ptr<const skill_list_t> skills = get_skill_list();
  // Fetching the skill list can fill the cache itself, so it is checked again before a table is
  // built.
  if (passive_cache_) return passive_cache_;
  return data::unit_passives(passive_cache_, *info, skills->skills, (type & 0x40C) != 0);
}

// The pointer belongs to the cache and is good only until `reset_caches`; it is null when the unit
// has no information record.
const data::passive_table_t* enemy_unit_t::held_passive_table() const {
  if (!passive_cache_) get_passive_table();
  return passive_cache_.get();
}

// The caller may edit through the pointer, so the encoded bytes are given up even if it changes
// nothing. The pointer shouldn't be kept for later edits, which a save in between would miss.
data::condition_map_t* enemy_unit_t::get_conditions_mut() { return &status_for_write().conditions; }

void enemy_unit_t::reset_caches() {
  passive_cache_.reset();
  vision_cache_ = 0;
  unit_t::reset_caches();
}

void enemy_unit_t::carry(const data::item_t& item) {
  if (item.id == 0) return;
  data::item_t copy = item;
  // Equipment is carried by the enemy, not worn, so the copy loses its wearer. Going in at the
  // front makes the newest item the first that `take_carried` tests.
  if (copy.is_equipment()) copy.wearer = 0;
  status_for_write().carried.push_front(copy);
}

bool enemy_unit_t::any_carried(const std::function<bool(const data::item_t&)>& predicate) const {
  for (const data::item_t& item : get_npc_status().carried)
    if (predicate(item)) return true;
  return false;
}

bool enemy_unit_t::any_carried_mut(const std::function<bool(data::item_t&)>& predicate) {
  // The predicate may edit an item even when it answers false, hence the writable record.
  for (data::item_t& item : status_for_write().carried)
    if (predicate(item)) return true;
  return false;
}

data::item_t enemy_unit_t::take_carried(const std::function<bool(const data::item_t&)>& predicate) {
  std::deque<data::item_t>& carried = status_for_write().carried;
  for (auto at = carried.begin(); at != carried.end(); ++at) {
    if (!predicate(*at)) continue;
    // Copied out before the erase, which destroys the element and invalidates the iterator; the
    // loop therefore ends here. Without a match a default item is returned.
    data::item_t taken = *at;
    carried.erase(at);
    return taken;
  }
  return {};
}

void enemy_unit_t::clear_carried() { status_for_write().carried.clear(); }

std::int32_t enemy_unit_t::get_money(const money_effect_t* effect) const {
  const npc_status_t& record = get_npc_status();
  // Money that was set takes precedence over the effect, even at 0; a negative amount counts as 0.
  if (record.money_set) return std::max(0, record.money);
  if (effect != nullptr && effect->kind == kMoneyEffect) return effect->rule.evaluate(record.level.level);
  return 0;
}

std::int32_t enemy_unit_t::add_money(std::int32_t amount) {
  const npc_status_t& record = get_npc_status();
  const std::int64_t current = record.money_set ? std::max(0, record.money) : 0;
  // The sum is made in 64 bits and capped: 2147483600 plus 100 stores 2147483647 and returns 47,
  // the amount really added.
  const std::int64_t updated = std::min<std::int64_t>(current + std::max(0, amount), INT32_MAX);
  if (updated <= current) return 0;
  npc_status_t& written = status_for_write();
  written.money = static_cast<std::int32_t>(updated);
  written.money_set = true;
  return static_cast<std::int32_t>(updated - current);
}

std::int32_t enemy_unit_t::take_money(const money_effect_t* effect, std::int32_t amount) {
  if (effect == nullptr || effect->kind != kMoneyEffect) return 0;
  const npc_status_t& record = get_npc_status();
  const std::int32_t derived = effect->rule.evaluate(record.level.level);
  const std::int32_t current = record.money_set ? std::max(0, record.money) : derived;
  // One call takes no more than the effect's value for the level: with 100 held, a value of 30 and
  // 50 asked, 30 are taken and 70 stay. Money never set starts at that value, so asking 10 stores
  // 20.
  const std::int32_t take = std::min(std::max(0, amount), derived);
  const std::int32_t updated = std::max(0, current - take);
  // Also covers a negative effect value, which would otherwise raise the money.
  if (current <= updated) return 0;
  npc_status_t& written = status_for_write();
  written.money = updated;
  written.money_set = true;
  return current - updated;
}

}  // namespace velkor::battle::unit
