#pragma once
// The glyph and kerning tables of an image font, built once per font id from the image font
// table and kept for the life of the process.
#include <cstdint>
#include <map>
#include <vector>

#include "vlib/records/fld_table_records.h"

namespace velkor::widget {

struct image_font_tables_t {
  // Indexed by code; slots without an entry are zero.
  std::vector<charcodeinf_t::entry_t> glyphs;
  // First code, then second code, to the kerning value.
  std::map<int32_t, std::map<int32_t, float>> kerning;

  // The kerning between two codes, 0 without an entry.
  float kerning_between(int32_t first, int32_t second) const;
};

// The tables of a font id; a font id without records gives shared empty tables.
const image_font_tables_t& image_font_tables(int32_t font_id);

}  // namespace velkor::widget
