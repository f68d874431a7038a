/*
 * Builds the lists for commands 45, 46 and 47 and carries out their moves between the bag, the
 * storage and the delivery box. make_storage_list chooses the shown list and the destination,
 * make_data turns a record into a row that knows both, and deciding that row moves pieces through
 * the system's io and asks for a refresh. The delivery box also gets a row that sends its contents
 * to the storage. That row runs a trial first, puts a question to the player and changes the lists
 * only after a yes.
 */
#include "camp/menu/storage_menus.h"

#include <string>

#include "battle_records/bt_text.h"
#include "camp/items/itemlike_menu.h"
#include "camp/menu/menu_dialogs.h"
#include "camp/menu/notice_opener.h"
#include "camp/menu/row_menus.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "vlib/log.h"
#include "widget/list_menu.h"

namespace velkor::camp {
namespace {

// The three name constants serve twice: as the command ids that make_storage_list switches on and
// as the text ids of the names in the titles.
constexpr int32_t kEntrustName = 45;
constexpr int32_t kWithdrawName = 46;
constexpr int32_t kDeliveryName = 47;
constexpr int32_t kOtherListFormat = 140;
constexpr int32_t kEntrustFormat = 141;

void notice(int32_t text) { open_notice(get_bt_text(0, text).c_str(), nullptr, 0.0); }

// Reaching the record limit is not enough to block the storage: the trial must also move nothing.
// With 100 records at a limit of 100 and a trial that still moves 3, the result is false. Below
// the limit the trial is skipped.
bool storage_blocked() {
  data::item_list_t& storage = data::storage();
  if (static_cast<int64_t>(storage.records().size()) < storage.limit()) return false;
  return try_receive_all().moved == 0;
}

}  // namespace

int32_t moving_row_t::decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t&, bool) const {
  data::io_t* io = system != nullptr ? system->io() : nullptr;
  // Rows report themselves as enabled whatever the destination can take, so a move that cannot be
  // done is turned down here, with a sound and -1.
  if (io == nullptr || !io->can_move_item(destination, list, index)) {
    play_sound("se003");
    return -1;
  }
  const bool moved = io->move_items(destination, list, index, ctrl_held());
  if (!moved) {
    play_sound("se003");
    return -1;
  }
  play_sound("se001");
  // Rows remember their index in the source list, and a move can shift or remove records, so the
  // list has to be rebuilt before another row is decided.
  return result_refresh;
}

// itemlike_plugin_t is a virtual base, so the most derived class must construct it; the system
// handed to packed_itemlike_plugin_t does not do that.
storage_plugin_t::storage_plugin_t(system_t* system, data::item_list_t* shown, data::item_list_t* destination,
                                   int32_t name_id, int32_t format_id, int32_t describe_mode)
    : itemlike_plugin_t(system),
      packed_itemlike_plugin_t(system, shown),
      destination(destination),
      name_id(name_id),
      format_id(format_id),
      describe_mode(describe_mode) {}

string_t storage_plugin_t::title() {
  // The count of the list the items go to: the storage for entrusting, else the bag.
  data::item_list_t& counted = destination != nullptr ? *destination : data::bag();
  const string_t& format = get_bt_text(0, format_id);
  const string_t& name = get_bt_text(0, name_id);
  const auto count = static_cast<int32_t>(counted.records().size());
  // The format comes from the text data, so its conversions are checked against the arguments, one
  // string and two integers. A mismatch would make the formatting read arguments as the wrong
  // type; the raw text is shown and logged instead.
  if (!data::data_format_fits(format, "sdd") && !data::data_format_fits(format, "suu")) {
    GetLogStream() << "camp\\storage: warning. title format " << format_id << " shown unformatted." << LOG::log_endl;
    return format;
  }
  string_t title;
  title.format(format.c_str(), name.c_str(), count, counted.limit());
  return title;
}

void storage_plugin_t::adjust_position(position_t& position) {
  const menu_point_t centred = centred_list_position(width());
  position = {centred.x, centred.y};
}

std::unique_ptr<itemlike_data_t> storage_plugin_t::make_data(const data::item_t& item, int32_t index) {
  return std::make_unique<moving_row_t>(system, item, list, index, destination, describe_mode);
}

// The destination is the bag, so single rows go there and the title counts the bag, while the
// receive-all row moves to the storage.
delivery_plugin_t::delivery_plugin_t(system_t* system)
    : itemlike_plugin_t(system),
      storage_plugin_t(system, &data::delivery_box(), &data::bag(), kDeliveryName, kOtherListFormat, 1) {}

void delivery_plugin_t::fill(widget::menu::menu_t& widget, itemlike_menu_t& menu) {
  const bool empty = data::delivery_box().records().empty();
  // An empty box ends the test before the trial move is run.
  const bool enabled = !empty && !storage_blocked();
  const std::string label = std::string(command_prefix().c_str()) + get_bt_text(0, kReceiveAll).c_str();
  widget.add_row(2, label, any::CAny::box(command_payload_t{kReceiveAll, enabled}), enabled_colour(enabled), 0);
  // The base adds the records after the receive-all row, which therefore stays on top;
  // visible_rows counts one more for it.
  storage_plugin_t::fill(widget, menu);
}

int32_t delivery_plugin_t::on_decide(velkor::text_id id, bool enabled, const inputter::state_t& state,
                                     itemlike_menu_t& menu, held_handles_t& held) {
  if (id != kReceiveAll) return storage_plugin_t::on_decide(id, enabled, state, menu, held);
  if (!enabled) {
    play_sound("se003");
    // The reason is worked out afresh from the lists as they are now. If neither reason holds any
    // more, the base class handles the decision.
    if (data::delivery_box().records().empty()) {
      notice(179);
    } else if (storage_blocked()) {
      notice(180);
    } else {
      return storage_plugin_t::on_decide(id, enabled, state, menu, held);
    }
    return 0;
  }
  // This one trial picks both texts: 175 and 176 when the box would be emptied, 177 and 178 when
  // something would stay behind.
  const bool all_fit = try_receive_all().empties_box;
  play_sound("se001");
  // The answer can come after the list is gone. A weak pointer does not keep the list alive, and
  // once it has expired the callback moves nothing.
  const std::weak_ptr<itemlike_menu_t> weak = std::dynamic_pointer_cast<itemlike_menu_t>(menu.weak_from_this().lock());
  const std::string text(get_bt_text(0, all_fit ? 175 : 177).c_str());
  const bool asked = menu_dialog_links().query(text.c_str(), "", [weak, all_fit](bool yes) {
    std::shared_ptr<itemlike_menu_t> list = weak.lock();
    if (!list || !yes) return;
    data::storage().modify();
    data::delivery_box().modify();
    int32_t moved = 0;
    data::item_list_t::move_all(data::storage(), data::delivery_box(), moved);
    // The answer does not travel through the return value of on_decide, so the callback refreshes
    // the list itself.
    list->refresh();
    notice(all_fit ? 176 : 178);
  });
  if (!asked) play_sound("se003");
  return 0;
}

receive_all_trial_t try_receive_all() {
  receive_all_trial_t trial;
  trial.empties_box = data::item_list_t::can_move_all(data::storage(), data::delivery_box(), trial.moved);
  return trial;
}

std::unique_ptr<itemlike_plugin_t> make_storage_list(system_t& system, int32_t command_id) {
  switch (command_id) {
    case kEntrustName:
      if (system.io() != nullptr) system.io()->refresh_player();
      return std::make_unique<storage_plugin_t>(&system, &data::bag(), &data::storage(), kEntrustName,
                                                kEntrustFormat, 3);
    case kWithdrawName:
      return std::make_unique<storage_plugin_t>(&system, &data::storage(), &data::bag(), kWithdrawName,
                                                kOtherListFormat, 1);
    case kDeliveryName:
      return std::make_unique<delivery_plugin_t>(&system);
    default:
      return nullptr;
  }
}

}  // namespace velkor::camp
