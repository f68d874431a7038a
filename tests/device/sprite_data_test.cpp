// Loaded sprite files without a device: sharing by resource name, animation lookups, anchor
// lists, cell transforms, sounds named in scripts, and damaged files that leave nothing behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/graphics/resources/d3d_texture.h"
#include "device/sound/direct_sound.h"
#include "device/sprite/sprite.h"
#include "device/sprite/sprite_data.h"
#include "device/sprite/sprite_script.h"
#include "device/sound/ds_sound.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/sound_codes.h"
#include "tests/device/sprite_test_file.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace ps = platform::sound;
using sprite_test::Point;

namespace {

// Writes small sprite files into a temporary program folder, loads them by name and inspects the
// resulting SpriteData, mostly through AcquireSpriteData and sometimes through ISprite::Create.
// Each successful acquire or sprite takes one reference, and the data stays registered until the
// last one is released, so a test must release what it took before it can load changed contents
// under the same name. Codes cuts an animation's compiled script out of the shared buffer for
// comparison. BuildSpriteCells is tested on plain contents without any file, and the sound test
// starts and stops the sound engine itself, since sounds get slots only while it exists.
class SpriteDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    // Several tests look for log lines on the captured error stream, which need logging switched
    // on.
    loggingEnabled = 1;
  }
  void TearDown() override { SetProgramFolder(L""); }

  // Writing a name again replaces the file on disk but not data already loaded from it.
  void Write(const std::string& name, const sprite_test::File& file) {
    program_.write("sprite/" + name + ".spr", file.Bytes());
  }

  // The codes of an animation after its padded name.
  static std::vector<uint16_t> Codes(const SpriteData& data, const SpriteAnimation& animation) {
    // A block is one word of length, the name with one or two zero bytes filling it up to whole
    // words, then the codes. For "walk" the name takes (4 + 2) / 2 = 3 words, so the codes begin
    // at word 4 of the block; for "a" it takes 1, so they begin at word 2.
    const uint32_t first = animation.block + 1 + static_cast<uint32_t>(animation.name.size() + 2) / 2;
    // The length word counts bytes and includes itself, so half of it is the distance in words
    // from one block to the next.
    const uint32_t end = animation.block + data.script[animation.block] / 2;
    return {data.script.begin() + first, data.script.begin() + end};
  }

  test_support::TempFolder program_;
};

// The signature selects the file variant, which decides how the rest of the file is laid out; the
// animations are the only content filled in here.
sprite_test::File Animations(std::vector<sprite_test::Animation> animations,
                             const char* signature = "SPA4") {
  sprite_test::File file;
  file.signature = signature;
  file.animations = std::move(animations);
  return file;
}

TEST_F(SpriteDataTest, SameNameInAnyCaseIsReadOnceAndShared) {
  Write("walker", Animations({{"walk", "p1"}}));
  SpriteData* first = AcquireSpriteData("walker", 1);
  ASSERT_NE(first, nullptr);
  // The file changing on disk does not matter while the data is loaded.
  Write("walker", Animations({{"other", "p2"}}));
  SpriteData* second = AcquireSpriteData("WALKER", 1);
  // The same pointer, not an equal copy: a change made through one holder is seen by the other.
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->refCount, 2);
  EXPECT_EQ(first->FindAnimation("walk"), 0);
  // Finding does not take a reference. Two finds happen before the count reaches zero, and two
  // releases are still enough to unload the data.
  EXPECT_EQ(FindSpriteData("Walker"), first);

  ReleaseSpriteData(second);
  EXPECT_EQ(FindSpriteData("walker"), first);
  ReleaseSpriteData(first);
  // After the last release the pointers are dead and the name is free, which is why the next
  // acquire reads the rewritten file.
  EXPECT_EQ(FindSpriteData("walker"), nullptr);
  // Loaded afresh now.
  SpriteData* third = AcquireSpriteData("walker", 1);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->FindAnimation("other"), 0);
  ReleaseSpriteData(third);
}

TEST_F(SpriteDataTest, SpritesHoldOneReferenceEach) {
  Write("pair", Animations({{"a", "p1"}}));
  ISprite* one = ISprite::Create("pair", 1);
  ASSERT_NE(one, nullptr);
  ISprite* two = ISprite::Create("PAIR", 1);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->data, two->data);
  EXPECT_EQ(one->data->refCount, 2);
  EXPECT_EQ(one->scaleX, 1.0f);
  EXPECT_EQ(one->colour, 0xFFFFFFFFu);
  EXPECT_EQ(one->textureFilter, 1u);
  // Deleting a sprite gives back its one reference; the other sprite's data must survive until
  // that sprite goes too.
  delete one;
  EXPECT_EQ(two->data->refCount, 1);
  delete two;
  EXPECT_EQ(FindSpriteData("pair"), nullptr);
  EXPECT_EQ(ISprite::Create("missing", 1), nullptr);
}

TEST_F(SpriteDataTest, AnimationLookupIgnoresCaseAndTheFirstOfTwoNamesWins) {
  Write("names", Animations({{"walk", "p1"}, {"WALK", "p2"}, {"stand", "s40 p1,2 s10 p3"}}));
  SpriteData* data = AcquireSpriteData("names", 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->FindAnimation("Walk"), 0);
  // The second argument limits the name to its first 4 characters, so "walking" is looked up as
  // "walk".
  EXPECT_EQ(data->FindAnimation("walking", 4), 0);
  EXPECT_EQ(data->FindAnimation("STAND"), 2);
  EXPECT_EQ(data->FindAnimation("run"), -1);
  // A name of 256 characters is a plain miss, not an error.
  EXPECT_EQ(data->FindAnimation(std::string(256, 'a').c_str()), -1);
  // Three animations have the indices 0 to 2, so 3 and -1 lie just outside and give null.
  EXPECT_EQ(data->GetAnimation(3), nullptr);
  EXPECT_EQ(data->GetAnimation(-1), nullptr);
  ASSERT_NE(data->GetAnimation("walk"), nullptr);
  EXPECT_EQ(Codes(*data, *data->GetAnimation("walk")),
            (std::vector<uint16_t>{kSpriteCodeRunStart, 1, kSpriteCodeRunEnd, kSpriteCodeEnd}));
  // Both blocks named WALK/walk are kept; only the lookup prefers the first.
  EXPECT_EQ(Codes(*data, *data->GetAnimation(1))[1], 2);

  const SpriteAnimation* stand = data->GetAnimation("stand");
  ASSERT_NE(stand, nullptr);
  // The step time holds until the next one: two frames at 40 ms and one at 10 ms make 90 ms.
  EXPECT_EQ(stand->durationMs, 90u);
  EXPECT_EQ(stand->frameCount, 3u);
  // The buffer holds exactly the three blocks.
  EXPECT_EQ(data->script.size(), (data->script[0] + data->script[data->animations[1].block] +
                                  data->script[stand->block]) / 2u);
  ReleaseSpriteData(data);
}

TEST_F(SpriteDataTest, AnchorListsByFrameNumber) {
  sprite_test::File counted = Animations({}, "SPX4");
  // The lists are found by their place: frame 0 has an empty list, frame 1 one point and frame 2
  // two points.
  counted.anchors = {{}, {Point(32, 16)}, {Point(-1, -2), Point(3, 4)}};
  Write("counted", counted);
  Write("none", Animations({}, "SPA2"));
  SpriteData* data = AcquireSpriteData("counted", 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetAnchors(0).count, 0u);
  ASSERT_EQ(data->GetAnchors(1).count, 1u);
  EXPECT_EQ(data->GetAnchors(1).points[0], Point(32, 16));
  ASSERT_EQ(data->GetAnchors(2).count, 2u);
  EXPECT_EQ(data->GetAnchors(2).points[1], Point(3, 4));
  // Frames past the last list or below 0 get an empty result, so a caller may loop up to count
  // without checking the frame number first.
  EXPECT_EQ(data->GetAnchors(3).points, nullptr);
  EXPECT_EQ(data->GetAnchors(-1).count, 0u);
  ReleaseSpriteData(data);

  SpriteData* none = AcquireSpriteData("none", 1);
  ASSERT_NE(none, nullptr);
  for (int frame : {0, 1, 100}) EXPECT_EQ(none->GetAnchors(frame).count, 0u);
  ReleaseSpriteData(none);
}

// A transform names a frame and an offset, and the target is the index of the frame's first cell
// plus that offset. Frame 7 starts at index 1, so offset 1 hits cell 2. Offset 2 hits cell 3,
// which belongs to frame 8, and offset 5 from frame 8 would be index 8 of only 4 cells; neither
// has any effect.
TEST(SpriteCells, TransformsApplyToTheCellThatManyPlacesAfterTheFirstOfTheFrame) {
  SpriteFileContents file;
  // The cells refer to texture 0, so the contents need one texture entry, though nothing is loaded
  // for it.
  file.textures.resize(1);
  //            tex frame left top width height x y
  file.cells = {{0, 3, 1, 2, 10, 20, -4, 5},
                {0, 7, 0, 0, 1, 1, 0, 0},
                {0, 7, 0, 0, 1, 1, 0, 0},
                {0, 8, 0, 0, 1, 1, 0, 0}};
  file.transforms = {
      {7, 1, {0.1f, 0.2f, 0.3f}, {2, 3, 4}},  // the second cell of frame 7
      {7, 2, {9, 9, 9}, {9, 9, 9}},           // two after the first of 7 is of frame 8: ignored
      {8, 5, {9, 9, 9}, {9, 9, 9}},           // past the last cell: ignored
      {-1, 0, {9, 9, 9}, {9, 9, 9}},          // no such frame
      {5, 0, {9, 9, 9}, {9, 9, 9}},
  };
  const std::vector<SpriteCell> cells = BuildSpriteCells(file);
  ASSERT_EQ(cells.size(), 4u);
  // The file stores left, top, width and height, while the cell holds edges: 1 + 10 = 11 and 2 +
  // 20 = 22.
  EXPECT_EQ(cells[0].source.left, 1);
  EXPECT_EQ(cells[0].source.top, 2);
  EXPECT_EQ(cells[0].source.right, 11);
  EXPECT_EQ(cells[0].source.bottom, 22);
  EXPECT_EQ(cells[0].x, -4);
  EXPECT_EQ(cells[0].y, 5);
  EXPECT_EQ(cells[2].angle[2], 0.3f);
  EXPECT_EQ(cells[2].scale[1], 3.0f);
  // Cells without a valid transform keep angle 0 and scale 1, including the ones that the ignored
  // entries pointed near.
  for (int i : {0, 1, 3}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cells[i].angle[0], 0.0f);
    EXPECT_EQ(cells[i].scale[0], 1.0f);
    EXPECT_EQ(cells[i].scale[2], 1.0f);
  }
}

TEST_F(SpriteDataTest, TextureThatFailsToLoadFailsTheWholeLoad) {
  sprite_test::File file = Animations({{"a", "p1"}});
  file.textures = {{"missing.png", 0}};
  Write("textured", file);
  // Differs both from the usual 1 and from the 4 passed to the load, so a failed load that altered
  // the global without restoring it would be noticed.
  g_TextureMipLevels = 3;
  testing::internal::CaptureStderr();
  EXPECT_EQ(AcquireSpriteData("textured", 4), nullptr);  // no device: no texture either
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SpriteData::Load:LoadTexture: error."), std::string::npos) << log;
  EXPECT_EQ(g_TextureMipLevels, 3u);
  // TearDown does not reset this global, so the test does it for those that follow.
  g_TextureMipLevels = 1;
  EXPECT_EQ(FindSpriteData("textured"), nullptr);
}

// Damaged files give one log line and leave nothing registered under their name.
TEST_F(SpriteDataTest, DamagedFilesFailCleanly) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* logged;
  };
  std::string countPastData = Animations({{"a", "p1"}}).Bytes();
  // Overwrites the 16-bit value at byte 10 with 300 in a file that holds a single animation.
  sprite_test::File::Set16(countPastData, 10, 300);
  std::string truncated = Animations({{"a", "p1"}}).Bytes();
  truncated.resize(20);
  sprite_test::File badIndex = Animations({{"a", "p1"}}, "SPX0");
  // The cell asks for texture 3, but no texture was added to the file.
  badIndex.cells = {{3, 1, 0, 0, 1, 1, 0, 0}};
  // Frame numbers and codes share the same 16-bit words, so 65535 cannot be told from a code and
  // is refused. A range up to 20000 takes about 40000 bytes: the first animation fits, the second
  // passes 65536, and so the message names "b".
  const Case cases[] = {
      {"truncated", truncated, "SpriteFile:animations: error."},
      {"count past the data", countPastData, "SpriteFile:animations: error."},
      {"texture index too large", badIndex.Bytes(), "SpriteFile:cells: error."},
      {"unbalanced parenthesis", Animations({{"ok", "p1"}, {"a", "p1 (se01"}}).Bytes(),
       "not closed in \"a\""},
      {"nested parentheses", Animations({{"a", "p1 ((se01))"}}).Bytes(), "nested parenthesis"},
      {"over-deep nesting", Animations({{"a", "p(((((((((x)))))))))"}}).Bytes(),
       "nested parenthesis"},
      {"sound name too long", Animations({{"a", "p(" + std::string(300, 's') + ")"}}).Bytes(),
       "sound name of 300 bytes"},
      {"frame number that reads as a code", Animations({{"a", "p65535"}}).Bytes(),
       "frame number 65535"},
      {"scripts over 64 KB", Animations({{"a", "p-20000"}, {"b", "p-20000"}}).Bytes(),
       "over 65536 bytes in \"b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases reuse one name, which works only because a failed load leaves nothing registered;
    // a leftover would be handed to the next case instead of its own bytes.
    program_.write("sprite/damaged.spr", c.bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ISprite::Create("damaged", 1), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(FindSpriteData("damaged"), nullptr);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(AcquireSpriteData("absent", 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("SpriteData::Load:LoadWholeFile: error."),
            std::string::npos);
}

// A mono 16-bit sound of four samples.
std::string MonoWav() {
  std::string bytes;
  const auto put16 = [&bytes](uint16_t v) { sprite_test::File::Put16(bytes, v); };
  const auto put32 = [&bytes](uint32_t v) { sprite_test::File::Put32(bytes, v); };
  bytes += "RIFF";
  // The RIFF size leaves out the first 8 bytes: 4 for "WAVE", 8 + 16 for the format chunk and 8 +
  // 8 for the data make 44.
  put32(44);
  bytes += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(1);
  put32(44100);
  // Bytes per second: 44100 samples of 2 bytes in one channel.
  put32(88200);
  put16(2);
  put16(16);
  bytes += "data";
  put32(8);
  for (int i = 0; i < 4; ++i) put16(1000);
  return bytes;
}

TEST_F(SpriteDataTest, SoundsTakeSlotsWhileTheEngineExistsUpTo64) {
  program_.write("sound/se01.wav", MonoWav());
  std::string many;
  // Two more occurrences than there are slots, so that the limit is certain to be passed.
  for (int i = 0; i < kSpriteMaxSounds + 2; ++i) many += "(se01)";
  Write("noisy", Animations({{"a", "p1 a (se01) 2"}, {"b", "p" + many}, {"c", "p(nothing)1"}}));

  // Without the sound engine every sound item is dropped.
  SpriteData* quiet = AcquireSpriteData("noisy", 1);
  ASSERT_NE(quiet, nullptr);
  // The sound item disappears from the script, but the event written as "a" before it stays, with
  // number 0.
  EXPECT_EQ(quiet->soundCount, 0);
  EXPECT_EQ(Codes(*quiet, quiet->animations[0]),
            (std::vector<uint16_t>{kSpriteCodeRunStart, 1, kSpriteCodeEvent, 0, 2,
                                   kSpriteCodeRunEnd, kSpriteCodeEnd}));
  // Has to come before the next acquire, which would otherwise share this copy without sounds
  // instead of compiling the script again.
  ReleaseSpriteData(quiet);

  // The output kind is chosen before the engine is initialised.
  ps::SetOutputKind(ps::OutputKind::Manual);
  ASSERT_TRUE(SUCCEEDED(DirectSound::Initialize()));
  SpriteData* data = AcquireSpriteData("noisy", 1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Codes(*data, data->animations[0]),
            (std::vector<uint16_t>{kSpriteCodeRunStart, 1, kSpriteCodeEvent, 0, kSpriteCodeSound,
                                   0, 2, kSpriteCodeRunEnd, kSpriteCodeEnd}));
  // Every occurrence has its own slot until 64 are in use; the rest are dropped.
  EXPECT_EQ(data->soundCount, kSpriteMaxSounds);
  EXPECT_NE(data->sounds[kSpriteMaxSounds - 1], nullptr);
  // The same file name yields separate sound objects, one per occurrence.
  EXPECT_NE(data->sounds[0], data->sounds[1]);
  const std::vector<uint16_t> b = Codes(*data, data->animations[1]);
  // Run start, run end and end make 3 words, and each kept sound adds its code and a slot number.
  // Slots 1 to 63 are left for "b", giving 3 + 2 x 63 = 129.
  EXPECT_EQ(b.size(), 3u + 2u * (kSpriteMaxSounds - 1));  // slot 0 went to "a"
  // A sound that does not exist is dropped silently.
  EXPECT_EQ(Codes(*data, data->animations[2]),
            (std::vector<uint16_t>{kSpriteCodeRunStart, 1, kSpriteCodeRunEnd, kSpriteCodeEnd}));
  const size_t soundsBefore = g_DirectSound->sounds().size();
  ReleaseSpriteData(data);
  // Releasing the data also takes its 64 sounds out of the engine's list.
  EXPECT_EQ(g_DirectSound->sounds().size(), soundsBefore - kSpriteMaxSounds);

  // Frames taken in their time play their sounds; frames walked past when the run's time ran
  // out do not.
  Write("played", Animations({{"a", "s100 p1 (se01) 2 (se01) 3"}}));
  std::unique_ptr<ISprite> sprite(ISprite::Create("played", 1));
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->soundCount, 2);
  ASSERT_TRUE(sprite->SetAnimation("a", ISprite::kPlaying, 0.0));
  // Advance counts in seconds and the script in milliseconds: 150 ms uses up frame 1 and reaches
  // 50 ms into frame 2, starting the first sound on the way. The next 500 ms run past the 300 ms
  // total, so frame 3 is shown without its sound.
  sprite->Advance(0.15);
  EXPECT_EQ(sprite->frame, 2);
  sprite->Advance(0.5);
  EXPECT_EQ(sprite->frame, 3);
  EXPECT_TRUE(sprite->data->sounds[0]->GetStatus() & ps::DSBSTATUS_PLAYING);
  EXPECT_EQ(sprite->data->sounds[0]->volume(), 0);  // full effect level, no lowering
  EXPECT_FALSE(sprite->data->sounds[1]->GetStatus() & ps::DSBSTATUS_PLAYING);
  // Lets the sprite and its sounds go while the engine still exists, leaving only the data
  // acquired next to outlive it.
  sprite.reset();

  // Data that outlives the engine lets go of nothing twice.
  data = AcquireSpriteData("noisy", 1);
  ASSERT_NE(data, nullptr);
  // Here the engine goes before the data that holds its sounds, the reverse of the usual order,
  // and the release below must cope with that.
  DestroyDirectSound();
  ReleaseSpriteData(data);
  ps::SetOutputKind(ps::OutputKind::System);
}

}  // namespace
