#pragma once
// A running battle on a small open floor with the recording view, a btText resource of the
// test's own texts, and helpers that drive the view's command queues.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "data/sections/latest_result.h"
#include "scene/node/frame_state.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"

namespace battle_test {

// A zeroed unit record of an id and a kind: a floor object or an item lying on the floor.
inline velkor::info::unitinf_t KindRecord(std::int32_t id, std::int32_t kind) {
  auto record = game_tables::Zeroed<velkor::info::unitinf_t>();
  record.id = id;
  record.kind = kind;
  return record;
}

// An order a fake turn logic returns: it plays as its name.
class marked_order_t : public velkor::battle::act::order_t {
 public:
  explicit marked_order_t(std::string name) : name(std::move(name)) {}
  std::string kind() const override { return name; }
  std::vector<std::int32_t> serials() const override { return {}; }
  std::string name;
};
inline velkor::battle::act::orders_t Marked(const std::string& name) {
  return {std::make_shared<marked_order_t>(name)};
}

// Texts by group and id; an id with several texts is an array of variants.
using bt_texts_t = std::map<std::int32_t, std::map<std::int32_t, std::vector<std::string>>>;

class MainNodeTest : public BattleSystemTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteTexts(const bt_texts_t& texts);
  velkor::Interface::recording_view_t& View() { return static_cast<velkor::Interface::recording_view_t&>(*system_->view); }
  // Drives both command queues until they are empty (at most `frames` times).
  void Drain(int frames = 50);
  // The operations played, in order, as "operation:text" or "operation".
  std::vector<std::string> Played() const;

  // The top node as the run's drive step makes it, kept as the system's controller.
  std::shared_ptr<velkor::battle::main_t> MakeNode();
  // A player unit (type bit 0) on the floor.
  std::shared_ptr<TestUnit> AddPlayer(velkor::battle::grid_point_t cell = {1, 1});
  // Settles the turn stamp on the counters.
  void Settle();
  // Frames of the node's input, each followed by draining the view.
  void Frames(int count);

  velkor::battle::system_t* system_ = nullptr;
  std::shared_ptr<velkor::battle::main_t> node_;
  velkor::inputter::state_t state_;
  std::int64_t saved_serial_ = 0;
  velkor::data::latest_result_t saved_result_;
  std::vector<std::unique_ptr<velkor::info::unitinf_t>> infos_;
};

}  // namespace battle_test
