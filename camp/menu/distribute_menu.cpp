/*
 * Lets the player hand out youkon of three kinds in steps, kept as pending amounts until the
 * decide row commits them together. Each step or command cell carries a datum with its operation,
 * kind and state, and update_grid rewrites the step and decide states after each change, so the
 * input code judges a press by reading its cell. Presses go through a queue that process_events
 * empties, while Home, End and the wheel step at once. A confirmed decision reaches apply, which
 * commits the pending amounts.
 */
#include "camp/menu/distribute_menu.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "camp/callbacks/distribute_callbacks.h"
#include "camp/describe/describe_text.h"
#include "camp/describe/describe_valet.h"
#include "camp/items/itemlike_data.h"
#include "camp/menu/confirm_valet_change.h"
#include "camp/menu/notice_opener.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/panel/dynamic_youkon_viewer.h"
#include "camp/panel/valet_panels.h"
#include "camp/system/camp_sound.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"
#include "data/party/youkon.h"
#include "data/sections/game_variables.h"
#include "menu2/callback_menu_links.h"
#include "menu2/frame_appearance.h"
#include "scene/node/pre_shared.h"
#include "vlib/math/rounding.h"
#include "widget/list_menu.h"

namespace velkor::camp {
namespace {

constexpr int kGridStyle = 25;
constexpr unsigned kGridLines = 9;
constexpr int kKindRows = 3;
constexpr int kDecideRow = 3;
constexpr int kBackRow = 4;
constexpr int kAddMiddle = 4;
constexpr int kRemoveMiddle = 7;
constexpr int kValueLine = 6;
// The row is added to this, so rows 0 to 2 take texts 197 to 199.
constexpr int32_t kFirstKindName = 197;
constexpr int32_t kAddLabel = 9;
constexpr int32_t kRemoveLabel = 12;
constexpr int32_t kDecideLabel = 55;
constexpr int32_t kBackLabel = 41;
constexpr int32_t kQuestion = 147;
constexpr int32_t kNoMoney = 110;
// The state of a refused cell is added to this to find the text of its notice.
constexpr int32_t kFirstRefusal = 152;
constexpr int32_t kYoukonCapConfig = 186;
constexpr int32_t kYoukonCapDefault = 50;
constexpr uint32_t kMoneyVariable = 3;
constexpr uint32_t kYoukonStockVariable = 4;
constexpr uint32_t kGridCaptionColour = 0xff00ffffu;
constexpr uint32_t kCaptionOutline = 0xff000000u;
constexpr uint32_t kCellWhite = 0xffffffffu;
constexpr uint32_t kCellGrey = 0xff808080u;
constexpr uint32_t kCellDisabled = 0xff7f7f7fu;
constexpr uint32_t kDecideYellow = 0xffffff00u;
constexpr int kLabelFlags = 0x18;
constexpr int kCaptionFlags = 0x1a;
constexpr int kLastCaptionFlags = 0x2001a;
constexpr int kPlainCellFlags = 0x10000;
constexpr int kValueCellFlags = 0x20000;
constexpr int kPaddingFlags = 0x20018;

std::string grid_text(int32_t id) { return get_bt_text(0, id).c_str(); }

menu2::CMenu2Item plain_cell(std::string text, const distribute_menu_t::datum_t& datum) {
  menu2::CMenu2Item cell(kPlainCellFlags, std::move(text), kCellWhite, any::CAny::box(datum));
  cell.inactive_colour = kCellDisabled;
  return cell;
}

const distribute_menu_t::datum_t* datum_of(const menu2::CMenu2Item* item) {
  return item != nullptr ? boxed<distribute_menu_t::datum_t>(item->payload) : nullptr;
}

void store_state(menu2::CMenu2Item* item, int32_t state) {
  const distribute_menu_t::datum_t* datum = datum_of(item);
  if (datum == nullptr) return;
  // The payload is replaced as a whole, so a datum pointer taken before this call should be
  // fetched again.
  item->payload = any::CAny::box(distribute_menu_t::datum_t{datum->operation, datum->kind, state});
}

int32_t stock_youkon() {
  const std::vector<int32_t>& values = data::ivalues();
  // A list too short to have index 4 counts as an empty stock.
  return values.size() > kYoukonStockVariable ? values[kYoukonStockVariable] : 0;
}

// Sums are made in 64 bits and brought back here, so one that is too large stops at the int32
// limit instead of wrapping.
int32_t clamp_to_int(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

distribute_menu_t::distribute_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path,
                                     int32_t race)
    : menu_node_t(std::move(self), system, parent_path), race_(race) {}

distribute_menu_t::~distribute_menu_t() = default;

void distribute_menu_t::build() {
  open_menu_at(kGridStyle, menu_point_t{}, -1, -1.0f, 0,
               [this](widget::menu::menu_t& list, cursor_memory_t&) { build_grid(list); });
}

menu2::CMenu2* distribute_menu_t::grid() const { return menu() ? menu()->grid.get() : nullptr; }

void distribute_menu_t::build_grid(widget::menu::menu_t& list) {
  menu2::CMenu2& grid = *list.grid;
  if (grid.LineCount() != kGridLines) grid.SetLineCount(kGridLines);
  menu2::CMenu2Item caption(kCaptionFlags, get_bt_text(1, race_).c_str(), kGridCaptionColour, any::CAny());
  caption.outline_colour = kCaptionOutline;
  grid.SetLineHeader(std::move(caption), 0);
  const float cell[2] = {0.0f, 0.0f};
  grid.SetCursorAppearance(std::make_shared<CCursorAppearance>(cell));

  // Items are appended to the line being edited, so one pass per kind puts kind 0 in row 0, kind 1
  // in row 1 and kind 2 in row 2.
  for (int kind = 0; kind < kKindRows; ++kind) {
    grid.SetEditLine(1);
    grid.AddItem(menu2::CMenu2Item(kLabelFlags, grid_text(kFirstKindName + kind), kCellWhite, any::CAny()));
    for (const auto& [operation, middle, label] :
         {std::tuple{add_step, kAddMiddle, kAddLabel}, std::tuple{remove_step, kRemoveMiddle, kRemoveLabel}}) {
      // The three cells of a button share one operation and kind, and only the middle one has the
      // label, so a press on any of them means the same.
      for (int line = middle - 1; line <= middle + 1; ++line) {
        grid.SetEditLine(line);
        grid.AddItem(plain_cell(line == middle ? grid_text(label) : std::string(), datum_t{operation, kind, 0}));
      }
    }
  }
  for (int row = 0; row < kKindRows; ++row) {
    if (menu2::CMenu2Item* value = grid.GetItem({kValueLine, row})) value->flags |= kValueCellFlags;
  }
  for (unsigned line = 0; line < kGridLines; ++line) {
    grid.SetEditLine(static_cast<int>(line));
    while (grid.GetCurrentLineSize() < kKindRows) grid.AddItem(menu2::CMenu2Item(kPaddingFlags, "", any::CAny()));
  }
  // The order of these two calls gives the rows their numbers, which must match kDecideRow and
  // kBackRow.
  add_command_row(grid, decide_steps, kDecideLabel);
  add_command_row(grid, go_back, kBackLabel);

  // The grid's callbacks hold the node weakly, so they do not keep the menu alive, and a call that
  // comes after its end does nothing.
  std::weak_ptr<node_t> weak = weak_this;
  auto self = [weak] { return std::static_pointer_cast<distribute_menu_t>(weak.lock()); };
  // Decisions arrive through the grid's own callback below, which queues them for process_events.
  list.on_decide = nullptr;
  grid.on_cursor_moved = [self](menu2::CMenu2& g, const menu2::CMenu2::Cell& at) {
    if (auto menu = self()) menu->describe_cell(datum_of(g.GetItem(at)));
  };
  grid.translate_input = [self](menu2::CMenu2&, menu2::Input_ID id, bool is_repeat, bool by_pointer, bool&) {
    auto menu = self();
    return static_cast<menu2::Input_ID>(menu ? menu->input_filter(id, is_repeat, by_pointer) : 0);
  };
  grid.on_decide = [self](menu2::CMenu2&, bool decided, const menu2::CMenu2::Cell* at, bool) {
    // A decision the player asked for: its refusal is always heard.
    if (auto menu = self()) menu->on_menu_decide(decided, at, true);
  };
  list.on_layout = make_distribute_frame_hook([] { return menu2::MenuDisplayScale(); });

  // Must be set before update_grid, which uses it up to place the first cursor.
  first_layout_pending_ = true;
  update_grid(true);
}

void distribute_menu_t::add_command_row(menu2::CMenu2& grid, int32_t operation, int32_t label) {
  for (unsigned line = 0; line < kGridLines; ++line) {
    grid.SetEditLine(static_cast<int>(line));
    // Each line gets a cell with the same datum, so the row can be chosen anywhere across its
    // width.
    grid.AddItem(plain_cell(std::string(), datum_t{operation, -1, -1}));
  }
  // The last line was edited last, and the padding made the lines equally long, so its size less
  // one is also the new row in the middle line.
  if (menu2::CMenu2Item* middle = grid.GetItem({kAddMiddle, grid.GetCurrentLineSize() - 1}))
    middle->text = grid_text(label), ++middle->revision;
}

void distribute_menu_t::update_grid(bool describe) {
  if (system != nullptr && system->balloon_viewer() && system->io() != nullptr) {
    // The new description is made before the swap, and the old handles go when this block ends, so
    // one of the two is held throughout.
    held_list_t entries;
    entries.push_back(describe_valet_plain(*system->balloon_viewer(), *system->io(), system, race_, 2));
    description_entries_.swap(entries);
  }
  menu2::CMenu2* g = grid();
  if (g == nullptr) return;
  const bool present = race_ != 0 && data::peek_valet(race_) != nullptr;
  const int64_t stock = stock_youkon();
  // Pending amounts are indexed by kind from 1 to 3; index 0 takes no part in the sum.
  const int64_t p = int64_t{pending_[1]} + pending_[2] + pending_[3];
  // Pending youkon counts as already given: 20 held and 5 pending make a total of 25. Without a
  // companion the total is the pending sum alone and the cap is 0.
  const int64_t total = (present ? data::get_valet_youkon(race_, data::kYoukonSum) : 0) + p;
  const int64_t cap = present ? get_config_int(kYoukonCapConfig, kYoukonCapDefault) : 0;

  char text[48];
  std::snprintf(text, sizeof text, "%lld / %lld", static_cast<long long>(total), static_cast<long long>(cap));
  menu2::CMenu2Item caption(kLastCaptionFlags, text, kGridCaptionColour, any::CAny());
  caption.outline_colour = kCaptionOutline;
  g->SetLineHeader(std::move(caption), kGridLines - 1);

  int32_t add_state = allowed;
  // When both limits are passed, the short stock is the reason kept. With a stock of 10 and 10
  // pending, one more step is stock_short even if the cap is reached too. Both limits concern the
  // sum of the kinds, so the three rows share one state.
  if (total + kStep > cap || p + kStep > stock) add_state = p + kStep > stock ? stock_short : over_cap;
  int first_add = -1, first_remove = -1;
  for (int row = 0; row < kKindRows; ++row) {
    const int32_t kind = row + 1;
    const int32_t current = data::get_valet_youkon(race_, kind);
    const int32_t pending = pending_[static_cast<size_t>(kind)];
    // Only pending youkon can be taken back. What the companion already holds just chooses between
    // two refusals.
    const int32_t remove_state = pending >= kStep ? allowed : current > 0 ? nothing_pending_held : nothing_pending_empty;
    set_row_state(row, kAddMiddle - 1, add_state);
    set_row_state(row, kRemoveMiddle - 1, remove_state);
    if (menu2::CMenu2Item* value = g->GetItem({kValueLine, row})) {
      std::snprintf(text, sizeof text, "%d  ", static_cast<int>(clamp_to_int(int64_t{current} + pending)));
      value->text = text;
      ++value->revision;
      // set_row_state has just coloured this cell as part of the remove button, so the value is
      // made white again afterwards, even where the button is grey.
      value->SetColor(kCellWhite);
      value->inactive_colour = kCellDisabled;
    }
    // The add state is the same in each row, so first_add ends as 0 or stays -1.
    if (first_add < 0 && add_state == allowed) first_add = row;
    if (first_remove < 0 && remove_state == allowed) first_remove = row;
  }
  set_decide_state(p > 0 ? allowed : nothing_to_decide);

  // The first pass puts the cursor on an add button that works, failing that on a remove button,
  // and failing that on the back row. Later passes leave the cursor where the player has it.
  if (first_layout_pending_) {
    first_layout_pending_ = false;
    if (first_add >= 0) {
      g->SetCursor(kAddMiddle, first_add, false);
    } else if (first_remove >= 0) {
      g->SetCursor(kRemoveMiddle, first_remove, false);
    } else {
      g->SetCursor(static_cast<int>(kGridLines) - 1, kBackRow, false);
    }
    if (menu2::CursorAutoMove()) g->hover_request = 1;
  }
  // Home and End pass false for each of their steps and describe the cell once at the end.
  if (describe) describe_cell(datum_of(g->GetCursorItem()));
}

// Expects a grid: update_grid returns early when there is none.
void distribute_menu_t::set_row_state(int row, int first_line, int32_t state) {
  menu2::CMenu2* g = grid();
  for (int line = first_line; line < first_line + 3; ++line) {
    menu2::CMenu2Item* cell = g->GetItem({line, row});
    if (cell == nullptr) continue;
    cell->SetColor(state == allowed ? kCellWhite : kCellGrey);
    store_state(cell, state);
  }
}

void distribute_menu_t::set_decide_state(int32_t state) {
  menu2::CMenu2* g = grid();
  // The state goes into each cell of the row because any of them can be pressed, but only the
  // middle one has text to colour.
  for (unsigned line = 0; line < kGridLines; ++line) store_state(g->GetItem({static_cast<int>(line), kDecideRow}), state);
  if (menu2::CMenu2Item* label = g->GetItem({kAddMiddle, kDecideRow}))
    label->SetColor(state == allowed ? kDecideYellow : kCellGrey);
}

int32_t distribute_menu_t::pending_cost() const {
  int64_t price = 0;
  for (int32_t kind = 1; kind <= 3; ++kind) {
    const int32_t pending = pending_[static_cast<size_t>(kind)];
    // The cost is asked for the new amount of the kind, not for the difference: 10 held and 5
    // pending ask for 15. A kind with nothing pending is left out and adds no cost.
    if (pending != 0)
      price += data::compute_youkon_cost(race_, kind, clamp_to_int(int64_t{data::get_valet_youkon(race_, kind)} + pending));
  }
  return clamp_to_int(price);
}

void distribute_menu_t::describe_cell(const datum_t* datum) {
  held_list_t entries;
  if (datum != nullptr) {
    const bool step_cell = datum->operation == remove_step || datum->operation == add_step;
    if (step_cell && datum->state == allowed) {
      const int32_t step = datum->operation == add_step ? kStep : -kStep;
      // The step is tried on a copy, so the preview shows the outcome while the pending amounts
      // stay as they are.
      std::array<int32_t, 4> deltas = pending_;
      // The datum counts kinds from 0 and the amounts count from 1, so the middle row, kind 1,
      // changes deltas[2].
      deltas[static_cast<size_t>(datum->kind + 1)] += step;
      int64_t price = 0;
      for (int32_t kind = 1; kind <= 3; ++kind) {
        const int32_t delta = deltas[static_cast<size_t>(kind)];
        if (delta != 0)
          price += data::compute_youkon_cost(race_, kind, clamp_to_int(int64_t{data::get_valet_youkon(race_, kind)} + delta));
      }
      preview(clamp_to_int(price), deltas, datum->kind + 1, step, 0, entries);
    } else if (step_cell) {
      preview(pending_cost(), pending_, datum->kind + 1, 0, 0, entries);
    } else if (datum->operation == decide_steps) {
      // Kind 4 is the value confirm_valet_change also passes to the youkon panel, there named
      // kAllYoukonKinds.
      preview(pending_cost(), pending_, 4, 0, 0, entries);
    } else if (datum->operation == go_back) {
      // Going back previews no change of money or youkon. Kind 0 leaves the panel out, and the
      // text id takes the place of the companion's description.
      preview(0, {0, 0, 0, 0}, 0, 0, kBackLabel, entries);
    }
  }
  // The new handles are in place before the old ones are let go by the clear.
  preview_entries_.swap(entries);
  entries.clear();

  menu2::CMenu2* g = grid();
  if (g == nullptr || !g->cursor_appearance) return;
  const bool command_row = datum != nullptr && (datum->operation == decide_steps || datum->operation == go_back);
  // Compared before it is written, so the animation restarts only when the cursor passes between a
  // command row and the other cells, not on each move.
  if ((g->cursor_appearance->full_row != 0) != command_row) {
    g->cursor_appearance->full_row = command_row ? 1 : 0;
    g->cursor_appearance->ResetAnimation();
    g->change_flags |= menu2::CHANGE_GEOMETRY;
  }
}

void distribute_menu_t::preview(int32_t price, const std::array<int32_t, 4>& deltas, int32_t kind, int32_t step,
                                int32_t text, held_list_t& entries) {
  if (system == nullptr) return;
  if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(system->money_viewer().get())) {
    // The pool moves against the companion: 5 handed out is shown as -5, and 5 taken back from the
    // pending amount shrinks that loss.
    entries.push_back(youkon->change_pool(-(deltas[1] + deltas[2] + deltas[3])));
  } else if (auto* money = dynamic_cast<dynamic_money_viewer_t*>(system->money_viewer().get())) {
    entries.push_back(money->change(-price));
  }
  if (system->balloon_viewer() && system->io() != nullptr) {
    if (text != 0) {
      entries.push_back(describe_text_id(*system->balloon_viewer(), text));
    } else {
      entries.push_back(describe_valet_youkon_step(*system->balloon_viewer(), *system->io(), system, race_, deltas,
                                                   kind, step));
    }
  }
  if (kind != 0) entries.push_back(show_youkon_panel(race_, kind, deltas.data(), step));
}

void distribute_menu_t::on_menu_decide(bool decided, const menu2::CMenu2::Cell* cell, bool flag) {
  if (!decided) {
    // A cancel is queued as a press of the back row, so process_events handles both in one place.
    queue_.push_back({go_back, -1, -1, flag});
    return;
  }
  const datum_t* datum = cell != nullptr && grid() != nullptr ? datum_of(grid()->GetItem(*cell)) : nullptr;
  if (datum == nullptr) {
    play_sound("se003");
    return;
  }
  // The state is copied at the press, so process_events judges it by what the cell held at that
  // moment.
  queue_.push_back({datum->operation, datum->kind, datum->state, flag});
}

bool distribute_menu_t::step_allowed(int line, int row) const {
  const datum_t* datum = datum_of(grid()->GetItem({line, row}));
  return datum != nullptr && datum->state == allowed;
}

// Checks no limit itself. Callers test the cell's state first and run update_grid afterwards,
// because the stored states are out of date once an amount changes.
void distribute_menu_t::step(int kind, int32_t amount) {
  pending_[static_cast<size_t>(kind + 1)] += amount;
}

void distribute_menu_t::queue_cell(int line, int row, bool flag) {
  const datum_t* datum = datum_of(grid()->GetItem({line, row}));
  if (datum != nullptr) queue_.push_back({datum->operation, datum->kind, datum->state, flag});
}

int distribute_menu_t::input_filter(int input_id, bool a, bool b) {
  menu2::CMenu2* g = grid();
  if (g == nullptr) return 0;
  const int line = g->GetCursor().line;
  const int row = g->GetCursor().index;
  // False only for a pointer press that is not a repeat. If such a step is refused, process_events
  // stays silent unless a command was queued with it.
  const bool flag = a || !b;
  const auto to_middle = [&] { g->SetCursor(line <= 5 ? kAddMiddle : kRemoveMiddle, row, true); };
  const auto has_datum = [&] { return datum_of(g->GetItem({line, row})) != nullptr; };
  switch (input_id) {
    case menu2::INPUT_UP:
      // The decide row can be left from any line. Moving to the middle of a button first makes the
      // way up end on a step cell and not on a label or padding.
      if (row == kDecideRow) to_middle();
      return 0;
    case menu2::INPUT_DOWN:
      // From the last row a wrapping move leads back to the step rows, so the cursor is lined up
      // with a button here too. A repeat is left alone.
      if (!a && g->wrap_vertical && row == g->GetCurrentLineSize() - 1) to_middle();
      return 0;
    case menu2::INPUT_LEFT:
    case menu2::INPUT_RIGHT: {
      if (row >= kKindRows) return 0;
      const bool left = input_id == menu2::INPUT_LEFT;
      const int first = left ? kAddMiddle - 1 : kRemoveMiddle - 1;
      if (line < first || line > first + 2) {
        g->SetCursor(left ? kAddMiddle + 1 : kRemoveMiddle - 1, row, true);
        return input_id;
      }
      if (!has_datum()) return menu2::INPUT_DECIDE;
      queue_cell(line, row, flag);
      return -1;
    }
    case menu2::INPUT_PAGE_UP:
    case menu2::INPUT_PAGE_LEFT:
      to_middle();
      return menu2::INPUT_HOME;
    case menu2::INPUT_PAGE_DOWN:
    case menu2::INPUT_PAGE_RIGHT:
      return menu2::INPUT_END;
    case menu2::INPUT_HOME:
    case menu2::INPUT_FIRST_LINE:
    case menu2::INPUT_END:
    case menu2::INPUT_LAST_LINE: {
      // A repeat is ignored, since the first press has already taken the steps there were.
      if (row >= kKindRows || a) return 0;
      const bool adding = input_id == menu2::INPUT_HOME || input_id == menu2::INPUT_FIRST_LINE;
      const int middle = adding ? kAddMiddle : kRemoveMiddle;
      // step_allowed reads the states that update_grid writes, so the update belongs inside the
      // loop; without it the state would stay allowed and the loop would not end.
      while (step_allowed(middle, row)) {
        step(row, adding ? kStep : -kStep);
        update_grid(false);
      }
      describe_cell(datum_of(g->GetItem({line, row})));
      play_sound("se004");
      g->SetCursor(adding ? kAddMiddle + 1 : kRemoveMiddle - 1, row, true);
      return adding ? menu2::INPUT_LEFT : menu2::INPUT_RIGHT;
    }
    case menu2::INPUT_DECIDE:
      // The decide and back rows are left to the grid, whose on_decide callback queues them.
      if (row > 2) return 0;
      if (!has_datum()) return 0;
      queue_cell(line, row, flag);
      return -1;
    case menu2::INPUT_WHEEL_UP:
    case menu2::INPUT_WHEEL_DOWN: {
      if (row > 2) return 0;
      const bool adding = input_id == menu2::INPUT_WHEEL_UP;
      // The wheel works from any line of a step row and goes past the queue. A refused wheel step
      // makes no sound.
      if (step_allowed(adding ? kAddMiddle : kRemoveMiddle, row)) {
        step(row, adding ? kStep : -kStep);
        update_grid(true);
        play_sound("se004");
      }
      return -1;
    }
    default:
      return 0;
  }
}

bool distribute_menu_t::process_events(const inputter::state_t& state) {
  // Queued presses wait here until a fresh input state comes.
  if (!state.fresh || queue_.empty()) return false;
  // Keeps the node alive through the loop, since cancel may close the menu while its members are
  // still in use.
  std::shared_ptr<node_t> keep = weak_this.lock();
  bool flag_zero = false;
  bool has_command = false;
  int32_t reason = 0;
  bool acted = false;
  // Stops at the first press that is acted on. Refused ones are passed over, so a valid press
  // behind them still counts.
  while (!queue_.empty() && !acted) {
    const decision_t decision = queue_.front();
    queue_.pop_front();
    if (decision.operation < decide_steps) {
      if (!decision.flag) flag_zero = true;
      if (decision.state == allowed && (decision.operation == remove_step || decision.operation == add_step)) {
        step(decision.kind, decision.operation == add_step ? kStep : -kStep);
        update_grid(true);
        play_sound("se004");
        acted = true;
      } else if (reason == 0) {
        // The first refusal is the one reported; later ones do not replace it.
        reason = decision.state;
      }
      continue;
    }
    has_command = true;
    if (decision.state != allowed) {
      if (reason == 0) reason = decision.state;
      continue;
    }
    acted = true;
    if (decision.operation == go_back) {
      cancel(state, decision.flag);
      continue;
    }
    const int32_t money = data::get_signed(kMoneyVariable);
    const int32_t price = pending_cost();
    // acted is already set, so the refusal after the loop does not sound a second time for a price
    // that is too high.
    if (price > money) {
      play_sound("se003");
      open_notice(grid_text(kNoMoney), nullptr, 0.0);
      continue;
    }
    std::weak_ptr<node_t> weak = weak_this;
    // Money and price are captured as checked here, and apply commits with these same numbers. The
    // closing true makes the menu close after a yes.
    confirm_valet_change(*this, race_, kQuestion, [weak, money, price] {
      if (auto alive = std::dynamic_pointer_cast<distribute_menu_t>(weak.lock())) alive->apply(money, price);
    }, true);
  }
  if (!acted && (has_command || !flag_zero)) {
    play_sound("se003");
    // A state outside this range is heard but gets no notice.
    if (reason >= stock_short && reason <= nothing_to_decide) open_notice(grid_text(kFirstRefusal + reason), nullptr, 0.0);
  }
  // Presses left behind the one acted on are dropped, as their states date from before the change.
  queue_.clear();
  // Marks the input as used in the caller's state, so a second call with it returns at once.
  const_cast<inputter::state_t&>(state).fresh = false;
  return true;
}

void distribute_menu_t::apply(int32_t money, int32_t price) {
  if (system != nullptr) play(*system);
  commit_distribution(race_, pending_, price, money);
}

void distribute_menu_t::CCursorAppearance::Layout() {
  CStandardCursorAppearance::Layout();
  // Command rows and padding rows keep the standard layout.
  if (full_row || cell_item < 0 || cell_item >= kKindRows) return;
  int middle = -1;
  if (cell_line >= kAddMiddle - 1 && cell_line <= kAddMiddle + 1) middle = kAddMiddle;
  if (cell_line >= kRemoveMiddle - 1 && cell_line <= kRemoveMiddle + 1) middle = kRemoveMiddle;
  if (middle < 0) return;
  const float w = static_cast<float>(static_cast<int>(width + 0.5f));
  const float shift = static_cast<float>(middle - cell_line) * w;
  const float left = round_half_even(shift - 0.5f - w / 2.0f);
  const float right = round_half_even((w - 0.5f) + shift + w / 2.0f);
  positions[0].x = positions[3].x = left;
  positions[1].x = positions[2].x = right;
}

void distribute_menu_t::CCursorAppearance::Draw(const menu2::SAppearanceParam& param) {
  // The corners depend on which cell of the button is under the cursor, so they are worked out
  // again when the line or row changes.
  if (cell_line != laid_out_line_ || cell_item != laid_out_item_) {
    laid_out_line_ = cell_line;
    laid_out_item_ = cell_item;
    if (!full_row) Layout();
  }
  CStandardCursorAppearance::Draw(param);
}

std::shared_ptr<menu_node_t> make_distribute_menu(menu_node_t& parent, int32_t race) {
  auto menu = pre_shared::make<distribute_menu_t>(parent.system, parent.path, race);
  menu->build();
  // A failed build shows only in the missing menu, and the node is then released on return.
  if (!menu->menu()) return nullptr;
  return menu;
}

}  // namespace velkor::camp
