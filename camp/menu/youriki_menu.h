#pragma once
// The youriki list (command 59) and a companion's rank menu: one row per youriki rank with the
// skill it teaches, open when the youriki and the money suffice; deciding an open rank pays it
// and raises the companion; the reset row takes the rank back to 0 (nothing is refunded).
#include <cstdint>
#include <memory>
#include <vector>

#include "camp/effects/buildup_effect.h"
#include "camp/items/valets_menu.h"
#include "camp/menu/menu_node.h"

namespace velkor::info {
struct skillinf_t;
}

namespace velkor::camp {

class youriki_menu_t : public menu_node_t, public buildup_effect_t {
 public:
  static constexpr int32_t kReset = 60;
  static constexpr int32_t kNoReset = 183;
  static constexpr int32_t kClose = 41;

  enum rank_state_t : int32_t {
    rank_open = 0,
    rank_inactive = 1,  // the race has no youriki
    rank_reached = 2,
    rank_youriki_low = 3,
    rank_money_low = 4,
  };

  // A rank row's payload.
  struct skill_t {
    int32_t skill_id = 0;  // the skill the rank teaches, 0 for none
    const info::skillinf_t* skill = nullptr;
    int32_t state = rank_open;
    int32_t target = 0;
    int32_t step = 0;  // target less the current rank
    int32_t required = 0;  // youriki the target needs
    int32_t price = 0;  // of a reached rank: from rank 0
  };

  class data_t : public base_valets_menu_t::data_t {
   public:
    static constexpr int32_t kMode = 3;

    data_t(system_t* system, int32_t race) : base_valets_menu_t::data_t(system, race, kMode) {}

    // The companion's youriki.
    string_t count_text() const override;
    bool is_enabled() const override { return true; }
    // Yellow at the rank limit, grey at rank 0 while rank 1 needs more youriki.
    uint32_t text_colour(bool enabled) const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(system, race); }
    void append_balloon(held_handles_t& held, balloon_viewer_t* viewer) const override;
  };

  class plugin_t : public base_valets_menu_t::plugin_t {
   public:
    explicit plugin_t(system_t* system);

    std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t race) override;
  };

  youriki_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, const data_t& row);

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;

  // The entries of a change from rank `from` to rank `to`.
  void describe_change(held_list_t& held, int32_t from, int32_t to);
  // The reset question's answer.
  void reset_rank(bool yes);

  int32_t race() const { return row_.race; }

  std::vector<skill_t> ranks;
  int32_t current_rank = 0;

 private:
  void add_rows(widget::menu::menu_t& menu);
  void raise(const skill_t& rank, const inputter::state_t& state);
  void refuse_with_notice(int32_t text_id);

  data_t row_;
  std::shared_ptr<void> unit_entry_;
};

// The rank rows of the race as they stand: rank 1 to the race's rank limit.
std::vector<youriki_menu_t::skill_t> youriki_rank_rows(int32_t race);

// The rank menu over the list for the row; null when it did not open.
std::shared_ptr<menu_node_t> make_youriki_menu(menu_node_t& parent, const youriki_menu_t::data_t& row);

}  // namespace velkor::camp
