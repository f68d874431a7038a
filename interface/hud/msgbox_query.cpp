/*
 * Asks a yes-or-no question in a menu box and turns the outcome into one bool for the caller.
 * Choosing a row, cancelling and the two keys all pass through the menu's decide and cancel hooks;
 * the keys get there as inputs injected into the menu. The hooks settle the answer and close the
 * box, and on_suicide hands the answer on. It starts as false, and only a decide on a row with a
 * yes payload changes it.
 */
#include "interface/hud/msgbox_query.h"

#include <string>
#include <utility>

#include "battle_records/bt_text.h"
#include "device/input/input_application.h"
#include "device/input/input_bindings.h"
#include "scene/core/core.h"
#include "widget/list_menu.h"

namespace velkor::Interface {
namespace {

constexpr std::uint32_t kQuestionColour = 0xff00ffffu;
constexpr std::int64_t kYesPayload = 1;
constexpr std::uint32_t kYesKey = 0x59;
constexpr std::uint32_t kNoKey = 0x4E;

std::string narrow(const basic_string_t<char>& text) { return std::string(text.c_str(), text.length()); }

// Anything but a nonzero integer counts as no: a null payload, another type or a zero. The yes row
// carries 1 and the no row an empty value.
bool is_yes_payload(const any::CAny* payload) {
  if (payload == nullptr) return false;
  if (payload->type() == any::CAny::int_type) return payload->int_value() != 0;
  if (payload->type() == any::CAny::uint_type) return payload->uint_value() != 0;
  return false;
}

}  // namespace

std::shared_ptr<query_msgbox_t> query_msgbox_t::create(core::core_t* core, const basic_string_t<char>& question,
                                                       const basic_string_t<char>& yes_text, on_answer_t on_answer,
                                                       bool default_yes) {
  return pre_shared::make<query_msgbox_t>(core, question, yes_text, std::move(on_answer), default_yes);
}

std::shared_ptr<query_msgbox_t> query_msgbox_t::create(core::core_t* core, const basic_string_t<char>& question,
                                                       on_answer_t on_answer, bool default_yes) {
  return create(core, question, basic_string_t<char>(), std::move(on_answer), default_yes);
}

query_msgbox_t::query_msgbox_t(std::weak_ptr<query_msgbox_t> self, core::core_t* core,
                               const basic_string_t<char>& question, const basic_string_t<char>& yes_text,
                               on_answer_t on_answer, bool default_yes)
    : pre_shared::enable_pre_shared_from_this<query_msgbox_t>(std::move(self)),
      core(core),
      default_yes(default_yes),
      on_answer(std::move(on_answer)) {
  menu = make_msgbox_menu();
  menu->add_text_item(narrow(question), kQuestionColour);
  menu->add_row(2, narrow(yes_text.empty() ? get_bt_text(0, 1) : yes_text), any::CAny(kYesPayload),
                msgbox_row_colour, 0);
  menu->add_row(2, narrow(get_bt_text(0, 2)), any::CAny(), msgbox_row_colour, 0);
  // The index counts the selectable rows and leaves out the question above them, so yes is 0 and
  // no is 1.
  menu->pending_cursor = default_yes ? 0 : 1;
  // The menu may outlive the box by the rest of the input pass that closed it.
  const std::weak_ptr<query_msgbox_t> weak = weak_this;
  // The box holds the menu and the menu holds these hooks, so capturing a strong pointer would
  // keep both alive in a cycle.
  menu->on_cancel = [weak](const inputter::state_t& state, const widget::menu::menu_t::Item*, const any::CAny*,
                           bool) {
    if (const std::shared_ptr<query_msgbox_t> box = weak.lock()) close_msgbox(*box->core, state, *box);
    return true;
  };
  menu->on_decide = [weak](const inputter::state_t& state, const widget::menu::menu_t::Item*,
                           const any::CAny* payload, bool) {
    if (const std::shared_ptr<query_msgbox_t> box = weak.lock()) {
      // Has to come before close_msgbox, since on_suicide reads the answer for both the sound and
      // the callback.
      if (is_yes_payload(payload)) box->answer = true;
      close_msgbox(*box->core, state, *box);
    }
    return true;
  };
  menu->grid->on_advance = [weak](widget::menu::menu_t::Grid&, double) {
    if (const std::shared_ptr<query_msgbox_t> box = weak.lock()) box->take_yes_no_keys();
  };
  show_msgbox_menu(*core, *menu);
  core->owned->attach(weak_this.lock());
}

query_msgbox_t::~query_msgbox_t() = default;

void query_msgbox_t::take_yes_no_keys() {
  const bool yes = inputter::key_pushed(kYesKey);
  // Yes is tested first, so it wins when both keys are pushed together.
  if (!yes && !inputter::key_pushed(kNoKey)) return;
  // While the grid is inactive a press injects nothing and the key state is left unsynchronised.
  if (!menu || !menu->grid->IsActive()) return;
  if (yes) {
    // The cursor goes to the yes row first, then the menu decides there.
    menu->injected.push_back({menu2::INPUT_DECIDE, 0, 0});
  } else {
    // Cancel needs no row: its hook leaves the answer at its initial false, which is the no.
    menu->injected.push_back({menu2::INPUT_CANCEL, 0, widget::menu::menu_t::kNoCursor});
  }
  // The press is not seen again by the next poll's readers.
  DIApplication::SyncKeyState(false);
}

void query_msgbox_t::on_suicide(bool forced) {
  // A forced end gives the caller no answer at all, not a no.
  if (forced) return;
  play_msgbox_close(answer);
  if (on_answer) on_answer(answer);
}

}  // namespace velkor::Interface
