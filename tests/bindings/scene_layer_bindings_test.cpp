// The layer list's bindings as scripts call them: removal, renaming, priorities, the thumbnail
// block and the background colour.
#include <gtest/gtest.h>

#include <string>

#include "bindings/register_script_bindings.h"
#include "device/sprite/scene_layers.h"
#include "script/host/script_host.h"
#include "tests/script/script_test_host.h"

namespace {

class SceneLayerBindings : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    script_host_links_t links;
    links.register_bindings = [](lua_State* state) { RegisterScriptBindings(state); };
    SetScriptHostLinks(links);
    WriteScript("_global", "loaded = true");
    InitScript();
    for (const char* name : {"BG", "s_rina", "ev"}) SceneLayerList().emplace_back(0, name, new CLayer(), 0);
  }
  void TearDown() override {
    SceneLayerList().clear();
    g_LastLayerName.clear();
    g_SceneBackgroundColor = 0xFF000000;
    ScriptHostTest::TearDown();
  }
};

TEST_F(SceneLayerBindings, ArgumentChecks) {
  struct Row {
    const char* call;
    const char* text;
  } rows[] = {
      {"_clear()", "error in function '_clear'.\n     argument #1 is '[no object]'; 'string' expected.\n"},
      {"_priority('BG')", "error in function '_priority'.\n     argument #2 is '[no object]'; 'number' expected.\n"},
      {"_block_thumbnail('BG', 1)", "error in function '_block_thumbnail'.\n     argument #2 is 'number'; 'boolean' expected.\n"},
      {"_setbgcolor(1, 2)", "error in function '_setbgcolor'.\n     argument #3 is '[no object]'; 'number' expected.\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(Run(row.call), std::string("test:1: ") + row.text) << row.call;
}

TEST_F(SceneLayerBindings, RenamePriorityAndThumbnailActOnThePrefixMatchAndSetTheLastLayer) {
  EXPECT_EQ(Run("_rename('S_', 'stand')"), "");
  EXPECT_EQ(FindLayerPlane("stand")->name.value_or(""), "stand");
  EXPECT_EQ(g_LastLayerName, "stand");
  EXPECT_EQ(Run("_priority('st', 120) _priority('ev', -1) _block_thumbnail('e', true)"), "");
  EXPECT_EQ(FindLayerEntry("stand")->priority, 120);
  EXPECT_EQ(FindLayerEntry("ev")->priority, 0);
  EXPECT_FALSE(FindLayerEntry("ev")->excluded);
  EXPECT_EQ(Run("_block_thumbnail('ev', false) _rename('none', 'x')"), "");
  EXPECT_TRUE(FindLayerEntry("ev")->excluded);
  EXPECT_EQ(g_LastLayerName, "ev");
}

TEST_F(SceneLayerBindings, ClearByNameKeepsTheColourAnEmptyNameClearsAllAndResetsIt) {
  EXPECT_EQ(Run("_setbgcolor(0x1FF, -1, 16)"), "");
  EXPECT_EQ(g_SceneBackgroundColor, 0xFFFFFF10u);
  EXPECT_EQ(Run("_clear('*ev')"), "");
  ASSERT_EQ(SceneLayerList().size(), 1u);
  EXPECT_EQ(g_SceneBackgroundColor, 0xFFFFFF10u);
  EXPECT_EQ(Run("_clear('')"), "");
  EXPECT_TRUE(SceneLayerList().empty());
  EXPECT_EQ(g_SceneBackgroundColor, 0xFF000000u);
}

}  // namespace
