/*
 * Opens message boxes on the current battle and returns them as untyped pointers, so callers need
 * not know the box classes.
 */
#include "interface/hud/msgbox_openers.h"

#include <utility>

#include "battle/core/system.h"
#include "interface/hud/msgbox_notice.h"
#include "interface/hud/msgbox_query.h"

namespace velkor::Interface {

std::shared_ptr<void> open_battle_notice(const std::string& text) {
  battle::system_t* system = battle::current_system();
  if (system == nullptr) return nullptr;
  // The empty callback means that nobody is told when this notice closes.
  return notice_msgbox_t::create(system, basic_string_t<char>(text), {}, 0.0f);
}

std::shared_ptr<void> open_battle_question(const std::string& question, const std::string& yes_text,
                                           std::function<void(bool yes)> answered) {
  battle::system_t* system = battle::current_system();
  // The callback is not called in this case, so a caller waiting for an answer has to check for
  // null.
  if (system == nullptr) return nullptr;
  return query_msgbox_t::create(system, basic_string_t<char>(question), basic_string_t<char>(yes_text),
                                std::move(answered), true);
}

}  // namespace velkor::Interface
