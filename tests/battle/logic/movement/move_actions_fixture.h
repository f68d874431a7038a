#pragma once
// The movement actions' harness: a floor drawn by the test, one use's act record, message
// templates that start with their own number, and the log lines of a timing as texts.
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/logic/movement/move_actions.h"
#include "tests/battle/logic/rules_fixture.h"

namespace move_test {

class MoveTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    load_bt_text();
    get_bt_text_group(1)[kSkill] = velkor::make_basic_string("Dash");
    for (int id : {14, 199, 200, 201, 202, 203, 223})
      get_bt_text_group(2)[id] = velkor::make_basic_string(
          ("m" + std::to_string(id) + "|<num>|<col>|<skill>|<unit>").c_str());
    saved_sink_ = velkor::battle::logic::passed_area_sink();
  }
  void TearDown() override {
    velkor::battle::logic::passed_area_sink() = saved_sink_;
    if (velkor::battle::current_system() != nullptr) velkor::battle::current_system()->units.clear();
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  void Floor(const std::vector<std::string>& rows) {
    StartBattle();
    LoadFloor(rows);
  }
  // A record of the test's skill with its kind and the ints at offsets 32, 36 and 40.
  static velkor::info::skillinf_t Record(std::int32_t kind, std::int32_t a, std::int32_t b = 0,
                                         std::int32_t c = 0) {
    auto record = rules_test::Effect(kSkill, kind);
    record.params[0] = a;
    record.params[1] = b;
    record.params[2] = c;
    return record;
  }
  template <class Action>
  std::unique_ptr<Action> Make(const velkor::info::skillinf_t& record,
                               const std::shared_ptr<velkor::battle::unit::unit_t>& user) {
    entry_ = std::make_unique<velkor::battle::logic::target_entry_t>(user);
    act_.user.serial = user->serial;
    act_.user.area = user->area;
    return std::make_unique<Action>(&act_, entry_.get(), &touched_, &context_, &record, nullptr);
  }
  // The log lines of one timing, in order.
  template <int Timing>
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& suborder : act_.log_suborders)
      if (auto* line = dynamic_cast<const velkor::battle::act::show_log_t<Timing>*>(suborder.get());
          line != nullptr && line->timing == Timing)
        lines.push_back(line->text ? *line->text : std::string());
    return lines;
  }
  // The message numbers of those lines, in order.
  template <int Timing>
  std::vector<int> Messages() const {
    std::vector<int> ids;
    for (const std::string& line : Lines<Timing>()) ids.push_back(std::stoi(line.substr(1)));
    return ids;
  }
  static velkor::battle::grid_point_t At(const velkor::battle::unit::unit_t& unit) {
    return {unit.area.x0, unit.area.z0};
  }

  static constexpr std::int32_t kSkill = 0x10000c01;
  velkor::info::skillinf_t skill_ = rules_test::Effect(kSkill, 1);
  velkor::battle::logic::use_context_t context_{&skill_, 0, {}, 0};
  velkor::battle::act::action_t act_;
  velkor::battle::logic::touched_items_t touched_;
  std::unique_ptr<velkor::battle::logic::target_entry_t> entry_;
  velkor::battle::logic::passed_area_sink_t saved_sink_;
};

}  // namespace move_test
