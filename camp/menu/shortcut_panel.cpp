/*
 * Turns the slot table into coloured text lines and shows them as a balloon beside the menu.
 * shortcut_panel_lines works only on its arguments and the text tables, while show_shortcut_panel
 * feeds it the live slots and lays the lines out.
 */
#include "camp/menu/shortcut_panel.h"

#include <utility>

#include "battle_records/bt_text.h"
#include "camp/panel/command_rows.h"
#include "camp/panel/text_table.h"
#include "data/sections/game_sections.h"
#include "device/sprite/scene_layers.h"

namespace velkor::camp {
namespace {

constexpr int32_t kPanelTitleText = 189;
constexpr int32_t kEmptySlotText = 102;
constexpr uint32_t kPanelTitleColour = 0xff3f7f3fu;
constexpr uint32_t kSlotColour = 0xff000000u;
constexpr int32_t kPanelLeft = 621;
constexpr int32_t kPanelTop = 360;

// Id 0 means an empty slot and takes its text from table 0; other ids are names in table 1.
std::string name_or_empty(int32_t id) {
  return std::string((id != 0 ? get_bt_text(1, id) : get_bt_text(0, kEmptySlotText)).view());
}

std::string slot_line(int32_t slot, const std::string& name) { return std::to_string(slot_digit(slot)) + " " + name; }

}  // namespace

std::vector<shortcut_line_t> shortcut_panel_lines(const data::shortcut_slots_t& slots, int32_t slot,
                                                  shortcut_key_t key, int32_t request) {
  std::vector<shortcut_line_t> lines;
  lines.push_back({0, std::string(get_bt_text(0, kPanelTitleText).view()), kPanelTitleColour});
  for (int32_t i = 0; i < kShortcutSlotCount; ++i) {
    const int32_t held = slot_key(slots[static_cast<size_t>(i)]).first;
    // Only the target slot can differ from what is stored: slot 2 with request 76 shows "3" and
    // the new key's name in the preview colour. A slot outside 0 to 9 matches no line, so the
    // panel shows the stored contents.
    if (i != slot) {
      lines.push_back({i + 1, slot_line(i, name_or_empty(held)), kSlotColour});
    } else if (request == kRegisterRow) {
      lines.push_back({i + 1, slot_line(i, name_or_empty(key.first)), kShortcutPreviewColour});
    } else if (request == kRemoveRow) {
      lines.push_back({i + 1, slot_line(i, name_or_empty(0)), kShortcutPreviewColour});
    } else {
      lines.push_back({i + 1, slot_line(i, name_or_empty(held)), kSlotColour});
    }
  }
  return lines;
}

std::shared_ptr<CBalloon> show_shortcut_panel(int32_t slot, shortcut_key_t key, int32_t request) {
  auto table = std::make_unique<text_table_t>(g_SceneScreenScale);
  // Without a font no rows are made, but the table is still measured and handed on.
  if (table->font) {
    for (const shortcut_line_t& line : shortcut_panel_lines(data::shortcuts(), slot, key, request))
      table->rows.push_back(
          make_command_row(table->metrics.unit_height, line.colour, make_text_cell(string_t(line.text.c_str())), string_t()));
  }
  // Measuring has to follow the rows, since they are what it measures.
  table->measure();
  return make_table_balloon(std::move(table), kPanelLeft, kPanelTop);
}

}  // namespace velkor::camp
