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
    // A program's first `_BTL_Run` starts its battle's stepping and marks every later run of the
    // program; a test that ran one must not leave a later test's battle unstarted.
    velkor::battle::battle_process().run_started = saved_run_started_;
    ScriptHostTest::TearDown();
  }

  const std::uint8_t saved_run_started_ = velkor::battle::battle_process().run_started;
};

}  // namespace binding_test
