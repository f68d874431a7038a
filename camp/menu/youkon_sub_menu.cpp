/*
 * Runs one companion's command menu, in which a row's payload is at once the command and the text
 * id of its caption. Moving the cursor passes the payload to describe_payload, which previews the
 * outcome; deciding a row opens the distribute menu, starts a withdrawal or closes. A withdrawal
 * asks a question first, and the callback handed over with it changes the companion's record and
 * the player's stock. make_youkon_sub_menu builds the menu right after making it and returns it
 * only if it attached.
 */
#include "camp/menu/youkon_sub_menu.h"

#include <algorithm>
#include <array>
#include <string>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_text.h"
#include "camp/describe/describe_valet.h"
#include "camp/items/valets_menu.h"
#include "camp/menu/confirm_valet_change.h"
#include "camp/menu/distribute_menu.h"
#include "camp/menu/notice_opener.h"
#include "camp/menu/youkon_menu.h"
#include "camp/panel/dynamic_youkon_viewer.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"
#include "data/party/youkon.h"
#include "data/sections/game_variables.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {
namespace {

constexpr int kCommandMenuKind = 25;
constexpr int32_t kShiftLeft = -40;
constexpr uint32_t kDistributeColour = 0xffffff00u;
constexpr int32_t kWithdrawQuestion = 148;
constexpr int32_t kNothingToWithdraw = 152;
// The step array has the indices 0 to 3, so 4 points at none of them as the last one changed.
constexpr int32_t kNoLastYoukonStep = 4;
constexpr uint32_t kYoukonStockVariable = 4;

std::string youkon_command_text(int32_t id) { return get_bt_text(0, id).c_str(); }

// The menu callbacks pass the row as const, so the cast is needed to colour it. A null row is
// skipped.
void mark_decided_row(const menu2::CMenu2Item* item) {
  if (item != nullptr) const_cast<menu2::CMenu2Item*>(item)->SetHighlightColor();
}

}  // namespace

youkon_sub_menu_t::youkon_sub_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path,
                                     int32_t race, menu_point_t position)
    : menu_node_t(std::move(self), system, parent_path), race(race), position(position) {}

void youkon_sub_menu_t::build() {
  open_menu_at(kCommandMenuKind, position, -1, -1.0f, 0, [this](widget::menu::menu_t& menu, cursor_memory_t&) {
    menu.add_row(0, youkon_command_text(kDistribute), any::CAny(kDistribute), kDistributeColour, 0);
    // At a total of 0 only the colour changes: the payload stays kWithdraw, and ask_withdrawal
    // answers that case with a notice.
    menu.add_row(0, youkon_command_text(kWithdraw), any::CAny(kWithdraw),
                 enabled_colour(data::get_valet_youkon(race, data::kYoukonSum) > 0), 0);
    menu.add_row(0, youkon_command_text(kClose), any::CAny(kClose), 0xffffffffu, 0);
  });
}

void youkon_sub_menu_t::describe(const item_t* item, held_list_t& held) {
  const any::CAny* payload = item != nullptr && menu() ? menu()->row_payload(*item) : nullptr;
  if (payload == nullptr || payload->type() != any::CAny::int_type) return;
  describe_payload(static_cast<int32_t>(payload->int_value()), held);
}

void youkon_sub_menu_t::describe_payload(int32_t payload, held_list_t& held) {
  if (system == nullptr) return;
  const int32_t* values = data::get_valet_youkons(race);
  if (payload == kWithdraw) {
    money_viewer_t* money = system->money_viewer().get();
    // The two casts are tested apart, so each preview appears only on a panel that supports it,
    // and a null panel adds neither. The money change is 0 because a withdrawal costs nothing.
    if (dynamic_cast<dynamic_money_viewer_t*>(money) != nullptr) held.push_back(money->change(0));
    if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(money))
      held.push_back(youkon->change_pool(data::get_valet_youkon(race, data::kYoukonSum)));
    if (system->balloon_viewer() && system->io() != nullptr) {
      // The sheet takes changes, not results, so each value is negated: kinds holding 5, 3 and 2
      // are shown as steps of -5, -3 and -2.
      const std::array<int32_t, 4> taken = {-values[0], -values[1], -values[2], -values[3]};
      if (std::shared_ptr<void> sheet = describe_valet_youkon_step(*system->balloon_viewer(), *system->io(), system,
                                                                   race, taken, kNoLastYoukonStep, 0))
        held.push_back(std::move(sheet));
    }
  } else if (payload == kDistribute) {
    append_youkon_entries(held, system, race, values);
  } else if (system->balloon_viewer()) {
    held.push_back(describe_text_id(*system->balloon_viewer(), payload));
  }
}

void youkon_sub_menu_t::decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool) {
  // A payload that is not an integer becomes 0, which matches no command and ends in the refusal
  // sound.
  const int64_t id = payload.type() == any::CAny::int_type ? payload.int_value() : 0;
  switch (id) {
    case kClose: {
      play_sound("se002");
      apply_result(result_none, state);
      close();
      return;
    }
    case kDistribute:
      if (open_distribute(state)) {
        mark_decided_row(item);
        play_sound("se001");
        apply_result(result_none, state);
      } else {
        play_sound("se003");
      }
      return;
    case kWithdraw:
      ask_withdrawal(item);
      return;
    default:
      play_sound("se003");
      return;
  }
}

void youkon_sub_menu_t::ask_withdrawal(const item_t* item) {
  if (data::get_valet_youkon(race, data::kYoukonSum) > 0) {
    mark_decided_row(item);
    // The answer comes through a callback that may outlive this menu. The weak pointer neither
    // keeps the menu alive nor lets the callback use it once it is gone.
    std::weak_ptr<node_t> weak = weak_this;
    confirm_valet_change(*this, race, kWithdrawQuestion, [weak] {
      if (auto alive = std::dynamic_pointer_cast<youkon_sub_menu_t>(weak.lock())) alive->withdraw_youkon();
    }, false);
    return;
  }
  std::weak_ptr<node_t> weak = weak_this;
  open_notice(youkon_command_text(kNothingToWithdraw), [weak] {
    if (std::shared_ptr<node_t> alive = weak.lock()) alive->refresh();
  }, 0.0);
  play_sound("se003");
}

bool youkon_sub_menu_t::open_distribute(const inputter::state_t& state) {
  return open_child(state, [this] { return make_distribute_menu(*this, race); });
}

void youkon_sub_menu_t::withdraw_youkon() {
  play_sound("ef098");
  data::valet_record_t* record = race != 0 ? data::find_valet(race) : nullptr;
  if (record == nullptr) return;
  // Summed in 64 bits so that three large values cannot overflow. The sum must be taken before the
  // next line clears the kinds.
  const int64_t total = int64_t{record->youkon[1]} + record->youkon[2] + record->youkon[3];
  record->youkon[1] = record->youkon[2] = record->youkon[3] = 0;
  if (total == 0) return;
  // Clamped before it is narrowed to 32 bits. With a stock of 90, a limit of 100 and 25 withdrawn,
  // the sum 115 is stored as 100 and 15 are lost.
  const int64_t stock = int64_t{data::get_signed(kYoukonStockVariable)} + total;
  data::set_player_youkon(static_cast<int32_t>(std::clamp<int64_t>(stock, 0, data::get_player_youkon_limit())));
}

std::shared_ptr<menu_node_t> make_youkon_sub_menu(menu_node_t& parent, int32_t race, menu_point_t row) {
  menu_point_t position = row;
  // kUnset marks a missing coordinate; shifting it would turn it into an ordinary number. A real x
  // of 300 becomes 260.
  if (position.x != menu_point_t::kUnset) position.x += kShiftLeft;
  auto made = pre_shared::make<youkon_sub_menu_t>(parent.system, parent.path, race, position);
  made->build();
  return made->attached ? made : nullptr;
}

}  // namespace velkor::camp
