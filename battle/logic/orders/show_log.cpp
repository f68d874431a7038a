#include "battle/logic/orders/show_log.h"

#include <utility>

#include "vlib/kept_spares.h"

namespace velkor::battle::logic {
namespace {

struct kept_log_line_t {
  ~kept_log_line_t() { give_back_spare(std::move(text)); }
  std::string text;
};

}  // namespace

log_text_t pooled_log_text(std::string_view text) {
  const std::shared_ptr<kept_log_line_t> line = act::make_pooled_order<kept_log_line_t>();
  line->text = take_spare<std::string>();
  line->text.assign(text);
  return log_text_t(line, &line->text);
}

}  // namespace velkor::battle::logic
