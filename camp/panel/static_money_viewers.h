#pragma once
// The money panels that show one line made at construction and never follow changes.
#include <memory>

#include "camp/panel/money_viewer.h"
#include "vlib/text/basic_string.h"

namespace velkor::camp {

// "label amount" of the money (storage and delivery box).
class static_money_viewer_t : public money_viewer_t {
 public:
  static_money_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system);
};

// The money and the player's youkon pool on one line (the camp proper).
class static_youkon_viewer_t : public money_viewer_t {
 public:
  static_youkon_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system);
};

// The caption texts of the two panels.
string_t static_money_line(int32_t source);
string_t static_youkon_line();

}  // namespace velkor::camp
