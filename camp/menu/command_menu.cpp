#include "camp/menu/command_menu.h"

#include "battle_records/bt_text.h"
#include "camp/facility/facilitator.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/stand_in_lists.h"
#include "camp/system/camp_system.h"
#include "camp/system/camp_sound.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {
namespace {

constexpr int kCommandRowFlags = 0x200;

}  // namespace

void command_menu_t::build() {
  auto* commands = dynamic_cast<command_facilitator_t*>(facility);
  open_default_menu([this, commands](widget::menu::menu_t& menu, cursor_memory_t&) {
    if (commands == nullptr || io == nullptr) return;
    commands->list_commands(*io, false, [&menu](int32_t id, bool enabled, uint32_t colour) {
      const int32_t payload = enabled ? id : -id;
      menu.add_row(0, std::string(get_bt_text(0, id).c_str()), any::CAny(payload), colour, kCommandRowFlags);
    });
  });
}

void command_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  const int64_t id = payload.type() == any::CAny::int_type ? payload.int_value() : 0;
  if (id == kBack) {
    cancel(state, flag);
    return;
  }
  if (id >= 1 && system != nullptr) {
    if (std::unique_ptr<itemlike_plugin_t> list = make_stand_in_list(*system, static_cast<int32_t>(id))) {
      open_item_list(*this, std::move(list), state);
      return;
    }
  }
  play_sound("se003");
}

std::shared_ptr<command_menu_t> make_command_menu(system_t& system) {
  std::shared_ptr<command_menu_t> menu = pre_shared::make<command_menu_t>(&system, node_t::path_t{});
  menu->build();
  if (!menu->menu()) return nullptr;
  return menu;
}

}  // namespace velkor::camp
