/*
 * Keeps a stack of help sheets and draws the newest live one over a box that fades between
 * opacities. begin_sheet hands out a token, the add methods attach parts to that sheet, and
 * advance notices when the newest sheet changes and builds its widgets. Lifetimes drive the rest:
 * dropping a token retires its sheet, and the handles from open and show undo their effect in
 * their destructors. Retired sheets and text parts are kept for reuse.
 */
#include "camp/panel/balloon_viewer.h"

#include <algorithm>
#include <cmath>

#include "battle_records/bt_config.h"
#include "camp/panel/balloon_lines.h"
#include "camp/panel/balloon_parts.h"
#include "camp/panel/handle_pool.h"
#include "camp/panel/panel_constants.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "widget/balloon_box.h"
#include "widget/user_icon_sheet.h"

namespace velkor::camp {

namespace {

constexpr int32_t kAdvanceOrder = 0x7ffffffb;
constexpr int32_t kOpacityConfig = 223;
constexpr double kDefaultOpacity = 0.5;
constexpr double kSharedOpacityDistance = 0.01;
constexpr double kFadeRate = 2.0;
constexpr int32_t kRebuildDelay = 2;
// Descriptions a menu's rows keep splitting, remembered by their text.
constexpr size_t kRememberedSplits = 64;

}  // namespace

struct balloon_viewer_t::sheer_t {
  std::weak_ptr<base_viewer_t> viewer;
  double opacity = 1.0;

  // By the time this runs the viewer's weak pointer to this object has expired, so the recomputed
  // target no longer counts it.
  ~sheer_t() {
    if (std::shared_ptr<base_viewer_t> held = viewer.lock()) static_cast<balloon_viewer_t&>(*held).recompute_target();
  }
};

// Shared by the handles open() returns; the box leaves the root when the last of them is gone.
struct balloon_viewer_t::bokeh_t {
  std::weak_ptr<base_viewer_t> viewer;

  ~bokeh_t() {
    if (std::shared_ptr<base_viewer_t> held = viewer.lock()) static_cast<balloon_viewer_t&>(*held).set_box_shown(false);
  }
};

struct balloon_viewer_t::show_t {
  std::weak_ptr<base_viewer_t> viewer;

  ~show_t() {
    if (std::shared_ptr<base_viewer_t> held = viewer.lock()) held->root().bone.alpha = 0.0;
  }
};

balloon_viewer_t::balloon_viewer_t(std::weak_ptr<balloon_viewer_t> self, system_t& system)
    : base_viewer_t(std::move(self), system, kBalloonOrder),
      default_style_(widget::MakeUserIcon(kPanelIconImage)),
      in_battle_(system.io() != nullptr && system.io()->in_battle()) {
  root_->place(kLeft, kTop);
  root_->bone.alpha = 0.0;
  priority = kAdvanceOrder;
  // The weak self must already lock while the constructor runs, or this pointer would own nothing.
  // It shares the viewer's ownership but points at its advancer base.
  system.advancers->insert(std::shared_ptr<advancer::node_t>(weak_this.lock(), this));
  const double s = graphic::content_scale();
  // At scale 1 the box is 4 units smaller than kWidth and kHeight, at scale 2 it is 2 units
  // smaller.
  box_ = std::make_shared<widget::balloon_box_t>(
      widget::rect_t{0.0f, 0.0f, static_cast<float>(kWidth - 4.0 / s), static_cast<float>(kHeight - 4.0 / s)});
  children_.push_back(box_);
}

balloon_viewer_t::~balloon_viewer_t() = default;

balloon_viewer_t::balloon_sheet_t balloon_viewer_t::begin_sheet() {
  drop_dead_sheets();
  // The serial skips 0 on wrapping, because shown_serial_ uses 0 for no sheet.
  serial_counter_ = serial_counter_ == INT32_MAX ? 1 : serial_counter_ + 1;
  // One past the highest key keeps the newest sheet last in the map. A key can come back once its
  // sheet has been dropped, so a key alone does not identify a sheet.
  const int32_t key = sheets_.empty() ? 0 : sheets_.rbegin()->first + 1;
  if (!token_pool_) token_pool_ = std::make_shared<token_pool_t>();
  auto* pool = static_cast<token_pool_t*>(token_pool_.get());
  balloon_sheet_t sheet{std::allocate_shared<int32_t>(token_allocator_t<int32_t>(token_pool_, pool), key), key};
  if (spare_sheets_.empty()) {
    sheets_[key] = sheet_entry_t{sheet.token, serial_counter_, {}};
  } else {
    // A spare map node is given its new key while outside the map, the only time a key may change,
    // and goes back in without a new node allocation.
    sheet_map_t::node_type node = std::move(spare_sheets_.back());
    spare_sheets_.pop_back();
    node.key() = key;
    node.mapped().token = sheet.token;
    node.mapped().serial = serial_counter_;
    sheets_.insert(std::move(node));
  }
  tokens_.push_back(sheet.token);
  return sheet;
}

void balloon_viewer_t::drop_dead_sheets() {
  for (auto entry = sheets_.begin(); entry != sheets_.end();) {
    // The successor is taken first because recycle extracts the entry from the map.
    auto next = std::next(entry);
    if (entry->second.token.expired()) recycle(entry);
    entry = next;
  }
  // The tokens' blocks go back to the pool only once no weak reference is left.
  std::erase_if(tokens_, [](const std::weak_ptr<void>& token) { return token.expired(); });
}

void balloon_viewer_t::recycle(sheet_map_t::iterator entry) {
  sheet_map_t::node_type node = sheets_.extract(entry);
  sheet_entry_t& sheet = node.mapped();
  sheet.token.reset();
  for (std::shared_ptr<part_t>& part : sheet.parts) {
    // A part that someone else still holds must not be handed out again as a spare.
    if (part.use_count() != 1) continue;
    if (auto* text = dynamic_cast<text_part_t*>(part.get())) {
      // Text and style are released now, so a waiting spare does not keep them alive.
      text->text = string_t();
      text->style.reset();
      spare_texts_.push_back(std::shared_ptr<text_part_t>(std::move(part), text));
    }
  }
  // Clearing keeps the vector's capacity for the next sheet that uses this node.
  sheet.parts.clear();
  spare_sheets_.push_back(std::move(node));
}

std::shared_ptr<balloon_viewer_t::text_part_t> balloon_viewer_t::spare_text_part() {
  if (spare_texts_.empty()) return std::make_shared<text_part_t>();
  // The spare is reset to a new part's defaults, which also restores the colour that add_text does
  // not set.
  std::shared_ptr<text_part_t> part = std::move(spare_texts_.back());
  spare_texts_.pop_back();
  *part = text_part_t();
  return part;
}

// The returned reference points into a cache slot, so use it before the next call, which may
// overwrite or move that slot.
const std::vector<std::pair<string_t, int32_t>>& balloon_viewer_t::split_lines(const string_t& text) {
  // The same text block: the string each entry keeps holds the block, so its address is its own.
  for (const split_text_t& split : split_texts_)
    if (split.text.c_str() == text.c_str() && split.text.length() == text.length()) return split.lines;
  if (split_texts_.size() < kRememberedSplits) split_texts_.emplace_back();
  // The slots form a ring: the first 64 texts each add one, and the 65th overwrites slot 0, the
  // oldest.
  split_text_t& slot = split_texts_[next_split_slot_];
  next_split_slot_ = (next_split_slot_ + 1) % kRememberedSplits;
  slot.text = text;
  slot.lines.clear();
  for (balloon_line_t& line : split_balloon_lines(text)) slot.lines.emplace_back(std::move(line.text), line.advance);
  return slot.lines;
}

void balloon_viewer_t::append_part(const balloon_sheet_t& sheet, std::shared_ptr<part_t> part) {
  auto found = sheets_.find(sheet.key);
  // A stale sheet is ignored. The token is compared as well as the key, since the key may by now
  // belong to a newer sheet.
  if (found == sheets_.end() || found->second.token.lock() != sheet.token) return;
  found->second.parts.push_back(std::move(part));
}

// Returns the row after the text. From row 10, "a/b" puts lines at 10 and 14 and returns 18; with
// a lone line feed in place of the slash they land at 10 and 11 and it returns 15.
int32_t balloon_viewer_t::add_text(const balloon_sheet_t& sheet, int32_t row, int32_t alignment,
                                   const string_t& text, bool split, bool ruby, double x) {
  const style_t style = styles_.empty() ? style_t() : styles_.back();
  auto add_line = [&](const string_t& line, int32_t at, int32_t advance) {
    std::shared_ptr<text_part_t> part = spare_text_part();
    part->x = x;
    part->row = at;
    part->alignment = alignment;
    part->text = line;
    part->advance = advance;
    part->ruby = ruby;
    part->style = style;
    append_part(sheet, std::move(part));
  };
  // Unsplit text takes four rows even when empty, whereas empty text with split set adds no part
  // and leaves the row unchanged.
  if (!split) {
    add_line(text, row, 4);
    return row + 4;
  }
  // A text without a line break is its own only line.
  if (text.view().find_first_of("/\r\n") == std::string_view::npos) {
    if (text.empty()) return row;
    add_line(text, row, 4);
    return row + 4;
  }
  for (const auto& [line, advance] : split_lines(text)) {
    add_line(line, row, advance);
    row += advance;
  }
  return row;
}

int32_t balloon_viewer_t::add_left_text(const balloon_sheet_t& sheet, int32_t row, const string_t& text, bool split,
                                        bool ruby, double x) {
  return add_text(sheet, row, -1, text, split, ruby, x);
}

int32_t balloon_viewer_t::add_right_text(const balloon_sheet_t& sheet, int32_t row, const string_t& text,
                                         bool split, double x) {
  return add_text(sheet, row, 1, text, split, false, x);
}

void balloon_viewer_t::add_under_line(const balloon_sheet_t& sheet, int32_t row, double from, double to,
                                      float thickness) {
  auto part = std::make_shared<under_line_part_t>();
  part->from = from;
  part->to = to;
  part->row = row;
  part->thickness = thickness;
  append_part(sheet, std::move(part));
}

balloon_viewer_t::handle_t balloon_viewer_t::open(int32_t variant) {
  const double opacity = get_config_real(kOpacityConfig + variant, kDefaultOpacity);
  std::shared_ptr<bokeh_t> bokeh = bokeh_.lock();
  if (!bokeh) {
    // The temporary passed to make_shared runs its destructor at the end of this statement and
    // hides the box, so set_box_shown(true) has to come afterwards.
    bokeh = std::make_shared<bokeh_t>(bokeh_t{weak_this});
    bokeh_ = bokeh;
    set_box_shown(true);
  }
  while (!sheers_.empty() && sheers_.back().expired()) sheers_.pop_back();
  std::shared_ptr<sheer_t> sheer = sheers_.empty() ? nullptr : sheers_.back().lock();
  // Nearly equal opacities share the newest handle: 0.505 joins 0.5, while 0.6 gets its own entry
  // on top.
  if (!sheer || std::fabs(sheer->opacity - opacity) > kSharedOpacityDistance) {
    sheer = std::make_shared<sheer_t>(sheer_t{weak_this, opacity});
    sheers_.push_back(sheer);
  }
  recompute_target();
  return {std::move(sheer), std::move(bokeh)};
}

void balloon_viewer_t::recompute_target() {
  while (!sheers_.empty() && sheers_.back().expired()) sheers_.pop_back();
  std::shared_ptr<sheer_t> newest = sheers_.empty() ? nullptr : sheers_.back().lock();
  // The newest live request wins, and with none left the target is fully opaque. An expired entry
  // beneath a live one stays until it reaches the end.
  target_opacity_ = newest ? newest->opacity : 1.0;
}

void balloon_viewer_t::set_box_shown(bool shown) {
  // Removing first keeps the box from being added twice when it is already shown.
  root_->children.remove(box_.get());
  if (shown) root_->add(box_);
}

std::shared_ptr<void> balloon_viewer_t::show() {
  if (std::shared_ptr<show_t> live = show_handle_.lock()) return live;
  auto made = std::make_shared<show_t>(show_t{weak_this});
  show_handle_ = made;
  root_->bone.alpha = 0.0;
  // Makes the next advance reveal the root and set the box straight to its target, without a fade.
  just_shown_ = true;
  return made;
}

void balloon_viewer_t::advance(const inputter::state_t& state) {
  if (!show_handle_.expired()) {
    if (just_shown_) {
      just_shown_ = false;
      root_->bone.alpha = 1.0;
      box_->set_alpha(target_opacity_);
    } else if (box_->alpha() != target_opacity_) {
      const double step = kFadeRate * state.elapsed;
      const double now = box_->alpha();
      // The step is clamped so the alpha lands exactly on the target and the inequality above ends
      // the fade. From 1.0 to 0.5 with 0.1 elapsed per call it goes 0.8, 0.6, 0.5.
      box_->set_alpha(now < target_opacity_ ? std::min(now + step, target_opacity_)
                                            : std::max(now - step, target_opacity_));
    }
  }
  while (!sheets_.empty() && sheets_.rbegin()->second.token.expired()) sheets_.erase(std::prev(sheets_.end()));
  // Expired sheets were just taken off the top, so an older sheet that is still alive becomes the
  // newest again.
  if (sheets_.empty()) {
    if (shown_serial_ != 0) {
      shown_serial_ = 0;
      countdown_ = kRebuildDelay;
    }
  } else if (sheets_.rbegin()->second.serial != shown_serial_) {
    shown_serial_ = sheets_.rbegin()->second.serial;
    countdown_ = kRebuildDelay;
  }
  // The delay of 2 drops to 1 in the call that sets it, so the build happens on the next call
  // unless the newest sheet changes again. Parts added after that build stay unseen until the
  // sheet is built again.
  if (countdown_ <= 0 || --countdown_ != 0) return;
  widgets_t built;
  if (shown_serial_ != 0)
    for (const std::shared_ptr<part_t>& part : sheets_.rbegin()->second.parts) part->build(*root_, built, *this);
  // The old widgets are held until the new ones exist; with no sheet left, the empty list clears
  // them.
  widgets_ = std::move(built);
}

}  // namespace velkor::camp
