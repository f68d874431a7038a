// The sample figure as the data tool writes it: loaded through the hierarchy loader with its
// material names, base transform and key tables; ATTACK01 plays its sound key, its event key
// and stops on its last frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/sound/direct_sound.h"
#include "device/sound/ds_sound.h"
#include "platform/sound/sound_codes.h"
#include "tests/model/object/model_object_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

// Each callback adds one entry to both vectors, so the same index in `sets` and `pairs` belongs to
// the same event.
struct Events {
  std::vector<std::string> sets;
  std::vector<std::vector<uint32_t>> pairs;  // (kind, value), empty for the end key
};

// `user` must point to an Events. Non-null `data` must point to at least 8 bytes, read as two
// 32-bit values; null data marks the end key and is kept as an empty pair.
void Record(D3DObject*, const char* set, void* data, void* user) {
  auto* events = static_cast<Events*>(user);
  events->sets.push_back(set ? set : "");
  std::vector<uint32_t> pair;
  if (data) {
    pair.resize(2);
    std::memcpy(pair.data(), data, 8);
  }
  events->pairs.push_back(pair);
}

class SampleFigure : public testing::Test {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    // A fatal failure inside the helper would only leave the helper; this wrapper ends SetUp as
    // well.
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    // Sound has to be up before a test creates the model, because the key tables hold their sounds
    // as soon as loading is done.
    ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
    loggingEnabled = 1;
  }
  void TearDown() override {
    // The model goes first, while the sound device still exists, because its key tables point to
    // sounds.
    object_.reset();
    DestroyDirectSound();
    SetProgramFolder(L"");
  }

  test_support::TempFolder folder_;
  model_test::ObjectPtr object_;
};

TEST_F(SampleFigure, LoadsWithItsNamesTablesAndBones) {
  D3DObject* raw = nullptr;
  testing::internal::CaptureStderr();
  ASSERT_EQ(D3DObject::Create(&raw, "mesh\\figure.x", D3DXMESH_MANAGED), S_OK);
  testing::internal::GetCapturedStderr();
  // From here TearDown releases the model, even when a later ASSERT leaves the test early.
  object_.reset(raw);
  EXPECT_EQ(*object_->name, "figure.x");
  // The object is found by its file name without the folder, and case does not matter.
  EXPECT_EQ(D3DObject::Find("FIGURE.X"), raw);
  ASSERT_NE(object_->controller, nullptr);
  EXPECT_EQ(object_->namedSetCount, 9u);
  EXPECT_GE(object_->FindAnimation("Attack01"), 0);
  ASSERT_NE(D3DObject::FindFrame(object_->rootFrame, "CHEST"), nullptr);
  auto* body = static_cast<D3DMesh*>(object_->rootFrame->pMeshContainer);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->NumMaterials, 2u);
  EXPECT_EQ(body->materialNames[0], "skin");
  EXPECT_EQ(body->materialNames[1], "cloth");
  EXPECT_TRUE(body->IsSkinned());
  // One slot for each bone of the skin, so a bone's number can index the slots.
  EXPECT_EQ(body->boneSlots.size(), body->pSkinInfo->GetNumBones());
  ASSERT_TRUE(object_->keyTables && object_->keyTables->contains("ATTACK01"));
  EXPECT_NE(object_->keyTables->at("ATTACK01").records()[0].sound, nullptr);
}

TEST_F(SampleFigure, Attack01PlaysItsSoundThenItsEventThenStops) {
  D3DObject* raw = nullptr;
  testing::internal::CaptureStderr();
  ASSERT_EQ(D3DObject::Create(&raw, "mesh\\figure.x", 0), S_OK);
  testing::internal::GetCapturedStderr();
  object_.reset(raw);
  Events events;
  object_->eventCallback = Record;
  object_->eventUserData = &events;
  // Taken from the table itself, so the status read later is that of the very sound the key plays.
  DSSound* se001 = object_->keyTables->at("ATTACK01").records()[0].sound;
  ASSERT_NE(se001, nullptr);
  ASSERT_EQ(object_->SetAnimation(object_->FindAnimation("attack01"), 0.3), S_OK);
  // The three updates bring the time to 0.4, 0.6 and 0.7 seconds. At 4800 ticks a second that is
  // 1920, 2880 and 3360, so each step crosses just one key and the checks between them can tell
  // the keys apart.
  object_->Update(0.4);  // past the sound key at 1600 ticks (a third of a second)
  EXPECT_NE(se001->GetStatus() & platform::sound::DSBSTATUS_PLAYING, 0u);
  EXPECT_TRUE(events.sets.empty());
  object_->Update(0.2);  // past the event at 2400 ticks
  ASSERT_EQ(events.pairs.size(), 1u);
  EXPECT_EQ(events.pairs[0], (std::vector<uint32_t>{1, 10}));
  object_->Update(0.1);  // past the end key
  ASSERT_EQ(events.pairs.size(), 2u);
  EXPECT_TRUE(events.pairs[1].empty());
  EXPECT_EQ(events.sets[1], "ATTACK01");
  // The end key must do more than call back: it also has to switch the track off and disarm it.
  D3DXTRACK_DESC desc{};
  object_->controller->GetTrackDesc(object_->currentTrack, &desc);
  EXPECT_FALSE(desc.Enable);
  EXPECT_EQ(object_->trackArmed[object_->currentTrack], 0u);
}

}  // namespace
