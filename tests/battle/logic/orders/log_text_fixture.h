#pragma once
// Log texts for the appender and maker tests, and the event serial put back after a test.
#include <cstdint>
#include <memory>
#include <string>

#include "battle/act/order.h"
#include "battle/logic/orders/show_log.h"

namespace rules_test {

struct EventSerialGuard {
  std::int64_t saved = velkor::battle::act::event_serial();
  ~EventSerialGuard() { velkor::battle::act::event_serial() = saved; }
};

inline velkor::battle::logic::log_text_t Text(const char* text) {
  return std::make_shared<const std::string>(text);
}

}  // namespace rules_test
