/*
 * Each constructor formats its line from the amounts of that moment and hands it to the caption
 * panel with a fresh key. The key goes into the base's holds, so the caption's life is tied to the
 * viewer's without a destructor here.
 */
#include "camp/panel/static_money_viewers.h"

#include "battle_records/bt_text.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "camp/panel/panel_constants.h"

namespace velkor::camp {

namespace {

// Shows the line as the panel's caption for as long as the viewer keeps the key.
void show_line(system_t& system, const string_t& line, std::vector<std::shared_ptr<void>>& holds) {
  auto key = std::make_shared<int32_t>(0);
  // The key is kept only when show_caption returns true; otherwise it dies at the end of this
  // function.
  if (system.io()->show_caption(line, key, true)) holds.push_back(std::move(key));
}

}  // namespace

string_t static_money_line(int32_t source) {
  // Every source but money_from_ivalue takes the item label, kotodama and unknown numbers
  // included.
  const int32_t label = source == money_from_ivalue ? kMoneyLabelText : kItemMoneyLabelText;
  string_t line;
  line.format("%s %d", get_bt_text(0, label).c_str(), money_amount(source));
  return line;
}

string_t static_youkon_line() {
  const int32_t pool = youkon_pool();
  string_t line;
  line.format("%s %d  %s %d", get_bt_text(0, kMoneyLabelText).c_str(), money_amount(money_from_ivalue),
              get_bt_text(0, kYoukonLabelText).c_str(), pool);
  return line;
}

static_money_viewer_t::static_money_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system)
    : money_viewer_t(std::move(self), system, money_from_ivalue) {
  show_line(system, static_money_line(source), holds);
}

static_youkon_viewer_t::static_youkon_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system)
    : money_viewer_t(std::move(self), system, money_from_ivalue) {
  show_line(system, static_youkon_line(), holds);
}

}  // namespace velkor::camp
