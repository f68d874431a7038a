// Effects: loading by file name, finding by name in any case, one active effect at a time, and
// what destroying or failing to load leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/application/d3d_resource_registry.h"
#include "tests/support/headless_device.h"

namespace {

class D3DEffectTest : public test_support::HeadlessDeviceTest {
 protected:
  // A fatal assertion inside CreateDevice only leaves that function; the wrapper makes it stop the
  // setup as well.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateDevice(16, 16)); }
  void TearDown() override {
    // Clears the global before the device goes, so a test that stopped between Begin and End
    // leaves no pointer for the next one.
    g_ActiveEffect = nullptr;
    HeadlessDeviceTest::TearDown();
  }
};

// Drops the reference when the test ends.
struct EffectRef {
  D3DEffect* effect = nullptr;
  ~EffectRef() {
    if (effect) effect->Release();
  }
  D3DEffect** put() { return &effect; }
  D3DEffect* operator->() const { return effect; }
  D3DEffect* get() const { return effect; }
};

}  // namespace

TEST_F(D3DEffectTest, LoadedEffectIsFoundByItsNameInAnyCase) {
  EffectRef effect;
  ASSERT_EQ(LoadEffect("shader\\transition.fxo", effect.put()), S_OK);
  ASSERT_NE(effect.get(), nullptr);
  EXPECT_EQ(effect->refCount, 1);
  EXPECT_EQ(*effect->fileName, "shader\\transition.fxo");
  EXPECT_EQ(*effect->displayName, "transition.fxo");
  EXPECT_EQ(D3DEffectSet().size(), 1u);
  // The whole name with its folder is compared, ignoring case; a different extension is a
  // different effect, and null finds nothing.
  EXPECT_EQ(D3DEffect::Find("SHADER\\Transition.FXO"), effect.get());
  EXPECT_EQ(D3DEffect::Find("shader\\transition.fx"), nullptr);
  EXPECT_EQ(D3DEffect::Find(nullptr), nullptr);
}

TEST_F(D3DEffectTest, BeginningASecondEffectEndsTheFirstWithALogLine) {
  EffectRef first, second;
  ASSERT_EQ(LoadEffect("shader\\transition.fxo", first.put()), S_OK);
  ASSERT_EQ(LoadEffect("shader\\Transition.fx", second.put()), S_OK);
  ASSERT_EQ(first->Begin(), D3D_OK);
  EXPECT_EQ(g_ActiveEffect, first.get());

  testing::internal::CaptureStderr();
  EXPECT_EQ(second->Begin(), D3D_OK);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("D3DEffect::Begin: transition.fxo"), std::string::npos) << log;
  EXPECT_EQ(g_ActiveEffect, second.get());

  // The first was ended: its own End now has nothing open and leaves the second active.
  first->End();
  EXPECT_EQ(g_ActiveEffect, second.get());
  EXPECT_EQ(second->End(), D3D_OK);
  EXPECT_EQ(g_ActiveEffect, nullptr);
}

TEST_F(D3DEffectTest, DestroyingTheActiveEffectNamesItAndLeavesNoneActive) {
  // A raw pointer, because the test drops the only reference itself and EffectRef would release it
  // a second time.
  D3DEffect* effect = nullptr;
  ASSERT_EQ(LoadEffect("shader\\transition.fxo", &effect), S_OK);
  ASSERT_EQ(effect->Begin(), D3D_OK);
  testing::internal::CaptureStderr();
  EXPECT_EQ(effect->Release(), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("D3DEffect::destructor: transition.fxo"), std::string::npos) << log;
  EXPECT_EQ(g_ActiveEffect, nullptr);
  EXPECT_TRUE(D3DEffectSet().empty());
}

TEST_F(D3DEffectTest, UnknownEffectFailsWithItsNameAndLeavesNothingRegistered) {
  // Starts as a non-null dummy, so the null check below proves that a failed load writes the
  // output pointer.
  D3DEffect* effect = reinterpret_cast<D3DEffect*>(0x1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(FAILED(LoadEffect("shader\\nothing.fxo", &effect)));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(effect, nullptr);
  EXPECT_TRUE(D3DEffectSet().empty());
  EXPECT_NE(log.find("D3DEffect::Load: "), std::string::npos) << log;
  // The doubled backslash is one real backslash followed by the letter n, not a line break; the
  // name is logged in quotes as it was passed.
  EXPECT_NE(log.find("\"shader\\nothing.fxo\""), std::string::npos) << log;
}

TEST_F(D3DEffectTest, ResetKeepsALoadedEffectUsable) {
  EffectRef effect;
  ASSERT_EQ(LoadEffect("shader\\transition.fxo", effect.put()), S_OK);
  ASSERT_EQ(g_D3DApplication->Reset(nullptr), D3D_OK);
  EXPECT_EQ(effect->Begin(), D3D_OK);
  EXPECT_EQ(effect->End(), D3D_OK);
}

TEST_F(D3DEffectTest, TeardownDestroysEffectsWhateverTheirCount) {
  D3DEffect* effect = nullptr;
  ASSERT_EQ(LoadEffect("shader\\transition.fxo", &effect), S_OK);
  // Two references are now held and the test releases neither, so only the teardown can destroy
  // the effect.
  effect->AddRef();
  ASSERT_EQ(effect->Begin(), D3D_OK);
  testing::internal::CaptureStderr();
  DestroyD3DApplication(g_D3DApplication);
  g_D3DApplication = nullptr;
  // Ends the capture and discards the text, since destroying an active effect writes a log line.
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(D3DEffectSet().empty());
  EXPECT_EQ(g_ActiveEffect, nullptr);
}
