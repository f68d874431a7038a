#pragma once
// The value words of one key, read by what its tag holds.
#include <string>
#include <vector>

#include "tools/articulated_writer/articulated_description.h"
#include "tools/articulated_writer/attribute_tags.h"

namespace articulated_writer {

// A real that fits a float; false when the word is not one.
bool ReadReal(const std::string& word, float& value);
// A whole number 0 to 2^32 - 1, decimal; false when the word is not one.
bool ReadWhole(const std::string& word, uint32_t& value);

// Reads words[first ...]; false with the reason in `reason`. A cell name is taken as it stands:
// whether the cell exists is the caller's question.
bool ReadKeyValue(KeyValueKind kind, const std::vector<std::string>& words, size_t first, KeyValue& value,
                  std::string& reason);

}  // namespace articulated_writer
