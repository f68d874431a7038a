#pragma once
// Balloon sheets of plain texts: a title over a body, and a command's name over its help.
#include <cstdint>
#include <memory>

#include "vlib/text/basic_string.h"

namespace velkor::camp {

class balloon_viewer_t;

// The sheet stays in the balloon while the returned handle lives.
std::shared_ptr<void> describe_text_pair(balloon_viewer_t& viewer, const string_t& title, const string_t& body,
                                         bool title_ruby, bool body_ruby);
// Text 0/id over entry 1 of its text array.
std::shared_ptr<void> describe_text_id(balloon_viewer_t& viewer, int32_t id);

}  // namespace velkor::camp
