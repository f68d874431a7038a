/*
 * Adds a second set of columns to the money caption while some caller holds a target, and hides
 * them when none lives. targets_ and youkon_changes_ are weak lists with the newest in front;
 * show() reaches build_rows(), which picks the target, looks up its change and fills the extra
 * cells. advance() polls the shown target and change for expiry, because nothing announces their
 * release.
 */
#include "camp/panel/dynamic_youkon_viewer.h"

#include "battle_records/bt_text.h"
#include "camp/panel/panel_constants.h"

namespace velkor::camp {

namespace {

constexpr uint32_t kYoukonWidth = 40;
constexpr uint32_t kSpacerWidth = 40;

}  // namespace

dynamic_youkon_viewer_t::dynamic_youkon_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system)
    : dynamic_money_viewer_t(std::move(self), system, money_from_ivalue, false) {
  // Cells 2 to 4 become spacer, label and value. The base was told not to show, since its
  // constructor would run its own build_rows(); show() waits for these cells.
  for (auto& [line, row] : rows_) {
    row.push_back(caption_item_t{string_t(), 0, 1});
    row.push_back(caption_item_t{string_t(), 0, -1});
    row.push_back(caption_item_t{string_t(), kYoukonWidth, 1});
  }
  show();
}

dynamic_youkon_viewer_t::~dynamic_youkon_viewer_t() {
  shown_change_.reset();
  shown_target_.reset();
  targets_.clear();
  youkon_changes_.clear();
}

std::shared_ptr<int32_t> dynamic_youkon_viewer_t::current_target() const {
  // The first live entry is the newest, so releasing it brings the previous target back.
  for (const std::weak_ptr<int32_t>& entry : targets_)
    if (std::shared_ptr<int32_t> target = entry.lock()) return target;
  return nullptr;
}

std::shared_ptr<dynamic_youkon_viewer_t::modify_t> dynamic_youkon_viewer_t::find_change(int32_t key) const {
  if (key == 0) return nullptr;
  for (const std::weak_ptr<modify_t>& entry : youkon_changes_) {
    std::shared_ptr<modify_t> change = entry.lock();
    // Compares the numbers, not the pointers, so a change also applies to another target of equal
    // value.
    if (change && change->target && *change->target == key) return change;
  }
  return nullptr;
}

std::shared_ptr<int32_t> dynamic_youkon_viewer_t::push_target(std::shared_ptr<int32_t> target, bool show_now) {
  drop_dead_ends(targets_);
  if (target) {
    targets_.push_front(target);
    if (show_now) show();
  }
  return target;
}

std::shared_ptr<dynamic_youkon_viewer_t::modify_t> dynamic_youkon_viewer_t::push_change(
    std::shared_ptr<modify_t> change) {
  drop_dead_ends(youkon_changes_);
  if (change) {
    // The target goes in without a redraw, so that the one show() below finds target and change
    // together.
    push_target(change->target, false);
    youkon_changes_.push_front(change);
    show();
  }
  return change;
}

std::shared_ptr<dynamic_youkon_viewer_t::modify_t> dynamic_youkon_viewer_t::change_pool(int32_t delta) {
  // The record becomes the target's owner, so releasing it ends both.
  auto target = std::make_shared<int32_t>(kPoolTarget);
  return push_change(std::make_shared<modify_t>(modify_t{delta, std::move(target)}));
}

void dynamic_youkon_viewer_t::build_rows() {
  std::shared_ptr<int32_t> target = current_target();
  if (!target || *target == 0) {
    has_target_ = false;
    has_change_ = false;
    dynamic_money_viewer_t::build_rows();
    // The base fills cell 1 alone; width 0 makes the caption panel skip the others.
    for (auto& [line, row] : rows_)
      for (size_t cell = 2; cell < row.size(); ++cell) row[cell].width = 0;
    return;
  }
  has_target_ = true;
  shown_target_ = target;
  dynamic_money_viewer_t::build_rows();
  const bool pool = *target == kPoolTarget;
  const string_t label = pool ? get_bt_text(0, kYoukonLabelText) : string_t();
  const int32_t value = pool ? youkon_pool() : 0;
  const uint32_t label_width = pool ? kMoneyLabelWidth : 0;
  string_t youkon;
  youkon.format("%d", value);
  string_t change, result;
  if (std::shared_ptr<modify_t> found = find_change(*target)) {
    change = change_text(found->delta);
    result = result_text(previewed_amount(value, found->delta));
    has_change_ = true;
    shown_change_ = found;
  } else {
    has_change_ = false;
  }
  rows_[0][3].text = label;
  rows_[0][4] = caption_item_t{youkon, kYoukonWidth, 1};
  rows_[1][4] = caption_item_t{change, kYoukonWidth, 1};
  rows_[2][4] = caption_item_t{result, kYoukonWidth, 1};
  for (auto& [line, row] : rows_) {
    row[2].width = kSpacerWidth;
    row[3].width = label_width;
  }
}

void dynamic_youkon_viewer_t::advance(const inputter::state_t& state) {
  advance_money(state);
  if (!state.running) return;
  // An unset weak pointer also counts as expired, so without the flags this would redraw on each
  // running step.
  if ((has_target_ && shown_target_.expired()) || (has_change_ && shown_change_.expired())) show();
}

}  // namespace velkor::camp
