// Playing a model's sets on two tracks: the first set cuts in, later ones cross-fade for at
// most the new set's period, time advances in exact thirtieths of a second, and key tables
// become callback keys (sounds, events, the end of a set that plays once).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "model/object/d3d_object_handler.h"
#include "platform/sound/sound_codes.h"
#include "tests/support/fixture_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "tests/model/object/model_object_fixture.h"
#include "tests/model/object/recording_controller.h"
#include "vlib/log.h"

namespace {

using model_test::MakeController;
using model_test::MakeSet;
using model_test::NewFrame;
using model_test::NewObject;
using model_test::ObjectPtr;
using model_test::RecordingController;
using testing::HasSubstr;

// Drives a small model object with SetAnimation, Advance and Update, and compares the controller
// calls, step sizes and events that come out. The fixture keeps an order the tests rely on: frame
// matrices are registered, key tables are added, AssignEvent converts the sets, and then the
// indices are looked up. Two tracks take turns, so a new set lands on the track that is not
// current. Times in key tables are ticks, 4800 to the second: 1200 ticks are 0.25 s. The sound
// tests add a sound device and a temporary program folder.
constexpr double kThirtieth = std::bit_cast<double>(uint64_t{0x3FA1111111111111});

// An entry is time in ticks, kind and value; mode 1 makes the set play once. Each record starts
// with a null sound, which registering the table may fill.
D3DObjectKeyTable Table(uint32_t mode, std::vector<D3DObjectKeyEntry> entries) {
  std::vector<D3DObjectKeyRecord> records;
  for (const D3DObjectKeyEntry& entry : entries) records.push_back({entry, nullptr});
  return D3DObjectKeyTable(mode, std::move(records));
}

struct EventLog {
  std::vector<std::string> sets;
  std::vector<void*> data;
};

void RecordEvent(D3DObject*, const char* set, void* data, void* user) {
  auto* log = static_cast<EventLog*>(user);
  log->sets.push_back(set ? set : "(null)");
  log->data.push_back(data);
}

// An object of one frame "bone" whose controller (recorded) holds Walk (1 s) and Attack
// (0.5 s); key tables are registered before the sets are converted.
class AnimatedObject : public testing::Test {
 protected:
  // A failed ASSERT leaves Build but not the calling test, so both indices then still hold -1.
  void Build(void (*addTables)(D3DObject*) = nullptr) {
    object = NewObject();
    object->SetName("figure.x");
    object->rootFrame = NewFrame("bone");
    const auto walk = MakeSet("Walk", 1.0, "bone");
    const auto attack = MakeSet("Attack", 0.5, "bone");
    const auto real = MakeController({walk.get(), attack.get()});
    recorder = RecordingController::Wrap(real.get());
    object->controller = recorder;
    ASSERT_EQ(D3DXFrameRegisterNamedMatrices(object->rootFrame, recorder), D3D_OK);
    if (addTables) addTables(object.get());
    ASSERT_EQ(object->AssignEvent(), S_OK);
    object->eventCallback = RecordEvent;
    object->eventUserData = &events;
    walkIndex = object->FindAnimation("walk");
    attackIndex = object->FindAnimation("attack");
  }

  // The lookup hands out a counted reference; Adopt takes it over without adding another, so it is
  // released once. An unknown name gives an empty pointer.
  ComPtr<ID3DXAnimationSet> SetNamed(const char* name) {
    ID3DXAnimationSet* set = nullptr;
    recorder->GetAnimationSetByName(name, &set);
    return ComPtr<ID3DXAnimationSet>::Adopt(set);
  }

  ObjectPtr object;
  RecordingController* recorder = nullptr;
  EventLog events;
  int32_t walkIndex = -1;
  int32_t attackIndex = -1;
};

TEST_F(AnimatedObject, PeriodBeforeAnySetIsTheConstructedZero) {
  Build();
  // -1 asks for the period of the playing set, 0 before the first SetAnimation; an index without a
  // set, such as 7, gives -1.
  EXPECT_EQ(object->GetAnimationPeriod(-1), 0.0);
  EXPECT_DOUBLE_EQ(object->GetAnimationPeriod(attackIndex), 0.5);
  EXPECT_EQ(object->GetAnimationPeriod(7), -1.0);
  EXPECT_EQ(object->namedSetCount, 2u);
}

TEST_F(AnimatedObject, FirstSetAnimationCutsWhateverTransitionIsAsked) {
  Build();
  ASSERT_EQ(object->SetAnimation(walkIndex, 0.25), S_OK);
  // A fade of 0.25 s was asked for, yet no Key call appears: track 0 is switched off at once, and
  // track 1 starts at position 0 with full weight.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{
                                 "SetTrackAnimationSet 1 Walk", "UnkeyAllTrackEvents 0 ", "UnkeyAllTrackEvents 1 ",
                                 "SetTrackEnable 0 0", "SetTrackSpeed 0 0", "SetTrackWeight 0 0", "SetTrackEnable 1 1",
                                 "SetTrackPosition 1 0", "SetTrackSpeed 1 1", "SetTrackWeight 1 1"}));
  EXPECT_EQ(object->currentTrack, 1u);
  EXPECT_EQ(object->trackArmed[0], 0u);
  EXPECT_EQ(object->trackArmed[1], 1u);
  EXPECT_EQ(object->GetAnimationPeriod(-1), 1.0);
}

TEST_F(AnimatedObject, TransitionIsShortenedToTheNewSetsPeriod) {
  Build();
  ASSERT_EQ(object->SetAnimation(walkIndex, 0.0), S_OK);
  object->Advance(0.1);
  recorder->calls.clear();
  const double now = recorder->GetTime();
  // Of the 2 s asked, 0.5 s remain, the period of Attack. With now at 0.1, the old track is keyed
  // off at 0.6, and both weight keys start at 0.1 and last 0.5. The old track's speed drops to 0
  // at once, so Walk fades out from a held pose.
  ASSERT_EQ(object->SetAnimation(attackIndex, 2.0), S_OK);
  std::ostringstream enableAt, weightOld, weightNew;
  enableAt << "KeyTrackEnable 1 0 " << now + 0.5;
  weightOld << "KeyTrackWeight 1 0 " << now << " 0.5";
  weightNew << "KeyTrackWeight 0 1 " << now << " 0.5";
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{
                                 "SetTrackAnimationSet 0 Attack", "UnkeyAllTrackEvents 1 ", "UnkeyAllTrackEvents 0 ",
                                 "SetTrackSpeed 1 0", enableAt.str(), weightOld.str(), "SetTrackEnable 0 1",
                                 "SetTrackPosition 0 0", "SetTrackSpeed 0 1", weightNew.str()}));
  EXPECT_EQ(object->currentTrack, 0u);
}

TEST_F(AnimatedObject, TheSetAlreadyPlayingRestartsOnTheOtherTrack) {
  Build();
  ASSERT_EQ(object->SetAnimation(walkIndex, 0.0), S_OK);
  object->Advance(0.5);
  recorder->calls.clear();
  // Walk is half played on track 1; asking for it again is not ignored but starts it at position 0
  // on track 0.
  ASSERT_EQ(object->SetAnimation(walkIndex, 0.2), S_OK);
  EXPECT_EQ(recorder->calls.front(), "SetTrackAnimationSet 0 Walk");
  EXPECT_NE(std::find(recorder->calls.begin(), recorder->calls.end(), "SetTrackPosition 0 0"), recorder->calls.end());
  EXPECT_EQ(object->currentTrack, 0u);
  EXPECT_EQ(object->localTime, 0.0);
}

TEST_F(AnimatedObject, AKeyThatGivesNoEventFailsTheCrossFadeWithALogLine) {
  Build();
  ASSERT_EQ(object->SetAnimation(walkIndex, 0.0), S_OK);
  // Set after Walk has started, because a first set cuts in without keys and would not meet the
  // refusal.
  recorder->refuseKeys = true;
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(object->SetAnimation(attackIndex, 0.2), E_FAIL);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("D3DObject::SetAnimation: E_FAIL \"figure.x:1\""));
  // The failed cross-fade leaves the bookkeeping on Walk and track 1.
  EXPECT_EQ(object->currentSet, walkIndex);
  EXPECT_EQ(object->currentTrack, 1u);
}

// steps lists the controller advances made by one call of Advance; the rest is passed on even when
// it is 0.
struct AdvanceCase {
  double seconds;
  std::vector<double> steps;
};

TEST_F(AnimatedObject, AdvanceStepsInExactThirtiethsThenTheRest) {
  // 0.05 holds one thirtieth and leaves about 0.0167. The double nearest 0.1 lies a hair above
  // three times kThirtieth, so three steps fit and a tiny positive fourth follows. The comparison
  // is exact, hence fmod here instead of rounded decimals.
  const AdvanceCase cases[] = {
      {0.05, {kThirtieth, std::fmod(0.05, kThirtieth)}},
      {kThirtieth, {kThirtieth, 0.0}},
      {0.1, {kThirtieth, kThirtieth, kThirtieth, std::fmod(0.1, kThirtieth)}},
  };
  Build();
  for (const AdvanceCase& c : cases) {
    recorder->advances.clear();
    object->Advance(c.seconds);
    EXPECT_EQ(recorder->advances, c.steps) << c.seconds;
  }
}

TEST_F(AnimatedObject, AZeroUpdateAdvancesOnceWhileBitOneIsSet) {
  Build();
  ASSERT_EQ(object->SetAnimation(walkIndex, 0.0), S_OK);
  recorder->advances.clear();
  // The first update of zero length still reaches the controller and leaves the bit clear, so the
  // second one is dropped.
  object->Update(0.0);
  EXPECT_EQ(recorder->advances, std::vector<double>{0.0});
  object->Update(0.0);
  EXPECT_EQ(recorder->advances.size(), 1u);
  EXPECT_EQ(object->flags & D3DObject::kFlagAdvanceAlways, 0u);
}

TEST_F(AnimatedObject, UpdateComposesTheWorldFromBaseScaleRotationAndPosition) {
  Build();
  D3DXMatrixTranslation(&object->baseMatrix, 1, 0, 0);
  object->scale = {2, 2, 2};
  object->rotation = {0, 0, static_cast<float>(M_PI / 2)};
  object->position = {0, 0, 5};
  object->flags |= D3DObject::kFlagRebuildWorld;
  object->Update(0.0);
  // (1,0,0) on the base, doubled, turned a quarter about z to (0,2,0), moved to z 5.
  EXPECT_NEAR(object->worldMatrix._41, 0.0f, 1e-5f);
  EXPECT_NEAR(object->worldMatrix._42, 2.0f, 1e-5f);
  EXPECT_NEAR(object->worldMatrix._43, 5.0f, 1e-5f);
  const auto* root = object->rootFrame;
  EXPECT_NEAR(root->combined._42, 2.0f, 1e-5f);
}

// Differs from the set name Walk only in case. If the table were matched, mode 1 would show as
// play-once and the entry at tick 100 as a second key.
void WalkTableInLowerCase(D3DObject* object) {
  object->RegisterKeyTable("walk", Table(1, {{100, 3, 7}}));
}

TEST_F(AnimatedObject, KeyTablesMatchSetNamesByExactCaseWhileFindAnimationIgnoresCase) {
  Build(WalkTableInLowerCase);
  const auto walk = SetNamed("Walk");
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk->GetPlaybackType(), D3DXPLAY_LOOP);
  EXPECT_EQ(walk->GetNumCallbackKeys(), 1u);  // the end key only
  EXPECT_EQ(object->FindAnimation("WALK"), walkIndex);
  EXPECT_GE(walkIndex, 0);
  EXPECT_TRUE(object->flags & D3DObject::kFlagSetsCompressed);
}

void EmptyPlayOnceTable(D3DObject* object) { object->RegisterKeyTable("Walk", Table(1, {})); }

TEST_F(AnimatedObject, AnEmptyPlayOnceTableStillStopsTheSetOnItsLastFrame) {
  Build(EmptyPlayOnceTable);
  const auto walk = SetNamed("Walk");
  ASSERT_EQ(walk->GetPlaybackType(), D3DXPLAY_ONCE);
  D3DXKEY_CALLBACK end{};
  ASSERT_EQ(walk->GetNumCallbackKeys(), 1u);
  walk->GetCallbackKeys(&end);
  // One thirtieth of a second before the period ends: 4800 - 160 = 4640 ticks, about 0.967 s. The
  // advance to 0.95 s below stops short of it and the next 0.05 s crosses it.
  EXPECT_EQ(end.Time, static_cast<float>(1.0 * 4800.0 - 4800.0 * (1.0 / 30.0)));
  EXPECT_EQ(end.pCallbackData, nullptr);

  ASSERT_EQ(object->SetAnimation(walkIndex, 0.0), S_OK);
  recorder->calls.clear();
  object->Advance(0.95);
  EXPECT_TRUE(events.data.empty());
  object->Advance(0.05);
  // The end key moves the track to position 1, the full period of Walk, before switching it off,
  // so the disabling call has to come last.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"SetTrackEnable 1 1", "SetTrackPosition 1 1",
                                                        "SetTrackSpeed 1 1", "SetTrackWeight 1 1",
                                                        "SetTrackEnable 1 0"}));
  EXPECT_EQ(object->trackArmed[1], 0u);
  ASSERT_EQ(events.sets, std::vector<std::string>{"Walk"});
  EXPECT_EQ(events.data.front(), nullptr);
  // Disarmed: later passes of the end key are ignored.
  object->Advance(2.0);
  EXPECT_EQ(events.sets.size(), 1u);
}

void EventTable(D3DObject* object) { object->RegisterKeyTable("Attack", Table(0, {{1200, 5, 42}})); }

TEST_F(AnimatedObject, EventKeysReachTheCallbackAsKindAndValue) {
  Build(EventTable);
  ASSERT_EQ(object->SetAnimation(attackIndex, 0.0), S_OK);
  object->Advance(0.3);
  ASSERT_EQ(events.data.size(), 1u);
  // The callback data points at the kind and then the value, two 32-bit numbers.
  uint32_t pair[2];
  std::memcpy(pair, events.data.front(), sizeof pair);
  EXPECT_EQ(pair[0], 5u);
  EXPECT_EQ(pair[1], 42u);
  EXPECT_EQ(events.sets.front(), "Attack");
}

TEST_F(AnimatedObject, ADuplicateStartsWithEveryTrackDisabledAndItsOwnKeyTables) {
  Build(EventTable);
  ASSERT_EQ(object->SetAnimation(attackIndex, 0.0), S_OK);
  ObjectPtr copy(object->Duplicate());
  ASSERT_TRUE(copy);
  ASSERT_NE(copy->controller, nullptr);
  // The source is playing at this moment, so a controller copied along with its track state would
  // show an enabled track here.
  for (uint32_t track = 0; track < copy->controller->GetMaxNumTracks(); ++track) {
    D3DXTRACK_DESC desc{};
    ASSERT_EQ(copy->controller->GetTrackDesc(track, &desc), D3D_OK);
    EXPECT_FALSE(desc.Enable) << track;
  }
  EXPECT_EQ(D3DObject::Find("figure.x"), object.get());
  EXPECT_EQ(copy->FindAnimation("attack"), attackIndex);
  // The source goes first; the copy's keys must point into the copy's own tables.
  object.reset();
  EventLog copyEvents;
  // Only the user data is replaced: the callback itself came over with the duplicate, and the
  // copy's events now land in a log of their own.
  copy->eventUserData = &copyEvents;
  ASSERT_EQ(copy->SetAnimation(attackIndex, 0.0), S_OK);
  copy->Advance(0.3);
  ASSERT_EQ(copyEvents.data.size(), 1u);
  EXPECT_EQ(copyEvents.data.front(), copy->keyTables->at("Attack").CallbackData(0));
  EXPECT_EQ(D3DObject::Find("figure.x"), copy.get());
}

// Sound keys: "se%03d" of the sound-effect folder, loaded with the table and started when the
// key is crossed; a sound that is missing leaves its key to the event callback.
class SoundKeys : public AnimatedObject {
 protected:
  // se001 is the one sound written, so se002 in the table below is missing. The program folder has
  // to be set before a table is registered, as the sounds are looked up there.
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    program_.write("sound/se001.ogg", test_support::FixtureBytes("sound/tone.ogg"));
    SetProgramFolder(program_.path().wstring());
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  }
  // The object goes first because its key tables hold references to sounds; left to the fixture's
  // destructor, it would go only after DestroyDirectSound.
  void TearDown() override {
    object.reset();
    DestroyDirectSound();
    SetProgramFolder(L"");
  }

  test_support::TempFolder program_;
};

// Kind 0 marks a sound and the value is its number: se001 at 0.25 s, se002 at 2000 ticks, about
// 0.417 s.
void SoundTable(D3DObject* object) { object->RegisterKeyTable("Attack", Table(0, {{1200, 0, 1}, {2000, 0, 2}})); }

TEST_F(SoundKeys, SoundKeyStartsItsSoundAndAMissingOneReachesTheEventCallback) {
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  Build(SoundTable);
  testing::internal::GetCapturedStderr();
  const D3DObjectKeyTable& table = object->keyTables->at("Attack");
  DSSound* se001 = table.records()[0].sound;
  ASSERT_NE(se001, nullptr);
  EXPECT_EQ(table.records()[1].sound, nullptr);  // no se002
  EXPECT_EQ(table.records()[0].entry.value, 1u);  // the record keeps the file's number
  EXPECT_EQ(se001->GetStatus() & platform::sound::DSBSTATUS_PLAYING, 0u);
  ASSERT_EQ(object->SetAnimation(attackIndex, 0.0), S_OK);
  object->Advance(0.3);
  EXPECT_NE(se001->GetStatus() & platform::sound::DSBSTATUS_PLAYING, 0u);
  EXPECT_TRUE(events.data.empty());
  // Now at 0.45 s, past the key of se002 and still before the last thirtieth, which begins at
  // 0.467 s, so one event is due and no end key.
  object->Advance(0.15);
  ASSERT_EQ(events.data.size(), 1u);
  EXPECT_EQ(events.data.front(), object->keyTables->at("Attack").CallbackData(1));
}

TEST_F(SoundKeys, ADuplicateHoldsItsOwnReferenceToEachSound) {
  Build(SoundTable);
  DSSound* se001 = object->keyTables->at("Attack").records()[0].sound;
  ASSERT_NE(se001, nullptr);
  // The record holds the one reference and Duplicate adds its own, so destroying the source takes
  // the count from 2 to 1 and the sound outlives it.
  EXPECT_EQ(se001->references(), 1);
  ObjectPtr copy(object->Duplicate());
  ASSERT_TRUE(copy);
  EXPECT_EQ(se001->references(), 2);
  object.reset();
  EXPECT_EQ(se001->references(), 1);
  copy.reset();
  // With the last holder gone, se001 is no longer dereferenced; its address is just looked up,
  // under the sound lock.
  SoundLockGuard guard(g_SoundLock);
  EXPECT_FALSE(g_DirectSound->IsLive(se001));
}

}  // namespace
