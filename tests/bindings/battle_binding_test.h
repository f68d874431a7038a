#pragma once
// A script host with every binding registered, whose battle is released after each test.
#include "battle/core/system.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace binding_test {

class BattleBindingTest : public BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    StartWithBindings();
  }
  void TearDown() override {
    velkor::battle::battle_process().release_body();
    ScriptHostTest::TearDown();
  }
};

}  // namespace binding_test
