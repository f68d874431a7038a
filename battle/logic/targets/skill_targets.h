#pragma once
// Where a skill, item use or standard attack goes: the range cells from the skill's range id,
// the aim, and for every target the area it covers and the units standing in it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/logic/targets/range_placement.h"
#include "vlib/random/xorshift.h"

namespace velkor::battle::logic {

struct skill_target_t {
  grid_rect_t rect{0, 0, 0, 0};  // the aimed cell (1 x 1) or the aimed unit's area
  offset_list_t area;            // the cells the effect covers for this target
  std::vector<std::shared_ptr<unit::unit_t>> units;
};

class skill_targets_t {
 public:
  skill_targets_t() = default;
  // Copies what was resolved; the spare entries stay behind.
  skill_targets_t(const skill_targets_t& other);
  skill_targets_t& operator=(const skill_targets_t& other);
  // Takes the cells over and copies the entries.
  skill_targets_t& operator=(skill_targets_t&& other) noexcept;
  ~skill_targets_t() = default;

  // Empties the lists and the flags; the entries' lists keep their room for `add_entry`, so a
  // list resolved again and again (the AI tries every direction of every skill) stops allocating.
  void clear();
  // A new last entry aimed at `rect` with empty lists, made from a spare entry when there is one.
  skill_target_t& add_entry(const grid_rect_t& rect);

  std::vector<skill_target_t> targets;
  offset_list_t cells;
  bool unit_pick = false;    // the entry aims at one unit (0x100)
  bool path = false;         // the entry is a path (0x4000)
  bool fixed_shape = false;  // a special range, or an entry without direction lists

 private:
  std::vector<skill_target_t> spare_;
};

// The area id of the use and the generator of its random cell pick.
struct area_selector_t {
  std::int32_t area_id = 0;
  Xorshift::xorshift_t<64> generator{0};
};

// The special range and area ids.
inline constexpr std::int32_t kRangeWholeFloor = 0x220000f0;
inline constexpr std::int32_t kAreaDefault = 0x220000f1;
inline constexpr std::int32_t kAreaAimedUnits = 0x220000f2;
inline constexpr std::int32_t kRangeFloorWithoutUser = 0x220000f5;
inline constexpr std::int32_t kAreaRandomCell = 0x220000f6;
inline constexpr std::int32_t kAreaRandomUnitCell = 0x220000f7;
inline constexpr std::int32_t kRangeKeyUnits = 0x220000f8;
inline constexpr std::int32_t kAreaUnitNeighbourhoods = 0x220000f9;
inline constexpr std::int32_t kRangeKeyUnitsAndPlayer = 0x220000fa;
inline constexpr std::int32_t kRangeRememberedCells = 0x220000fb;
inline constexpr std::int32_t kRangeGlobalSources = 0x220000fc;
inline constexpr std::int32_t kRangeObjectCentre = 0x220000fd;
inline constexpr std::int32_t kStandardAttackRange = static_cast<std::int32_t>(0x22ffffff);

// The id a use is keyed by: 0x220000f6, 0x220000f7 and 0x220000fd count as 0x220000f0.
std::int32_t base_skill_id(std::int32_t id);
// The selector the caller builds from the head record's area id: the random areas take their
// state from `shared` (a copy; the stored generator advances one step), area 0 the state 0, any
// other the generator's default seed.
area_selector_t make_area_selector(std::int32_t area_id, Xorshift::xorshift_t<64>& shared);

// What a use's resolution reads from the user's passives and the tables whatever the direction:
// the range key, its selection and entry, the area id and its selection.
struct use_keys_t {
  range_key_t range;
  std::int32_t selection = 0;
  // The range table's entry for the key and the user's width; null for the ranges built from
  // the floor.
  const rangeinf_t* table_entry = nullptr;
  std::int32_t area_id = 0;
  std::int32_t area_selection = 0;
  // Set by a caller that reads the resolved targets alone, never the range cells: the walls may
  // then stay among cells no unit the skill could take stands near.
  bool targets_only = false;
};
// `preset` with an id other than 0 replaces the skill's own range key (the executor's target
// hint).
void use_keys_into(use_keys_t& keys, const info::skillinf_t& head, const range_key_t& preset,
                   const unit::unit_t& user, const area_selector_t& selector);

// What `use_keys_into` reads of the user alone, for a caller that asks it for many skills while
// nothing changes the user (the AI's aims of one skill choice): whether the user has entries of
// the substituting kinds 104 and 106 (when it has none, a skill's keys follow from its range id
// and flags), its passive-86 entries, and the table entries of the range ids asked so far.
struct use_keys_memo_t {
  bool taken = false;
  bool substitutes = false;
  std::map<const info::passiveinf_t*, std::int32_t> extensions;
  struct entry_t {
    std::int32_t range_id;
    const rangeinf_t* table_entry;
  };
  std::array<entry_t, 8> entries{};
  std::size_t used = 0;
};
// `use_keys_into` without a preset, reading the user through the memo; the same keys.
void use_keys_into(use_keys_t& keys, const info::skillinf_t& head, const unit::unit_t& user,
                   const area_selector_t& selector, use_keys_memo_t& memo);

// Resolves one use. A forced use always gets at least the aim entry.
void compute_skill_targets(skill_targets_t& out, const info::skillinf_t& head, const range_key_t& preset,
                           bool sight, unit::unit_t& user, std::int32_t direction, bool forced,
                           bool passive132, bool reach_only, const area_selector_t& selector);
// The same with the keys read beforehand, for many directions of one use while the user's
// passives stay as they are.
void compute_skill_targets(skill_targets_t& out, const info::skillinf_t& head, const use_keys_t& keys,
                           bool sight, unit::unit_t& user, std::int32_t direction, bool forced,
                           bool passive132, bool reach_only, const area_selector_t& selector);

struct resolution_memo_t;

// One skill's resolutions in the directions the AI tries during a run of unit-place queries
// (unit_places_run_t), in which no unit moves, comes or goes: a resolution on a table range with
// the plain area, by a user off the player's side, asked again in the run with the same inputs
// (another skill of the same range and area, the same direction) is copied from the first. Other
// uses, and tries outside a run, resolve each time.
class run_resolutions_t {
 public:
  run_resolutions_t(const info::skillinf_t& head, const use_keys_t& keys, bool sight, unit::unit_t& user,
                    bool forced, bool passive132, const area_selector_t& selector);
  void resolve(skill_targets_t& out, std::int32_t direction);
  // True when the resolution in every direction is known to hold no entry: a kept use that is not
  // forced, by a user holding nobody, none of whose units the skill could take (those of the
  // run's kept places) stands on a cell of the range in any direction. False when that is not
  // known, not when some direction holds one.
  bool holds_no_target();

 private:
  void resolve_anew(skill_targets_t& out, std::int32_t direction);
  // Whether the direction's resolution surely holds no entry (see holds_no_target): none of the
  // units there that the skill could take stands on the direction's offsets.
  bool holds_nothing_in(std::int32_t direction);

  const info::skillinf_t& head_;
  const use_keys_t& keys_;
  const bool sight_;
  unit::unit_t& user_;
  const bool forced_;
  const bool passive132_;
  const area_selector_t& selector_;
  // Null when the use's resolutions are not kept; else the run and the facing they were kept for.
  resolution_memo_t* memo_ = nullptr;
  std::size_t group_ = 0;
  std::uint64_t run_number_ = 0;
  std::int32_t user_dir_ = 0;
};

// The AI's tests: forced, without passive 132, the whole-floor areas kept to the standard
// attack's reach, the random and object areas taken as the whole floor.
skill_targets_t ai_skill_targets(const info::skillinf_t& head, unit::unit_t& user, std::int32_t direction);
// The AI's use: the caller's forced and passive-132 flags, no reach restriction.
skill_targets_t ai_skill_targets_for_use(const info::skillinf_t& head, unit::unit_t& user,
                                         std::int32_t direction, bool forced, bool passive132,
                                         const area_selector_t& selector);

}  // namespace velkor::battle::logic
