#pragma once
// The barn's money panel: the three money rows plus a youkon column for the newest live target
// (-2 the player's pool, else a companion) with that target's newest live pending change.
#include <cstdint>
#include <deque>
#include <memory>

#include "camp/panel/dynamic_money_viewer.h"

namespace velkor::camp {

class dynamic_youkon_viewer_t : public dynamic_money_viewer_t {
 public:
  static constexpr int32_t kPoolTarget = -2;

  struct modify_t {
    int32_t delta = 0;
    std::shared_ptr<int32_t> target;
  };

  dynamic_youkon_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system);
  ~dynamic_youkon_viewer_t() override;

  std::shared_ptr<int32_t> push_target(std::shared_ptr<int32_t> target, bool show_now);
  std::shared_ptr<modify_t> push_change(std::shared_ptr<modify_t> change);
  // Previews a change of the player's pool while the returned record is held.
  std::shared_ptr<modify_t> change_pool(int32_t delta);
  std::shared_ptr<int32_t> current_target() const;
  std::shared_ptr<modify_t> find_change(int32_t key) const;

  void advance(const inputter::state_t& state) override;

 protected:
  void build_rows() override;

 private:
  std::weak_ptr<modify_t> shown_change_;
  std::weak_ptr<int32_t> shown_target_;
  bool has_change_ = false;
  bool has_target_ = false;
  std::deque<std::weak_ptr<int32_t>> targets_;
  std::deque<std::weak_ptr<modify_t>> youkon_changes_;
};

}  // namespace velkor::camp
