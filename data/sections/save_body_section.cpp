/*
 * Adds the entry before encoding and fills in its size from the body's growth: 40 bytes appended
 * to a 100-byte body give {100, 40}.
 */
#include "data/sections/save_body_section.h"

bool AppendGameDataSection(std::vector<uint8_t>& body, std::vector<section_entry_t>& sections,
                           bool (*encode)(std::vector<uint8_t>& body)) {
  const uint32_t offset = static_cast<uint32_t>(body.size());
  sections.push_back({offset, 0});
  encode(body);
  sections.back().size = static_cast<uint32_t>(body.size()) - offset;
  return true;
}
