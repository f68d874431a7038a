// The field object: kind 5, its environment read over the defaults, its stage hook gone with
// it, and the stages at which it draws the listed objects and the effect layers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/effect_update.h"
#include "model/field/field_map.h"
#include "model/field/field_render_state.h"
#include "model/field_setting.h"
#include "scene3d/brannit/eff_field_object.h"
#include "scene3d/brannit/field_object.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/headless_device.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace {

using brannit::CFieldObj;

// Records its draw calls; a field object sees it in the object list.
class DrawRecorder : public brannit::CObject {
 public:
  // Written as pass/group, so "draw 2/1" is pass 2 of group 1.
  void Draw(int pass, int group) override { calls.push_back("draw " + std::to_string(pass) + "/" + std::to_string(group)); }
  void DrawShadow() override { calls.push_back("shadow"); }
  std::vector<std::string> calls;
};

// Answers the stage hook's question as told, and counts the questions.
class AskedField : public CFieldObj {
 public:
  // The stage is noted before answering, so an empty list means DrawLayer returned without asking,
  // while a refusal still leaves an entry.
  bool OnLayer(int stage, uint32_t, int) override {
    asked.push_back(stage);
    return answer;
  }
  std::vector<int> asked;
  bool answer = true;
};

class FieldObjectTest : public ::testing::Test {
 protected:
  // The object list, the field setting and the render state are shared by the whole test program,
  // so whatever a test leaves in them would reach the next one.
  void TearDown() override {
    brannit::ObjectList().clear();
    GlobalFieldSetting() = SFieldSetting();
    ResetFieldRenderState();
    SetProgramFolder(L"");
  }
};

TEST_F(FieldObjectTest, AFieldObjectIsKindFiveAndItsEffectSceneFormDrawsEveryStage) {
  EXPECT_EQ(CFieldObj().desc.kind, brannit::kFieldObject);
  brannit::CEffFieldObj effects;
  EXPECT_EQ(effects.desc.kind, brannit::kFieldObject);
  for (int stage : {1, 9, 13, 14, 15}) EXPECT_TRUE(effects.OnLayer(stage, 0, 0));
}

TEST_F(FieldObjectTest, TheEnvironmentIsReadOverTheDefaultsAndAFailedReadLeavesTheDefaults) {
  test_support::TempFolder folder;
  // The environment's path is derived from the field's: "field\cave.x" is looked up as
  // mesh/field/cave_env.txt under the program folder.
  folder.write("mesh/field/cave_env.txt", "@specular\n");
  SetProgramFolder(folder.path().wstring());
  const SFieldSetting defaults;

  SFieldSetting& setting = GlobalFieldSetting();
  // Both values are spoiled first, so a read that merely applied the file's single line would
  // leave 2.5 and 1 behind and fail the checks.
  setting.perspective.fov = 2.5f;
  setting.fog_enable = 1;
  EXPECT_TRUE(CFieldObj::LoadFieldEnvironment("field\\cave.x"));
  EXPECT_EQ(setting.specular_enable, 1);
  EXPECT_EQ(setting.perspective.fov, defaults.perspective.fov) << "what the file does not set is the default";
  EXPECT_EQ(setting.fog_enable, 0);

  // Spoiled again before the failing read. The specular flag is still 1 from the successful read,
  // so its return to 0 also shows that the defaults are put back even when no file is found.
  setting.perspective.fov = 2.5f;
  EXPECT_FALSE(CFieldObj::LoadFieldEnvironment("field\\missing.x"));
  EXPECT_EQ(setting.perspective.fov, defaults.perspective.fov);
  EXPECT_EQ(setting.specular_enable, 0);

  setting.perspective.fov = 2.5f;
  // A path that climbs out of the folder fails like a missing file, with the defaults restored as
  // well.
  EXPECT_FALSE(CFieldObj::LoadFieldEnvironment("..\\outside.x"));
  EXPECT_EQ(setting.perspective.fov, defaults.perspective.fov);
}

TEST_F(FieldObjectTest, ALoadThatFailsKeepsNoPartAndAPathOutsideIsRefused) {
  test_support::TempFolder folder;
  SetProgramFolder(folder.path().wstring());
  CFieldObj field;
  // Puts a part in place beforehand, so an empty list afterwards proves that the failed Load
  // dropped the old contents.
  field.parts.push_back(MakeFieldMap());
  EXPECT_FALSE(field.Load("field\\none.x"));
  EXPECT_TRUE(field.parts.empty());
  // AddPart answers with a weak pointer; an expired one means no part was kept. Both a climbing
  // path and one with a drive letter are refused.
  EXPECT_TRUE(field.AddPart("..\\..\\etc\\part.x", nullptr).expired());
  EXPECT_TRUE(field.AddPart("C:\\part.x", nullptr).expired());
  EXPECT_TRUE(field.parts.empty());
}

TEST_F(FieldObjectTest, TheStageHookIsClearedWhenItsObjectGoes) {
  // Held by pointer so the test can choose the moment of destruction. The render state keeps a
  // bare context pointer to the field, which would dangle if the destructor did not clear it.
  auto field = std::make_unique<AskedField>();
  field->parts.push_back(MakeFieldMap());
  field->Render(nullptr, nullptr);
  EXPECT_NE(FieldRenderState().hook, nullptr);
  EXPECT_EQ(FieldRenderState().hook_context, field.get());
  field.reset();
  EXPECT_EQ(FieldRenderState().hook, nullptr);
  EXPECT_EQ(FieldRenderState().hook_context, nullptr);
}

TEST_F(FieldObjectTest, TheStagesDrawTheListedObjectsInTheirPasses) {
  // Shared with the object list, so the calls can still be read here after each stage.
  auto recorder = std::make_shared<DrawRecorder>();
  brannit::ObjectList().push_back(recorder);
  struct Case {
    int stage;
    uint32_t flags;
    bool answer;
    std::vector<std::string> calls;
    bool asked;
  };
  // Stages 8 and 15 ask the hook but draw no objects. The flags 0x10000000 and 0x20000000 end the
  // call before the question, so asked is false, whereas 0x20 changes nothing. Stage 14 draws the
  // shadows after pass 3.
  const Case cases[] = {
      {9, 0, true, {"draw 0/1", "draw 1/1"}, true},
      {13, 0, true, {"draw 2/1"}, true},
      {14, 0, true, {"draw 3/1", "shadow"}, true},
      {8, 0, true, {}, true},
      {15, 0, true, {}, true},
      {9, 0, false, {}, true},
      {9, 0x10000000, true, {}, false},
      {14, 0x20000000, true, {}, false},
      {9, 0x20, true, {"draw 0/1", "draw 1/1"}, true},
  };
  for (const Case& c : cases) {
    // A fresh field starts with an empty asked list, so one case's question cannot count for the
    // next.
    AskedField field;
    field.answer = c.answer;
    recorder->calls.clear();
    // True is expected even where the hook refuses or the flags skip the drawing, so the result
    // does not tell whether anything was drawn.
    EXPECT_TRUE(field.DrawLayer(c.stage, c.flags, 0));
    EXPECT_EQ(recorder->calls, c.calls) << "stage " << c.stage << " flags " << c.flags;
    EXPECT_EQ(!field.asked.empty(), c.asked) << "stage " << c.stage << " flags " << c.flags;
  }
}

// Logs its draws where the effects log theirs, so the two interleave in one list.
class LoggedObject : public brannit::CObject {
 public:
  // The log is borrowed and must outlive the object.
  explicit LoggedObject(effect_test::effect_log_t* log) : log(log) {}
  void Draw(int pass, int) override { log->push_back("object pass " + std::to_string(pass)); }
  effect_test::effect_log_t* log;
};

class FieldObjectEffectsTest : public effect_test::EffectListTest {
 protected:
  void TearDown() override {
    // The listed object points into this fixture's log, and the list outlives the fixture, so it
    // has to be emptied here.
    brannit::ObjectList().clear();
    EffectListTest::TearDown();
  }
};

TEST_F(FieldObjectEffectsTest, TheStagesDrawTheirEffectLayersAroundTheObjects) {
  // One effect per layer from 0 to 8, so a layer drawn at the wrong stage shows up by name. Layer
  // 7 is in none of the expected logs below.
  for (int layer = 0; layer <= 8; ++layer) {
    effect_test::recording_setup_t setup;
    setup.layer = layer;
    effect_test::MakeEffect("layer " + std::to_string(layer), &log_, setup);
  }
  efEffect::UpdateEffects(0.0);
  brannit::ObjectList().push_back(std::make_shared<LoggedObject>(&log_));
  struct Case {
    int stage;
    bool answer;
    effect_test::effect_log_t log;
  };
  // Order matters as much as content: at stage 9 layer 0 comes before the objects and layers 2 and
  // 3 after them. Layers 1 and 4 are drawn twice within their stage, and layer 3 is drawn at stage
  // 9 and again at 13. Stage 10 draws nothing even when the hook agrees.
  const Case cases[] = {
      {8, true, {"layer 1 drew in 1", "layer 1 drew in 1"}},
      {9, true,
       {"layer 0 drew in 0", "object pass 0", "object pass 1", "layer 2 drew in 2", "layer 3 drew in 3"}},
      {12, true, {"layer 4 drew in 4", "layer 4 drew in 4"}},
      {13, true, {"object pass 2", "layer 5 drew in 5", "layer 3 drew in 3"}},
      {14, true, {"object pass 3", "layer 6 drew in 6"}},
      {15, true, {"layer 8 drew in 8"}},
      {10, true, {}},
      {9, false, {}},
  };
  for (const Case& c : cases) {
    AskedField field;
    field.answer = c.answer;
    log_.clear();
    field.DrawLayer(c.stage, 0, 0);
    EXPECT_EQ(log_, c.log) << "stage " << c.stage << (c.answer ? "" : ", refused");
  }
}

class FieldObjectDeviceTest : public test_support::HeadlessDeviceTest {
 protected:
  void TearDown() override {
    // The test's links refer to its local case table, so they are dropped before anything else can
    // call them.
    velkor::graphic::set_settings_links({});
    ResetFieldRenderState();
    HeadlessDeviceTest::TearDown();
  }
};

TEST_F(FieldObjectDeviceTest, RenderPutsTheUsersTextureFiltersOnSamplerZero) {
  ASSERT_NO_FATAL_FAILURE(CreateDevice(64, 64));
  struct Case {
    int min, mag;
    uint32_t minFilter, magFilter, anisotropy;
  };
  // Settings 0 and 1 are point and linear; 2 and 4 are both anisotropic, with a maximum of 2 and
  // 8. The maximum comes from whichever filter is anisotropic: the minifying one in the second
  // row, the magnifying one in the third. With neither, it is 1.
  const Case cases[] = {
      {0, 1, D3DTEXF_POINT, D3DTEXF_LINEAR, 1},
      {2, 0, D3DTEXF_ANISOTROPIC, D3DTEXF_POINT, 2},
      {1, 4, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, 8},
  };
  for (const Case& c : cases) {
    velkor::graphic::settings_links_t links;
    links.texture_filter_min = [&c] { return c.min; };
    links.texture_filter_mag = [&c] { return c.mag; };
    velkor::graphic::set_settings_links(std::move(links));
    CFieldObj field;
    field.parts.push_back(MakeFieldMap());
    field.Render(nullptr, nullptr);
    EXPECT_EQ(Sampler(0, D3DSAMP_MINFILTER), c.minFilter) << c.min;
    EXPECT_EQ(Sampler(0, D3DSAMP_MAGFILTER), c.magFilter) << c.mag;
    EXPECT_EQ(Sampler(0, D3DSAMP_MAXANISOTROPY), c.anisotropy) << c.min << " " << c.mag;
  }
}

}  // namespace
