// The battle's notices as battle code posts them: a notice box on the battle's core.
#include "interface/hud/msgbox_notice.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

// The options of a posted message place nothing: the box stays centred.
std::shared_ptr<void> view_facade_t::notice_box(const std::string& text, std::int32_t) {
  if (view->core == nullptr) return nullptr;
  return notice_msgbox_t::create(view->core, basic_string_t<char>(text), {}, 0.0f);
}

}  // namespace velkor::Interface
