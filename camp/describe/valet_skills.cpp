/*
 * Lists the skills a companion can master at the level and rank limits, with a text for each.
 * Three lists steer it: what the record has now, what the asked level and rank reach, and the full
 * list that gives the order. The companion's passives are first gathered into a bracketed summary
 * that follows the name of devil-type skills; skills already covered by that summary are then left
 * out, apart from those in fixed slots.
 */
#include "camp/describe/valet_skills.h"

#include <algorithm>
#include <set>
#include <string>

#include "battle_records/mastered_skills.h"
#include "camp/describe/description_texts.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr int32_t kSkillUnavailableText = 101;
constexpr int32_t kSummarySeparatorText = 16;
constexpr int32_t kSummaryConditionKind = 2;
constexpr int32_t kSummaryKind19 = 19;
constexpr int32_t kSummaryKind21 = 21;
constexpr int32_t kKind19Text = 323;
constexpr int32_t kKind21Text = 324;
constexpr uint32_t kPassiveWhenNotHeld = 0x04;
constexpr uint8_t kDevilTypeBit = 0x80;

using mastered_list_t = std::vector<info::skill_ref_t>;

// Gives the first match, or null when the list lacks the skill; references without an entry are
// skipped.
const info::masterinf_t::entry_t* find_mastered(const mastered_list_t& list, int32_t skill_id) {
  for (const info::skill_ref_t& ref : list) {
    if (ref.entry != nullptr && ref.entry->skill_id == skill_id) return ref.entry;
  }
  return nullptr;
}

bool is_fixed_slot(const info::masterinf_t::entry_t& entry, int32_t highest_slot) {
  return entry.from == kFixedSlotClass && entry.to >= 1 && entry.to <= highest_slot;
}

// What the companion's passives grant beside its skills, and the skills whose passives gave it.
struct passive_summary_t {
  // Sets drop repeats and fix the order: conditions by id, texts by their characters.
  std::set<int32_t> conditions;
  std::set<std::string> texts;
  std::set<std::string> at_texts;
  std::set<int32_t> summarised;

  bool empty() const { return conditions.empty() && texts.empty() && at_texts.empty(); }
};

// A passive that requires no skill passes. With the flag clear the skill must be in the full list,
// outside the fixed slots and with from at most 1. With the flag set the test turns round: the
// skill must be absent from the full list.
bool passes_summary_filter(const info::passiveinf_t& record, const mastered_list_t& full) {
  if (record.required_id == 0) return true;
  const info::masterinf_t::entry_t* granting = find_mastered(full, record.required_id);
  if ((record.flags & kPassiveWhenNotHeld) == 0) return granting != nullptr && granting->from != kFixedSlotClass && granting->from <= 1;
  return granting == nullptr;
}

passive_summary_t summarise_passives(int32_t owner, const mastered_list_t& full) {
  passive_summary_t summary;
  for (const info::passiveinf_t& record : info::equal_range_passiveinf(owner)) {
    if (!passes_summary_filter(record, full)) continue;
    bool joins = true;
    if (record.kind == kSummaryConditionKind) {
      // A condition id of 0 adds no text, but the skill still counts as summarised.
      if (record.value_id != 0) summary.conditions.insert(record.value_id);
    } else if (record.kind == kSummaryKind19) {
      summary.texts.insert(text0(kKind19Text).c_str());
    } else if (record.kind == kSummaryKind21) {
      summary.texts.insert(text0(kKind21Text).c_str());
    } else {
      joins = false;
      // Once a skill is summarised, its further passives of other kinds do not look up its text
      // again.
      if (record.required_id != 0 && summary.summarised.count(record.required_id) == 0) {
        const std::string text(get_bt_text_at(1, record.required_id, 3).c_str());
        if (!text.empty()) {
          // The mark is cut off; "@abc" is kept as "abc" among the texts written last.
          if (text[0] == '@') {
            summary.at_texts.insert(text.substr(1));
          } else {
            summary.texts.insert(text);
          }
          joins = true;
        }
      }
    }
    // Passives for a skill that is not held enter 0 instead of its id, so they do not hide that
    // skill.
    if (joins) summary.summarised.insert((record.flags & kPassiveWhenNotHeld) != 0 ? 0 : record.required_id);
  }
  return summary;
}

// An empty summary would give "()", which is why the caller tests empty() first.
std::string summary_text(const passive_summary_t& summary) {
  const std::string separator(get_bt_text_at(0, kSummarySeparatorText, 1).c_str());
  std::string joined;
  auto add = [&joined, &separator](const std::string& item) {
    if (!joined.empty()) joined += separator;
    joined += item;
  };
  for (int32_t condition : summary.conditions) add(get_bt_text(1, condition).c_str());
  for (const std::string& text : summary.texts) add(text);
  for (const std::string& text : summary.at_texts) add(text);
  return "(" + joined + ")";
}

}  // namespace

// 0 means no fixed slot; write_skills relies on that to send the skill to the ordinary columns.
int32_t valet_skill_entry_t::fixed_slot() const {
  return skill != nullptr && is_fixed_slot(*skill, 9) ? skill->to : 0;
}

bool is_devil_type_skill(int32_t skill_id) {
  const info::skillinf_t* record = info::find_skillinf(skill_id);
  return record != nullptr && (record->flags_87 & kDevilTypeBit) != 0;
}

std::vector<valet_skill_entry_t> describe_valet_skills(const data::valet_record_t& record, int32_t level,
                                                       int32_t youriki_rank, const string_t& tag) {
  const int32_t race = record.unit_id;
  const mastered_list_t own = info::mastered_skills(race, record.level.level, data::get_valet_youriki_rank(race));
  const mastered_list_t reached = info::mastered_skills(race, level, youriki_rank);
  const mastered_list_t full =
      info::mastered_skills(race, data::get_valet_level_limit(), data::get_valet_youriki_rank_limit(race));
  const passive_summary_t summary = summarise_passives(race, full);

  std::vector<valet_skill_entry_t> entries;
  for (const info::skill_ref_t& ref : full) {
    if (ref.entry == nullptr) continue;
    const int32_t id = ref.entry->skill_id;
    // The summary already speaks for these skills. Fixed slots up to 9 are kept so that their row
    // on the sheet is filled.
    if (summary.summarised.count(id) != 0 && !(ref.entry->from == kFixedSlotClass && ref.entry->to <= 9)) continue;
    if (find_mastered(reached, id) == nullptr) {
      // The entry stays in the list with a substitute text, so a skill out of reach still takes
      // its place on the sheet.
      entries.push_back({false, ref.entry, text0(kSkillUnavailableText)});
      continue;
    }
    std::string text(get_bt_text(1, id).c_str());
    if (is_devil_type_skill(id) && !summary.empty()) text += summary_text(summary);
    // Reached by the asked level and rank but not by the record: the tag marks what the preview
    // would add. It goes before the name, so it covers the summary too.
    if (find_mastered(own, id) == nullptr) text = std::string(tag.c_str()) + text;
    entries.push_back({true, ref.entry, string_t(text.c_str())});
  }
  return entries;
}

}  // namespace velkor::camp
