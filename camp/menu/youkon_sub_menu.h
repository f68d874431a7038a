#pragma once
// The youkon commands of one companion: distribute the stock among its three youkon kinds,
// withdraw its youkon back to the stock (after a question), or close.
#include <cstdint>
#include <memory>

#include "camp/menu/menu_node.h"

namespace velkor::camp {

class youkon_sub_menu_t : public menu_node_t {
 public:
  static constexpr int32_t kDistribute = 57;
  static constexpr int32_t kWithdraw = 56;
  static constexpr int32_t kClose = 41;

  youkon_sub_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, int32_t race,
                    menu_point_t position);

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;

  // Gives the companion's youkon kinds 1 to 3 back to the player's stock, which keeps at most
  // configuration 185 of it: the rest is lost.
  void withdraw_youkon();

  int32_t race;
  menu_point_t position;

 private:
  void describe_payload(int32_t payload, held_list_t& held);
  void ask_withdrawal(const item_t* item);
  bool open_distribute(const inputter::state_t& state);
};

// The commands beside the chosen row (`row` is its screen point); null when they did not open.
std::shared_ptr<menu_node_t> make_youkon_sub_menu(menu_node_t& parent, int32_t race, menu_point_t row);

}  // namespace velkor::camp
