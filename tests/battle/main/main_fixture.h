#pragma once
// A running battle on a small open floor with the recording view, a btText resource of the
// test's own texts, and helpers that drive the view's command queues.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "tests/battle/battle_system_fixture.h"

namespace battle_test {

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

  velkor::battle::system_t* system_ = nullptr;
  std::int64_t saved_serial_ = 0;
};

}  // namespace battle_test
