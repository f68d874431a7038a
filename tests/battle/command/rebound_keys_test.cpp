// A key bound in the camp's key configuration is the battle's key at once: the battle reads the
// one key configuration the capture dialog changes, with no reload.
#include <gtest/gtest.h>

#include "battle/command/key_readers.h"
#include "battle/main/main.h"
#include "camp/options/key_binding_edits.h"
#include "data/keys/key_config.h"
#include "tests/battle/command/command_input_fixture.h"

namespace rebound_keys_test {

using namespace command_test;

constexpr std::uint32_t kKeyK = 0x4B;
constexpr std::int32_t kSecondCommandKey = 13;
constexpr std::int32_t kSecondCommandId = 0x10000051;

using ReboundKeysTest = command_test::CommandInputTest;

TEST_F(ReboundKeysTest, AKeyCapturedForACommandWorksInTheBattleAtOnceAndTheOldOneNoLonger) {
  Waiting();
  ASSERT_EQ(velkor::camp::bind_captured_key(velkor::data::KEYCFG::instance(), kSecondCommandKey, kKeyK),
            velkor::camp::capture_outcome_t::bound);

  Key(kKeyK, true);
  Poll();
  const velkor::battle::key_press_t press = velkor::battle::read_command_key(*node_, state_, true);
  EXPECT_TRUE(press.pressed);
  EXPECT_EQ(press.value, kSecondCommandId);
  Key(kKeyK, false);
  Poll();

  Key(kDelete, true);
  Poll();
  EXPECT_NE(velkor::battle::read_command_key(*node_, state_, true).value, kSecondCommandId)
      << "the key it had before";
}

}  // namespace rebound_keys_test
