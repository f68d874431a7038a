#include "tests/battle/main/main_fixture.h"

#include "battle/act/order.h"
#include "battle/bt_text.h"
#include "vlib/packed_writer.h"

namespace battle_test {

void MainNodeTest::SetUp() {
  BattleSystemTest::SetUp();
  saved_serial_ = velkor::battle::act::event_serial();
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
  BattleSystemTest::TearDown();
  reset_bt_text();
  velkor::battle::act::event_serial() = saved_serial_;
}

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
