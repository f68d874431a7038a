/*
 * Works out what a unit gains and loses in HP at upkeep, from its passives, the unit hugging it
 * and the stop objects under it, and reports the result to the shared HP record. Amounts first
 * collect in two maps, positive gains and negative losses, under a key that tells the source. The
 * losses are then capped and scaled, and each named key is reported with its own message, the rest
 * as sums. Reporting rounds to whole HP, adds to the record and appends log lines and effects. The
 * unit's HP is not written here; that is left to apply_hp_change, which must run afterwards on the
 * same record.
 */
#include "battle/logic/upkeep/hp_upkeep.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory_resource>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle_records/battle_links.h"
#include "battle_records/bt_text.h"
#include "battle/act/order_pool.h"
#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/logic/damage/damage.h"
#include "battle/logic/damage/hp_lines.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/passives/passive_source.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/logic/context/target_entry.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"
#include "data/sections/dungeon_values.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene3d/render_view.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/math/rounding.h"

namespace velkor::battle::logic {

namespace {

// Keys of the gain and loss maps. A passive's value_id serves directly as its key, the hug key
// also collects the hugger's attack damage, and the two stop keys hold the damage of floor
// objects.
constexpr std::int32_t kPoisonKey = 0x24000001;
constexpr std::int32_t kRegenerationKey = 0x24000004;
constexpr std::int32_t kHugKey = 0x24000007;
constexpr std::int32_t kControllerKey = -3;
constexpr std::int32_t kMirrorKey = -2;
constexpr std::int32_t kFirstStopKey = -4;
constexpr std::int32_t kSecondStopKey = -5;
constexpr std::int32_t kFirstStopId = 0x3f7;
constexpr std::int32_t kSecondStopId = 0x3f8;
constexpr std::int32_t kAttackEffectKind = 2;
constexpr std::int32_t kHugSpeechKind = 12;
constexpr std::uint8_t kLossCapBit = 0x10;

// Their nodes come from the turn's pool: every unit's upkeep of every turn fills two.
using hp_sources_t = std::pmr::map<std::int32_t, double>;

// Copies the bytes instead of casting the pointer, so the offset needs no alignment; it must leave
// four bytes inside the record, as nothing checks it.
std::int32_t hp_passive_int(const info::passiveinf_t& record, std::size_t offset) {
  std::int32_t value = 0;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

float hp_passive_float(const info::passiveinf_t& record, std::size_t offset) {
  float value = 0.0f;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

// The first value column by the unit's class; a positive value is replaced by the column of its
// form, whatever that one's sign.
float class_column_value(const unit::unit_t& unit, const info::passiveinf_t& record) {
  // The columns are floats at offsets 32, 36 and 40. With only type bit 0x4 set, the first column
  // is 0 and the second 2: a value of 0.1 at offset 32 is replaced by the one at 40, while -0.1 is
  // returned as it is.
  const std::int32_t first = (unit.type & 0x200) != 0 ? 2 : (unit.type & 0xff00) != 0 ? 1 : 0;
  const std::int32_t second = (unit.type & 0x40c) != 0 ? 2 : first;
  const float value = hp_passive_float(record, 32 + 4 * static_cast<std::size_t>(first));
  return value > 0.0f ? hp_passive_float(record, 32 + 4 * static_cast<std::size_t>(second)) : value;
}

// Shares and flat amounts alike: the controller's entries keep the largest of each sign, the
// others add up.
void gather_hp_amount(hp_sources_t& gains, hp_sources_t& losses, std::int32_t key, double amount) {
  // Entries of 0.05 and 0.1 leave 0.1 under the controller key but 0.15 under another. An amount
  // of zero creates no entry, which keeps the later tests for empty maps meaningful.
  if (key == kControllerKey) {
    if (amount > 0.0)
      gains[key] = std::max(gains[key], amount);
    else if (amount < 0.0)
      losses[key] = std::min(losses[key], amount);
    return;
  }
  if (amount > 0.0)
    gains[key] += amount;
  else if (amount < 0.0)
    losses[key] += amount;
}

// A missing key reads as 0 without being inserted, and the report functions ignore 0.
double amount_of_key(const hp_sources_t& amounts, std::int32_t key) {
  const auto found = amounts.find(key);
  return found != amounts.end() ? found->second : 0.0;
}

double sum_of_other_keys(const hp_sources_t& amounts, std::initializer_list<std::int32_t> keys) {
  double sum = 0.0;
  for (const auto& [key, amount] : amounts)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) sum += amount;
  return sum;
}

// The attack damage of a skill by `user` on `target`, with the floor object as its source when
// one is given; {hit, damage}.
std::pair<bool, double> hp_attack_damage(unit::unit_t& user, unit::unit_t& target,
                                         const info::skillinf_t& skill, const info::unitinf_t* source) {
  // The user and the target may be the same unit, as with stop objects. The damage is worked out
  // against the target's capped HP at this moment, without the gains and losses already gathered
  // this upkeep.
  target_entry_t attacker(user.shared_unit());
  target_entry_t victim(target.shared_unit());
  passive_source_t passives{nullptr, &user};
  damage_request_t request;
  request.target_hp = victim.capped_hp();
  request.attacker = &attacker;
  request.source = &passives;
  request.target = &victim;
  request.record = &skill;
  request.trap = source;
  double damage = 0.0;
  bool standard = false;
  const bool hit = compute_damage(damage, standard, request);
  return {hit, damage};
}

// Null for an unknown id as well as for a skill of another effect kind, so callers skip both
// alike.
const info::skillinf_t* hp_attack_record(std::int32_t skill_id) {
  const info::skillinf_t* skill = info::find_skillinf(skill_id);
  return skill != nullptr && skill->effect_kind == kAttackEffectKind ? skill : nullptr;
}

// Shares, flat amounts and hug attacks are gathered in that order, and poison is settled last
// because it needs the finished sum. The early return covers hug passives too: without a running
// counter or a held condition nothing is gathered.
void gather_passive_amounts(unit::unit_t& unit, hp_sources_t& gains, hp_sources_t& losses,
                            hp_change_t& record) {
  const std::int32_t counter = unit.get_controller().sense_turns;
  const data::condition_map_t* held = unit.get_conditions();
  if (counter <= 0 && (held == nullptr || held->empty())) return;
  const data::passive_counts_t shares = unit.collect_passives(23);
  const data::passive_counts_t flats = unit.collect_passives(22);
  const data::passive_counts_t hugs = unit.collect_passives(74);
  if (shares.empty() && flats.empty() && hugs.empty()) return;
  // A passive counts only while its cause lasts: the controller's entries while the counter is
  // above 0, the others while the unit has the condition named by value_id.
  const auto applies = [&](std::int32_t key) {
    return key == kControllerKey ? counter > 0 : unit.has_condition(key);
  };
  for (const auto& [entry, count] : shares) {
    if (!applies(entry->value_id)) continue;
    gather_hp_amount(gains, losses, entry->value_id,
                     static_cast<double>(static_cast<std::uint32_t>(count)) *
                         static_cast<double>(class_column_value(unit, *entry)));
  }
  // Shares must become HP before the flat amounts join the same maps, or those would be multiplied
  // as well. With 240 maximum HP, a share of -0.125 becomes -30, and a flat -5 under the same key
  // then gives -35. The maximum is read only when a share applies, and is kept in the record for
  // later steps.
  if (!gains.empty() || !losses.empty()) {
    if (std::isnan(record.max_hp)) record.max_hp = unit.get_max_hp();
    for (auto& [key, amount] : gains) amount *= record.max_hp;
    for (auto& [key, amount] : losses) amount *= record.max_hp;
  }
  for (const auto& [entry, count] : flats) {
    if (!applies(entry->value_id)) continue;
    // The product is taken in single precision, which can decide a rounding: 25 times 0.1f is
    // exactly 2.5 here and later rounds to 2, while in double it lies slightly above 2.5 and would
    // round to 3.
    const float amount =
        static_cast<float>(static_cast<std::uint32_t>(count)) * class_column_value(unit, *entry);
    gather_hp_amount(gains, losses, entry->value_id, amount);
  }
  if (!hugs.empty()) {
    // The hugger is the attacker and the unit the target. Hug entries skip the condition test,
    // since their value_id names a skill; one whose attack misses adds nothing.
    if (const std::shared_ptr<unit::unit_t> hugger = unit::lock_hug_unit(unit)) {
      for (const auto& [entry, count] : hugs) {
        const info::skillinf_t* skill = hp_attack_record(entry->value_id);
        if (skill == nullptr) continue;
        const auto [hit, damage] = hp_attack_damage(*hugger, unit, *skill, nullptr);
        if (hit) losses[kHugKey] -= static_cast<double>(static_cast<std::uint32_t>(count)) * damage;
      }
    }
  }
  if (losses.count(kPoisonKey) != 0) {
    // Passive 124 wins over 76 when both are held. Losses are negative, so subtracting a loss of
    // -30 adds 30 to the gains; the entry is then erased so that it does not count on both sides.
    if (unit.has_passive(124)) {
      gains[kPoisonKey] -= losses[kPoisonKey];
      losses.erase(kPoisonKey);
    } else if (unit.has_passive(76)) {
      losses.erase(kPoisonKey);
    }
  }
}

// Only the first stop object that hits does damage.
void gather_stop_object_damage(unit::unit_t& unit, hp_sources_t& losses) {
  // Nothing is gathered without a battle, for a unit whose information record has bit 0x40 of byte
  // 0x46, or off the stop cells.
  system_t* system = battle_of(unit);
  if (system == nullptr || (unit::info_byte(unit.info, 0x46) & 0x40) != 0 || !system->touches_stop(unit.area))
    return;
  for (const std::shared_ptr<unit::lower_t>& object : system->lowers.collect_in_area(unit.area)) {
    // The kind byte of the id aside, as the floor's stop test reads it; the whole id names the
    // object's skill.
    const std::int32_t id = object && object->info != nullptr ? object->info->id : 0;
    const std::int32_t stop = id & 0x00ffffff;
    if (stop != kFirstStopId && stop != kSecondStopId) continue;
    const info::skillinf_t* skill = hp_attack_record(id);
    if (skill == nullptr) continue;
    // The unit stands in as its own attacker, with the object's record passed as the source of the
    // damage. A miss moves on to the next object.
    const auto [hit, damage] = hp_attack_damage(unit, unit, *skill, object->info);
    if (!hit) continue;
    losses[stop == kFirstStopId ? kFirstStopKey : kSecondStopKey] -= damage;
    return;
  }
}

// Factors of the same key are summed before they are applied: two passives of 0.5 give 1.0 and
// leave the loss unchanged, not a quarter of it. Entries whose key is INT_MIN are ignored, and a
// factor without a matching loss does nothing.
void scale_losses_by_factors(unit::unit_t& unit, hp_sources_t& gains, hp_sources_t& losses) {
  if (!unit.has_passive(44)) return;
  std::map<std::int32_t, float> factors;
  for (const auto& [entry, count] : unit.collect_passives(44)) {
    const std::int32_t key = hp_passive_int(*entry, 20);
    if (key != INT_MIN)
      factors[key] += static_cast<float>(static_cast<std::uint32_t>(count)) * hp_passive_float(*entry, 32);
  }
  for (const auto& [key, factor] : factors) {
    const auto found = losses.find(key);
    if (found == losses.end()) continue;
    found->second *= factor;
    // A negative factor turns the loss into a gain: -20 times -0.5 is 10, which moves to the gains
    // under the same key. Reversed poison is therefore reported with the poison gain message.
    if (factor < 0.0f) {
      gains[key] += found->second;
      losses.erase(found);
    }
  }
}

// Who inflicted the condition on the player: its information id, then its type flags.
std::array<std::int32_t, 2> inflicter_of(std::int32_t condition) {
  const auto& causes = data::dungeon_state().triples;
  const auto found = causes.find(condition);
  if (found == causes.end()) return {0, 0};
  return {found->second.second, static_cast<std::int32_t>(found->second.first)};
}

// Kept only for comparison and never dereferenced, so it may outlive the battle it points to.
const system_t* unseen_warned_battle = nullptr;

// Whether the centre of the unit's area shows inside the window. Without a 3D view nothing is
// on screen, which is said once per battle.
bool centre_on_screen(const unit::unit_t& unit) {
  const render::view_t& view = render::current_view;
  if (view.viewport.Width == 0 || view.viewport.Height == 0) {
    const system_t* system = battle_of(unit);
    if (unseen_warned_battle != system) {
      unseen_warned_battle = system;
      LogPrintf("upkeep_hp: warning. no 3D view: the stop objects' sound is not queued in this battle.");
    }
    return false;
  }
  const world_point_t centre = rect_center_to_world(unit.area);
  const D3DXVECTOR3 point(centre.x, centre.y, centre.z);
  D3DXVECTOR3 projected;
  // Projection and view are null, so the view's single matrix has to carry world points all the
  // way to clip space.
  if (D3DXVec3Project(&projected, &point, &view.viewport, nullptr, nullptr, &view.transform) == nullptr)
    return false;
  const window_rect_t visible = battle_links().visible_rect();
  // The left and top edges count as inside, the right and bottom ones as outside.
  return projected.x >= static_cast<float>(visible.left) && projected.x < static_cast<float>(visible.right) &&
         projected.y >= static_cast<float>(visible.top) && projected.y < static_cast<float>(visible.bottom);
}

void append_hp_speech(act::orders_t& orders, unit::unit_t& unit, unit::unit_t* partner, const char* sound) {
  std::vector<sound::voice_t> voices;
  for (const unit::object_t::effect_source_t& source : unit.collect_effect_sources(kHugSpeechKind))
    voices.push_back(sound::voice_t{source.source_id, source.zero, source.kind});
  make_se_speak_order(orders, unit, partner, unit, std::make_shared<const std::string>(sound),
                      std::move(voices));
}

// Lists the serials of all units on the map at this moment, or none when the unit has no battle.
void append_mirror_order(act::orders_t& orders, unit::unit_t& unit, unit::unit_t* partner) {
  auto mirror = std::make_shared<act::mirror_t>();
  mirror->target = unit.serial;
  if (const system_t* system = battle_of(unit))
    for (const auto& [serial, member] : system->units) mirror->units.push_back(serial);
  mirror->info_id = unit::info_int(unit.info, 0);
  mirror->area = unit.area;
  set_paired_subjects(*mirror, unit, partner);
  orders.push_back(std::move(mirror));
}

// The record's amount: rounded ties to even, at least 1 either way, within the 32-bit range.
std::int32_t whole_hp_amount(double amount) {
  // The minimum of 1 is applied by the callers, which know the sign: 0.3 rounds to 0 and is raised
  // to 1 for a gain, while 2.5 rounds to 2.
  return saturating_int32(round_half_even(amount));
}

void append_hp_line(act::orders_t& orders, unit::unit_t& unit, unit::unit_t* partner,
                    const hp_change_t& record, std::string&& text) {
  auto line = act::make_pooled_order<act::log_t>(act::event_serial(), std::move(text));
  set_paired_subjects(*line, unit, partner);
  // The delay is copied now, so raising the record's delay later does not move lines already
  // appended.
  line->delay = record.log_delay;
  orders.push_back(std::move(line));
}

std::string hp_line_text(std::int32_t message, std::int32_t line, unit::unit_t& unit, std::int32_t number) {
  // Composed in a message kept for the next line: a poisoned unit writes one every turn.
  thread_local bt_message_t text;
  get_bt_message_into(text, message, line);
  unit::fill_unit_name(text, unit);
  fill_num(text, number);
  fill_col_text(text, L"[]");
  // Returns a copy, because the next call on this thread overwrites the kept message.
  return std::string(to_narrow_view(text));
}

}  // namespace

// Walks from the front because a Shift-JIS trail byte cannot be told from a lead byte when read
// backwards. In 83 81 40 the first two bytes form one character and 40 is an at sign, yet the last
// two alone would look like the wide space 81 40. The text is cut after the last character that is
// not a space; text of spaces only becomes empty.
void trim_trailing_space(std::string& text) {
  std::size_t kept = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const bool wide =
        ((lead >= 0x81 && lead <= 0x9f) || (lead >= 0xe0 && lead <= 0xfc)) && at + 1 < text.size();
    const std::size_t width = wide ? 2 : 1;
    const bool space = wide ? lead == 0x81 && static_cast<unsigned char>(text[at + 1]) == 0x40
                            : lead == ' ' || (lead >= '\t' && lead <= '\r');
    at += width;
    if (!space) kept = at;
  }
  text.resize(kept);
}

void report_hp_gain(hp_change_t& record, unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner,
                    std::int32_t message, double amount) {
  // Written as a negated test so that NaN is turned away along with zero and negative amounts.
  if (!(amount > 0.0)) return;
  const std::int32_t n = std::max(1, whole_hp_amount(amount));
  record.add(n);
  // Message 0 still counts and pops up, but writes no line. Other messages may have several lines,
  // all showing the same number, with a single pop-up between them.
  if (message == 0) return;
  // A message without lines ends at its first empty one; the text table holds finitely many.
  for (std::int32_t line = 0;; ++line) {
    std::string text = hp_line_text(message, line, unit, n);
    trim_trailing_space(text);
    if (text.empty()) return;
    append_hp_line(orders, unit, partner, record, std::move(text));
  }
}

void report_hp_loss(unit::unit_t& unit, act::orders_t& orders, hp_change_t& record, unit::unit_t* partner,
                    std::int32_t message, std::int32_t cause_kind, const std::array<std::int32_t, 2>& payload,
                    double amount) {
  if (!(amount < 0.0)) return;
  if (message == 160) {
    append_mirror_order(orders, unit, partner);
    record.log_delay = std::max(record.log_delay, 0.5);
  } else if (message == 15) {
    record.popup_delay = std::max(record.popup_delay, 0.05);
  } else if (message == 151) {
    append_hp_speech(orders, unit, partner, "sc016");
  } else if ((message == 161 || message == 279) && centre_on_screen(unit)) {
    append_hp_speech(orders, unit, partner, "sb024");
  }
  // The first reported loss keeps the cause, so the order of the calls in upkeep_hp decides which
  // source is named when several apply.
  if (record.cause_kind == -1) {
    record.cause_kind = cause_kind;
    record.cause_payload = payload;
  }
  const std::int32_t n = std::min(-1, whole_hp_amount(amount));
  record.add(n);
  // The line shows the loss as a positive number. Widening before the negation keeps INT_MIN from
  // overflowing; it shows as INT_MAX.
  append_hp_line(orders, unit, partner, record,
                 hp_line_text(message, 0, unit, saturating_add(0, -std::int64_t{n})));
}

// The steps depend on their order: gather, cap, scale, split by key, report. With skip set the
// record and the orders stay untouched.
void upkeep_hp(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner, hp_change_t& record,
               std::uint32_t flags, bool skip) {
  if (skip) return;
  hp_sources_t gains(turn_pool(battle_of(unit)));
  hp_sources_t losses(turn_pool(battle_of(unit)));
  if ((flags & kHpUpkeepPassives) != 0) gather_passive_amounts(unit, gains, losses, record);
  if ((flags & kHpUpkeepFloorObjects) != 0) gather_stop_object_damage(unit, losses);
  if (gains.empty() && losses.empty()) return;
  const system_t* system = battle_of(unit);
  const info::difficultyinf_t* difficulty = system != nullptr ? system->difficulty : nullptr;
  // The cap holds for each key, not for the sum, so three sources can still cost 3 HP. It comes
  // before the factors, so a loss of -30 capped to -1 becomes -2 under a factor of 2. Poison
  // already turned into a gain is not capped.
  if (difficulty != nullptr && (difficulty->flags & kLossCapBit) != 0 && (unit.type & 0xff) != 0)
    for (auto& [key, amount] : losses) amount = std::max(amount, -1.0);
  scale_losses_by_factors(unit, gains, losses);

  // A key read on its own must also stand in the exclusion list of its side, or it would be
  // reported twice. Keys missing from a list fall into the sum: a controller loss is reported
  // among the other losses, a gain under the hug key among the other gains.
  const double poison_gain = amount_of_key(gains, kPoisonKey);
  const double regeneration = amount_of_key(gains, kRegenerationKey);
  const double controller_gain = amount_of_key(gains, kControllerKey);
  const double other_gains = sum_of_other_keys(gains, {kPoisonKey, kRegenerationKey, kControllerKey});
  const double poison = amount_of_key(losses, kPoisonKey);
  const double hug = amount_of_key(losses, kHugKey);
  const double mirrored = amount_of_key(losses, kMirrorKey);
  const double first_stop = amount_of_key(losses, kFirstStopKey);
  const double second_stop = amount_of_key(losses, kSecondStopKey);
  const double other_losses =
      sum_of_other_keys(losses, {kPoisonKey, kHugKey, kMirrorKey, kFirstStopKey, kSecondStopKey});

  const std::array<std::int32_t, 2> none{0, 0};
  // The mirrored loss goes first so that its longer log delay also applies to the lines that
  // follow.
  report_hp_loss(unit, orders, record, partner, 160, 5, none, mirrored);
  report_hp_gain(record, unit, orders, partner, 16, other_gains);
  report_hp_gain(record, unit, orders, partner, 159, poison_gain);
  report_hp_gain(record, unit, orders, partner, 133, regeneration);
  report_hp_gain(record, unit, orders, partner, 0, controller_gain);
  report_hp_loss(unit, orders, record, partner, 14, 3, none, other_losses);
  // The report would ignore a zero by itself; the test here only spares the inflicter lookup.
  if (poison < 0.0) report_hp_loss(unit, orders, record, partner, 15, 1, inflicter_of(kPoisonKey), poison);
  if (hug < 0.0) {
    const std::array<std::int32_t, 2> hugger = inflicter_of(kHugKey);
    // An inflicter id of 0 means no inflicter record was found or it holds no id, and gives cause
    // kind 1; a known one gives 0.
    report_hp_loss(unit, orders, record, partner, 151, hugger[0] == 0 ? 1 : 0, hugger, hug);
  }
  report_hp_loss(unit, orders, record, partner, 161, 5, none, first_stop);
  report_hp_loss(unit, orders, record, partner, 279, 5, none, second_stop);
}

}  // namespace velkor::battle::logic
