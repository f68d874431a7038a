#pragma once
// A battle-log message made into the narrow text a log suborder carries.
#include <memory>
#include <string>

#include "battle_records/bt_text.h"
#include "battle/logic/orders/show_log.h"

namespace velkor::battle::logic {

inline log_text_t message_line(const bt_message_t& message) {
  return std::make_shared<const std::string>(to_narrow_text(message).c_str());
}

}  // namespace velkor::battle::logic
