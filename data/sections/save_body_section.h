#pragma once
// The save writer's step that records where the game data lies in a save body.
#include <cstdint>
#include <vector>

#include "data/sections/game_data_block.h"

// One section of a save body: its byte offset from the start of the body and its length.
struct section_entry_t {
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Appends a section entry for the block that `encode` appends to the body.
bool AppendGameDataSection(std::vector<uint8_t>& body, std::vector<section_entry_t>& sections,
                           bool (*encode)(std::vector<uint8_t>& body));

inline bool AppendGameDataSection(std::vector<uint8_t>& body,
                                  std::vector<section_entry_t>& sections) {
  return AppendGameDataSection(body, sections, EncodeGameDataBlock);
}
