// The import bindings as a script calls them; what they do is tested with the import itself.
#include "bindings/import_bindings.h"

#include <gtest/gtest.h>

#include "data/sections/game_sections.h"
#include "save/import_buffer.h"
#include "save/import_source.h"
#include "tests/bindings/binding_test_state.h"
#include "tests/script/script_test_host.h"

namespace {

namespace save = velkor::save;
namespace data = velkor::data;

class ImportBindings : public binding_test::BindingTest<script_test::ScriptHostTest> {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    Clear();
    StartWithBindings();
  }
  void TearDown() override {
    Clear();
    ScriptHostTest::TearDown();
  }
  // The request queue, the current source, the buffer and the list of refused items are global, so
  // they are emptied on both sides of a test.
  static void Clear() {
    save::ResetImportQueue();
    save::CurrentImportSource() = {};
    save::ImportBuffer() = {};
    data::cannot_import_items_section() = {};
  }
};

TEST_F(ImportBindings, ArgumentsAreCheckedWithTheBindingsName) {
  ExpectArgumentErrors({
      {"_SetImportSource('a', 'b', 1)",
       "error in function '_SetImportSource'.\n     argument #4 is '[no object]'; 'number' expected.\n"},
      {"_SetImportSource({}, 'b', 1, 2)",
       "error in function '_SetImportSource'.\n     argument #1 is 'table'; 'string' expected.\n"},
      {"_ApplyImportData(1)",
       "error in function '_ApplyImportData'.\n     argument #1 is 'number'; '[no object]' expected.\n"},
  });
  // The checks run before anything is queued, so a call that fails on its last argument leaves no
  // request behind.
  EXPECT_TRUE(save::ImportQueue().empty());
}

TEST_F(ImportBindings, ScriptsQueueAndWithdrawRequestsAndSeeNoExport) {
  EXPECT_EQ(Run("_SetImportSource('pellarin_1', 'P', 2, 5)"), "");
  // An assertion, because the next line reads the first entry and the queue must have one.
  ASSERT_EQ(save::ImportQueue().size(), 1u);
  EXPECT_EQ(save::ImportQueue()[0].slot, 2);
  // A queued request alone does not make an import available.
  EXPECT_EQ(Eval("_IsAvailableImport()"), "false");
  // Slot -1 withdraws the request made above instead of adding another, and both names may then be
  // nil.
  EXPECT_EQ(Run("_SetImportSource(nil, nil, -1, 5)"), "");
  EXPECT_TRUE(save::ImportQueue().empty());
  EXPECT_EQ(Run("_SetImportSource('pellarin_1', 'P', 2, 5) _ResetImportData()"), "");
  EXPECT_TRUE(save::ImportQueue().empty());
  // Four false answers are followed by the number of results of BTL_SalvageImported, which is 0
  // because it returns nothing.
  EXPECT_EQ(Eval("tostring(_ApplyImportData()) .. tostring(BTL_ApplyImported()) .. tostring(_ExportMenu()) .. "
                 "tostring(_IsAvailableExport()) .. select('#', BTL_SalvageImported())"),
            "falsefalsefalsefalse0");
}

TEST_F(ImportBindings, RefusedItemsComeAsAListFromOne) {
  EXPECT_EQ(Eval("#BTL_GetCannotImportItems()"), "0");
  data::cannot_import_items_section().modify() = {41, 7};
  // The ids go in as 41, 7 and come out ascending, so the order of insertion is lost. The surplus
  // argument is dropped without an error, unlike in the checked bindings above.
  EXPECT_EQ(Eval("table.concat(BTL_GetCannotImportItems('ignored'), ',')"), "7,41");
}

}  // namespace
