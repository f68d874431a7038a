// The effects' resource helpers away from the device: the texture format each back buffer
// takes, the fog factor of every fog mode, and where an effect's resource name may lead (and the
// texture and field model paths kept by kind and name while the program folder stays), and the
// storage of the lists of what an effect holds, recycled from one effect to the next.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "effect/resources/effect_resource_path.h"
#include "effect/resources/effect_resources.h"
#include "effect/resources/effect_texture_paths.h"
#include "effect/resources/fog_state.h"
#include "effect/resources/texture_format_choice.h"
#include "platform/gfx/d3d9/d3d9_states.h"
#include "tests/support/counting/allocation_counter.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/text/text_helpers.h"

namespace {

TEST(EffectTextureFormat, EachBackBufferFamilyMapsTheImageFormatsItCannotTake) {
  struct Case {
    D3DFORMAT image;
    D3DFORMAT backBuffer;
    D3DFORMAT expected;
  } cases[] = {
      // 32-bit back buffers: deep and palette images become A8R8G8B8, the rest stay.
      {D3DFMT_A2B10G10R10, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
      {D3DFMT_A16B16G16R16, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
      {D3DFMT_P8, D3DFMT_R8G8B8, D3DFMT_A8R8G8B8},
      {D3DFMT_A8P8, D3DFMT_X8B8G8R8, D3DFMT_A8R8G8B8},
      {D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_X8R8G8B8},
      {D3DFMT_DXT5, D3DFMT_X8R8G8B8, D3DFMT_DXT5},
      // 16-bit back buffers: opaque to R5G6B5, alpha to A4R4G4B4, P8 to A1R5G5B5.
      {D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_R5G6B5},
      {D3DFMT_X8B8G8R8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5},
      {D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4},
      {D3DFMT_A16B16G16R16, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4},
      {D3DFMT_A8P8, D3DFMT_X4R4G4B4, D3DFMT_A4R4G4B4},
      {D3DFMT_P8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5},
      {D3DFMT_L8, D3DFMT_R5G6B5, D3DFMT_L8},
      // Any other back buffer: only palettes change.
      {D3DFMT_P8, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8},
      {D3DFMT_A8P8, D3DFMT_A2R10G10B10, D3DFMT_A8R8G8B8},
      {D3DFMT_A2B10G10R10, D3DFMT_A2R10G10B10, D3DFMT_A2B10G10R10},
      // No format found stays none.
      {D3DFMT_UNKNOWN, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN},
      {D3DFMT_UNKNOWN, D3DFMT_R5G6B5, D3DFMT_UNKNOWN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapEffectTextureFormat(c.image, c.backBuffer), c.expected) << c.image << " on " << c.backBuffer;
  }
}

TEST(FogStateApplyToColor, EveryModeWritesItsFactorIntoTheAlphaAndKeepsTheColour) {
  struct Case {
    const char* name;
    int32_t mode;
    float densityOrStart;
    float end;
    float distance;
    uint32_t expected;
  } cases[] = {
      {"exp: 1 / e^1.5", D3DFOG_EXP, 0.5f, 0.0f, 3.0f, 0x38345678},
      {"exp2: 1 / e^2.25", D3DFOG_EXP2, 0.5f, 0.0f, 3.0f, 0x1A345678},
      {"exp at the eye", D3DFOG_EXP, 0.5f, 0.0f, 0.0f, 0xFF345678},
      {"linear halfway", D3DFOG_LINEAR, 10.0f, 20.0f, 15.0f, 0x7F345678},
      {"linear before the start", D3DFOG_LINEAR, 10.0f, 20.0f, 5.0f, 0xFF345678},
      {"linear past the end", D3DFOG_LINEAR, 10.0f, 20.0f, 25.0f, 0x00345678},
      {"no mode", D3DFOG_NONE, 0.5f, 20.0f, 15.0f, 0x12345678},
      {"unknown mode", 7, 0.5f, 20.0f, 15.0f, 0x12345678},
  };
  for (const Case& c : cases) {
    SFogState fog;
    fog.enabled = true;
    fog.mode = c.mode;
    fog.density = c.densityOrStart;
    fog.end = c.end;
    EXPECT_EQ(fog.ApplyToColor(c.distance, 0x12345678), c.expected) << c.name;
  }
}

class EffectResourcePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHome(home_.path());
    InitResourceTables(L"Ostrelan\\marrowen_1", L"Ostrelan\\earlier");
    SetProgramFolder(program_.path().wstring());
  }
  void TearDown() override {
    SetProgramFolder(L"");
    loggingEnabled = saved_logging_;
  }

  test_support::SavedEnvironment environment_;
  test_support::TempFolder home_;
  test_support::TempFolder program_;
  int saved_logging_ = loggingEnabled;
};

TEST_F(EffectResourcePathTest, NamesLeadIntoTheKindFolderOrTheProgramFolderAndNoFurther) {
  const std::string program = WideToAnsi(GetProgramFolder());
  struct Case {
    const char* name;
    std::optional<std::string> expected;
  } cases[] = {
      {"ball_02", program + "bmp\\effect\\ball_02.png"},
      {"sub\\spark", program + "bmp\\effect\\sub\\spark.png"},
      {"\\bmp\\other\\glow.png", std::string("bmp\\other\\glow.png")},
      {"C:\\Windows\\glow.png", std::nullopt},
      {"c:glow.png", std::nullopt},
      {"..\\secret", std::nullopt},
      {"sub\\..\\..\\secret", std::nullopt},
      {"\\..\\secret.png", std::nullopt},
      {"\\\\server\\share\\glow.png", std::nullopt},
      {"\\C:\\glow.png", std::nullopt},
  };
  loggingEnabled = 1;
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(EffectResourcePath("LoadEffectTexture", 19, c.name), c.expected) << c.name;
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.expected) {
      EXPECT_EQ(log, "") << c.name;
    } else {
      EXPECT_NE(log.find(std::string("LoadEffectTexture: the path leaves the program folder. \"") + c.name + "\""),
                std::string::npos)
          << log;
    }
  }
  EXPECT_EQ(EffectResourcePath("LoadEffectTexture", 19, nullptr), std::nullopt);
  EXPECT_EQ(EffectResourcePath("LoadEffectTexture", 19, ""), std::nullopt);
}

TEST_F(EffectResourcePathTest, TexturePathsAreKeptByNameUntilTheProgramFolderChanges) {
  const std::string program = WideToAnsi(GetProgramFolder());
  const char* first = EffectTexturePath("ball_02");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first), program + "bmp\\effect\\ball_02.png");
  {
    const test_support::AllocationCount allocations;
    const char* again = EffectTexturePath("ball_02");
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(std::string(again), program + "bmp\\effect\\ball_02.png");
  }

  const test_support::TempFolder elsewhere;
  SetProgramFolder(elsewhere.path().wstring());
  const std::string moved = WideToAnsi(GetProgramFolder());
  ASSERT_NE(moved, program);
  EXPECT_EQ(std::string(EffectTexturePath("ball_02")), moved + "bmp\\effect\\ball_02.png");

  // A refused name is looked at (and logged) every time.
  loggingEnabled = 1;
  for (int i = 0; i < 2; ++i) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(EffectTexturePath("..\\secret"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the path leaves the program folder"), std::string::npos) << i;
  }
  EXPECT_EQ(EffectTexturePath(nullptr), nullptr);
}

TEST_F(EffectResourcePathTest, FieldModelPathsAreKeptByKindAndName) {
  // An effect that looks its field model up by name as it starts (the iceberg) asks the same
  // path again for each one: after the first it costs no allocation.
  const std::string program = WideToAnsi(GetProgramFolder());
  const char* first = KeptEffectResourcePath("LoadEffectFieldMap", 26, "ice04");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first), program + "mesh\\effect\\ice04.x");
  {
    const test_support::AllocationCount allocations;
    const char* again = KeptEffectResourcePath("LoadEffectFieldMap", 26, "ice04");
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(again, first);
  }
  // The kind is part of the key: the same name of another kind has its own path.
  EXPECT_EQ(std::string(KeptEffectResourcePath("LoadEffectFieldMap", 20, "ice04")), program + "mesh\\ice04.x");
  EXPECT_EQ(std::string(KeptEffectResourcePath("LoadEffectTexture", 19, "ice04")), program + "bmp\\effect\\ice04.png");
  EXPECT_EQ(std::string(KeptEffectResourcePath("LoadEffectFieldMap", 26, "ice04")), program + "mesh\\effect\\ice04.x");

  const test_support::TempFolder elsewhere;
  SetProgramFolder(elsewhere.path().wstring());
  const std::string moved = WideToAnsi(GetProgramFolder());
  EXPECT_EQ(std::string(KeptEffectResourcePath("LoadEffectFieldMap", 26, "ice04")), moved + "mesh\\effect\\ice04.x");

  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(KeptEffectResourcePath("LoadEffectFieldMap", 26, "..\\secret"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("LoadEffectFieldMap: the path leaves the program folder"),
            std::string::npos);
}

}  // namespace

TEST(EffectResourceLists, EffectsStartedAndEndedInTurnReuseTheirListsStorage) {
  // An effect holds a texture or three and a model; the next effect of the stream takes the
  // storage the last one gave back.
  auto oneEffect = [](size_t textures) {
    SEffectResources held;
    for (size_t i = 0; i < textures; ++i) held.textures.push_back(nullptr);
    held.models.push_back(nullptr);
    const bool kept = held.textures.size() == textures && held.models.size() == 1;
    DestroyEffectResources(held);
    return kept && held.textures.empty() && held.models.empty();
  };
  for (size_t textures = 1; textures <= 3; ++textures) ASSERT_TRUE(oneEffect(textures));
  const test_support::AllocationCount allocations;
  for (int round = 0; round < 20; ++round) {
    for (size_t textures = 1; textures <= 3; ++textures) EXPECT_TRUE(oneEffect(textures));
  }
  EXPECT_EQ(allocations.count(), 0);
}
