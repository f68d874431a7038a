/*
 * Keeps a three-row money caption in step with the newest change record that a caller still holds.
 * change() hands out the record and keeps a weak reference, show() rebuilds the rows and registers
 * them with the shared caption panel under a fresh key, and advance() notices when the shown
 * record has been dropped. Releasing the keys in shown_keys_ is what takes an older caption down.
 */
#include "camp/panel/dynamic_money_viewer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "battle_records/bt_text.h"
#include "camp/panel/panel_constants.h"
#include "camp/system/camp_system.h"

namespace velkor::camp {

namespace {

constexpr int32_t kRowLabels[3] = {kMoneyLabelText, 106, 107};
constexpr uint32_t kValueWidth = 100;

int32_t next_money_serial() {
  static int32_t counter = 0;
  return ++counter;
}

}  // namespace

string_t change_text(int32_t delta) {
  const D3DCOLOR colour = delta > 0   ? dynamic_money_viewer_t::kGainColour
                          : delta < 0 ? dynamic_money_viewer_t::kLossColour
                                      : dynamic_money_viewer_t::kNoChangeColour;
  string_t text;
  // The 06 is a minimum width, so all eight colour digits appear: -250 gives [ffff796a]250.
  // Negating as unsigned avoids signed overflow for INT32_MIN.
  text.format("[%06x]%d", colour, delta < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(delta)) : delta);
  return text;
}

int32_t previewed_amount(int32_t amount, int32_t delta) {
  // What the change would leave: the stored amount never goes below 0.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{amount} + delta, 0, INT32_MAX));
}

string_t result_text(int32_t value) {
  string_t text;
  text.format("[%06x]%d", dynamic_money_viewer_t::kResultColour, value);
  return text;
}

dynamic_money_viewer_t::dynamic_money_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system, int32_t source,
                                               bool show_now)
    : money_viewer_t(std::move(self), system, source) {
  for (int32_t row = 0; row < 3; ++row)
    rows_[row] = {caption_item_t{get_bt_text(0, kRowLabels[row]), kMoneyLabelWidth, -1},
                  caption_item_t{string_t(), kValueWidth, 1}};
  // Shares ownership through weak_this but points at the advancer base of this object.
  system.advancers->insert(std::shared_ptr<advancer::node_t>(weak_this.lock(), this));
  if (show_now) show();
}

dynamic_money_viewer_t::~dynamic_money_viewer_t() {
  changes_.clear();
  shown_keys_.clear();
  holds.clear();
  rows_.clear();
}

void dynamic_money_viewer_t::set_amount(int32_t value) { set_money_amount(source, value); }

std::shared_ptr<void> dynamic_money_viewer_t::change(int32_t delta) {
  drop_dead_ends(changes_);
  auto money = std::make_shared<money_t>(money_t{next_money_serial(), delta});
  changes_.push_back(money);
  show();
  return money;
}

void dynamic_money_viewer_t::show() {
  build_rows();
  std::shared_ptr<captions_i> captions = shared_captions();
  if (!captions) return;
  // The key's life matters, not its number. build_rows() has released the old key by now, so
  // show_lines() pops that group, if it is the last, before adding this one.
  auto key = std::make_shared<int32_t>(1);
  captions->show_lines(rows_, key, false);
  shown_keys_.push_back(std::move(key));
}

void dynamic_money_viewer_t::build_rows() {
  while (!changes_.empty()) {
    if (std::shared_ptr<money_t> newest = changes_.back().lock()) {
      // advance_money() compares this serial to tell whether the shown change is still the newest.
      shown_serial_ = newest->serial;
      break;
    }
    changes_.pop_back();
  }
  // The previous caption's key goes at the end of this step, so the panel drops it.
  std::vector<std::shared_ptr<void>> previous = std::move(shown_keys_);
  shown_keys_.clear();
  const int32_t amount = this->amount();
  string_t value;
  value.format("%d", amount);
  string_t change, result;
  if (!changes_.empty()) {
    if (std::shared_ptr<money_t> newest = changes_.back().lock()) {
      change = change_text(newest->delta);
      result = result_text(previewed_amount(amount, newest->delta));
    }
  }
  rows_[0][1] = caption_item_t{value, kValueWidth, 1};
  rows_[1][1] = caption_item_t{change, kValueWidth, 1};
  rows_[2][1] = caption_item_t{result, kValueWidth, 1};
}

void dynamic_money_viewer_t::advance(const inputter::state_t& state) { advance_money(state); }

void dynamic_money_viewer_t::advance_money(const inputter::state_t& state) {
  if (!state.running || changes_.empty()) return;
  while (!changes_.empty() && changes_.back().expired()) changes_.pop_back();
  // Dropping an older record changes nothing while the newest is the one on show. Once none is
  // left, show() runs to blank the change and result rows.
  if (!changes_.empty()) {
    std::shared_ptr<money_t> newest = changes_.back().lock();
    if (newest->serial == shown_serial_) return;
  }
  show();
}

}  // namespace velkor::camp
