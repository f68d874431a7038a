/*
 * Compares a companion's earlier snapshot with its present state and reports the differences in a
 * notice. A second snapshot is captured on the spot, and both are turned into heading text ids and
 * finished detail lines. The message puts the headings, each filled with the companion's name,
 * before the details. The earlier snapshot keeps its values, so it remains the base for a further
 * comparison, but its keep-alive handles are given up on either path.
 */
#include "camp/report/valet_growth_report.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/panel/panel_format.h"

namespace velkor::camp {
namespace {

constexpr int32_t kRankHeading = 167;
constexpr int32_t kYoukonRaisedHeading = 149;
constexpr int32_t kYoukonClearedHeading = 150;
constexpr int32_t kLevelHeading = 166;
constexpr int32_t kLevelDetail = 168;
constexpr int32_t kMilestoneDetail = 169;
constexpr int32_t kSkillDetail = 170;
constexpr int32_t kMilestoneBase = 0x2C010000;

int32_t youkon_sum(const valet_snapshot_t& snapshot) {
  return std::accumulate(std::begin(snapshot.youkon), std::end(snapshot.youkon), 0);
}

std::string text_with(int32_t id, const string_t& argument) {
  return format_panel_text(get_bt_text(0, id), "s", argument.c_str()).c_str();
}

// Inactive skills and those without an entry are dropped here, so a skill that merely turned
// active since the snapshot counts as new.
std::vector<int32_t> applying_skill_ids(const valet_snapshot_t& snapshot) {
  std::vector<int32_t> ids;
  for (const info::skill_ref_t& skill : snapshot.skills)
    if (skill.active && skill.entry != nullptr) ids.push_back(skill.entry->skill_id);
  return ids;
}

std::vector<int32_t> heading_ids(const valet_snapshot_t& before, const valet_snapshot_t& now) {
  std::vector<int32_t> ids;
  if (before.rank < now.rank) ids.push_back(kRankHeading);
  const int32_t old_sum = youkon_sum(before);
  const int32_t new_sum = youkon_sum(now);
  // The totals decide, not the single kinds: 5 to 7 reports a raise, 5 to 0 a clearing, and 5 to 3
  // gives no heading at all.
  if (old_sum < new_sum)
    ids.push_back(kYoukonRaisedHeading);
  else if (old_sum > 0 && new_sum == 0)
    ids.push_back(kYoukonClearedHeading);
  if (before.level < now.level) ids.push_back(kLevelHeading);
  return ids;
}

std::vector<std::string> detail_lines(const valet_snapshot_t& before, const valet_snapshot_t& now) {
  std::vector<std::string> lines;
  if (before.level < now.level)
    lines.push_back(format_panel_text(get_bt_text(0, kLevelDetail), "i", now.level).c_str());
  for (int32_t k = 1; k <= 3; ++k) {
    // Starts just above the old value, so each milestone passed is visited and a kind that fell or
    // stayed equal adds nothing. The 64-bit counter keeps the step past the largest 32-bit value
    // from overflowing.
    for (int64_t v = int64_t{before.youkon[k]} + 1; v <= now.youkon[k]; ++v) {
      // Milestones exist for small values only; a value beyond a byte has no id of its own.
      if (v > 0xFF) break;
      // Kind 2 at value 5 gives 0x2C010205. A value without a text is no milestone and is skipped.
      const int32_t id = kMilestoneBase + 0x100 * k + static_cast<int32_t>(v);
      const string_t& milestone = get_bt_text_at(1, id, 1);
      if (milestone.empty()) continue;
      lines.push_back(text_with(kMilestoneDetail, milestone));
    }
  }
  const std::vector<int32_t> old_ids = applying_skill_ids(before);
  for (int32_t id : applying_skill_ids(now))
    if (std::find(old_ids.begin(), old_ids.end(), id) == old_ids.end())
      lines.push_back(text_with(kSkillDetail, get_bt_text(1, id)));
  return lines;
}

}  // namespace

std::shared_ptr<void> report_valet_changes(valet_snapshot_t& snapshot, system_t*, notice_options_t options,
                                           double placement) {
  valet_snapshot_t now;
  now.race = snapshot.race;
  now.capture(snapshot.race);
  const std::vector<int32_t> headings = heading_ids(snapshot, now);
  const std::vector<std::string> details = detail_lines(snapshot, now);
  if (headings.empty() && details.empty()) {
    // The handles go before `on_close` runs, so the callback must not count on them.
    snapshot.keep_alive.clear();
    if (options.on_close) options.on_close();
    return nullptr;
  }
  const string_t name = get_bt_text(1, snapshot.race);
  std::string message;
  for (int32_t id : headings) message += text_with(id, name) + "\n";
  // A blank line parts the two groups, only when both are present.
  if (!headings.empty() && !details.empty()) message += "\n";
  for (const std::string& line : details) message += line + "\n";
  std::function<void()> on_close = std::move(options.on_close);
  if (!snapshot.keep_alive.empty()) {
    auto held = std::make_shared<std::vector<std::shared_ptr<void>>>(std::move(snapshot.keep_alive));
    snapshot.keep_alive.clear();
    // `held` is not read in the body; capturing it is what keeps the handles alive. Copies of the
    // callback share the one vector, which goes with the last copy.
    on_close = [held, caller = std::move(on_close)] {
      if (caller) caller();
    };
  }
  return open_notice(message, std::move(on_close), placement);
}

}  // namespace velkor::camp
