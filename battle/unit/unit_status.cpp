// A unit's derived numbers: its status, passives and conditions, cached and rebuilt when their
// key changes.
#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "data/sections/game_sections.h"
#include "data/party/status_growth.h"
#include "data/party/valet_records.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace velkor::battle::unit {

namespace {

// Derives a unit's status, HP-dependent rates and passives, and changes its conditions. Passive
// queries draw on three sources: the unit's passive table, its own conditions and the appended
// conditions that units share. has_passive gives a quick yes or no from stored bits, and the
// collecting and visiting methods go on to the records themselves. Adding and removing conditions
// runs through two helpers, insert_condition_entry and remove_entries, and reports the ids held
// before the change.
constexpr std::int32_t kAnacousticCondition = 0x2400002F;
constexpr std::int32_t kCountedCondition = 0x24000015;

// The reference is weak, so the shared map lives only as long as some unit caches it. Returning it
// by reference lets callers replace or reset it.
std::weak_ptr<const data::condition_map_t>& shared_append_conditions() {
  static std::weak_ptr<const data::condition_map_t> shared;
  return shared;
}

// A single empty map serves all units that take no appended conditions. It is kept apart from the
// shared map, so such a unit cannot pass its empty map on to others.
const std::shared_ptr<const data::condition_map_t>& empty_append_conditions() {
  static const std::shared_ptr<const data::condition_map_t> empty = std::make_shared<data::condition_map_t>();
  return empty;
}

float float_at(const info::passiveinf_t& record, std::size_t offset) {
  float value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

std::int32_t int_at(const info::passiveinf_t& record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

// Adds the entry, then thins out only those with the same kind and the same condition record.
// Different conditions of one kind stay side by side, while strengths 3 and 5 of the same
// condition leave just the 5.
void insert_condition_entry(data::condition_map_t& table, const info::passiveinf_t& passive,
                            const info::conditioninf_t* condition, double strength) {
  const info::passive kind = data::passive_kind(passive.kind);
  table.append(kind, {passive.owner_id, passive.selector, &passive, condition, strength});
  if (table.count(kind) <= 1) return;
  // Per kind and condition record only the strongest entry survives.
  auto [first, last] = table.equal_range(kind);
  // Cannot stay null past the loop, because the entry just appended matches. On equal strength the
  // entry met first is kept.
  const data::condition_entry_t* strongest = nullptr;
  for (auto at = first; at != last; ++at)
    if (at->second.record == condition && (!strongest || at->second.remaining > strongest->remaining))
      strongest = &at->second;
  // Copied by value, because the loop below erases the very element that strongest points to.
  const data::condition_entry_t kept = *strongest;
  for (auto at = table.begin(); at != table.end();) {
    if (at->first == kind && at->second.record == condition) at = table.erase(at);
    else ++at;
  }
  table.append(kind, kept);
}

// The predicate sees each entry once and may change it, which count_down_condition_15 relies on. A
// null table or a pass that erases nothing returns an empty change.
template <class Remove>
data::condition_change_t remove_entries(unit_t& unit, Remove remove) {
  data::condition_map_t* table = unit.get_conditions_mut();
  if (table == nullptr) return {};
  // Must be read before the first erase, as the ids that go could not be recovered afterwards.
  const std::vector<std::int32_t> before = unit.get_condition_ids();
  bool removed = false;
  for (auto at = table->begin(); at != table->end();) {
    if (remove(at->second)) {
      at = table->erase(at);
      removed = true;
    } else {
      ++at;
    }
  }
  if (!removed) return {};
  return {true, before};
}

}  // namespace

// The cache is keyed by level and type only. Whoever replaces base_info must also clear the valid
// flag, or the old values are returned.
const status_t& unit_t::compute_status() const {
  const std::int32_t level = get_level();
  if (!status_cache_.valid || status_cache_.level != level || status_cache_.type != type) {
    const data::status_values_t base{info_float(base_info, 44), info_float(base_info, 48), info_float(base_info, 52),
                                     info_float(base_info, 56)};
    const info::growinf_t* grow = info::find_growinf(info_int(base_info, 40));
    status_cache_.values = data::scaled_status(level, (type & 0x0C) != 0, (type & 0x400) != 0, (type & 0x800) != 0,
                                               base, grow);
    status_cache_.level = level;
    status_cache_.type = type;
    status_cache_.valid = true;
  }
  return status_cache_.values;
}

// The passive bonus is worked out from the base values, not from a running total. The equipment
// step then receives both the sum so far and the untouched base.
status_t unit_t::get_status() const {
  const status_t base = compute_status();
  const status_t bonus = get_passive_status_bonus(base);
  status_t status;
  for (std::size_t i = 0; i < 4; ++i) status[i] = base[i] + bonus[i];
  apply_equipment_bonus(status, base);
  // Only the first value has a floor of 1; the other three may end at 0 or below.
  status[0] = std::max(1.0, status[0]);
  return status;
}

status_t unit_t::get_passive_status_bonus(const status_t& base) const {
  status_t bonus{};
  if (!has_passive(1)) return bonus;
  // Asked for at each status read: the records' storage is kept from read to read.
  thread_local std::vector<const info::passiveinf_t*> records;
  // The vector is shared by all calls on this thread, so nothing inside the loop may ask for this
  // bonus again: the nested call would overwrite the records being walked.
  collect_passive_records(1, records);
  for (const info::passiveinf_t* record : records) {
    const std::int32_t index = int_at(*record, 16);
    // Skips a record whose index lies outside the four values, which would otherwise write past
    // the array.
    if (index < 0 || index > 3) continue;
    const auto i = static_cast<std::size_t>(index);
    // Each record adds a share of the base and a flat amount: base 200 with factor 0.5 and flat 5
    // adds 105. Shares do not compound, so two factors of 0.5 add 200 in all, not 250.
    bonus[i] += base[i] * static_cast<double>(float_at(*record, 36)) + static_cast<double>(float_at(*record, 32));
  }
  return bonus;
}

// HP below 1 is danger whatever the ratio. The maximum is raised to at least 1 so that the
// division is defined. The limit itself still counts as danger: at 0.2, a capped value of 20 out
// of 100 is in danger and 21 is not.
bool unit_t::is_in_danger() const {
  if (get_raw_hp() < 1.0) return true;
  const double m = std::max(1.0, get_max_hp());
  return cap_by_hp(m) / m <= get_config_real(26, 0.2);
}

// First finds a base rate by level, then scales it by HP when the HP ratio is above t. With lo 10,
// hi 20 and steps 11, level 6 gives 15. At 60 of 100 HP, with t = 0.2, hp_lo 1.0 and hp_hi 0.5,
// the factor is 0.75 and the result 11.25.
double unit_t::hp_scaled_rate(std::int32_t subject_id, const rate_record_t& rate, std::int32_t level, double hp,
                              double max_hp) {
  const double t = get_config_real(26, 0.2);
  // Stays above zero even when the threshold is set to 1 or more, as it divides further down.
  const double d = std::max(1.0 - t, DBL_MIN);
  const double ratio = std::clamp(hp / std::max(1.0, max_hp), 0.0, 1.0);
  const double lo = rate.lo;
  const double hi = rate.hi;
  double base;
  // Subjects in the valet records take the upper rate directly, whatever their level.
  if (data::valets().count(subject_id) != 0) {
    base = hi;
  } else {
    // A single step leaves no span to divide by and counts as the full way to hi. The clamp holds
    // levels beyond the last step, and its bounds are sorted because lo may be the larger one.
    const double f = rate.steps == 1 ? 1.0 : static_cast<double>(level - 1) / static_cast<double>(rate.steps - 1);
    base = lo == hi ? lo : std::clamp(lo + (hi - lo) * f, std::min(lo, hi), std::max(lo, hi));
  }
  if (ratio <= t) return base;
  const double hp_hi = rate.hp_hi;
  const double hp_lo = rate.hp_lo;
  const double g = hp_hi == hp_lo ? hp_lo
                                  : std::clamp(hp_lo + (ratio - t) / d * (hp_hi - hp_lo), std::min(hp_lo, hp_hi),
                                               std::max(hp_lo, hp_hi));
  return base * g;
}

// Takes the whole units out and leaves the remainder with its sign: with a divisor of 10000, 25000
// returns 2 and leaves 5000, while -25000 returns -2 and leaves -5000.
std::int32_t unit_t::take_whole_units(std::int32_t& accumulator) {
  const std::int32_t divisor = get_config_int(114, 10000);
  // A divisor of 0 could not be divided by and a negative one would turn the signs round, so the
  // accumulator is left untouched.
  if (divisor < 1) {
    LogPrintf("unit: the whole-unit divisor %d is below 1; no units taken", divisor);
    return 0;
  }
  // Widened to 64 bits because negating the lowest 32-bit value would overflow.
  const std::int64_t value = accumulator;
  const std::int64_t magnitude = value < 0 ? -value : value;
  if (magnitude < divisor) return 0;
  const std::int64_t sign = value < 0 ? -1 : 1;
  accumulator = static_cast<std::int32_t>(sign * (magnitude % divisor));
  return static_cast<std::int32_t>(sign * (magnitude / divisor));
}

// Two bits are kept for each kind: known says that an answer is stored, and held is that answer.
// The player's unit, units that keep no answers and kinds outside the kept range are looked up on
// every call.
bool unit_t::has_passive(std::int32_t kind) const {
  if (!keeps_passive_answers_ || kind < 0 || kind >= kKeptPassiveKinds || (type & 1) != 0)
    return look_up_passive(kind);
  const data::condition_map_t* conditions = get_conditions();
  const std::size_t count = conditions != nullptr ? conditions->size() : 0;
  // A different number of conditions drops all stored answers, since an added or removed entry may
  // bring or end a passive.
  if (count != passive_answers_.condition_count) {
    forget_passive_answers();
    passive_answers_.condition_count = count;
  }
  const std::size_t word = static_cast<std::size_t>(kind) / 64;
  // Kind 70 is bit 6 of word 1. The one must be 64 bits wide, as the shift can reach 63.
  const std::uint64_t bit = std::uint64_t{1} << (kind % 64);
  if ((passive_answers_.known[word] & bit) != 0) {
    const bool held = (passive_answers_.held[word] & bit) != 0;
    // With assertions enabled, each stored answer is compared with a new lookup, so an answer that
    // should have been forgotten shows up here.
    assert(held == look_up_passive(kind));
    return held;
  }
  const bool held = look_up_passive(kind);
  // Without a table yet the answer may change once one is made.
  if (held_passive_table() == nullptr) return held;
  passive_answers_.known[word] |= bit;
  if (held) {
    passive_answers_.held[word] |= bit;
  } else {
    // Cleared explicitly, because the known bit now makes whatever is left here count as the
    // answer.
    passive_answers_.held[word] &= ~bit;
  }
  return held;
}

bool unit_t::look_up_passive(std::int32_t kind) const {
  // Owns a table that has to be fetched for this call; a table the unit already holds is merely
  // borrowed.
  data::shared_passive_table_t shared;
  const data::passive_table_t* table = held_passive_table();
  if (table == nullptr) {
    shared = get_passive_table();
    table = shared.get();
  }
  const data::condition_map_t* conditions = get_conditions();
  bool skip_tables = false;
  // Only the player's unit holds the player's table; asking others would build that table.
  if ((type & 1) != 0 && table && table == data::player_passives().get()) {
    data::player_status_t* status = data::player_status_holder().find();
    // Without a player status, both the table and the conditions are passed over, and only the
    // appended conditions can still answer yes.
    if (status == nullptr) skip_tables = true;
    else if (conditions == nullptr) conditions = &status->passives;
  }
  const info::passive key = data::passive_kind(kind);
  if (!skip_tables && conditions != nullptr) {
    if ((table && table->count(key) != 0) || conditions->count(key) != 0) return true;
  }
  // The cache holds the appended conditions; nothing here can drop it, so no copy is kept.
  const data::condition_map_t* appended =
      append_conditions_ ? append_conditions_.get() : get_append_conditions().get();
  return appended != nullptr && appended->count(key) != 0;
}

namespace {

// Whether none of the three sources holds an entry of the kind; the conditions are those of the
// unit (the player's table reads the player's status when it has none).
bool lacks_kind(const data::passive_table_t* table, const data::condition_map_t& conditions,
                const data::condition_map_t* appended, std::int32_t kind) {
  const info::passive key = data::passive_kind(kind);
  return (table == nullptr || table->find(key) == table->end()) && conditions.find(key) == conditions.end() &&
         (appended == nullptr || appended->find(key) == appended->end());
}

}  // namespace

// Gathers the sources once for both collecting methods. The result may own the table it points to,
// so it must be kept until the collecting is done.
unit_t::passive_sources_t unit_t::passive_sources(std::int32_t kind) const {
  passive_sources_t sources;
  sources.table = held_passive_table();
  if (sources.table == nullptr) {
    sources.shared = get_passive_table();
    sources.table = sources.shared.get();
  }
  // The appended conditions stay in their cache; nothing below can drop it.
  sources.appended = append_conditions_ ? append_conditions_.get() : get_append_conditions().get();
  sources.conditions = get_conditions();
  // Most kinds asked for are held by none: no counts to gather.
  sources.lacks_kind = sources.conditions != nullptr &&
                       lacks_kind(sources.table, *sources.conditions, sources.appended, kind);
  // An empty table takes the place of a missing one, so callers can dereference the pointer
  // without a test. It is static because the pointer leaves this function.
  static const data::passive_table_t kEmptyTable;
  if (sources.table == nullptr) sources.table = &kEmptyTable;
  return sources;
}

data::passive_counts_t unit_t::collect_passives(std::int32_t kind) const {
  const passive_sources_t sources = passive_sources(kind);
  if (sources.lacks_kind) return {};
  return data::collect_passives(kind, *sources.table, sources.conditions, sources.appended);
}

void unit_t::collect_passive_records(std::int32_t kind, std::vector<const info::passiveinf_t*>& records) const {
  const passive_sources_t sources = passive_sources(kind);
  if (sources.lacks_kind) {
    // The caller may reuse its vector from an earlier kind, whose records would otherwise remain.
    records.clear();
    return;
  }
  data::collect_passive_records(kind, *sources.table, sources.conditions, sources.appended, records);
}

// The predicate's answer also steers the walk: callers return false to be shown further records
// and true to report a match. The shortcut needs both a held table and a condition map; otherwise
// the full query runs.
bool unit_t::each_passive(std::int32_t kind, const data::passive_predicate_t& predicate) const {
  // Most kinds asked for are held by none: nothing to offer. The tables are read here without
  // holding them, as no predicate runs before the answer.
  if (predicate) {
    const data::passive_table_t* held = held_passive_table();
    const data::condition_map_t* conditions = get_conditions();
    if (held != nullptr && conditions != nullptr) {
      const data::condition_map_t* appended =
          append_conditions_ ? append_conditions_.get() : get_append_conditions().get();
      if (lacks_kind(held, *conditions, appended, kind)) return false;
    }
  }
  // From here on the predicate may run, so shared pointers keep the table and the appended
  // conditions alive even if it causes their caches to be dropped.
  const data::shared_passive_table_t table = get_passive_table();
  static const data::passive_table_t kEmptyTable;
  const std::shared_ptr<const data::condition_map_t> appended = get_append_conditions();
  return data::any_passive(kind, table ? *table : kEmptyTable, get_conditions(), appended.get(), predicate);
}

// Tries the unit's own cache, then the flag that excludes the unit, then the shared map, and
// builds a map only as a last resort. The flag must be tested before the shared map, or an
// excluded unit would take over conditions meant for others.
std::shared_ptr<const data::condition_map_t> unit_t::get_append_conditions() const {
  if (append_conditions_) return append_conditions_;
  if ((info_byte(info, 70) & 0x02) != 0) {
    append_conditions_ = empty_append_conditions();
    return append_conditions_;
  }
  if (auto shared = shared_append_conditions().lock()) {
    append_conditions_ = std::move(shared);
    return append_conditions_;
  }
  auto built = std::make_shared<data::condition_map_t>();
  // When this is false the map stays empty but is still cached and shared, so the next request
  // does not build it again.
  const bool anacoustic = owner != nullptr && owner->conditions.anacoustic && owner->conditions.anacoustic->value != 0;
  if (anacoustic) {
    for (const info::passiveinf_t& record : info::equal_range_passiveinf(kAnacousticCondition))
      built->append(data::passive_kind(record.kind), {record.owner_id, record.selector, &record, nullptr, 0.0});
  }
  append_conditions_ = built;
  shared_append_conditions() = append_conditions_;
  return append_conditions_;
}

// Drops only the shared reference. A unit that has cached the map keeps it until its own cache is
// cleared.
void unit_t::reset_append_cache() { shared_append_conditions().reset(); }

// Returns 0 without passive 27, or when a passive 28 record with value_id below 1 cancels it.
// Otherwise one passive 27 record below 1 is enough for 1, and -1 means that none is.
std::int32_t unit_t::test_passive_27() const {
  if (!has_passive(27)) return 0;
  auto below_one = [](const info::passiveinf_t& record) { return record.value_id < 1; };
  if (has_passive(28) && each_passive(28, below_one)) return 0;
  return each_passive(27, below_one) ? 1 : -1;
}

// Mirrors test_passive_27 with the kinds swapped and the signs reversed. If both kinds hold a
// value below 1, they cancel each other and both tests return 0.
std::int32_t unit_t::test_passive_28() const {
  if (!has_passive(28)) return 0;
  auto below_one = [](const info::passiveinf_t& record) { return record.value_id < 1; };
  if (has_passive(27) && each_passive(27, below_one)) return 0;
  return each_passive(28, below_one) ? -1 : 1;
}

// Reading also tidies up: a mark that is still set after passive 28 has gone is cleared here,
// which is why the method is not const.
std::int32_t unit_t::get_controller_mark() {
  logic::log_t& controller = get_controller();
  if (controller.mark != 0 && !has_passive(28)) controller.mark = 0;
  return controller.mark;
}

// Appends to out without clearing it. Each record can give two ids, with 0 standing for none, and
// duplicates are left in.
void unit_t::collect_passive32(std::vector<std::int32_t>& out) const {
  if (!has_passive(32)) return;
  each_passive(32, [&out](const info::passiveinf_t& record) {
    if (int_at(record, 16) != 0) out.push_back(int_at(record, 16));
    if (int_at(record, 20) != 0) out.push_back(int_at(record, 20));
    return false;
  });
}

std::vector<std::int32_t> unit_t::get_passive32_ids() const {
  std::vector<std::int32_t> ids;
  collect_passive32(ids);
  // std::unique removes only neighbouring duplicates, so the sort must come first: 5, 3, 5 becomes
  // 3, 5.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The two maxima are taken separately, so the pair can mix records: (1.5, 0.5) and (1.2, 2.0) give
// (1.5, 2.0). Both start from 0, so negative values never show.
std::pair<float, float> unit_t::get_passive119_pair() const {
  if (!has_passive(119)) return {1.0f, 1.0f};
  float first = 0.0f;
  float second = 0.0f;
  each_passive(119, [&](const info::passiveinf_t& record) {
    first = std::max(first, float_at(record, 32));
    second = std::max(second, float_at(record, 36));
    return false;
  });
  return {first, second};
}

bool unit_t::has_condition(std::int32_t condition_id) const {
  const data::condition_map_t* table = get_conditions();
  if (table == nullptr) return false;
  for (const auto& entry : *table)
    if (entry.second.condition_id == condition_id) return true;
  return false;
}

std::vector<std::int32_t> unit_t::get_condition_ids() const {
  const data::condition_map_t* table = get_conditions();
  if (table == nullptr) return {};
  return data::sorted_unique_keys(*table);
}

// A condition without passive records, or a unit without a changeable table, gives an empty
// change. Otherwise the change is reported even when stronger entries win and the table ends up as
// it was.
data::condition_change_t unit_t::add_condition(const info::conditioninf_t& condition, double strength) {
  const std::span<const info::passiveinf_t> records = info::equal_range_passiveinf(condition.id);
  data::condition_map_t* table = get_conditions_mut();
  if (records.empty() || table == nullptr) return {};
  data::condition_change_t change{true, get_condition_ids()};
  for (const info::passiveinf_t& record : records) insert_condition_entry(*table, record, &condition, strength);
  return change;
}

data::condition_change_t unit_t::copy_conditions(const unit_t& source, bool with_flag_20, bool with_flag_40) {
  const data::condition_map_t* from = source.get_conditions();
  data::condition_map_t* table = get_conditions_mut();
  if (from == nullptr || table == nullptr) return {};
  // Matches are collected before the first insertion, because source may be this same unit and
  // inserting erases entries from the map being walked.
  std::vector<data::condition_entry_t> copied;
  for (const auto& [kind, entry] : *from) {
    if (entry.source == nullptr || entry.record == nullptr) continue;
    const std::uint8_t flags = entry.record->flags_51;
    // Each flag counts only if its switch is on, and one match is enough; with both switches off
    // nothing is copied.
    if ((with_flag_20 && (flags & 0x20) != 0) || (with_flag_40 && (flags & 0x40) != 0)) copied.push_back(entry);
  }
  if (copied.empty()) return {};
  data::condition_change_t change{true, get_condition_ids()};
  for (const data::condition_entry_t& entry : copied)
    insert_condition_entry(*table, *entry.source, entry.record, entry.remaining);
  return change;
}

data::condition_change_t unit_t::clear_conditions() {
  return remove_entries(*this, [](const data::condition_entry_t&) { return true; });
}

data::condition_change_t unit_t::erase_expiring_conditions() {
  return remove_entries(*this, [](const data::condition_entry_t& entry) {
    // An entry without a source is removed as well. The null test must come first, since the flag
    // is read through that pointer.
    return entry.source == nullptr || (entry.source->flags & 0x01) != 0;
  });
}

data::condition_change_t unit_t::remove_condition(std::int32_t condition_id) {
  return remove_entries(*this, [condition_id](const data::condition_entry_t& entry) {
    // Entries without a source go too, whichever id was asked for.
    return entry.source == nullptr || entry.source->owner_id == condition_id;
  });
}

data::condition_change_t unit_t::count_down_condition_15() {
  return remove_entries(*this, [](data::condition_entry_t& entry) {
    if (entry.source == nullptr) return true;
    if (entry.condition_id != kCountedCondition) return false;
    // Lowers the entry in place: one that starts at 2 goes to 1, 0 and -1 and is removed on the
    // third call. The -0.1 margin keeps an entry that rounding has put just below 0. A call that
    // only counts down reports no change.
    entry.remaining -= 1.0;
    return entry.remaining < -0.1;
  });
}

// Replaces the whole table instead of merging, so conditions held here before are lost. Nothing
// happens if either table is missing or both are the same one.
void unit_t::assign_conditions(const unit_t& source) {
  const data::condition_map_t* from = source.get_conditions();
  data::condition_map_t* table = get_conditions_mut();
  if (from == nullptr || table == nullptr || from == table) return;
  *table = *from;
}

}  // namespace velkor::battle::unit
