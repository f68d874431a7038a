#pragma once
// A camp whose settings file and key file lie in a temporary home, with the helpers the options
// and key-configuration menu tests share.
#include <cstdint>
#include <vector>

#include "camp/menu/menu_node.h"
#include "tests/camp/camp_fixture.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace camp_test {

class OptionsMenuTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    test_support::UseTemporaryHome(home_.path());
    InitResourceTables(L"Ostrelan\\marrowen_1", L"");
    ForgetRootFolders();
  }
  void TearDown() override {
    ForgetRootFolders();
    CampTest::TearDown();
  }

  // The row payloads in order; a row without an integer payload (a caption the cursor passes
  // over) counts as 0. Captions added as text items are not rows.
  static std::vector<int64_t> Payloads(const velkor::camp::menu_node_t& menu) {
    std::vector<int64_t> payloads;
    menu.menu()->for_each_row([&payloads](const any::CAny& payload, auto&, auto*) {
      payloads.push_back(payload.type() == any::CAny::int_type ? payload.int_value() : 0);
      return true;
    });
    return payloads;
  }
  static velkor::inputter::state_t Fresh() {
    velkor::inputter::state_t state;
    state.fresh = true;
    return state;
  }

  test_support::SavedEnvironment environment_;
  test_support::TempFolder home_;
};

}  // namespace camp_test
