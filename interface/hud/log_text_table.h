#pragma once
// The table that interns battle-log texts, so that equal lines share one counted string.
#include <cstddef>
#include <unordered_set>

#include "vlib/text/basic_string.h"

namespace velkor::Interface {

struct log_text_hash_t {
  std::size_t operator()(const basic_string_t<char>& text) const noexcept { return text.hash(); }
};

using log_text_table_t = std::unordered_set<basic_string_t<char>, log_text_hash_t>;

}  // namespace velkor::Interface
