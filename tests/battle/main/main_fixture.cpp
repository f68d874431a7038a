/*
 * Sets up and clears away a battle with a small floor and gives the tests their tools: message
 * texts, a main node, a player, frames and a readable play log. A test usually adds a player,
 * makes a node and settles the turn counters, then feeds input and reads what was played. Orders
 * reach the log only as the view's queues are driven, so Drain has to come before Played. The
 * event serial and the latest result outlive a test, so they are saved at the start and put back
 * at the end.
 */
#include "tests/battle/main/main_fixture.h"

#include "battle/act/order.h"
#include "battle_records/bt_text.h"
#include "battle/core/controller_hooks.h"
#include "battle/core/lifecycle.h"
#include "battle/main/turn_logic.h"
#include "vlib/tree/packed_writer.h"
#include "tests/support/idle_turn_logic.h"

namespace battle_test {

void MainNodeTest::SetUp() {
  BattleSystemTest::SetUp();
  saved_serial_ = velkor::battle::act::event_serial();
  saved_result_ = velkor::data::latest_result();
  // A result of -1 means undecided; one left by an earlier test would count as decided.
  velkor::data::latest_result().result = -1;
  velkor::battle::install_main_node();
  velkor::battle::install_turn_logic(test_support::with_idle_turns({}));
  state_.active = true;
  state_.focused = true;
  reset_bt_text();
  system_ = &StartBattle();
  LoadFloor({
      "11111111",
      "11111111",
      "11111111",
      "11111111",
  });
}

void MainNodeTest::TearDown() {
  // The fixture's own hold on the node goes first, while the battle it belongs to still stands.
  node_.reset();
  velkor::battle::install_controller_hooks({});
  velkor::battle::install_alert_pause_test({});
  velkor::battle::install_turn_logic(test_support::with_idle_turns({}));
  velkor::battle::save_pending() = false;
  velkor::data::latest_result() = saved_result_;
  BattleSystemTest::TearDown();
  reset_bt_text();
  velkor::battle::act::event_serial() = saved_serial_;
}

// A single variant is written as a plain string and several as an array. The reset at the end
// makes later lookups read the new file.
void MainNodeTest::WriteTexts(const bt_texts_t& texts) {
  velkor::tree_object_writer_t root;
  for (const auto& [group, entries] : texts) {
    root.put_string(std::to_string(group).c_str());
    auto writer = velkor::tree_object_writer_t::open_nested(root);
    for (const auto& [id, variants] : entries) {
      writer.put_string(std::to_string(id).c_str());
      if (variants.size() == 1) {
        writer.put_string(variants[0].c_str());
        continue;
      }
      auto array = velkor::tree_array_writer_t::open_nested(writer);
      for (const std::string& text : variants) array.put_string(text.c_str());
    }
  }
  WriteFile("data/btText.dat", root.finish());
  reset_bt_text();
}

// Both the fixture and the system own the node, so a test that wants to see it go must release
// node_.
std::shared_ptr<velkor::battle::main_t> MainNodeTest::MakeNode() {
  node_ = velkor::battle::controller_hooks().make_main(*system_, nullptr);
  system_->controller = node_;
  return node_;
}

std::shared_ptr<TestUnit> MainNodeTest::AddPlayer(velkor::battle::grid_point_t cell) {
  infos_.push_back(std::make_unique<velkor::info::unitinf_t>(UnitInfo(0x21000001)));
  auto player = MakeUnit(system_, *infos_.back(), cell, *system_->next_serial);
  player->type = 1;
  system_->units[player->serial] = player;
  return player;
}

// Copies the counters, so that the node sees no step pending.
void MainNodeTest::Settle() {
  system_->turn.words[0] = system_->turn.step_count;
  system_->turn.words[1] = system_->turn.turn_count;
}

void MainNodeTest::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    node_->input(state_);
    Drain();
  }
}

// All three queues are driven in each round before the results are tested, and it stops once none
// had work. The frame count bounds a queue that never runs dry.
void MainNodeTest::Drain(int frames) {
  for (int i = 0; i < frames; ++i) {
    const bool a = system_->view->first_driver().drive(0.5);
    const bool b = system_->view->second_driver().drive(0.5);
    const bool root = system_->view->root().drive(0.5);
    if (!a && !b && !root) return;
  }
}

std::vector<std::string> MainNodeTest::Played() const {
  std::vector<std::string> played;
  const auto& view = static_cast<const velkor::Interface::recording_view_t&>(*system_->view);
  for (const auto& command : view.play_log) {
    std::string entry = command.operation;
    if (!command.text.empty()) entry += ":" + command.text;
    for (double number : command.numbers)
      if (command.operation == "wait_time") entry += ":" + std::to_string(number).substr(0, 3);
    played.push_back(entry);
  }
  return played;
}

}  // namespace battle_test
