/*
 * Turns the records of a font id into a glyph vector indexed by code and a nested map of kerning
 * pairs. The first request for a font builds its tables under the lock, and later ones return the
 * stored result. Stored tables are never removed, so a caller may keep the reference after the
 * lock is released.
 */
#include "widget/image_font_tables.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace velkor::widget {

namespace {

constexpr int32_t kKerningCode = -1;
constexpr int32_t kLargestCode = 0xFFFF;

std::unique_ptr<image_font_tables_t> build(int32_t font_id) {
  auto tables = std::make_unique<image_font_tables_t>();
  for (const charcodeinf_t& record : equal_range_by_key<charcodeinf_t>(font_id)) {
    for (const charcodeinf_t::entry_t& entry : record.entries) {
      if (entry.code == kKerningCode) {
        // Two 16-bit codes where a glyph keeps its image id, the value where it keeps its bearing.
        uint16_t codes[2];
        std::memcpy(codes, &entry.image_id, sizeof codes);
        if (codes[0] == 0 && codes[1] == 0) continue;
        tables->kerning[codes[0]][codes[1]] = entry.bearing;
        continue;
      }
      if (entry.code < kKerningCode || entry.code > kLargestCode) {
        LogPrintf("image_font_tables: error. font %d code %d out of range", font_id, entry.code);
        continue;
      }
      // Grows to the largest code seen: code 65 in an empty vector makes 66 slots. A code that
      // comes twice keeps its last entry.
      if (tables->glyphs.size() <= static_cast<size_t>(entry.code)) {
        tables->glyphs.resize(static_cast<size_t>(entry.code) + 1, charcodeinf_t::entry_t{});
      }
      tables->glyphs[static_cast<size_t>(entry.code)] = entry;
    }
  }
  return tables;
}

}  // namespace

float image_font_tables_t::kerning_between(int32_t first, int32_t second) const {
  const auto row = kerning.find(first);
  if (row == kerning.end()) return 0.0f;
  const auto cell = row->second.find(second);
  return cell == row->second.end() ? 0.0f : cell->second;
}

const image_font_tables_t& image_font_tables(int32_t font_id) {
  static std::mutex lock;
  static std::map<int32_t, std::unique_ptr<image_font_tables_t>> fonts;
  static const image_font_tables_t empty;
  std::lock_guard<std::mutex> guard(lock);
  auto found = fonts.find(font_id);
  if (found == fonts.end()) {
    std::unique_ptr<image_font_tables_t> tables = build(font_id);
    // A font without entries isn't stored, so each request for it searches the records again.
    if (tables->glyphs.empty() && tables->kerning.empty()) return empty;
    found = fonts.emplace(font_id, std::move(tables)).first;
  }
  return *found->second;
}

}  // namespace velkor::widget
