/*
 * Lays out and drives the save/load screen: page tabs over a two-by-five grid of slots, with
 * command bars at its left. build() makes the bars and hands over to show_page, which creates a
 * page's grid when first shown and has rebuild_page fill it from items, the per-slot cache that
 * the pages share. Widget callbacks hold the menu weakly and lead to the decide handlers, which
 * either pass on a slot or change the operation mode through set_mode. A mode change recomputes
 * which cached slots are selectable before it rebuilds the visible grid, because the grid copies
 * that state into its item flags.
 */
#include "save/menus/save_load_menu.h"

#include <cmath>
#include <cstdio>

#include "device/graphics/resources/d3d_texture.h"
#include "device/text/d3d_font.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "menu2/frame_images.h"
#include "menu2/menu_font.h"
#include "platform/clock/clock.h"
#include "save/menus/toplevel_links.h"
#include "save/menus/toplevel_process.h"
#include "save/menus/window_menu_slots.h"
#include "save/slot_cache.h"
#include "save/snapshot_file.h"
#include "script/system_flags.h"
#include "vlib/text/cp932_lead_byte.h"

namespace velkor::save {
namespace {

using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2::Input_ID;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kHighlight = 0xFF7FF4FFu;
constexpr uint32_t kGrey = 0xFF808080u;
constexpr int kSelectableFlag = 0x10000;
constexpr int kDisabledFlag = 0x10;
// Payload of the third header item. on_header_decide also substitutes it when the bar is
// cancelled, so both routes end in cancel().
constexpr int kBackItem = 5;
// File times count 100-nanosecond ticks: 60 s * 10,000,000 = 600,000,000 per minute.
constexpr uint64_t kMenuFileTimePerMinute = 600000000ull;


// set_mode indexes this table directly with an operation_mode, so the order must follow that enum.
// The entry for kNoOperation is not read there, since default_prompt() supplies that text.
const char* const kModePrompts[6] = {
    "",
    "コピーするデータを選んでください",
    "移動するデータを選んでください",
    "削除するデータを選んでください",
    "コピー先を選んでください",
    "移動先を選んでください",
};

// Reads a number back from an item's payload, accepting either integer type. A null item or any
// other payload type gives the fallback; the decide handlers pass -1, so "no item" and "no number"
// take the same refusal path.
int64_t ItemValue(const CMenu2Item* item, int64_t fallback) {
  if (item == nullptr) return fallback;
  if (item->payload.type() == any::CAny::int_type) return item->payload.int_value();
  if (item->payload.type() == any::CAny::uint_type) return static_cast<int64_t>(item->payload.uint_value());
  return fallback;
}

// The caption may fill its array with no terminator, so the scan is bounded by the array size
// instead of trusting a zero byte.
std::string SlotCaption(const SaveSlotInfo& info) {
  size_t n = 0;
  while (n < sizeof info.header.caption && info.header.caption[n] != 0) ++n;
  return std::string(info.header.caption, n);
}

// Output beyond 1023 bytes is cut off by snprintf, so this suits short numbers and dates, not free
// text of unknown length.
std::string SlotText(const char* format, auto... args) {
  char text[1024];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

CMenu2Item BarItem(const char* text, int value, uint32_t colour) {
  CMenu2Item item(kSelectableFlag, text, colour, any::CAny(static_cast<int64_t>(value)));
  item.SetColor(colour);
  return item;
}


}  // namespace

// Folds both steps of a copy or move into the first one, so that the bar's button stays
// highlighted while the destination is being chosen.
operation_mode OperationOf(operation_mode m) {
  switch (m) {
    case kCopySource: case kCopyDestination: return kCopySource;
    case kMoveSource: case kMoveDestination: return kMoveSource;
    case kDeleteSlot: return kDeleteSlot;
    default: return kNoOperation;
  }
}

// Works in a 1024 by 576 unit space and converts to pixels. The scale must be set first, because
// length() reads it. At screen_scale 1 the factor is 1.25, so a 360 by 88 cell becomes 450 by 110
// pixels.
save_load_layout_t save_load_layout_t::make(double screen_scale, int page_count, float origin_x, float origin_y) {
  save_load_layout_t l;
  l.scale = screen_scale * 1.25;
  l.origin_x = origin_x;
  l.origin_y = origin_y;
  constexpr double kCellW = 360, kCellH = 88, kGridW = 720, kGridH = 440, kBarH = 24, kLabelW = 60;
  // The spare width is 1024 - 720 = 304 units, and 0.67 of it goes to the left, about 204 units,
  // which leaves room there for the header and operations bars.
  l.block_left = (1024 - kGridW) * 0.67;
  l.block_top = (576 - (kBarH + kGridH)) / 2 + 12;
  l.cell_width = static_cast<float>(l.length(kCellW));
  l.cell_height = static_cast<float>(l.length(kCellH));
  l.page_bar_top = l.y(l.block_top);
  l.page_bar_height = static_cast<float>(l.length(kBarH));
  l.grid_left = l.x(l.block_left);
  l.grid_top = l.y(l.block_top + kBarH);
  // Multiplied from the already rounded cell sizes, not converted from kGridW and kGridH, so that
  // two columns and five rows fill the grid exactly at any scale.
  l.grid_width = l.cell_width * 2;
  l.grid_height = l.cell_height * 5;
  l.label_width = static_cast<float>(l.length(kLabelW));
  // A count of zero or less is treated as one to keep the division valid. With 12 pages each tab
  // gets (720 - 60) / 12 = 55 units.
  const int pages = page_count > 0 ? page_count : 1;
  l.tab_width = static_cast<float>(l.length((kGridW - kLabelW) / pages));
  // Thumbnail sizes are rounded to whole pixels. For a cell 110 pixels high: 93.5 rounds to 94,
  // the 16:9 width is 167, and the margin is floor(16 / 2) = 8.
  l.thumbnail_height = static_cast<float>(static_cast<int>(l.cell_height * 0.85 + 0.5));
  l.thumbnail_width = static_cast<float>(static_cast<int>(l.thumbnail_height * 16.0 / 9.0 + 0.5));
  l.thumbnail_margin = std::floor((l.cell_height - l.thumbnail_height) / 2);
  return l;
}

int save_load_layout_t::length(double units) const {
  const double v = units * scale + 0.5;
  // Converting a double outside int's range is undefined behaviour, so such values give 0. NaN
  // fails both comparisons and gives 0 as well.
  return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int>(v) : 0;
}

// Shifts the slot's time by the local offset before splitting it into calendar fields. When the
// offset can't be obtained, the time is shown unshifted.
std::string SlotDateText(const SaveSlotTime& time) {
  uint64_t file_time = FileTimeFromSlotTime(time);
  int offset = 0;
  if (platform::clock::LocalOffsetMinutes(&offset)) {
    const int64_t shift = static_cast<int64_t>(offset) * static_cast<int64_t>(kMenuFileTimePerMinute);
    // A negative shift is added as its unsigned equivalent, which subtracts modulo 2^64. The test
    // skips it when it is larger than the time itself, as the result would wrap to a huge value.
    // An offset of 540 minutes adds 324,000,000,000 ticks.
    if (shift >= 0 || file_time >= static_cast<uint64_t>(-shift)) file_time += static_cast<uint64_t>(shift);
  }
  const platform::clock::CalendarTime t = platform::clock::FileTimeToCalendar(file_time);
  const std::string date = SlotText("%04d/%02d/%02d", t.year, t.month, t.day);
  const std::string clock = SlotText("%d:%02d:%02d", t.hour, t.minute, t.second);
  return SlotText("%s %s", date.c_str(), clock.c_str());
}

// Drops whole characters from the end until the caller's test accepts the text. An empty string is
// returned without being tested, so the loop ends even if nothing fits.
std::string CutLabelToWidth(const std::string& label, const std::function<bool(const std::string&)>& fits) {
  std::string text = label;
  while (!text.empty() && !fits(text)) {
    // The last character's start: walk from the front so that a trail byte is never taken for a lead.
    size_t start = 0, last = 0;
    while (start < text.size()) {
      last = start;
      // A lead byte with nothing after it counts as one byte, so start never passes the end of a
      // label that was cut in the middle of a character.
      start += IsCp932LeadByte(static_cast<unsigned char>(text[start])) && start + 1 < text.size() ? 2 : 1;
    }
    text.resize(last);
  }
  return text;
}

save_load_menu_t::save_load_menu_t(bool from_system, bool first_kept_flag, save_load_kind k, bool second_kept_flag,
                                   int32_t preset, int)
    : toplevel_menu_t(from_system) {
  kind = k;
  writing = k == kSaveKind || k == kExportDestinationKind;
  no_operations = k == kImportSourceKind || k == kExportDestinationKind;
  kept_flags = {first_kept_flag, second_kept_flag};
  // Must be settled before page_count() is called for the layout below, since the tab width
  // depends on the number of pages.
  has_interrupt_page = k == kLoadKind || k == kExportSourceKind;
  preset_page = preset;
  if (k == kLoadKind || k == kSaveKind) {
    // Switching needs the opposite kind to be enabled: a load menu checks the save flag, and a
    // save menu the load flag. Menus not opened from the system never switch.
    can_switch = from_system && IsSystemFlagSet(k == kLoadKind ? kSaveEnable : kLoadEnable);
  }
  layout = save_load_layout_t::make(velkor::graphic::content_scale(), page_count());
  key_was_down.fill(true);
}

// The frame hook goes first because it calls into this object through a plain pointer. Clearing
// on_decide means that a grid still held elsewhere has no decide callback left to run.
save_load_menu_t::~save_load_menu_t() {
  if (over_bin) ToplevelLinks().set_cursor_type(1);
  frame_hook.reset();
  for (auto& page : pages) {
    if (page) page->on_decide = nullptr;
  }
  pages.clear();
  header_bar.reset();
  operations_bar.reset();
  page_label.reset();
  background.reset();
  items.clear();
}

// Ten ordinary pages, plus the automatic and interrupt pages where the kind has them: 10 when
// saving or as an export destination, 11 for an import source, 12 when loading or as an export
// source.
int save_load_menu_t::page_count() const {
  const bool auto_page = kind == kLoadKind || kind == kImportSourceKind || kind == kExportSourceKind;
  return 10 + (auto_page ? 1 : 0) + (has_interrupt_page ? 1 : 0);
}

// The interrupt slot has a fixed page, index 11, whatever its number. This agrees with
// page_count(), since every kind with an interrupt page also has the automatic page at index 10.
int save_load_menu_t::page_of_slot(int slot) { return slot == kInterruptSlot ? 11 : slot / kSlotsPerPage; }

void save_load_menu_t::play(const char* name) const { PlaySystemSound(name); }

// Null when the slot's page has not been built yet. The pointer refers into items, so it must not
// be kept across a set_mode call with refresh, which clears them.
const slot_item_t* save_load_menu_t::item(int slot) const {
  const auto it = items.find(slot);
  return it == items.end() ? nullptr : &it->second;
}

std::shared_ptr<CMenu2> save_load_menu_t::current_grid() const {
  if (current_page < 0 || static_cast<size_t>(current_page) >= pages.size()) return nullptr;
  return pages[static_cast<size_t>(current_page)];
}

int save_load_menu_t::slot_at(int page, const CMenu2::Cell& cell) const {
  if (cell.line < 0 || cell.line > 1 || cell.index < 0 || cell.index > 4) return -1;
  return page * kSlotsPerPage + cell.line * 5 + cell.index;
}

// Setup shared by the bars, tabs and grids. The overlay lambda captures a plain this, so these
// widgets must not be drawn once the menu has gone. During a drag only the front widget draws the
// overlay.
void save_load_menu_t::wire_widget(CMenu2& w) {
  w.show_frame = 0;
  w.show_scroll_bars = 0;
  w.show_buttons = 0;
  w.draw_overlay_test = [](const CMenu2&, bool) { return true; };
  w.draw_overlay = [this](const CMenu2& m, bool mask) {
    if (!mask && drag_slot >= 0 && m.IsFront()) draw_background(m, true);
  };
}

// Kept apart from the constructor because weak_from_this() yields nothing until a shared_ptr owns
// the menu, and each callback made here would then do nothing.
void save_load_menu_t::build(const menu2::GridT<int, int>* cursor) {
  key_was_down.fill(true);
  UpdateSaveLoadWindowMenu(nullptr);
  RefreshSlotInfoCache(false);
  load_resources();

  // The background stays in a group below the bars, so that its frame lies under them.
  const float origin[2] = {0, 0};
  const float auto_size[2] = {menu2::kAutoSize, menu2::kAutoSize};
  background = std::make_shared<CMenu2>(origin, auto_size, nullptr);
  background->group = widget->group;
  background->SetEnabled(false);
  background->show_cursor = 0;
  background->show_frame = 0;
  background->SetFont(bar_font);
  background->draw_overlay_test = [](const CMenu2&, bool) { return true; };
  background->draw_overlay = [this](const CMenu2& m, bool mask) {
    if (!mask) draw_background(m, false);
  };
  install_frame();
  // Has to follow the copy of widget->group into the background above. Grids made later copy the
  // group that widget has after this call.
  menu2::CWidgets::GetInstance().NewGroup(widget.get());

  std::weak_ptr<toplevel_menu_t> weak_self = weak_from_this();
  // Wraps a member handler as a widget callback. The locked pointer keeps the menu alive until the
  // handler returns, even if the handler causes the last other reference to be dropped.
  auto decide_with = [weak_self](void (save_load_menu_t::*handler)(bool, const CMenu2::Cell*)) {
    return [weak_self, handler](CMenu2&, bool decided, const CMenu2::Cell* cell, bool) {
      std::shared_ptr<toplevel_menu_t> self = weak_self.lock();
      if (!self) return;
      RefreshKeysAndFlush();
      (static_cast<save_load_menu_t*>(self.get())->*handler)(decided, cell);
    };
  };

  // Header bar: left of the grid, as wide as the longer kind word.
  header_bar = std::make_shared<CMenu2>(origin, auto_size, decide_with(&save_load_menu_t::on_header_decide));
  wire_widget(*header_bar);
  header_bar->SetFont(bar_font);
  const uint32_t own_value = writing ? kSaveKind : kLoadKind;
  // The menu's own kind is highlighted in either case; the other is white when it can be chosen
  // and grey when it can't.
  const uint32_t save_colour = can_switch ? (writing ? kHighlight : kWhite) : (writing ? kHighlight : kGrey);
  const uint32_t load_colour = can_switch ? (writing ? kWhite : kHighlight) : (writing ? kGrey : kHighlight);
  header_bar->AddItem(BarItem("セーブ", kSaveKind, save_colour));
  header_bar->AddItem(BarItem("ロード", kLoadKind, load_colour));
  header_bar->AddItem(BarItem("もどる", kBackItem, kWhite));
  if (!can_switch) {
    for (int i = 0; i < 2; ++i) header_bar->LineItem(static_cast<size_t>(i))->flags |= kDisabledFlag;
  }
  // Both words are measured and the wider one sets the cell width, which the operations bar
  // reuses. Without a font the width is just the 24 units of padding.
  float word_width = 0;
  if (bar_font) {
    for (const char* word : {"ロード", "セーブ"}) {
      TextSize size{};
      bar_font->GetTextExtent(&size, word, word + std::strlen(word), 0, nullptr, nullptr);
      word_width = std::max(word_width, static_cast<float>(size.cx));
    }
  }
  const float bar_cell_width = word_width + static_cast<float>(layout.length(24));
  const float bar_cell_height = static_cast<float>(layout.length(30));
  header_bar->SetCellSize(bar_cell_width, bar_cell_height);
  header_bar->SetSize(bar_cell_width, bar_cell_height * 3);
  header_bar->SetPosition(layout.grid_left - bar_cell_width - static_cast<float>(layout.length(24)), layout.grid_top);
  // Items are save, load, back. The cursor starts on the opposite kind when switching is possible,
  // otherwise on back, because the first two are then disabled.
  header_bar->SetCursor(0, can_switch ? (own_value == kSaveKind ? 1 : 0) : 2, false);

  // Import and export menus have no such bar, so operations_bar stays null for them and its users
  // must test it.
  if (!no_operations) {
    operations_bar = std::make_shared<CMenu2>(origin, auto_size, decide_with(&save_load_menu_t::on_operations_decide));
    wire_widget(*operations_bar);
    operations_bar->SetFont(bar_font);
    operations_bar->AddItem(BarItem("コピー", kCopySource, kWhite));
    operations_bar->AddItem(BarItem("移動", kMoveSource, kWhite));
    operations_bar->AddItem(BarItem("削除", kDeleteSlot, kWhite));
    operations_bar->SetCellSize(bar_cell_width, bar_cell_height);
    operations_bar->SetSize(bar_cell_width, bar_cell_height * 3);
    operations_bar->SetPosition(layout.grid_left - bar_cell_width - static_cast<float>(layout.length(24)),
                                layout.grid_top + layout.grid_height - bar_cell_height * 3);
    operations_bar->draw_item = [this](const CMenu2& m, const CMenu2Item::SDrawParam& p) { draw_bar_item(m, p, false); };
  }

  page_label = std::make_shared<CMenu2>(origin, auto_size, nullptr);
  wire_widget(*page_label);
  page_label->SetFont(bar_font);
  page_label->show_cursor = 0;
  CMenu2Item label(0, "ページ", kHighlight, any::CAny());
  label.SetColor(kHighlight);
  page_label->AddItem(std::move(label));
  page_label->SetCellSize(layout.label_width, layout.page_bar_height);
  page_label->SetSize(layout.label_width, layout.page_bar_height);
  page_label->SetPosition(layout.grid_left, layout.page_bar_top);
  page_label->SetEnabled(false);

  wire_widget(*widget);
  widget->SetFont(bar_font);
  // Each tab is a line of its own with a single item, so a page's cell is (page, 0). colour_tab
  // and the SetCursor calls below rely on this.
  widget->SetLineCount(static_cast<unsigned>(page_count()));
  for (int p = 0; p < page_count(); ++p) {
    widget->SetEditLine(p);
    const std::string text = p < 10 ? std::to_string(p + 1) : p == 10 ? "Auto" : "中断";
    widget->AddItem(BarItem(text.c_str(), p, kWhite));
  }
  widget->SetEditLine(0);
  widget->SetCellSize(layout.tab_width, layout.page_bar_height);
  widget->SetSize(layout.tab_width * static_cast<float>(page_count()), layout.page_bar_height);
  widget->SetPosition(layout.grid_left + layout.label_width, layout.page_bar_top);
  widget->translate_input = [weak_self](CMenu2& m, Input_ID id, bool repeat, bool, bool&) {
    std::shared_ptr<toplevel_menu_t> self = weak_self.lock();
    return self ? static_cast<save_load_menu_t*>(self.get())->page_bar_input(m, id, repeat) : menu2::INPUT_NONE;
  };
  widget->draw_item = [this](const CMenu2& m, const CMenu2Item::SDrawParam& p) { draw_bar_item(m, p, true); };
  // Shared by the header and operations bars. Input that common_input has dealt with is returned
  // as -1, which is distinct from INPUT_NONE, the answer for input it left alone.
  auto bar_input = [weak_self](CMenu2& m, Input_ID id, bool repeat, bool, bool&) {
    std::shared_ptr<toplevel_menu_t> self = weak_self.lock();
    if (!self) return menu2::INPUT_NONE;
    return static_cast<save_load_menu_t*>(self.get())->common_input(m, id, repeat) ? static_cast<Input_ID>(-1)
                                                                                   : menu2::INPUT_NONE;
  };
  header_bar->translate_input = bar_input;
  if (operations_bar) operations_bar->translate_input = bar_input;

  // The hook goes with the menu (frame_hook empties it), and it captures no more than a pointer
  // so that the overlay's walk copies it without allocating.
  frame_hook = std::make_unique<toplevel_menu_ex::hook_t>(
      toplevel, toplevel->add_hook([this](HWND, uint32_t message, uintptr_t, intptr_t) {
        if (message == kToplevelUpdateMessage) frame_step();
        return true;
      }));

  // Also records the newest slots, which rebuild_page needs for its badges, so it must run before
  // show_page even when a preset page replaces its result.
  int page = find_newest_slots();
  const int preset_limit = no_operations ? 11 : 12;
  // The unsigned comparison rejects negative presets as well as large ones. A preset valid here
  // can still exceed this kind's pages: 11 in a ten-page save menu is clamped to 9 below.
  const bool preset = static_cast<uint32_t>(preset_page) < static_cast<uint32_t>(preset_limit);
  if (preset) page = preset_page;
  page = std::min(page, page_count() - 1);
  std::shared_ptr<CMenu2> grid = show_page(page);
  // With no preset the grid gets the focus, otherwise the header bar. This comes after show_page
  // because creating a grid there may move the front widget.
  if (!preset) {
    if (grid) menu2::CWidgets::GetInstance().BringToFront(grid.get());
    widget->SetCursor(page, 0, false);
  } else {
    widget->SetCursor(page, 0, false);
    menu2::CWidgets::GetInstance().BringToFront(header_bar.get());
  }
  if (cursor != nullptr && grid) grid->SetCursor(*cursor, false);
  prompt = default_prompt();
}

// Finds the newest ordinary or interrupt save and, separately, the newest automatic one; only the
// former picks the opening page. Slot 0 is left out, as it carries its own badge. With no save
// found the result is page 0.
int save_load_menu_t::find_newest_slots() {
  newest_slot = -1;
  newest_auto_slot = -1;
  uint64_t newest_time = 0, newest_auto_time = 0;
  auto consider = [this](int slot, int& newest, uint64_t& best) {
    SaveSlotInfo info;
    if (!read_slot_info(slot, info) || !info.exists) return;
    const uint64_t t = FileTimeFromSlotTime(info.time);
    // The first existing slot is taken even if its time is 0. After that only a strictly later
    // time wins, so equal times keep the slot considered first.
    if (newest < 0 || t > best) {
      newest = slot;
      best = t;
    }
  };
  for (int slot = 1; slot < kOrdinarySlotCount; ++slot) consider(slot, newest_slot, newest_time);
  if (has_interrupt_page) consider(kInterruptSlot, newest_slot, newest_time);
  for (int slot = kOrdinarySlotCount; slot < kInterruptSlot; ++slot) consider(slot, newest_auto_slot, newest_auto_time);
  return newest_slot < 0 ? 0 : page_of_slot(newest_slot);
}

// Automatic saves may be copied but not moved or deleted, and only ordinary slots can be
// destinations, empty ones included. The interrupt save can be deleted but neither copied nor
// moved.
bool save_load_menu_t::item_selectable(const slot_item_t& it, const SaveSlotInfo& info) const {
  if (it.blank) return false;
  const int s = it.slot;
  switch (mode) {
    case kNoOperation: return is_slot_selectable(s, info);
    case kCopySource: return it.exists && s < kInterruptSlot;
    case kMoveSource: return it.exists && s < kOrdinarySlotCount;
    case kDeleteSlot: return it.exists && (s < kOrdinarySlotCount || s == kInterruptSlot);
    case kCopyDestination:
    case kMoveDestination: return s < kOrdinarySlotCount;
  }
  return false;
}

slot_item_t save_load_menu_t::build_item(int s, uint16_t badge) {
  slot_item_t it;
  it.slot = s;
  it.badge = badge;
  SaveSlotInfo info;
  // Import and export menus show only the first auto_slot_count automatic slots. With a count of
  // 3, the fourth and later cells of that range are blank.
  const bool beyond_auto = no_operations && s >= kOrdinarySlotCount && s < kInterruptSlot &&
                           s - kOrdinarySlotCount >= auto_slot_count;
  it.blank = s > kInterruptSlot || beyond_auto || (s == kInterruptSlot && !has_interrupt_page);
  if (!it.blank) {
    it.exists = read_slot_info(s, info) && info.exists;
    it.number = SlotText("%03d", s + 1);
    if (it.exists) {
      D3DTexture* texture = nullptr;
      bool flag = false;
      std::string label;
      // Zero means success. On failure the item simply has no thumbnail, while its date and
      // caption still come from the slot information.
      if (LoadSnapshot(slot_file_kind(), s, texture, flag, label) == 0) {
        it.thumbnail = menu2::ShareTexture(texture);
        it.thumbnail_flag = flag;
      }
      it.date_time = SlotDateText(info.time);
      it.caption = SlotCaption(info);
      // Room left for the label after the thumbnail and three margins: 450 - 167 - 24 = 259 pixels
      // at screen_scale 1. Without a font nothing can be measured and the label is kept whole.
      const float area = layout.cell_width - layout.thumbnail_width - layout.thumbnail_margin * 3;
      D3DFont* font = line_fonts[3].get();
      it.label = font == nullptr ? label : CutLabelToWidth(label, [font, area](const std::string& text) {
        TextSize size{};
        font->GetTextExtent(&size, text.data(), text.data() + text.size(), 0, nullptr, nullptr);
        return static_cast<float>(size.cx) <= area;
      });
    } else {
      it.date_time = "データ無し";
    }
    if (badge == 4) it.badge_image = quick_image;
    if (badge == 5) it.badge_image = new_image;
    if (!it.badge_image) it.badge_text = badge == 4 ? "Quick" : badge == 5 ? "New" : "";
  }
  // Evaluated last because item_selectable reads the blank and exists fields set above.
  it.selectable = item_selectable(it, info);
  return it;
}

// Refills one existing grid from items, building only the slots not cached yet, so going back to a
// page does not load its snapshots again. The cursor is saved before Clear() and put back
// afterwards.
void save_load_menu_t::rebuild_page(int page) {
  if (page < 0 || static_cast<size_t>(page) >= pages.size() || !pages[static_cast<size_t>(page)]) return;
  CMenu2& grid = *pages[static_cast<size_t>(page)];
  const CMenu2::Cell kept = grid.cursor;
  grid.Clear();
  grid.SetLineCount(2);
  for (int line = 0; line < 2; ++line) {
    grid.SetEditLine(line);
    for (int row = 0; row < 5; ++row) {
      const int s = page * kSlotsPerPage + line * 5 + row;
      auto found = items.find(s);
      if (found == items.end()) {
        const uint16_t badge = s == 0 ? 4 : (s == newest_slot || s == newest_auto_slot) ? 5 : 1;
        found = items.emplace(s, build_item(s, badge)).first;
      }
      const bool usable = found->second.selectable;
      grid.AddItem(CMenu2Item(kSelectableFlag | (usable ? 0 : kDisabledFlag), std::string(),
                              any::CAny(static_cast<int64_t>(s))));
    }
  }
  grid.SetEditLine(0);
  grid.SetCursor(kept, false);
}

// Asking for the current page or one out of range changes nothing and returns the current grid,
// which may be null. Grids are hidden, not destroyed, when another page is shown.
std::shared_ptr<CMenu2> save_load_menu_t::show_page(int p) {
  if (p == current_page || static_cast<uint32_t>(p) >= static_cast<uint32_t>(page_count())) return current_grid();
  if (std::shared_ptr<CMenu2> old = current_grid()) {
    old->visible = 0;
    old->SetEnabled(false);
  }
  colour_tab(current_page, kWhite);
  current_page = p;
  // Resized before the reference into pages is taken, since growing the vector would leave that
  // reference dangling.
  if (pages.size() < static_cast<size_t>(page_count())) pages.resize(static_cast<size_t>(page_count()));
  std::shared_ptr<CMenu2>& grid = pages[static_cast<size_t>(p)];
  if (!grid) {
    // A new widget comes in front of the others: the focus stays where it was.
    menu2::CWidget* front = menu2::CWidgets::GetInstance().GetFront();
    // Gives the focus back when this block ends, after the new grid is set up. If the front widget
    // was the old grid, disabled above, it is not restored and the new grid keeps the front.
    struct keep_front_t {
      menu2::CWidget* front;
      ~keep_front_t() {
        if (front != nullptr && front->enabled) menu2::CWidgets::GetInstance().BringToFront(front);
      }
    } keep{front};
    const float origin[2] = {layout.grid_left, layout.grid_top};
    const float auto_size[2] = {menu2::kAutoSize, menu2::kAutoSize};
    std::weak_ptr<toplevel_menu_t> weak_self = weak_from_this();
    grid = std::make_shared<CMenu2>(origin, auto_size, [weak_self](CMenu2& m, bool decided, const CMenu2::Cell* cell, bool) {
      std::shared_ptr<toplevel_menu_t> self = weak_self.lock();
      if (!self) return;
      RefreshKeysAndFlush();
      static_cast<save_load_menu_t*>(self.get())->on_grid_decide(m, decided, cell);
    });
    grid->group = widget->group;
    wire_widget(*grid);
    grid->SetFont(bar_font);
    grid->SetPosition(layout.grid_left, layout.grid_top);
    grid->SetCellSize(layout.cell_width, layout.cell_height);
    grid->SetSize(layout.grid_width, layout.grid_height);
    grid->SetCursorAppearance(std::make_shared<cursor_appearance_t>(std::array<float, 2>{0, 0}.data()));
    grid->translate_input = [weak_self](CMenu2& m, Input_ID id, bool repeat, bool, bool&) {
      std::shared_ptr<toplevel_menu_t> self = weak_self.lock();
      return self ? static_cast<save_load_menu_t*>(self.get())->grid_input(m, id, repeat) : menu2::INPUT_NONE;
    };
    grid->draw_item = [this](const CMenu2& m, const CMenu2Item::SDrawParam& d) { draw_item(m, d); };
  }
  // Done for existing grids too: set_mode rebuilds only the visible page, so a grid hidden during
  // a mode change still has outdated disabled flags.
  rebuild_page(p);
  grid->visible = 1;
  grid->SetEnabled(true);
  colour_tab(p, kHighlight);
  return grid;
}

void save_load_menu_t::colour_tab(int page, uint32_t colour) {
  if (page < 0 || page >= static_cast<int>(widget->LineCount())) return;
  auto& line = widget->lines[static_cast<size_t>(page)].items;
  if (!line.empty()) line.front().SetColor(colour);
}

void save_load_menu_t::colour_operations_bar() {
  if (!operations_bar) return;
  const operation_mode shown = OperationOf(mode);
  for (int i = 0; i < operations_bar->GetCurrentLineSize(); ++i) {
    CMenu2Item* it = operations_bar->LineItem(static_cast<size_t>(i));
    it->SetColor(ItemValue(it, -1) == shown && shown != kNoOperation ? kHighlight : kWhite);
  }
}

// Re-evaluates the cached items for the current mode without reloading thumbnails or labels. The
// grids see the result only after rebuild_page.
void save_load_menu_t::refresh_selectable() {
  for (auto& [slot, it] : items) {
    SaveSlotInfo info;
    if (!it.blank) read_slot_info(slot, info);
    it.selectable = item_selectable(it, info);
  }
}

// Returns false when the mode is unchanged, no refresh is asked for and source is -1; callers use
// that to choose the sound. Otherwise any pending or target slot is dropped.
bool save_load_menu_t::set_mode(operation_mode m, bool refresh, int source) {
  if (m == mode && !refresh && source == -1) return false;
  mode = m;
  source_slot = source;
  pending_slot = -1;
  target_slot = -1;
  prompt = m == kNoOperation ? default_prompt() : kModePrompts[m];
  colour_operations_bar();
  // After slots have changed, the whole cache is discarded and the newest slots are found again
  // before the rebuild, so that contents and badges are both current.
  if (refresh) {
    items.clear();
    find_newest_slots();
  } else {
    refresh_selectable();
  }
  rebuild_page(current_page);
  return true;
}

// Goes back one step at a time: from destination to source, from source to no operation, and from
// there to on_slot_chosen(-1), meaning no slot. While a slot is being dragged it is refused.
void save_load_menu_t::cancel() {
  if (drag_slot >= 0) {
    play("se003");
    return;
  }
  play("se002");
  switch (mode) {
    case kCopySource: case kMoveSource: case kDeleteSlot: set_mode(kNoOperation, false, -1); return;
    case kCopyDestination: set_mode(kCopySource, false, -1); return;
    case kMoveDestination: set_mode(kMoveSource, false, -1); return;
    case kNoOperation: on_slot_chosen(-1); return;
  }
}

void save_load_menu_t::on_grid_decide(CMenu2& grid, bool decided, const CMenu2::Cell* cell) {
  if (!decided) {
    cancel();
    return;
  }
  // A missing cell or an item without a number becomes -1 and is refused below.
  const int slot = cell != nullptr ? static_cast<int>(ItemValue(grid.GetItem(*cell), -1)) : -1;
  if (slot < 0) {
    play("se003");
    return;
  }
  if (mode == kNoOperation) {
    on_slot_chosen(slot);
  } else {
    apply_operation(slot, -1);
  }
}

void save_load_menu_t::on_header_decide(bool decided, const CMenu2::Cell* cell) {
  // A decide without a cell is one on a disabled kind item.
  if (decided && cell == nullptr) {
    play("se003");
    return;
  }
  const int64_t value = decided ? ItemValue(header_bar->GetItem(*cell), -1) : kBackItem;
  const int own = writing ? kSaveKind : kLoadKind;
  if (value == kBackItem) {
    cancel();
  } else if (value == kLoadKind || value == kSaveKind) {
    if (value != own) {
      switch_kind(static_cast<save_load_kind>(value));
    } else if (mode != kNoOperation) {
      // Choosing the menu's own kind during an operation abandons it and returns to normal use;
      // with no operation active there is nothing to do.
      play("se001");
      set_mode(kNoOperation, false, -1);
    } else {
      play("se003");
    }
  }
}

void save_load_menu_t::on_operations_decide(bool decided, const CMenu2::Cell* cell) {
  if (!decided) {
    cancel();
    return;
  }
  const int64_t value = cell != nullptr ? ItemValue(operations_bar->GetItem(*cell), -1) : -1;
  // Relies on kCopySource, kMoveSource and kDeleteSlot being consecutive values.
  if (value < kCopySource || value > kDeleteSlot) {
    play("se003");
    return;
  }
  // Pressing the active operation again turns it off. At the destination step the mode is not
  // equal to the button's value, so pressing copy then returns to choosing the source.
  const operation_mode wanted = mode == value ? kNoOperation : static_cast<operation_mode>(value);
  play(set_mode(wanted, false, -1) ? "se001" : "se003");
}

void save_load_menu_t::on_decide(CMenu2& w, bool decided, const CMenu2::Cell* cell, bool) {
  if (!decided) {
    cancel();
    return;
  }
  const int64_t page = cell != nullptr ? ItemValue(w.GetItem(*cell), -1) : -1;
  if (page < 0 || page >= page_count()) {
    play("se003");
    return;
  }
  play("se001");
  go_to_page(static_cast<int>(page), false);
  if (widget->IsActive()) menu2::CWidgets::GetInstance().BringToFront(widget.get());
}

void save_load_menu_t::switch_kind(save_load_kind) { play("se003"); }

}  // namespace velkor::save
