/*
 * Runs a short menu with two record lists and a close command. open_record_menu makes the node and
 * builds it over the parent; each command row carries its code as payload, which decide reads back
 * to open a list on top or to cancel. The balloon handle is held for as long as the node lives.
 */
#include "camp/menu/record_menu.h"

#include <string>

#include "battle_records/bt_text.h"
#include "camp/items/itemlike_menu.h"
#include "camp/items/record_book_rows.h"
#include "camp/menu/itemlike_submenu.h"
#include "camp/options/config_menu.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "scene/node/pre_shared.h"
#include "widget/list_menu.h"

namespace velkor::camp {
namespace {

constexpr int kRecordCommandStyle = 20;
constexpr uint32_t kRecordCaptionColour = 0xff00ffffu;
constexpr uint32_t kRecordCommandColour = 0xffffffffu;

}  // namespace

record_menu_t::record_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path)
    : menu_node_t(std::move(self), system, parent_path) {
  if (system != nullptr && system->balloon_viewer()) balloon_ = system->balloon_viewer()->show();
  // Worked out once, while this node has no widget of its own, so the search finds a menu further
  // up the path. Rebuilds reuse the stored point and do not drift.
  position_ = child_position();
}

record_menu_t::~record_menu_t() { balloon_.reset(); }

void record_menu_t::build() {
  open_menu_at(kRecordCommandStyle, position_, -1, -1.0f, 0,
               [this](widget::menu::menu_t& list, cursor_memory_t& cursor) { add_rows(list, cursor); });
}

void record_menu_t::add_rows(widget::menu::menu_t& list, cursor_memory_t&) {
  list.set_icon_sheet("battle\\bt_icons16");
  list.add_text_item(std::string(get_bt_text(0, kCaption).c_str()), kRecordCaptionColour);
  for (const int32_t code : {kRaceList, kRecordBook, kClose})
    list.add_row(0, std::string(get_bt_text(0, code).c_str()), any::CAny(int64_t{code}), kRecordCommandColour, 0);
}

void record_menu_t::decide(const item_t*, const any::CAny& payload, const inputter::state_t& state, bool flag) {
  switch (command_id_of(payload)) {
    case kClose:
      cancel(state, flag);
      return;
    case kRaceList:
    case kRecordBook: {
      const int32_t code = command_id_of(payload);
      const auto kind = code == kRaceList ? record_list_kind::races : record_list_kind::book;
      // The row is highlighted only when the list really opened.
      if (open_item_list(*this, make_record_list(system, kind), state)) highlight_row(*this, code);
      return;
    }
    default:
      // Any other code is refused with a sound and the menu stays open.
      play_sound("se003");
      return;
  }
}

void record_menu_t::describe(const item_t* item, held_list_t& held) { describe_code(system, *this, item, held); }

bool open_record_menu(menu_node_t& parent, const inputter::state_t& state) {
  const bool opened = parent.open_child(state, [&parent]() -> std::shared_ptr<menu_node_t> {
    auto menu = pre_shared::make<record_menu_t>(parent.system, parent.path);
    // Must happen inside the maker: open_child checks for the widget right after it and takes a
    // child without one as failed.
    menu->build();
    return menu;
  });
  play_sound(opened ? "se001" : "se003");
  return opened;
}

}  // namespace velkor::camp
