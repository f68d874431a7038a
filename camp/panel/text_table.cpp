/*
 * Lays out rows of text cells as a table and shows them inside a callback balloon. The caller
 * fills `rows`, calls `measure` to set cell widths, column widths and total height, then hands the
 * table to `make_table_balloon`. That call sizes the balloon from the stored height and passes the
 * table on as the callback's user pointer, and the callback later draws it and finally frees it.
 * Rows changed after measuring leave the stored sizes stale.
 */
#include "camp/panel/text_table.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "device/text/balloon.h"
#include "device/text/d3d_font.h"
#include "menu2/menu_font.h"
#include "widget/user_icon_sheet.h"

namespace velkor::camp {
namespace {

constexpr uint32_t kTableFontFlags = 0x10c00;
constexpr uint32_t kTableBalloonFlags = 0x4010000;
constexpr int kTableIconCell = 20;

// The extent takes the font's icon sheet as well, so the sheet must be set before measuring. A
// missing font, empty text or failed measurement counts as width 0.
int32_t text_width(D3DFont* font, const string_t& text) {
  if (font == nullptr || text.empty()) return 0;
  TextSize size;
  const char* begin = text.c_str();
  if (FAILED(font->GetTextExtent(&size, begin, begin + std::strlen(begin), 0, nullptr, font->iconSheet.get()))) return 0;
  return size.cx;
}

}  // namespace

// Fractions are cut at each step: scale 1.5 gives font size 30, unit height 36, width 360, pad 4
// (from 4.57) and gap 7. At scale 1 the pad is 0.
text_table_metrics_t text_table_metrics_t::at_scale(float scale) {
  text_table_metrics_t m{};
  m.font_size = static_cast<int32_t>(scale * 20.0f);
  m.unit_height = m.font_size * 120 / 100;
  m.width = m.font_size * 12;
  m.pad = static_cast<int32_t>((scale - 1.0f) / 0.875f * 8.0f);
  m.gap = std::max(1, m.font_size / 4);
  return m;
}

text_table_t::text_table_t(float scale) : metrics(text_table_metrics_t::at_scale(scale)), display_scale(scale) {
  font = menu2::GetFont(metrics.font_size, 2, false, 0, std::numeric_limits<float>::quiet_NaN());
  if (font) {
    font->flags = kTableFontFlags;
    font->iconSheet = widget::MakeNamedUserIcon("battle\\bt_icons16", kTableIconCell);
  }
}

text_table_t::~text_table_t() = default;

void text_table_t::measure() {
  widths.clear();
  height = 0;
  for (command_row_t& row : rows) {
    // A disabled row still creates its columns, at width 0, because `draw` skips cells beyond the
    // end of `widths`.
    if (widths.size() < row.cells.size()) widths.resize(row.cells.size(), 0);
    for (size_t i = 0; i < row.cells.size(); ++i) {
      command_cell_t& cell = row.cells[i];
      cell.width = text_width(font.get(), cell.text);
      if (row.enabled) widths[i] = std::max(widths[i], cell.width);
    }
    height += row.value;
  }
}

void text_table_t::draw(int32_t left, int32_t top) const {
  if (!font) return;
  // At scale 1.5 the first row starts at top + 4 - 3, and its first column at left + 4 + 6.
  float y = static_cast<float>(top + metrics.pad - static_cast<int32_t>(2.0f * display_scale));
  for (const command_row_t& row : rows) {
    font->defaultColor = row.colour;
    int32_t x = left + metrics.pad + static_cast<int32_t>(4.0f * display_scale);
    const size_t count = std::min(row.cells.size(), widths.size());
    for (size_t i = 0; i < count; ++i) {
      const command_cell_t& cell = row.cells[i];
      const int32_t next = x + widths[i];
      int32_t at = x;
      // Alignment 0 centres, 1 sets right, any other value stays left: a cell 10 wide in a column
      // of 30 starts at x + 10, x + 20 or x. A disabled row's cell may be wider than its column,
      // and these offsets then turn negative.
      if (cell.alignment == 0) at = x + (widths[i] - cell.width) / 2;
      if (cell.alignment == 1) at = x + widths[i] - cell.width;
      if (!cell.text.empty()) {
        const char* begin = cell.text.c_str();
        font->Draw(static_cast<float>(at), y, begin, begin + std::strlen(begin));
      }
      // The step uses the column's width, not the cell's, so columns line up across rows with the
      // same flags.
      x = next + (cell.flags == 1 ? metrics.gap : 0);
    }
    y += static_cast<float>(row.value);
  }
}

command_cell_t make_number_cell(int32_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%" PRId32 "%s", value, "");
  return command_cell_t{string_t(buffer), 0, 1, 1};
}

command_cell_t make_text_cell(const string_t& text) { return command_cell_t{text, 0, -1, 1}; }

int table_balloon_callback(CBalloon*, int phase, void* data, void* user) {
  auto* table = static_cast<text_table_t*>(user);
  if (phase == 2 && table != nullptr && data != nullptr) {
    const auto* origin = static_cast<const platform::win::POINT*>(data);
    table->draw(origin->x, origin->y);
  } else if (phase == 3) {
    std::unique_ptr<text_table_t> owned(table);  // the balloon owned the table until now
  }
  return 0;
}

std::shared_ptr<CBalloon> make_table_balloon(std::unique_ptr<text_table_t> table, int32_t x, int32_t y) {
  // An unmeasured table still has height 0 and ends here too, freed by its unique_ptr.
  if (!table || table->height < 1) return nullptr;
  const int32_t width = table->metrics.width + 2 * table->metrics.pad;
  const int32_t height = table->height + 2 * table->metrics.pad;
  text_table_t* owned = table.release();
  std::unique_ptr<CBalloon> balloon =
      CreateBalloonBox(x, y, width, height, &table_balloon_callback, owned, kTableBalloonFlags);
  if (!balloon) {
    // Without its frame image the balloon was never made, so it never freed the table.
    std::unique_ptr<text_table_t> discarded(owned);
    return nullptr;
  }
  return std::shared_ptr<CBalloon>(std::move(balloon));
}

}  // namespace velkor::camp
