/*
 * Builds the rows of the skill and youkon panels and places each panel as a balloon. Both show
 * functions follow the same path: make a table at the current screen scale, fill it if it has a
 * font, measure it, look up the panel's point and hand the table over to the balloon. The fill
 * functions append rows and express previews through row colours or colour tags in the text. They
 * read party records, configuration and battle texts but change only the table.
 */
#include "camp/panel/valet_panels.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "camp/describe/colour_tags.h"
#include "camp/describe/valet_skills.h"
#include "camp/describe/valet_values.h"
#include "data/items/item_text.h"
#include "data/party/valet_records.h"
#include "data/party/youkon.h"
#include "data/party/youriki.h"
#include "device/sprite/scene_layers.h"
#include "vlib/math/rounding.h"

namespace velkor::camp {
namespace {

constexpr int32_t kSkillPanelHeading = 59;
constexpr int32_t kYoukonLabel = 145;
constexpr int32_t kYoukonHeading = 151;
constexpr int32_t kYoukonKindNames = 285;
constexpr int32_t kYoukonLevelsConfig = 186;
constexpr uint32_t kReachedColour = 0xff000000u;
constexpr uint32_t kUnreachedColour = 0xffa0a0a0u;
constexpr uint32_t kRaisedColour = 0xff3f7fffu;
constexpr uint32_t kLoweredColour = 0xffff3f3fu;
constexpr double kSkillPanelTop = 432.0000305175781;

// The slot's number: configuration 195 + 2s while s is a configured youriki step.
command_cell_t slot_number_cell(int32_t slot) {
  // Slot 3 reads configuration 201. A slot outside the steps gets an empty cell instead, which
  // keeps the skill text in the second column.
  if (slot >= 1 && slot <= get_config_int(196, 0)) return make_number_cell(get_config_int(195 + 2 * slot, 0));
  return command_cell_t{string_t(), 0, -1, 0};
}

string_t prefixed(const string_t& tag, const string_t& text) {
  std::string joined(tag.c_str());
  joined += text.c_str();
  return string_t(joined.c_str());
}

// The row is disabled so that a long heading does not widen the first column. It is a quarter
// taller than a normal row: 30 for a unit height of 24.
command_row_t heading_row(const text_table_t& table, const string_t& text) {
  return make_disabled_row(table.metrics.unit_height * 5 / 4, text);
}

const string_t& youkon_ability_text(int32_t kind, int32_t level) {
  return get_bt_text_at(1, youkon_ability_id(kind, level), 1);
}

command_row_t youkon_row(const text_table_t& table, uint32_t colour, int32_t level, const string_t& text) {
  command_row_t row;
  row.cells = {command_cell_t{get_bt_text(0, kYoukonLabel), 0, -1, 0}, make_number_cell(level), make_text_cell(text)};
  row.colour = colour;
  row.value = table.metrics.unit_height;
  row.enabled = true;
  return row;
}

command_row_t youkon_heading(const text_table_t& table, int32_t kind) {
  return heading_row(table, data::format_data_text(get_bt_text(0, kYoukonHeading), 's',
                                                   get_bt_text(0, kYoukonKindNames + kind).c_str(), 0));
}

// A display-mode change moves the panels: the points follow the scale and origin in use.
template <panel_point_t (*Compute)(float, float, float)>
panel_point_t cached_point() {
  static std::optional<std::pair<std::array<float, 3>, panel_point_t>> cache;
  const std::array<float, 3> key{g_SceneScreenScale, g_SceneScreenOffsetX, g_SceneScreenOffsetY};
  if (!cache || cache->first != key) cache.emplace(key, Compute(key[0], key[1], key[2]));
  return cache->second;
}

}  // namespace

// With scale 1.5 and origin (0, 0) the point is (288, 648).
panel_point_t skill_panel_point(float scale, float origin_x, float origin_y) {
  return {static_cast<int32_t>(round_half_even(192.0 * scale + origin_x)),
          static_cast<int32_t>(round_half_even(kSkillPanelTop * scale + origin_y))};
}

panel_point_t youkon_panel_point(float scale, float origin_x, float origin_y) {
  return {static_cast<int32_t>(round_half_even(192.0 * scale + origin_x)),
          static_cast<int32_t>(round_half_even(360.0 * scale + origin_y))};
}

// Entries with fixed slot 0 are left out in both modes. A preview needs two descriptions: one at
// the previewed rank for the texts that would become available, and one at the rank limit, which
// decides which rows appear and in what order.
void fill_valet_skills(text_table_t& table, const data::valet_record_t& record, int32_t youriki_preview) {
  table.rows.push_back(heading_row(table, get_bt_text(0, kSkillPanelHeading)));
  const string_t grey = colour_tag(0xa0a0a0);
  const int32_t race = record.unit_id;
  const int32_t level = data::get_valet_level_limit();
  const int32_t rank_limit = data::get_valet_youriki_rank_limit(race);
  auto add_row = [&table](int32_t slot, const string_t& text) {
    table.rows.push_back(make_command_row(table.metrics.unit_height, kReachedColour, slot_number_cell(slot), text));
  };
  if (youriki_preview == 0) {
    for (const valet_skill_entry_t& entry : describe_valet_skills(record, level, rank_limit, grey)) {
      if (entry.fixed_slot() != 0) add_row(entry.fixed_slot(), entry.text);
    }
    return;
  }
  // The preview counts from the current rank, not from the rank limit used for the plain list.
  const int32_t previewed_rank = data::get_valet_youriki_rank(race) + youriki_preview;
  std::map<int32_t, string_t> previewed;
  for (const valet_skill_entry_t& entry : describe_valet_skills(record, level, previewed_rank, colour_tag(0x3f7fff))) {
    // If two available entries share a slot, the later text replaces the earlier one.
    if (entry.fixed_slot() != 0 && entry.available) previewed[entry.fixed_slot()] = entry.text;
  }
  for (const valet_skill_entry_t& entry : describe_valet_skills(record, level, rank_limit, grey)) {
    const int32_t slot = entry.fixed_slot();
    if (slot == 0) continue;
    const auto found = previewed.find(slot);
    const string_t& text = found != previewed.end() ? found->second : entry.text;
    // Slots above the previewed rank are greyed. With rank 2 and a preview of 1, slot 3 keeps its
    // text as it is and slot 4 gets the grey tag in front.
    add_row(slot, previewed_rank < slot ? prefixed(grey, text) : text);
  }
}

// `deltas` is indexed directly by kind, so index 0 is not read, and showing all three kinds needs
// entries up to index 3.
void fill_youkon(text_table_t& table, int32_t race, int32_t kind, const int32_t* deltas, int32_t direction) {
  auto delta_of = [deltas](int32_t k) { return deltas != nullptr ? deltas[k] : 0; };
  if (kind >= 1 && kind <= 3) {
    table.rows.push_back(youkon_heading(table, kind));
    // Remembers where the level rows begin, so that the colour searches below cannot touch the
    // heading.
    const size_t first_level = table.rows.size();
    // Added in 64 bits, so a large delta cannot overflow.
    const int64_t current = static_cast<int64_t>(data::get_valet_youkon(race, kind)) + delta_of(kind);
    const int32_t levels = get_config_int(kYoukonLevelsConfig, 0);
    for (int32_t n = 1; n <= levels; ++n) {
      const string_t& text = youkon_ability_text(kind, n);
      // A level without text gets no row, so row positions may differ from level numbers.
      if (text.empty()) continue;
      table.rows.push_back(youkon_row(table, n <= current ? kReachedColour : kUnreachedColour, n, text));
    }
    // The mark goes by colour after the delta is applied. With texts for levels 1 to 5 and a
    // current value of 3, a positive direction recolours level 3 and a negative one level 4. If no
    // row has the wanted colour, nothing is marked.
    if (direction > 0) {
      for (size_t at = table.rows.size(); at > first_level; --at) {
        if (table.rows[at - 1].colour != kReachedColour) continue;
        table.rows[at - 1].colour = kRaisedColour;
        break;
      }
    } else if (direction < 0) {
      for (size_t at = first_level; at < table.rows.size(); ++at) {
        if (table.rows[at].colour != kUnreachedColour) continue;
        table.rows[at].colour = kLoweredColour;
        break;
      }
    }
    return;
  }
  for (int32_t k = 1; k <= 3; ++k) {
    const int64_t base = data::get_valet_youkon(race, k);
    const int64_t delta = delta_of(k);
    const int64_t total = base + delta;
    // A loss still lists the levels up to the old value, so that those about to go can be shown.
    // Base 5 with delta -2 lists 1 to 5, while base 3 with delta 2 lists 1 to 5 as well.
    const int64_t last = delta < 0 ? base : total;
    bool headed = false;
    for (int64_t n = 1; n <= last; ++n) {
      const string_t& text = youkon_ability_text(k, static_cast<int32_t>(n));
      if (text.empty()) continue;
      // The heading waits for the first level that has text, so a kind with nothing to show leaves
      // no trace.
      if (!headed) {
        // The space between kinds is added to the previous row's height, so measuring and drawing
        // both count it: 9 more for a unit height of 24.
        if (!table.rows.empty()) table.rows.back().value += table.metrics.unit_height * 2 / 5;
        table.rows.push_back(youkon_heading(table, k));
        headed = true;
      }
      // For base 3 and total 5, levels 4 and 5 are raised; for base 5 and total 3, the same two
      // are lowered. Only one of the two tests can hold for a given kind.
      const uint32_t colour = n > base ? kRaisedColour : n > total ? kLoweredColour : kReachedColour;
      table.rows.push_back(youkon_row(table, colour, static_cast<int32_t>(n), text));
    }
  }
}

std::shared_ptr<CBalloon> show_valet_skill_panel(int32_t race, int32_t youriki_preview) {
  if (race == 0) return nullptr;
  const data::valet_record_t* record = data::peek_valet(race);
  if (record == nullptr) return nullptr;
  auto table = std::make_unique<text_table_t>(g_SceneScreenScale);
  // Without a font no rows are added, the measured height stays 0 and the balloon call answers
  // null.
  if (table->font) fill_valet_skills(*table, *record, youriki_preview);
  table->measure();
  const panel_point_t at = cached_point<&skill_panel_point>();
  return make_table_balloon(std::move(table), at.x, at.y);
}

std::shared_ptr<CBalloon> show_youkon_panel(int32_t race, int32_t kind, const int32_t* deltas, int32_t direction) {
  auto table = std::make_unique<text_table_t>(g_SceneScreenScale);
  if (table->font) fill_youkon(*table, race, kind, deltas, direction);
  table->measure();
  const panel_point_t at = cached_point<&youkon_panel_point>();
  return make_table_balloon(std::move(table), at.x, at.y);
}

}  // namespace velkor::camp
