/*
 * Copies a log line's characters into a pooled string, so the caller's view need not outlive the
 * call.
 */
#include "battle/logic/orders/show_log.h"

#include <string>

#include "vlib/kept_spares.h"

namespace velkor::battle::logic {

log_text_t pooled_log_text(std::string_view text) {
  const std::shared_ptr<std::string> line = make_shared_spare<std::string>(act::order_pool());
  line->assign(text);
  return line;
}

}  // namespace velkor::battle::logic
