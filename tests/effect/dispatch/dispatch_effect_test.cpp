// Starting effects by id: the default arm for the ids without one of their own, registered
// arms and the requests they receive, and the refusal of a second arm for an id.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_list.h"
#include "tests/effect/recording_effect.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace efEffect;
using effect_test::EffectListTest;

// What the recording arm last received, and the effect it hands back.
SEffectRequest g_received;
int g_calls = 0;
CEffect* g_handed_back = nullptr;

// Keeps a copy of the request, so a test can look at it after the dispatch has returned. It hands
// back null unless the test has set g_handed_back.
CEffect* RecordingArm(const SEffectRequest& request) {
  g_received = request;
  ++g_calls;
  return g_handed_back;
}

// Serves as a second arm with a different address, so a refused registration can be told from one
// that replaced the first.
CEffect* OtherArm(const SEffectRequest&) { return nullptr; }

// The process-wide table keeps what is registered, so the id the play tests use is registered
// once per process; no arm of the effect libraries lives in this program.
constexpr int32_t kRecordedId = 729;

// The static keeps the result of the one registration, so running the test again in the same
// process does not register the id twice, which would be refused. ASSERT_TRUE leaves just this
// function; the caller has to check for the failure itself.
void RegisterRecordingArmOnce() {
  static const bool registered = EffectArms().Register(kRecordedId, RecordingArm);
  ASSERT_TRUE(registered);
}

class DispatchEffectTest : public EffectListTest {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();  // refusals are logged
    EffectListTest::SetUp();
    // The globals outlive a test. Without this reset, g_handed_back could still point to an effect
    // that the previous test owned and has destroyed.
    g_received = {};
    g_calls = 0;
    g_handed_back = nullptr;
  }
};

}  // namespace

// The table is local to the test, so what the process-wide one holds plays no part. The arms sit
// right beside the ids tried, 105, 107 and 110 around 106, 108 and 109, and 729 below 730, so a
// lookup that is off by one would call an arm.
TEST_F(DispatchEffectTest, IdsWithoutAnArmBuildNothingAndLogOneLineEach) {
  CEffectArmTable arms;
  for (int32_t id : {1, 105, 107, 110, 728, 729}) ASSERT_TRUE(arms.Register(id, RecordingArm));
  for (int32_t id : {0, -1, 730, INT_MIN, INT_MAX, 106, 108, 109, 2, 500}) {
    SCOPED_TRACE(id);
    SEffectRequest request;
    request.id = id;
    request.position = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    // Captured anew for each id, so the comparison with the whole text also proves that exactly
    // one line was written.
    testing::internal::CaptureStderr();
    EXPECT_EQ(DispatchEffect(&request, arms), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "efEffect:DispatchEffect: effect id " + std::to_string(id) + " has no effect.\r\n");
    EXPECT_EQ(EffectSlotCount(), 0u);
  }
  EXPECT_EQ(g_calls, 0);
}

TEST_F(DispatchEffectTest, AnArmReceivesTheRequestAndItsHeldEffectIsReturned) {
  CEffectArmTable arms;
  ASSERT_TRUE(arms.Register(105, RecordingArm));
  // The test owns this effect, and the dispatcher passes the arm's pointer through without taking
  // it over.
  auto held = std::make_unique<effect_test::RecordingEffect>("held", &log_,
                                                             effect_test::recording_setup_t{.kind = kRegisterNone});
  g_handed_back = held.get();
  SEffectRequest request;
  request.id = 105;
  request.start = -0.5;
  request.direction = D3DXVECTOR3(1.5f, 0.0f, 0.0f);
  request.variant = 3;
  // One parameter is written as a float and the other as an integer, and each is read back in the
  // same form, so the bits have to pass through without a conversion.
  request.param1 = SEffectParam::FromFloat(90.0f);
  request.param2 = SEffectParam::FromInt(-7);
  EXPECT_EQ(DispatchEffect(&request, arms), held.get());
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_received.start, -0.5);
  EXPECT_EQ(g_received.direction.x, 1.5f);
  EXPECT_EQ(g_received.variant, 3);
  EXPECT_EQ(g_received.param1.AsFloat(), 90.0f);
  EXPECT_EQ(g_received.param2.AsInt(), -7);
}

TEST_F(DispatchEffectTest, ASecondArmForAnIdIsRefusedAndTheFirstKept) {
  CEffectArmTable arms;
  ASSERT_TRUE(arms.Register(12, RecordingArm));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(arms.Register(12, OtherArm));
  // Even the same function is refused a second time: what counts is that the id is taken, not
  // which arm asks for it.
  EXPECT_FALSE(arms.Register(12, RecordingArm));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("effect id 12 is registered twice"), std::string::npos) << log;
  EXPECT_EQ(arms.Find(12), &RecordingArm);
}

// Ids run from 1 to 729, and both ends are accepted below. 106, 108 and 109 are gaps inside that
// range which refuse an arm, and a null arm is refused even for the usable id 7.
TEST_F(DispatchEffectTest, ArmsAreRefusedForIdsThatCannotHaveOne) {
  CEffectArmTable arms;
  testing::internal::CaptureStderr();
  for (int32_t id : {0, -5, 730, 106, 108, 109}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(arms.Register(id, RecordingArm));
    EXPECT_EQ(arms.Find(id), nullptr);
  }
  EXPECT_FALSE(arms.Register(7, nullptr));
  // Ends the capture and drops the text, as the refusals log lines whose wording does not matter
  // here.
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(arms.Register(1, RecordingArm));
  EXPECT_TRUE(arms.Register(729, RecordingArm));
}

TEST_F(DispatchEffectTest, ThePlayOperationsFillTheRestOfTheRequestWithZeros) {
  ASSERT_NO_FATAL_FAILURE(RegisterRecordingArmOnce());
  const D3DXVECTOR3 at(4.0f, 5.0f, 6.0f);
  const D3DXVECTOR3 towards(-1.0f, 0.0f, 9.0f);
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, so the two vectors come in as
    // arguments. kRecordedId is a constant and needs no capture.
    CEffect* (*play)(const D3DXVECTOR3*, const D3DXVECTOR3*);
    float scale;
    D3DXVECTOR3 target;
  };
  // The scale is passed on as given, even 0, so replacing a scale of 0 is not the work of these
  // calls. PlayEffectAt has no scale argument and sends 1.
  const Case cases[] = {
      {"PlayEffect", [](const D3DXVECTOR3* p, const D3DXVECTOR3* t) { return PlayEffect(kRecordedId, p, 2.5f, t); },
       2.5f, towards},
      {"PlayEffect without a target",
       [](const D3DXVECTOR3* p, const D3DXVECTOR3*) { return PlayEffect(kRecordedId, p, 0.0f, nullptr); }, 0.0f,
       {0.0f, 0.0f, 0.0f}},
      {"PlayEffectAt", [](const D3DXVECTOR3* p, const D3DXVECTOR3*) { return PlayEffectAt(kRecordedId, p); }, 1.0f,
       {0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts in values that no play call sends, so the zeros checked below must come from the
    // request itself and not from the reset in SetUp or the previous case.
    g_received.start = 99.0;
    g_received.variant = 99;
    EXPECT_EQ(c.play(&at, &towards), nullptr);
    EXPECT_EQ(g_received.id, kRecordedId);
    EXPECT_EQ(g_received.start, 0.0);
    EXPECT_EQ(g_received.position, at);
    EXPECT_EQ(g_received.target, c.target);
    EXPECT_EQ(g_received.direction, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(g_received.scale, c.scale);
    EXPECT_EQ(g_received.variant, 0);
    EXPECT_EQ(g_received.param1.bits, 0u);
    EXPECT_EQ(g_received.param2.bits, 0u);
  }
}
