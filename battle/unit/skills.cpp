// A unit's skills: the mastered list with the standard attack put in and superseded skills
// dropped, the standard attack and its profile, and the complete resistances of enemy families.
#include "battle/unit/skills.h"

#include <cstring>
#include <unordered_map>

#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::unit {

namespace {

// Works out what a unit can fight with and caches the answers in the unit. get_normal_attack picks
// one skill, from passive 94 or else from the mastery record, and both the attack profile and the
// skill list build on it. The list starts from the mastered skills, may have the standard attack
// put in, and then loses superseded skills. Separately, enemies of one family share sets of
// complete resistances, which are filled race by race on first request.
constexpr std::int32_t kNormalAttackSkill = 0x10000001;
constexpr std::int32_t kNoSkillAttack = 0x22000001;
constexpr std::int32_t kNoRecordProfile = 0x220000F1;

// memcpy reads the field without alignment or aliasing trouble. The offset is not checked: four
// bytes from it must lie within the record.
std::int32_t skill_int(const info::skillinf_t& record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

std::uint8_t skill_byte(const info::skillinf_t& record, std::size_t offset) {
  return reinterpret_cast<const std::uint8_t*>(&record)[offset];
}

float passive_float(const info::passiveinf_t& record, std::size_t offset) {
  float value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
  return value;
}

// Raises a counter for the life of a scope.
class depth_guard_t {
 public:
  // The destructor lowers the counter on every way out of the scope, exceptions included.
  explicit depth_guard_t(std::int32_t& depth) : depth_(depth) { ++depth_; }
  ~depth_guard_t() { --depth_; }
  // A copy would lower the counter a second time for a single raise.
  depth_guard_t(const depth_guard_t&) = delete;
  depth_guard_t& operator=(const depth_guard_t&) = delete;

 private:
  std::int32_t& depth_;
};

using resist_map_t = std::unordered_map<std::int32_t, std::weak_ptr<complete_resist_passives_t>>;

// The map is never deleted, so it stays usable during static destruction. Its weak references do
// not keep a family alive; an expired one stays under its key until the family is asked for again.
resist_map_t& resist_groups() {
  static resist_map_t* groups = [] {
    auto* map = new resist_map_t(8);
    map->max_load_factor(1.0f);
    return map;
  }();
  return *groups;
}

}  // namespace

// The cached attack is rebuilt when passive 94 comes or goes. Other inputs, such as the level, are
// not compared, so a change in them shows only after reset_skill_caches. The returned reference
// holds until the next rebuild or reset.
const normal_attack_t& unit_t::get_normal_attack() const {
  const bool passive94 = has_passive(94);
  if (passive94 != normal_attack_passive94_) {
    normal_attack_.reset();
    normal_attack_passive94_ = passive94;
  }
  if (normal_attack_) return *normal_attack_;

  std::int32_t skill_id = 0;
  if (passive94) {
    for (const auto& [record, count] : collect_passives(94)) {
      // The first record with a non-zero value_id wins. If there is none, skill_id stays 0 and the
      // mastery record decides, as it does without the passive.
      if (record->value_id != 0) {
        skill_id = record->value_id;
        break;
      }
    }
  }
  if (skill_id == 0) {
    const std::int32_t level = get_peak_level();
    const std::int32_t id = info_int(info, 0);
    const info::masterinf_t* mastery = id != 0 ? info::find_masterinf(id) : nullptr;
    // An empty first entry rules out the whole mastery record, even if later entries name skills.
    if (mastery != nullptr && mastery->entries[0].skill_id != 0) {
      for (const info::masterinf_t::entry_t& entry : mastery->entries) {
        // The level range is half open: from 10 to 20 covers levels 10 to 19.
        if (entry.skill_id != 0 && entry.from <= level && level < entry.to) {
          skill_id = entry.skill_id;
          break;
        }
      }
    }
  }
  auto attack = std::make_unique<normal_attack_t>();
  attack->skill_id = skill_id;
  attack->skillinf = info::find_skillinf(skill_id);
  attack->attack_id = attack->skillinf != nullptr ? skill_int(*attack->skillinf, 12) : kNoSkillAttack;
  normal_attack_ = std::move(attack);
  return *normal_attack_;
}

// Both outputs are overwritten whichever branch runs. The counts are moved into the one profile
// that is built.
void unit_t::get_attack_profile(attack_profile_t& profile, std::int32_t& command) const {
  data::passive_counts_t passive86 = collect_passives(86);
  const info::skillinf_t* record = get_normal_attack().skillinf;
  if (record != nullptr) {
    command = skill_int(*record, 16);
    profile = {(skill_byte(*record, 84) & 0x40) != 0, skill_int(*record, 12), std::move(passive86), false, true};
  } else {
    command = 0;
    profile = {true, kNoRecordProfile, std::move(passive86), false, true};
  }
}

// The call is virtual, so a class with its own get_attack_profile, such as the player's unit,
// answers here too. The command is dropped.
attack_profile_t unit_t::query_attack_profile() const {
  attack_profile_t profile;
  std::int32_t command = 0;
  get_attack_profile(profile, command);
  return profile;
}

// Only the counts of a fresh profile are taken; the unit keeps its passives.
passive86_set_t unit_t::take_passive86_set() const {
  attack_profile_t profile = query_attack_profile();
  return {profile.attack_id, std::move(profile.passive86), profile.is_standard};
}

std::shared_ptr<const skill_list_t> unit_t::get_skill_list() const {
  depth_guard_t depth(skill_depth_);
  // Asking for passive 94 may build an NPC's passive table, which asks for the plain list
  // again: the nested call sees depth 2 and takes the plain cache.
  const bool with_attack = skill_depth_ == 1 && has_passive(94);
  skill_cache_t& cache = skill_caches_[with_attack ? 1 : 0];
  if (cache.list) return cache.list;
  std::shared_ptr<skill_list_t> list = build_skill_list(cache, with_attack);
  cache.list = list;
  return list;
}

std::shared_ptr<skill_list_t> unit_t::build_skill_list(skill_cache_t& cache, bool with_attack) const {
  std::vector<info::skill_ref_t> skills = info::mastered_skills(info_int(info, 0), get_peak_level_b(), get_bond());

  if (with_attack) {
    for (info::skill_ref_t& skill : skills) {
      const std::int32_t id = skill.entry->skill_id;
      const info::skillinf_t* record = info::find_skillinf(id);
      if (id != kNormalAttackSkill && (record == nullptr || (skill_byte(*record, 84) & 0x80) == 0)) continue;
      // Only the first fitting skill is replaced. It keeps its level range and rate and changes
      // only its id. The new entry lives in the cache because the list still points to it after
      // this function returns.
      cache.substitute = {get_normal_attack().skill_id, skill.entry->from, skill.entry->to, skill.entry->rate};
      skill.entry = &cache.substitute;
      break;
    }
  }

  // The position under test is left out, so an entry cannot supersede itself.
  const auto other_has_skill = [&skills](std::size_t self, std::int32_t id) {
    for (std::size_t at = 0; at < skills.size(); ++at)
      if (at != self && skills[at].entry != nullptr && skills[at].entry->skill_id == id) return true;
    return false;
  };
  // The index moves on only when nothing was erased, since erasing pulls the next skill into the
  // same place. Dropped skills no longer supersede later ones: if A and B supersede each other,
  // only the one listed first goes.
  for (std::size_t at = 0; at < skills.size();) {
    bool erased = false;
    if (skills[at].entry != nullptr) {
      const std::int32_t id = skills[at].entry->skill_id;
      for (const info::removerinf_t& remover : equal_range_by_key<info::removerinf_t>(id)) {
        if (other_has_skill(at, remover.superseding_id)) {
          skills.erase(skills.begin() + static_cast<std::ptrdiff_t>(at));
          erased = true;
          break;
        }
      }
    }
    if (!erased) ++at;
  }

  // These skills come in after the superseding pass, so they neither drop another skill nor get
  // dropped.
  if ((type & 0x200) != 0 && owner != nullptr) {
    const std::int32_t rank = owner->get_stage_rank();
    if (rank == 2) add_stage_rank_skill(0x100801B2, skills);
    if (rank == 3) add_stage_rank_skill(0x100801B3, skills);
  }

  auto list = std::make_shared<skill_list_t>();
  list->skills = std::move(skills);
  return list;
}

void unit_t::add_stage_rank_skill(std::int32_t skill_id, std::vector<info::skill_ref_t>& skills) const {
  stage_rank_entry_ = std::make_unique<info::masterinf_t::entry_t>(info::masterinf_t::entry_t{skill_id, 0, 32767, 100.0f});
  skills.push_back({stage_rank_entry_.get(), 0, true});
}

// The record's count is ignored, so each record gives one skill however often it is held. All of
// them carry the same pair from passive 119.
std::vector<extra_skill_t> unit_t::get_passive95_skills() const {
  std::vector<extra_skill_t> skills;
  if (!has_passive(95)) return skills;
  const auto [a, b] = get_passive119_pair();
  for (const auto& [record, count] : collect_passives(95))
    if (record->value_id != 0) skills.push_back({record->value_id, a, b});
  return skills;
}

// The lists must go along with the attack, because a substitute entry holds a copy of its skill
// id.
void unit_t::reset_skill_caches() {
  normal_attack_.reset();
  for (skill_cache_t& cache : skill_caches_) cache = {};
  stage_rank_entry_.reset();
}

// Once the last holder lets go, the next request makes a new instance whose slots are all
// unfilled.
std::shared_ptr<complete_resist_passives_t> shared_complete_resist_passives(std::int32_t group) {
  std::weak_ptr<complete_resist_passives_t>& entry = resist_groups()[group];
  std::shared_ptr<complete_resist_passives_t> passives = entry.lock();
  if (!passives) {
    passives = std::make_shared<complete_resist_passives_t>(group);
    entry = passives;
  }
  return passives;
}

// The slot is the last digit, plus 10 for ids 110 to 199: in group 2, race 123 uses slot 13 and
// race 323 slot 3. The result belongs to the instance and must not outlive it.
const complete_resist_passives_t::sets_t* complete_resist_slot(complete_resist_passives_t& passives,
                                                               std::int32_t race_id) {
  const bool upper = race_id >= 110 && race_id <= 199;
  if (!upper && !(race_id >= 310 && race_id <= 399)) return nullptr;
  if ((race_id % 100) / 10 != passives.group) return nullptr;
  complete_resist_passives_t::slot_t& slot = passives.slots[(upper ? 10 : 0) + race_id % 10];
  if (slot.filled) return slot.sets.get();
  // Set before the search, so that a race without complete resistances is remembered as null and
  // not searched again.
  slot.filled = true;
  auto sets = std::make_unique<complete_resist_passives_t::sets_t>();
  bool added = false;
  for (const info::passiveinf_t& record : info::equal_range_passiveinf(race_id)) {
    if (record.kind != 3 && record.kind != 5) continue;
    auto& target = record.kind == 3 ? sets->sets3 : sets->sets5;
    for (std::size_t i = 0; i < 3; ++i) {
      // The three floats feed three separate sets, and 1.0 or more counts as complete: values 1.0,
      // 0.5 and 1.0 put value_id into sets 0 and 2.
      if (passive_float(record, 32 + 4 * i) >= 1.0f) {
        target[i].insert(record.value_id);
        added = true;
      }
    }
  }
  if (added) slot.sets = std::move(sets);
  return slot.sets.get();
}

// The unit's pointer keeps the family instance alive. It is exchanged when the race moves to
// another group, for example from 123 (group 2) to 135 (group 3).
const complete_resist_passives_t::sets_t* npc_unit_t::get_complete_resist_passives() {
  const std::int32_t id = info_int(info, 0);
  if (!((id >= 110 && id <= 199) || (id >= 310 && id <= 399))) return nullptr;
  const std::int32_t group = (id % 100) / 10;
  if (!complete_resist_ || complete_resist_->group != group) complete_resist_ = shared_complete_resist_passives(group);
  return complete_resist_slot(*complete_resist_, id);
}

}  // namespace velkor::battle::unit
