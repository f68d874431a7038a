/*
 * Draws one companion sheet in the balloon. The describe_valet_ bundles each fill an options
 * struct and pass it to describe_valet_shown, which settles the shown level and, when the build-up
 * flag asks for it, holds a best_exp_scope_t while the sheet is drawn. describe_valet then reads
 * the record, begins the sheet and lets the write_ helpers place texts at fixed rows and columns.
 * Previews are worked out beside the current values from a const record and set apart by colour.
 * The sheet and the figure end with the returned handle.
 */
#include "camp/describe/describe_valet.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/difficulty_records.h"
#include "camp/describe/colour_tags.h"
#include "camp/describe/describe_item.h"
#include "camp/describe/description_texts.h"
#include "camp/describe/valet_resistance.h"
#include "camp/describe/valet_skills.h"
#include "camp/describe/valet_values.h"
#include "camp/panel/valet_figure.h"
#include "data/game_data_io.h"
#include "data/party/valet_buildup.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "lua/script_variables.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/info_lookups.h"
#include "widget/user_icon_sheet.h"

namespace velkor::camp {
namespace {

constexpr uint32_t kSheetGreen = 0x3f7f3f;
constexpr uint32_t kSheetBlue = 0x3f7fff;
constexpr uint32_t kSheetRed = 0xff3f3f;
// Unlike the sheet colours above it has a top byte, which write_grade masks off before printing
// the tag.
constexpr uint32_t kBetterPreview = 0xff6ab5ffu;
constexpr int32_t kResistanceIcon = 0x2400002e;
constexpr int32_t kKind138Passive = 138;
constexpr uint8_t kNeededExperienceHidden = 0x40;
constexpr float kRuleThickness = 2.5f;
constexpr int32_t kYoukonLimitConfig = 186;
constexpr int32_t kYoukonLimitDefault = 50;
constexpr int32_t kYourikiStepsConfig = 196;

string_t number_text(int32_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%" PRId32 "%s", value, "");
  return string_t(buffer);
}

// Nothing closes the tag here; an empty tag leaves the text as it was, which lets sign_tag answer
// "no change" with an empty string.
string_t tagged(const string_t& tag, const string_t& text) {
  std::string joined(tag.c_str());
  joined += text.c_str();
  return string_t(joined.c_str());
}

string_t green(const string_t& text) { return tagged(colour_tag(kSheetGreen), text); }

// Takes 64 bits so that callers can pass a negated or subtracted int32_t without overflow.
string_t sign_tag(int64_t change) {
  if (change > 0) return colour_tag(kSheetBlue);
  if (change < 0) return colour_tag(kSheetRed);
  return string_t();
}

// The youriki points rank k needs: configuration 2k + 195 for 1 <= k <= the step count.
int32_t youriki_points_for(int32_t rank) {
  // Rank 1 reads entry 197 and rank 3 reads entry 201. A rank outside the steps costs 0, so rank 0
  // never reaches the entries below 197.
  const int32_t steps = get_config_int(kYourikiStepsConfig, 0);
  if (rank < 1 || rank > steps) return 0;
  return get_config_int(2 * rank + 195, 0);
}

// Ties the viewer to one sheet so that the write_ helpers need only row, text and column. The
// viewer is held by reference and must outlive the writer.
struct sheet_writer_t {
  balloon_viewer_t& viewer;
  balloon_viewer_t::balloon_sheet_t sheet;

  void left(int32_t row, const string_t& text, double x) const { viewer.add_left_text(sheet, row, text, false, false, x); }
  void right(int32_t row, const string_t& text, double x) const { viewer.add_right_text(sheet, row, text, false, x); }
};

// Both pairs are (best, worst). Only the planned grade is written; the current one just decides
// the colour. A rise from grade 0 to 1 is drawn in 6ab5ff instead of the grade's own 0090f0, while
// an equal or lower grade keeps its own colour.
void write_grade(const sheet_writer_t& out, const std::pair<float, float>& now, const std::pair<float, float>& planned,
                 const string_t& name, double x) {
  const resistance_grade_t current = rate_resistance(now.first, now.second);
  const resistance_grade_t previewed = rate_resistance(planned.first, planned.second);
  const uint32_t colour = previewed.grade > current.grade ? kBetterPreview : previewed.colour;
  char tag[16];
  // The mask leaves six hex digits, so 0xff0090f0 becomes "[0090f0]" and fits the small buffer.
  std::snprintf(tag, sizeof tag, "[%06x]", static_cast<unsigned>(colour & 0xffffffu));
  out.left(17, green(name), x);
  out.left(17, tagged(string_t(tag), previewed.text), x + 2.05);
}

// A key that no passive touched has no map entry; it counts as (0, 0), which rate_resistance puts
// at grade 0.
std::pair<float, float> extremes_of(const std::map<int32_t, std::pair<float, float>>& map, int32_t key) {
  const auto found = map.find(key);
  return found != map.end() ? found->second : std::pair<float, float>{0.0f, 0.0f};
}

void write_resistances(const sheet_writer_t& out, const std::vector<const info::passiveinf_t*>& current,
                       const std::vector<const info::passiveinf_t*>& previewed) {
  // The icon style stays pushed for the whole row and is popped at the end; an early return
  // between the two would leave it on the viewer for later texts.
  out.viewer.push_style(widget::MakeUserIcon(kResistanceIcon));
  out.left(17, green(text0(200)), 18.0);
  const resistance_extremes_t now = collect_resistance_extremes(current);
  const resistance_extremes_t planned = collect_resistance_extremes(previewed);
  double x = 18.25;
  for (const info::conditioninf_t& condition : fld_table<info::conditioninf_t>().records()) {
    // A condition without this bit takes no column at all, while one that has the bit but no name
    // still moves x and leaves a gap. The first column is at 18.25 + 5.25 = 23.5.
    if ((condition.flags_50 & 0x01) == 0) continue;
    x += 5.25;
    const string_t& name = get_bt_text_at(1, condition.id, 2);
    if (name.empty()) continue;
    write_grade(out, extremes_of(now.conditions, condition.id), extremes_of(planned.conditions, condition.id), name, x);
  }
  // Sets the elements slightly apart from the conditions: after n flagged conditions the first
  // element stands at 24.55 + 5.25n.
  x += 1.05;
  for (int32_t element = 0; element < 3; ++element) {
    x += 5.25;
    const string_t& name = get_bt_text(3, element);
    if (name.empty()) continue;
    write_grade(out, extremes_of(now.elements, element), extremes_of(planned.elements, element), name, x);
  }
  out.viewer.pop_style();
}

// Entry 0 is left out, just as write_youkon leaves youkon[0] out of the total. Absent deltas sum
// to 0.
int32_t delta_sum(const std::optional<std::array<int32_t, 4>>& deltas) {
  if (!deltas) return 0;
  return (*deltas)[1] + (*deltas)[2] + (*deltas)[3];
}

void write_youkon(const sheet_writer_t& out, const data::valet_record_t& record, const valet_sheet_options_t& options) {
  out.left(1, text0(145), 75.0);
  out.left(1, green(text0(144)), 77.0);
  const valet_sheet_options_t::youkon_preview_t none;
  const valet_sheet_options_t::youkon_preview_t& preview = options.youkon ? *options.youkon : none;
  // With no_current_youkon the deltas are the whole plan, so the total starts from 0 instead of
  // from the record.
  const int32_t total = preview.no_current_youkon ? 0 : record.youkon[1] + record.youkon[2] + record.youkon[3];
  const int32_t sum = delta_sum(preview.deltas);
  string_t tag;
  // The last step outranks the sum: a last step of -1 colours the total red even if the deltas add
  // up to +2. Without a last step the sum decides. A plan counted from zero gets no colour, having
  // no current total to be compared with.
  if (preview.deltas && !preview.no_current_youkon) {
    tag = preview.last_step_amount != 0 ? sign_tag(preview.last_step_amount) : sign_tag(sum);
  }
  char buffer[96];
  // The colour covers the total alone, as "[]" comes before the slash. Youkon 5, 3 and 2 with
  // deltas summing to 1 prints 11 before the limit.
  std::snprintf(buffer, sizeof buffer, "%s%d[] / %2d", tag.c_str(), total + sum,
                get_config_int(kYoukonLimitConfig, kYoukonLimitDefault));
  out.right(1, string_t(buffer), 89.0);
  if (options.rule == 2) out.viewer.add_under_line(out.sheet, 1, 75.0, 89.0, kRuleThickness);
}

void write_youriki(const sheet_writer_t& out, int32_t race, int32_t rank, const valet_sheet_options_t& options) {
  out.left(1, green(text0(158)), 57.0);
  const int32_t value_delta = options.youriki ? options.youriki->value_delta : 0;
  // value_delta is an amount spent, so its sign is turned for the colour: 3 taken from 10 prints 7
  // in red.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%d[] /", sign_tag(-static_cast<int64_t>(value_delta)).c_str(),
                data::get_valet_youriki(race) - value_delta);
  out.right(1, string_t(buffer), 66.9);
  // Shows the points of the next rank. At the last step the minimum holds the rank there, so with
  // 4 steps rank 4 shows entry 203 again. With no steps next is 0 and the points are 0.
  int32_t next = std::min(rank + 1, get_config_int(kYourikiStepsConfig, 0));
  if (next < 0) next = 0;
  out.right(1, number_text(youriki_points_for(next)), 71.0);
  if (options.rule == 3) out.viewer.add_under_line(out.sheet, 1, 57.0, 71.0, kRuleThickness);
}

// Row 5 has the shown level and row 9 the peak level. The rows below hold either the planned level
// or the needed experience, never both.
void write_levels(const sheet_writer_t& out, const data::valet_record_t& record, int32_t reached,
                  const valet_sheet_options_t& options) {
  out.left(5, green(text0(193)), 2.0);
  // The -2 that describe_valet_shown sets falls through to the record's own level, as would any
  // value below 1.
  out.right(5, number_text(options.shown_level > 0 ? options.shown_level : record.level.level), 15.0);
  out.left(9, green(text0(194)), 4.0);
  out.right(9, number_text(reached), 15.0);
  if (options.level_delta) {
    // The step counts from the peak level: 12 with a delta of 3 shows 15 in blue. A delta of 0
    // leaves rows 13 and 17 without a level text, because the experience belongs to the branch
    // without a delta.
    const int32_t target = reached + *options.level_delta;
    if (target != reached) {
      const string_t tag = colour_tag(target > reached ? kSheetBlue : kSheetRed);
      out.left(13, tagged(tag, text0(4)), 3.0);
      out.right(13, tagged(tag, number_text(target)), 15.0);
    }
  } else {
    out.left(13, green(text0(195)), 2.0);
    const info::difficultyinf_t* difficulty = info::find_difficultyinf(GetScriptVar("Difficulty"));
    // When no difficulty record is found the experience is shown.
    const bool hidden = difficulty != nullptr && (difficulty->flags & kNeededExperienceHidden) != 0;
    out.right(17, number_text(hidden ? 0 : valet_needed_experience(record)), 15.0);
  }
  if (options.rule == 1) out.viewer.add_under_line(out.sheet, 9, 2.0, 15.0, kRuleThickness);
}

// Cuts toward zero, but statistic 0 never shows less than 1: 0.7 becomes 1 at index 0 and 0 at the
// other indexes.
int32_t shown_stat(double value, int32_t index) {
  const int32_t whole = static_cast<int32_t>(value);
  return index == 0 && whole < 1 ? 1 : whole;
}

// Writes the four current statistics and, if anything is planned, a second column with the planned
// ones. The current column uses the record's level, not the peak level that a level step counts
// from.
void write_stats(const sheet_writer_t& out, data::io_t& io, const data::valet_record_t& record, const info::unitinf_t& unit,
                 int32_t rank, int32_t preview_level, int32_t preview_rank, const valet_sheet_options_t& options) {
  const bool values_shown = io.is_input_free();
  const valet_sheet_options_t::youkon_preview_t none;
  const valet_sheet_options_t::youkon_preview_t& preview = options.youkon ? *options.youkon : none;
  std::array<int32_t, 4> youkon{record.youkon[0], record.youkon[1], record.youkon[2], record.youkon[3]};
  // From here on the current column is computed without youkon too, so the planned one shows what
  // the deltas alone bring.
  if (preview.no_current_youkon) youkon = {0, 0, 0, 0};
  const int32_t level = record.level.level;
  const data::status_values_t now =
      valet_status(unit, level, info::mastered_skills(unit.id, level, rank), youkon.data());
  for (int32_t i = 0; i < 4; ++i) {
    out.left(1 + 4 * i, green(text0(196 + i)), 18.0);
    out.right(1 + 4 * i, values_shown ? number_text(shown_stat(now[static_cast<size_t>(i)], i)) : text0(17), 27.0);
  }
  // A level step is compared with the record's level, so a delta of 0 still brings up the second
  // column when the peak level lies above it.
  const bool previews = preview_level != level || preview.deltas.has_value() || preview_rank != rank;
  // When input is not free, each value is replaced by text 17 and the preview is left out, since
  // its numbers would give the values away.
  if (!values_shown || !previews) return;
  const int32_t sum = delta_sum(preview.deltas);
  std::array<int32_t, 4> planned_youkon = youkon;
  if (preview.deltas && sum != 0) {
    for (size_t i = 0; i < 4; ++i) planned_youkon[i] += (*preview.deltas)[i];
  }
  const std::vector<info::skill_ref_t> planned_skills = info::mastered_skills(unit.id, preview_level, preview_rank);
  const data::status_values_t planned = valet_status(unit, preview_level, planned_skills, planned_youkon.data());
  const int32_t step = preview.last_step_index;
  // The range test guards the indexing below. Index 0, which the total bundle passes, means there
  // is no last step, and the current values are compared instead.
  const bool by_last_step = preview.deltas && sum != 0 && step >= 1 && step <= 3;
  data::status_values_t before_step = now;
  if (by_last_step) {
    std::array<int32_t, 4> stepped = planned_youkon;
    // Takes back only the last step, so the colours tell what that step did and not the whole
    // plan. With a delta of 3 and a last step of 1, the planned values are compared with those at
    // a delta of 2.
    stepped[static_cast<size_t>(step)] -= preview.last_step_amount;
    before_step = valet_status(unit, preview_level, planned_skills, stepped.data());
  }
  for (int32_t i = 0; i < 4; ++i) {
    const size_t at = static_cast<size_t>(i);
    const int32_t shown = shown_stat(planned[at], i);
    // Both sides are cut to whole numbers before they are compared, so a change from 10.2 to 10.9
    // shows 10 without a colour.
    const int32_t compared = shown_stat(by_last_step ? before_step[at] : now[at], i);
    const string_t tag = sign_tag(static_cast<int64_t>(shown) - compared);
    out.left(1 + 4 * i, tagged(tag, text0(4)), 27.5);
    out.right(1 + 4 * i, tagged(tag, number_text(shown)), 34.0);
  }
}

// Fixed slots have a column of their own: slot 1 goes to row 5 and slot 9 to row 41. The rest keep
// their order in two columns further left.
void write_skills(const sheet_writer_t& out, const data::valet_record_t& record, int32_t level, int32_t rank) {
  int32_t others = 0;
  for (const valet_skill_entry_t& entry : describe_valet_skills(record, level, rank, colour_tag(kSheetBlue))) {
    const int32_t slot = entry.fixed_slot();
    if (slot != 0) {
      out.left(4 * slot + 1, entry.text, 69.5);
      continue;
    }
    if (others == 0) {
      out.left(5, entry.text, 35.5);
    } else {
      // The first skill has row 5 to itself; from the second on they go in pairs. The second is at
      // row 9, column 35.5, the third at row 9, column 52.5, and the fourth at row 13.
      out.left(9 + 4 * ((others - 1) / 2), entry.text, 35.5 + 17.0 * ((others - 1) % 2));
    }
    ++others;
  }
}

// One owner for both parts, so a menu that drops its handle lets go of the sheet and the figure
// together.
struct valet_sheet_handle_t {
  std::shared_ptr<void> sheet;
  std::shared_ptr<void> figure;
};

}  // namespace

std::shared_ptr<void> describe_valet(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                     const valet_sheet_options_t& options) {
  const data::valet_record_t* found = data::peek_valet(options.race);
  // Leaves before begin_sheet, so a missing companion does not leave an empty sheet behind.
  if (found == nullptr) return nullptr;
  const data::valet_record_t& record = *found;
  const int32_t race = options.race;
  const info::unitinf_t* unit = info::find_unitinf(record.unit_id);
  const int32_t reached = record.peak_level();
  const int32_t rank = data::get_valet_youriki_rank(race);
  // A level step starts from the peak level; without one the preview level is the record's present
  // level.
  const int32_t preview_level = options.level_delta ? reached + *options.level_delta : record.level.level;
  const int32_t preview_rank = rank + (options.youriki ? options.youriki->rank_delta : 0);
  const sheet_writer_t out{viewer, viewer.begin_sheet()};

  out.left(1, get_bt_text(1, record.unit_id), 0.0);
  if (options.shortcut_level != 0) {
    viewer.add_left_text(out.sheet, 1, shortcut_keys_text(io, record.unit_id, options.shortcut_level), true, false, 30.0);
  }
  // Without a unit record both sides get the same passives, so no grade can appear improved, and
  // the statistics further down are skipped.
  if (unit != nullptr) {
    const int32_t* youkon = record.youkon;
    // Passives go by the peak level. The planned side therefore takes reached, not preview_level,
    // when there is no level step; otherwise a present level below the peak would look like a
    // planned loss.
    write_resistances(out, valet_passives(race, reached, rank, youkon),
                      valet_passives(race, options.level_delta ? preview_level : reached, preview_rank, youkon));
  } else {
    write_resistances(out, own_passives(record.unit_id), own_passives(record.unit_id));
  }
  // Joins the texts of all kind 138 passives into one right-aligned text, each with a space before
  // it. The current rank is used, so a preview does not alter this text.
  std::string kind138;
  for (const info::passiveinf_t* passive : valet_passives(race, reached, rank, record.youkon)) {
    if (passive->kind != kKind138Passive) continue;
    kind138 += " ";
    kind138 += text0(passive->value_id).c_str();
  }
  if (!kind138.empty()) out.right(17, string_t(kind138.c_str()), 89.0);
  write_youkon(out, record, options);
  write_youriki(out, race, rank, options);
  write_levels(out, record, reached, options);
  if (unit != nullptr) write_stats(out, io, record, *unit, rank, preview_level, preview_rank, options);
  {
    // The record is looked up again inside the scope and that result goes to write_skills; the
    // block ends the scope before the handle is made.
    const data::best_exp_scope_t up_to_date(race, false);
    const data::valet_record_t* current = data::peek_valet(race);
    if (current != nullptr) write_skills(out, *current, options.level_delta ? preview_level : current->level.level, preview_rank);
  }

  auto handle = std::make_shared<valet_sheet_handle_t>();
  // The handle needs its own hold on the token, because the writer goes away on return.
  handle->sheet = out.sheet.token;
  if (options.figure && system != nullptr) handle->figure = find_or_show_figure(*system, race);
  return handle;
}

// The list holds weak pointers, so it does not keep a closed menu's flag alive. Expired entries
// may stay in it; the reader skips them.
std::list<std::weak_ptr<bool>>& open_buildup_flags() {
  static std::list<std::weak_ptr<bool>> flags;
  return flags;
}

std::shared_ptr<void> describe_valet_shown(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                           valet_sheet_options_t options) {
  std::shared_ptr<bool> newest;
  // Stops at the first flag from the back that still lives. That one decides even when it is
  // false; older flags that are set no longer count.
  for (auto at = open_buildup_flags().rbegin(); at != open_buildup_flags().rend() && !newest; ++at) newest = at->lock();
  if (io.in_battle() || !newest || !*newest) {
    options.shown_level = -2;
    return describe_valet(viewer, io, system, options);
  }
  // The level is read before the scope begins, and the scope then lasts until describe_valet has
  // drawn everything.
  options.shown_level = data::get_valet_level(options.race);
  const data::best_exp_scope_t up_to_date(options.race, false);
  return describe_valet(viewer, io, system, options);
}

std::shared_ptr<void> describe_valet_plain(balloon_viewer_t& viewer, data::io_t& io, system_t* system, int32_t race,
                                           int32_t rule) {
  valet_sheet_options_t options;
  options.race = race;
  options.figure = true;
  options.rule = rule;
  return describe_valet_shown(viewer, io, system, options);
}

// Passes no camp system and leaves the figure off, so the sheet stands alone.
std::shared_ptr<void> describe_valet_bare(balloon_viewer_t& viewer, data::io_t& io, int32_t race) {
  valet_sheet_options_t options;
  options.race = race;
  return describe_valet_shown(viewer, io, nullptr, options);
}

std::shared_ptr<void> describe_valet_shortcut(balloon_viewer_t& viewer, data::io_t& io, system_t* system, int32_t race,
                                              int32_t shortcut_level) {
  valet_sheet_options_t options;
  options.race = race;
  options.shortcut_level = shortcut_level;
  options.figure = true;
  return describe_valet_shown(viewer, io, system, options);
}

// The level delta is always set here, even when 0, so the needed experience does not appear.
std::shared_ptr<void> describe_valet_level_step(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                                int32_t race, int32_t level_delta, int32_t rule) {
  valet_sheet_options_t options;
  options.race = race;
  options.level_delta = level_delta;
  options.figure = true;
  options.rule = rule;
  return describe_valet_shown(viewer, io, system, options);
}

// Only the rank moves: resistances, statistics and skills follow the planned rank, while the shown
// youriki value stays the same because value_delta is 0.
std::shared_ptr<void> describe_valet_youriki_rank(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                                  int32_t race, int32_t rank_delta, int32_t rule) {
  valet_sheet_options_t options;
  options.race = race;
  options.youriki = valet_sheet_options_t::youriki_preview_t{rank_delta, 0};
  options.figure = true;
  options.rule = rule;
  return describe_valet_shown(viewer, io, system, options);
}

// The deltas come on top of the record's youkon, and the last step sets the colours. The rule is
// fixed under the youkon.
std::shared_ptr<void> describe_valet_youkon_step(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                                 int32_t race, const std::array<int32_t, 4>& deltas,
                                                 int32_t last_step_index, int32_t last_step_amount) {
  valet_sheet_options_t options;
  options.race = race;
  options.youkon = valet_sheet_options_t::youkon_preview_t{deltas, last_step_index, last_step_amount, false};
  options.figure = true;
  options.rule = 2;
  return describe_valet_shown(viewer, io, system, options);
}

// The deltas stand for the whole distribution and replace the record's youkon, with no last step.
// The total is then uncoloured, and the statistics are compared with those at zero youkon.
std::shared_ptr<void> describe_valet_youkon_total(balloon_viewer_t& viewer, data::io_t& io, system_t* system,
                                                  int32_t race, const std::array<int32_t, 4>& deltas, int32_t rule) {
  valet_sheet_options_t options;
  options.race = race;
  options.youkon = valet_sheet_options_t::youkon_preview_t{deltas, 0, 0, true};
  options.figure = true;
  options.rule = rule;
  return describe_valet_shown(viewer, io, system, options);
}

}  // namespace velkor::camp
