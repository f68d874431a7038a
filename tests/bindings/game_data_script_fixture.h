#pragma once
// A script host with every binding registered over a program folder of small record tables that
// a test writes; the game data and the item selection start fresh around each test.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "data/items/item_list.h"
#include "data/items/item_record.h"
#include "data/sections/game_data_reset.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/data/game_tables_fixture.h"
#include "tests/script/script_test_host.h"
#include "tests/support/fld_file.h"
#include "vlib/records/info_lookups.h"

namespace binding_test {

// A chunk and the text its value reads as.
struct Row {
  std::string expression;
  const char* result;
};

// A call with one number put into it.
inline std::string Call(const char* format, int32_t value) {
  char text[160];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// An identified record of the kind; a stack of count pieces.
inline velkor::data::item_t IdentifiedItem(int32_t id, int32_t count = 1) {
  velkor::data::item_t item;
  item.init(velkor::info::find_unitinf(id), 2);
  if (!item.is_equipment()) item.stack_count = count;
  return item;
}

class GameDataScriptTest : public BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    Fresh();
    StartWithBindings();
  }
  void TearDown() override {
    Fresh();
    ScriptHostTest::TearDown();
  }

  template <class Record>
  void WriteTable(const std::string& name, const std::vector<Record>& records) {
    program_.write("data/" + name + ".dat", test_support::FldFile(records));
    Fresh();
  }
  void WriteConfig(const std::map<int32_t, game_tables::ConfigValue>& values) {
    const std::vector<uint8_t> bytes = game_tables::ConfigFile(values);
    program_.write("data/btConfig.dat", std::string(bytes.begin(), bytes.end()));
    Fresh();
  }

 private:
  static void Fresh() {
    velkor::data::selected_item_cursor().reset();
    ResetGameData();
  }
};

}  // namespace binding_test
