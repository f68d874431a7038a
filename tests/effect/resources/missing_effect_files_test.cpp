// A missing effect texture or sound is reported once per name however often effects ask for it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect.h"
#include "effect/effect_update.h"
#include "effect/library/library_arms.h"
#include "effect/resources/missing_effect_files.h"
#include "tests/effect/library/effect_census.h"

namespace {

using namespace efEffect;

using FxMissingFiles = effect_census::EffectLibraryTest;

// How often each line was written.
std::map<std::string, int> LineCounts(const std::string& text) {
  std::map<std::string, int> counts;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) ++counts[line];
  return counts;
}

TEST_F(FxMissingFiles, AHeldLavaPoolWithoutItsTexturesReportsEachOnceWhileItStands) {
  CEffectArmTable arms;
  ASSERT_TRUE(RegisterEffectLibraryArms(arms));
  SEffectRequest request;
  request.id = 685;
  request.scale = 1.0f;
  MissingEffectTextures().Clear();  // what other tests in this folder reported before
  testing::internal::CaptureStderr();
  CEffect* pool = DispatchEffect(&request, arms);
  ASSERT_NE(pool, nullptr);
  pool->Register(kRegisterInsert);
  pool->flags |= kEffectKeepOnFinish;
  effect_census::RunFrames(120, 1.0 / 30.0);
  pool->Unregister();
  delete pool;
  const std::string log = testing::internal::GetCapturedStderr();
  const std::map<std::string, int> counts = LineCounts(log);
  ASSERT_FALSE(counts.empty()) << "the pool asks for textures the program folder does not hold";
  for (const auto& [line, count] : counts) EXPECT_EQ(count, 1) << line;
  EXPECT_NE(log.find("bmp\\effect\\circle_02.png\" not found"), std::string::npos) << log;
}

}  // namespace
