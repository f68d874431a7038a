#pragma once
// The distribution grid: the player's youkon stock is spent on one companion in steps of 5 among
// its three youkon kinds. Steps stay pending until decided; deciding asks, charges money at
// configuration 187 a point, moves the points, plays the strengthening effect and reports.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "camp/effects/buildup_effect.h"
#include "camp/menu/menu_node.h"
#include "menu2/cursor_appearance.h"

namespace velkor::camp {

class distribute_menu_t : public menu_node_t, public buildup_effect_t {
 public:
  enum operation_t : int32_t { remove_step = 1, add_step = 2, decide_steps = 3, go_back = 4 };
  // Why a cell refuses; notice 152 + reason.
  enum reason_t : int32_t {
    allowed = -1,
    stock_short = 1,
    over_cap = 2,
    nothing_pending_held = 3,
    nothing_pending_empty = 4,
    nothing_to_decide = 5,
  };
  static constexpr int32_t kStep = 5;

  // The payload of a grid cell; kind is 0 to 2 on the kind rows, -1 on the command rows.
  struct datum_t {
    int32_t operation;
    int32_t kind;
    int32_t state;
  };
  struct decision_t {
    int32_t operation;
    int32_t kind;
    int32_t state;
    bool flag;  // false: a refusal of this batch stays silent unless it holds a command
  };

  // Widens the cursor over the three cells of the add or remove group on the kind rows.
  class CCursorAppearance : public menu2::CStandardCursorAppearance {
   public:
    using CStandardCursorAppearance::CStandardCursorAppearance;
    void Layout() override;
    void Draw(const menu2::SAppearanceParam& param) override;

   private:
    int laid_out_line_ = -1;
    int laid_out_item_ = -1;
  };

  distribute_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, int32_t race);
  ~distribute_menu_t() override;

  void build() override;
  void decide(const item_t*, const any::CAny&, const inputter::state_t&, bool) override {}
  void describe(const item_t*, held_list_t&) override {}
  bool frame_input(const inputter::state_t& state) override { return process_events(state); }

  void build_grid(widget::menu::menu_t& list);
  void update_grid(bool describe);
  void describe_cell(const datum_t* datum);
  void on_menu_decide(bool decided, const menu2::CMenu2::Cell* cell, bool flag);
  // The grid's filter of its raw input ids (a: a repeat, b: from the pointer). 0: the grid
  // handles the id; -1: handled here; another id: handled in its place.
  int input_filter(int input_id, bool a, bool b);
  // Acts on the queued decisions; true when the input was taken.
  bool process_events(const inputter::state_t& state);
  int32_t pending_cost() const;

  int32_t race() const { return race_; }
  const std::array<int32_t, 4>& pending() const { return pending_; }
  const std::deque<decision_t>& queue() const { return queue_; }
  menu2::CMenu2* grid() const;

 private:
  void add_command_row(menu2::CMenu2& grid, int32_t operation, int32_t label);
  void set_row_state(int row, int first_line, int32_t state);
  void set_decide_state(int32_t state);
  bool step_allowed(int line, int row) const;
  void step(int kind, int32_t amount);
  void queue_cell(int line, int row, bool flag);
  void apply(int32_t money, int32_t price);
  void preview(int32_t price, const std::array<int32_t, 4>& deltas, int32_t kind, int32_t step, int32_t text,
               held_list_t& entries);

  std::deque<decision_t> queue_;
  std::array<int32_t, 4> pending_{0, 0, 0, 0};
  held_list_t description_entries_;
  held_list_t preview_entries_;
  bool first_layout_pending_ = false;
  int32_t race_;
};

// Opens the grid of the race over parent; null when it could not open.
std::shared_ptr<menu_node_t> make_distribute_menu(menu_node_t& parent, int32_t race);

}  // namespace velkor::camp
