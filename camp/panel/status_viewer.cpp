/*
 * Draws the player's status panel in two halves. The constructor and each player switch go through
 * rebuild, which makes the upper texts anew and then refills the lower rows; a new preview refills
 * only the lower rows. The lower widgets are made once and reused, so a refill just changes their
 * texts, positions and bar. Callers steer the panel through shared handles while the viewer keeps
 * weak pointers, and the newest handle still held wins. A dropped highlight rebuilds the panel
 * from its destructor, while a dropped preview is noticed by the next running advance at the
 * latest.
 */
#include "camp/panel/status_viewer.h"

#include <cstdio>
#include <string_view>

#include "battle_records/bt_text.h"
#include "battle_records/difficulty_records.h"
#include "camp/facility/facilitator.h"
#include "camp/panel/dynamic_money_viewer.h"
#include "camp/panel/handle_pool.h"
#include "camp/panel/panel_constants.h"
#include "camp/panel/panel_format.h"
#include "camp/panel/rule_offsets.h"
#include "camp/system/camp_system.h"
#include "data/game_data_io.h"
#include "data/sections/game_variables.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "lua/script_variables.h"
#include "vlib/math/rounding.h"
#include "vlib/records/info_lookups.h"
#include "widget/font_text.h"
#include "widget/line_segment.h"
#include "widget/user_icon_sheet.h"

namespace velkor::camp {

namespace {

constexpr float kLine = status_viewer_t::kLineHeight;
constexpr float kPanelWidth = status_viewer_t::kWidth;
constexpr D3DCOLOR kOutlineColour = 0xff000000;
constexpr D3DCOLOR kTextColour = 0xffffffff;
constexpr float kValueColumn = 110.0f;
constexpr float kArrowColumn = 140.0f;
constexpr float kChangedValueColumn = 200.0f;
constexpr uint8_t kBestLevelOnlyWhenBehind = 0x08;
constexpr uint8_t kNoExperienceNeeded = 0x40;
constexpr uint32_t kCompanionRaceVariable = 16;
constexpr uint32_t kCompanionVariable = 15;

enum text_id : int32_t {
  kArrowText = 4,
  kHiddenValueText = 17,
  kNoCompanionText = 103,
  kEmptySlotText = 104,
  kCompanionLabelText = 139,
  kNameText = 279,
  kLevelText = 280,
  kBestLevelText = 281,
  kNeededText = 282,
  kFirstStatText = 285,
};

float rounded_pixel(double value) { return static_cast<float>(round_half_even(value)); }

bool companion_row_shown() {
  return data::get_signed(kCompanionRaceVariable) != 0 && data::get_signed(kCompanionVariable) != 0;
}

int32_t icon_of(int32_t image_id) {
  const imageinf_t* image = find_imageinf(image_id);
  return image != nullptr ? image->icon_number : 0;
}

// The lowest set bit among the first five of race_mask decides: a mask of 0x0c has bits 2 and 3,
// so the result is 0x21000022. An unknown race or a mask without these bits gives 0.
int32_t weapon_category(int32_t race) {
  const info::unitinf_t* record = info::find_unitinf(race);
  if (record == nullptr) return 0;
  const auto flags = static_cast<uint32_t>(record->race_mask);
  for (int32_t bit = 0; bit < 5; ++bit)
    if ((flags & (1u << bit)) != 0) return 0x21000020 + bit;
  return 0;
}

// Counts from 1, which leaves 0 free to mean that no preview is shown.
int32_t next_preview_serial() {
  static int32_t counter = 0;
  return ++counter;
}

}  // namespace

// The handle behind a highlighted row. By the time its destructor runs, the weak pointers to it
// have expired, so the rebuild it starts already skips this row. The viewer is held weakly because
// a menu may keep the handle longer than the viewer lives.
struct status_viewer_t::remarkable_t {
  std::weak_ptr<base_viewer_t> viewer;
  int32_t row = kNoHighlight;

  ~remarkable_t() {
    if (std::shared_ptr<base_viewer_t> held = viewer.lock()) static_cast<status_viewer_t&>(*held).rebuild();
  }
};

widget::rect_t status_panel_rect() {
  // With the companion row the panel grows by 1.5 lines, or 36 pixels: the bottom moves from 457
  // (457.4 rounded) to 493 (493.4 rounded).
  const double extra = companion_row_shown() ? 1.5 : 0.0;
  const float bottom = rounded_pixel((10.6 + extra) * kLine - 2.0 + status_viewer_t::kTop);
  return widget::rect_t{status_viewer_t::kLeft, status_viewer_t::kTop, status_viewer_t::kLeft + kPanelWidth, bottom};
}

status_viewer_t::status_viewer_t(std::weak_ptr<status_viewer_t> self, system_t& system)
    : base_status_viewer_t(std::move(self), system, status_panel_rect()), icons_(widget::MakeUserIcon(kPanelIconImage)) {
  // The pointer shares ownership with weak_this but points at the advancer base. A separate
  // shared_ptr made from this would start a second count and delete the viewer twice.
  system.advancers->insert(std::shared_ptr<advancer::node_t>(weak_this.lock(), this));
  rebuild();
}

status_viewer_t::~status_viewer_t() = default;

template <class List>
std::shared_ptr<widget::font_text_t> status_viewer_t::add_text(List& into, float x, float y, int32_t alignment,
                                                               const string_t& text, bool with_icons) {
  auto widget = std::make_shared<widget::font_text_t>(kPanelFontSize, D3DXVECTOR2(x, y), kTextColour, 1.0);
  widget->set_align(alignment, 1);
  widget->outline = kPanelOutline;
  widget->outline_color = kOutlineColour;
  if (with_icons) widget->icons = icons_;
  widget->set_text(text);
  root_->add(widget);
  into.push_back(widget);
  return widget;
}

void status_viewer_t::rebuild() {
  // Rebuild runs many times, but the listener must be added once, or a single player switch would
  // call back repeatedly.
  if (needs_registration_) {
    system_->add_switch_listener(std::shared_ptr<on_switch_player_t>(weak_this.lock(), this));
    needs_registration_ = false;
  }
  rows_.clear();
  build_upper_rows();
  build_lower_rows(system_->io()->get_player_race());
}

void status_viewer_t::build_upper_rows() {
  data::io_t& io = *system_->io();
  const int32_t difficulty_key = GetScriptVar("Difficulty");
  const info::difficultyinf_t* difficulty = info::find_difficultyinf(difficulty_key);
  const uint8_t difficulty_flags = difficulty != nullptr ? difficulty->flags : 0;
  const data::level_info_t info = io.get_player_level_info();
  float y = rounded_pixel(0 * kLine + 8.0);

  // Only the low 20 bits of the race go into the image id: a race of 0x01000005 looks up
  // 0x21100005. Race 0 skips the lookup and passes icon 0.
  const int32_t race_icon = info.race != 0 ? icon_of((info.race & 0xfffff) | 0x21100000) : 0;
  add_text(rows_, 0.0f, y, -1,
           format_panel_text(get_bt_text(0, kNameText), "is", race_icon, get_bt_text(1, info.race).c_str()), true);
  if (difficulty_key != 0 && difficulty != nullptr) {
    const string_t& name = get_bt_text(10, difficulty->id);
    if (!name.empty()) add_text(rows_, kPanelWidth, y, 1, name, false);
  }

  y += kLine;
  add_text(rows_, 0.0f, y, -1, get_bt_text(0, kLevelText), false);
  string_t level;
  level.format("%d", info.level);
  add_text(rows_, kValueColumn, y, 1, level, false);
  // With the flag set, the best level needs to be non-zero and different from the current one: at
  // level 30 a best of 45 qualifies, but 30 or 0 does not. Without the flag it always qualifies,
  // though the facility's no_battle_hook must still be set.
  const bool best_level_shown = (difficulty_flags & kBestLevelOnlyWhenBehind) == 0 ||
                                (info.best_level != 0 && info.best_level != info.level);
  if (system_->facility()->no_battle_hook && best_level_shown)
    add_text(rows_, kValueColumn, y, -1, format_panel_text(get_bt_text(0, kBestLevelText), "i", info.best_level),
             false);

  y += kLine;
  const int32_t needed = (difficulty_flags & kNoExperienceNeeded) != 0 ? 0 : info.needed;
  add_text(rows_, kPanelWidth, y, 1, format_panel_text(get_bt_text(0, kNeededText), "i", needed), false);

  if (companion_row_shown()) {
    const float row_y = rounded_pixel(kLine * 11 + 10.0 + kLine * 0.5);
    add_text(rows_, 0.0f, row_y, -1, get_bt_text(0, kCompanionLabelText), false);
    const int32_t companion = data::get_signed(kCompanionVariable);
    // The companion is named only if its stored race equals the player's current race; after a
    // switch to another race the row stays but shows the no-companion text.
    const string_t& name = data::get_signed(kCompanionRaceVariable) == info.race ? get_bt_text(1, companion)
                                                                                 : get_bt_text(0, kNoCompanionText);
    add_text(rows_, rounded_pixel(kLine * 2.25), row_y, -1, name, false);
  }
}

// Expired entries are dropped from the back only, so one released out of order stays until it
// becomes the last. When the newest highlight goes, the one before it that is still held takes
// over.
int32_t status_viewer_t::newest_remarkable_row() {
  while (!remarkables_.empty()) {
    if (std::shared_ptr<remarkable_t> newest = remarkables_.back().lock()) return newest->row;
    remarkables_.pop_back();
  }
  return kNoHighlight;
}

std::shared_ptr<status_viewer_t::equipment_t> status_viewer_t::newest_preview() {
  while (!previews_.empty()) {
    if (std::shared_ptr<equipment_t> newest = previews_.back().lock()) return newest;
    previews_.pop_back();
  }
  return nullptr;
}

// Keeps a fixed place in the panel for a row's bar, so the bar can be replaced or hidden without
// adding nodes to root_ again.
class status_viewer_t::bar_holder_t final : public draw::node_t {
 public:
  std::shared_ptr<widget::line_segment_t> bar;
  bool shown = false;

  void prepare(const draw::bone_t& context) override {
    if (shown && bar) bar->prepare(context);
  }
  void draw(const draw::bone_t& context) override {
    if (shown && bar) bar->draw(context);
  }
};

void status_viewer_t::make_lower_slots() {
  // equipment_slots_ is filled last, so a set first entry means that the stat slots exist too.
  // Without this return each refill would add another set of widgets to root_.
  if (equipment_slots_[0]) return;
  std::vector<std::shared_ptr<widget::font_text_t>> made;
  made.reserve(4 * 4 + 3);
  for (stat_slot_t& slot : stat_slots_) {
    slot.label = add_text(made, 0.0f, 0.0f, -1, string_t(), false);
    slot.arrow = add_text(made, kArrowColumn, 0.0f, 1, string_t(), false);
    slot.changed = add_text(made, kChangedValueColumn, 0.0f, 1, string_t(), false);
    slot.value = add_text(made, kValueColumn, 0.0f, 1, string_t(), false);
    slot.bar_holder = std::make_shared<bar_holder_t>();
    root_->add(slot.bar_holder);
  }
  for (std::shared_ptr<widget::font_text_t>& slot : equipment_slots_) slot = add_text(made, 0.0f, 0.0f, -1, string_t(), true);
  // Room for 19 texts and 4 bars, so refilling after lower_.clear() does not reallocate. At most
  // 20 entries are used, as only one row can be highlighted.
  lower_.reserve(made.size() + 4);
}

void status_viewer_t::show_text(widget::font_text_t& widget, const string_t& text) { widget.set_text(text); }

void status_viewer_t::show_text(widget::font_text_t& widget, const char* text) {
  const std::string_view words(text);
  if (widget.text().view() == words) return;
  for (const string_t& recent : recent_texts_) {
    if (recent.view() == words) {
      widget.set_text(recent);
      return;
    }
  }
  constexpr size_t kRecentTexts = 64;
  // The list grows to 64 texts and then works as a ring: the 65th new text overwrites entry 0.
  // While it grows, next_recent_text_ is the index of the entry just added.
  if (recent_texts_.size() < kRecentTexts) {
    recent_texts_.reserve(kRecentTexts);
    recent_texts_.emplace_back();
  }
  string_t& slot = recent_texts_[next_recent_text_];
  next_recent_text_ = (next_recent_text_ + 1) % kRecentTexts;
  slot = string_t(text);
  widget.set_text(slot);
}

void status_viewer_t::build_lower_rows(int32_t race) {
  data::io_t& io = *system_->io();
  make_lower_slots();
  lower_.clear();
  values_shown_ = io.is_input_free();
  highlighted_ = newest_remarkable_row();
  const std::shared_ptr<equipment_t> preview = newest_preview();
  shown_preview_serial_ = preview ? preview->serial : 0;
  // The stat rows start at 92 and step by 24 to 164; after them y is 188, and the quarter-line gap
  // puts the equipment rows at 194, 218 and 242.
  float y = rounded_pixel(kLine * 3 + 8.0 + kLine * 0.5);

  if (preview) {
    build_stat_rows(preview->record, y);
    y += rounded_pixel(kLine * 0.25);
    build_equipment_rows(race, preview->record, y);
    return;
  }
  status_record_t record;
  const data::status_sheet_t sheet = io.get_status_sheet(race, nullptr, true, 0);
  // Only totals are copied. The record's changes stay 0, so the live sheet never shows arrows or
  // changed values.
  for (int i = 0; i < 4; ++i) record.stats[i] = sheet.totals[i];
  for (int i = 0; i < 3; ++i) record.equipment[i] = sheet.equipment[i];
  build_stat_rows(record, y);
  y += rounded_pixel(kLine * 0.25);
  build_equipment_rows(race, record, y);
}

void status_viewer_t::build_stat_rows(const status_record_t& record, float& y) {
  char buffer[64];
  for (int32_t i = 0; i < 4; ++i) {
    stat_slot_t& slot = stat_slots_[i];
    // Moves a reused widget to this row and keeps the x it got in make_lower_slots.
    auto place = [&](widget::font_text_t& widget) {
      widget.set_position(D3DXVECTOR2(widget.position().x, y));
    };
    place(*slot.label);
    // Stat i takes text 285 + i, so the texts 285 to 288 must stay in the order of record.stats.
    show_text(*slot.label, get_bt_text(0, kFirstStatText + i));
    lower_.push_back(slot.label);
    const int32_t change = record.changes[i];
    place(*slot.arrow);
    place(*slot.changed);
    if (values_shown_ && change != 0) {
      const D3DCOLOR colour = change > 0 ? dynamic_money_viewer_t::kGainColour : dynamic_money_viewer_t::kLossColour;
      std::snprintf(buffer, sizeof buffer, "[%06x]%s", colour, get_bt_text(0, kArrowText).c_str());
      show_text(*slot.arrow, buffer);
      // The sum is made unsigned so that extreme values wrap instead of being undefined signed
      // overflow; 100 with a change of -30 still gives 70. The colour is part of the string, so
      // the same number as a gain and as a loss takes two entries in recent_texts_.
      std::snprintf(buffer, sizeof buffer, "[%06x]%d", colour,
                    static_cast<int32_t>(static_cast<uint32_t>(record.stats[i]) + static_cast<uint32_t>(change)));
      show_text(*slot.changed, buffer);
      lower_.push_back(slot.arrow);
      lower_.push_back(slot.changed);
    } else {
      // These widgets stay in the panel between refills, so the texts of an earlier preview must
      // be replaced here.
      show_text(*slot.arrow, string_t());
      show_text(*slot.changed, string_t());
    }
    place(*slot.value);
    if (values_shown_) {
      std::snprintf(buffer, sizeof buffer, "%d", record.stats[i]);
      show_text(*slot.value, buffer);
    } else {
      show_text(*slot.value, get_bt_text(0, kHiddenValueText));
    }
    lower_.push_back(slot.value);
    auto& holder = static_cast<bar_holder_t&>(*slot.bar_holder);
    // Rows run from 0 to 3, so kNoHighlight, which is 4, matches none and hides every bar.
    holder.shown = i == highlighted_;
    if (holder.shown) {
      const double s = graphic::content_scale();
      const rule_offsets_t offsets = rule_offsets();
      const float bar_y = rounded_pixel(y + 10.0 - offsets.y / s);
      const D3DXVECTOR2 a(rounded_pixel(-offsets.x / s), bar_y);
      const D3DXVECTOR2 b(rounded_pixel(kPanelWidth - offsets.x / s), bar_y);
      const auto width = static_cast<float>(1.75 * s);
      // The line is made anew only when its ends or width differ, for instance after a change of
      // the content scale; otherwise a refill reuses it.
      if (!slot.bar || slot.bar->a() != a || slot.bar->b() != b || slot.bar->width() != width)
        slot.bar = std::make_shared<widget::line_segment_t>(a, b, kRemarkableColour, width, 1.0);
      holder.bar = slot.bar;
      lower_.push_back(slot.bar);
    }
    y += kLine;
  }
}

void status_viewer_t::build_equipment_rows(int32_t race, const status_record_t& record, float& y) {
  const int32_t categories[3] = {weapon_category(race), 0x21000030, 0x21000040};
  for (int32_t slot = 0; slot < 3; ++slot) {
    widget::font_text_t& widget = *equipment_slots_[slot];
    widget.set_position(D3DXVECTOR2(widget.position().x, y));
    const string_t& name = record.equipment[slot];
    // An empty slot shows the placeholder with its category's icon; only the first category
    // depends on the race.
    if (name.empty())
      show_text(widget, format_panel_text(get_bt_text(0, kEmptySlotText), "i", icon_of(categories[slot])));
    else
      show_text(widget, name);
    lower_.push_back(equipment_slots_[slot]);
    y += kLine;
  }
}

void status_viewer_t::on_switch_player(int) { rebuild(); }

void status_viewer_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  const bool had_previews = !previews_.empty();
  while (!previews_.empty() && previews_.back().expired()) previews_.pop_back();
  std::shared_ptr<equipment_t> newest = previews_.empty() ? nullptr : previews_.back().lock();
  // Comparing serials notices when the newest live preview changed. With 7 and 8 held, dropping 8
  // brings 7 back and refills the rows, while dropping 7 changes nothing on screen.
  const int32_t serial = newest ? newest->serial : 0;
  if (serial != shown_preview_serial_ || (had_previews && previews_.empty()))
    build_lower_rows(system_->io()->get_player_race());
}

std::shared_ptr<void> status_viewer_t::add_remarkable(int32_t row) {
  while (!remarkables_.empty() && remarkables_.back().expired()) remarkables_.pop_back();
  auto made = std::make_shared<remarkable_t>(remarkable_t{weak_this, row});
  // The entry must be queued before the refill, which reads the highlighted row from remarkables_.
  remarkables_.push_back(made);
  build_lower_rows(system_->io()->get_player_race());
  return made;
}

// All expired entries are erased before the new handle is allocated, not just those at the back: a
// weak pointer alone keeps a block from the pool, so clearing first lets this call reuse it.
std::shared_ptr<status_viewer_t::equipment_t> status_viewer_t::preview_equipment(const status_record_t& record) {
  // Previews that went give their blocks back to the pool once no weak reference is left.
  std::erase_if(previews_, [](const std::weak_ptr<equipment_t>& entry) { return entry.expired(); });
  if (!preview_pool_) preview_pool_ = std::make_shared<token_pool_t>();
  // allocate_shared puts the record and its counts in one block, so each handle asks the pool for
  // the same size. The allocator's copy of preview_pool_ lets a handle that outlives the viewer
  // still return its block.
  auto made = std::allocate_shared<equipment_t>(
      token_allocator_t<equipment_t>(preview_pool_, static_cast<token_pool_t*>(preview_pool_.get())),
      equipment_t{next_preview_serial(), record});
  previews_.push_back(made);
  build_lower_rows(system_->io()->get_player_race());
  return made;
}

}  // namespace velkor::camp
