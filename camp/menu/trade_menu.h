#pragma once
// The shop's two lists and their quantity menus: the sales list (the shop's stock with prices
// and the number owned; deciding a row asks how many to buy) and the purchase list (the bag with
// sale prices; deciding a row asks how many to sell). The money moves through the scene's money
// panel, the items through the game-data interface.
#include <cstdint>
#include <map>
#include <memory>

#include "camp/items/item_data.h"
#include "camp/items/packed_itemlike_plugin.h"
#include "camp/menu/itemlike_submenu.h"

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::camp {

class shop_t;

class trade_menu_t : public itemlike_submenu_t {
 public:
  // Both lists page over the bag's count and capacity; the sales list fills from the stock.
  class plugin_t : public packed_itemlike_plugin_t {
   public:
    plugin_t(system_t* system, int32_t title_id, int32_t hint_id, int list_width);

    int width() override { return list_width; }
    void adjust_position(position_t& position) override;
    string_t title() override { return count_title(title_id); }
    string_t header_left() override;
    bool has_close_line() override { return true; }

    int32_t title_id;
    int32_t hint_id;
    int list_width;
  };

  // A row with its price: negative the player pays, positive the player receives.
  class data_t : public item_data_t {
   public:
    data_t(system_t* system, const data::item_t& item, int32_t price) : item_data_t(system, item), price(price) {}

    void describe(held_handles_t& held, int32_t preview_mode) const override;
    void describe_for_cursor(held_handles_t& held) const override { describe(held, 3); }
    // The money preview of count pieces and the item described in the mode.
    void describe_count(held_handles_t& held, int32_t mode, int32_t count) const;

    int32_t price;
  };

  trade_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, const data_t& row,
               menu_point_t row_point)
      : itemlike_submenu_t(std::move(self), system, parent_path, row), position(row_point) {}

  int filter_input(int input_id, bool is_repeat, bool by_pointer) override;
  void describe(const item_t* item, held_list_t& held) override;

  const data_t& trade_row() const { return static_cast<const data_t&>(*row); }
  // The count a payload carries; 0 for the close row and anything else.
  static int32_t count_of(const any::CAny& payload);

  menu_point_t position;

 protected:
  virtual int32_t count_mode() const = 0;
  // The count rows from largest down to 1 with the format text, the close row, and the cursor on
  // 1 unless Ctrl asks for the largest.
  void open_counts(int kind, int32_t largest, int32_t format_text, int32_t single_text);
  void open_message(int kind, int32_t text);
  bool leave_on_close(const any::CAny& payload, const inputter::state_t& state);
};

// The shop sells, the player buys.
class sell_menu_t : public trade_menu_t {
 public:
  class plugin_t : public trade_menu_t::plugin_t {
   public:
    plugin_t(system_t* system, int32_t mode_argument);

    bool organize_disabled() override { return true; }
    void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;
    std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;

    int32_t mode;
  };

  class data_t : public trade_menu_t::data_t {
   public:
    using trade_menu_t::data_t::data_t;

    bool is_enabled() const override { return price < 0; }
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };

  using owned_counts_t = std::map<int32_t, uint32_t>;
  class data_ex : public data_t {
   public:
    data_ex(system_t* system, const data::item_t& item, int32_t price, std::shared_ptr<const owned_counts_t> owned)
        : data_t(system, item, price), owned(std::move(owned)) {}

    string_t count_text() const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    std::shared_ptr<const owned_counts_t> owned;
  };

  using trade_menu_t::trade_menu_t;

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;

  // How many pieces the bag can take: for an item that sets a bought flag 1 or 0.
  static int32_t room_for(const data::item_t& item);

 protected:
  int32_t count_mode() const override { return 1; }
};

// The shop buys, the player sells.
class buy_menu_t : public trade_menu_t {
 public:
  class plugin_t : public trade_menu_t::plugin_t {
   public:
    explicit plugin_t(system_t* system);

    std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;
  };

  class data_t : public trade_menu_t::data_t, public item_data_t::holding_t {
   public:
    data_t(system_t* system, const data::item_t& item, int32_t price, int32_t index);

    string_t count_text() const override;
    bool is_enabled() const override { return price > 0; }
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };

  using trade_menu_t::trade_menu_t;

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;

 protected:
  int32_t count_mode() const override { return 3; }
};

// Whether buying the item sets a bought flag instead of filling the bag (use kinds 5 and 7).
bool sets_bought_flag(const info::unitinf_t* info);
// The bought-flag bits of the item's record.
int32_t item_use_bits(const info::unitinf_t* info);
// The money cap of the trades (configuration #9).
int32_t money_cap();

}  // namespace velkor::camp
