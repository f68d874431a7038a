/*
 * Checks the mixer sample by sample. The fixture chooses manual output and creates a device, so
 * playback moves on just as far as a test asks through Render, and the expected values can be
 * exact. Tests fill 16-bit buffers, set volume, pan, rate or position, render a few frames and
 * compare the interleaved stereo result or the state read back. The tests at the end choose
 * outputs that pull by themselves, and poll a buffer's status until it ends. The output kind is
 * shared by the whole process and has to be set before a device is created.
 */
#include "platform/sound/mixer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sound/audio_output.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_device.h"

namespace ps = platform::sound;

namespace {

// A buffer made without these flags answers SetVolume, SetPan and SetFrequency with
// DSERR_CONTROLUNAVAIL, so most tests ask for all three.
constexpr uint32_t kControls = ps::DSBCAPS_CTRLVOLUME | ps::DSBCAPS_CTRLPAN | ps::DSBCAPS_CTRLFREQUENCY;

class SoundMixer : public ::testing::Test {
 protected:
  // The output kind comes first because the device is created under it. If creation fails, the
  // fatal assertion keeps the test body from running with a null device_.
  void SetUp() override {
    ps::SetOutputKind(ps::OutputKind::Manual);
    ASSERT_EQ(ps::Device::Create(nullptr, device_), ps::DS_OK);
  }
  // The kind outlives the fixture, so it is put back for tests that follow. device_ is still alive
  // here and goes when the fixture object is destroyed.
  void TearDown() override { ps::SetOutputKind(ps::OutputKind::System); }

  // A buffer holding `samples` (16-bit) in the given layout.
  std::shared_ptr<ps::Buffer> Make16(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate = 44100,
                                     uint32_t flags = kControls) {
    ps::BufferDescription description;
    description.flags = flags;
    // The vector counts samples over all channels: 200 samples make 400 bytes, which is 100 stereo
    // frames or 200 mono ones.
    description.bytes = static_cast<uint32_t>(samples.size() * 2);
    description.format = ps::MakePcmFormat(channels, rate, 16);
    std::shared_ptr<ps::Buffer> buffer;
    // A fatal assertion needs a function returning void, so this one only records the failure and
    // the caller gets a null pointer.
    EXPECT_EQ(device_->CreateSoundBuffer(description, buffer), ps::DS_OK);
    if (buffer) Write(*buffer, samples.data(), description.bytes);
    return buffer;
  }

  // Fills the whole buffer in one go; bytes must equal the buffer's size exactly. A failed
  // assertion leaves only this helper, and the calling test carries on.
  static void Write(ps::Buffer& buffer, const void* data, uint32_t bytes) {
    void* first = nullptr;
    uint32_t first_bytes = 0;
    // The flag makes Lock take the whole buffer whatever size is passed; a size of 0 without it is
    // refused.
    ASSERT_EQ(buffer.Lock(0, 0, &first, &first_bytes, nullptr, nullptr, ps::DSBLOCK_ENTIREBUFFER), ps::DS_OK);
    ASSERT_EQ(first_bytes, bytes);
    std::memcpy(first, data, bytes);
    ASSERT_EQ(buffer.Unlock(first, first_bytes, nullptr, 0), ps::DS_OK);
  }

  // Pulls the next frames out of the mix and moves each playing buffer on. Frame i lies at out[2 *
  // i] for the left and out[2 * i + 1] for the right, so successive calls continue where the last
  // one stopped.
  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    device_->render(out.data(), frames);
    return out;
  }

  std::unique_ptr<ps::Device> device_;
};

// Starting the quiet buffer 40 frames late gives three stretches: the loud one alone at 10000,
// both at 10000 - 8000 x 0.1 = 9200, and the quiet one alone at -800.
TEST_F(SoundMixer, OverlappingBuffersAddUpAtTheirVolumes) {
  auto loud = Make16(std::vector<int16_t>(200, 10000), 2);  // 100 stereo frames
  auto quiet = Make16(std::vector<int16_t>(100, -8000), 1);  // 100 mono frames
  // Volumes are hundredths of a decibel, so -2000 is -20 dB, and 10^(-20/20) = 0.1.
  ASSERT_EQ(quiet->SetVolume(-2000), ps::DS_OK);             // amplitude 0.1
  ASSERT_EQ(loud->Play(0, 0, 0), ps::DS_OK);
  const std::vector<int16_t> first = Render(40);
  ASSERT_EQ(quiet->Play(0, 0, 0), ps::DS_OK);
  const std::vector<int16_t> second = Render(100);

  EXPECT_EQ(first[0], 10000);
  EXPECT_EQ(first[79], 10000);
  // Frames 40..99 of the loud buffer overlap the first 60 of the quiet one.
  EXPECT_EQ(second[0], 9200);
  EXPECT_EQ(second[1], 9200);
  // Frame 59 is the last overlapping one, since 40 + 59 = 99 is the loud buffer's last frame; the
  // + 1 picks the right channel.
  EXPECT_EQ(second[2 * 59 + 1], 9200);
  // Then the loud buffer has ended and only the quiet one sounds.
  EXPECT_EQ(second[2 * 60], -800);
  EXPECT_EQ(second[2 * 99 + 1], -800);
}

// 30000 + 30000 = 60000 must clamp to 32767; cut to 16 bits it would turn into -5536. Likewise
// -65536 must clamp to -32768 and not become 0.
TEST_F(SoundMixer, SumsSaturateAtSixteenBits) {
  auto a = Make16(std::vector<int16_t>(8, 30000), 2);
  auto b = Make16(std::vector<int16_t>(8, 30000), 2);
  auto c = Make16(std::vector<int16_t>(8, -32768), 2);
  a->Play(0, 0, 0);
  b->Play(0, 0, 0);
  EXPECT_EQ(Render(1)[0], 32767);
  // Both buffers have three of their four frames left. Still playing, they would add 60000 to the
  // -65536 below and hide the negative limit.
  a->Stop();
  b->Stop();
  c->Play(0, 0, 0);
  auto d = Make16(std::vector<int16_t>(8, -32768), 2);
  d->Play(0, 0, 0);
  EXPECT_EQ(Render(1)[0], -32768);
}

// A negative pan turns the right channel down and a positive one the left, by the same scale as
// volume: -2000 leaves the left at 10000 and brings the right to 10000 x 0.1 = 1000.
TEST_F(SoundMixer, PanAttenuatesOnlyTheOppositeChannel) {
  struct Case {
    int32_t pan;
    int16_t left;
    int16_t right;
  };
  const Case cases[] = {{0, 10000, 10000}, {-2000, 10000, 1000}, {2000, 1000, 10000}, {-10000, 10000, 0},
                        {10000, 0, 10000}};
  for (const Case& c : cases) {
    // The buffer is dropped at the end of each turn with frames unplayed, which takes it out of
    // the mix before the next case renders.
    auto buffer = Make16(std::vector<int16_t>(4, 10000), 1);
    ASSERT_EQ(buffer->SetPan(c.pan), ps::DS_OK);
    buffer->Play(0, 0, 0);
    const std::vector<int16_t> out = Render(1);
    EXPECT_EQ(out[0], c.left) << "pan " << c.pan;
    EXPECT_EQ(out[1], c.right) << "pan " << c.pan;
  }
}

// Both buffers are three frames long and five are rendered. The first three sums are 100 + 1, 200
// + 2 and 300 + 3; after that the loop alone goes on with 1 and 2.
TEST_F(SoundMixer, OneShotStopsAtItsEndAndRewindsWhileALoopWraps) {
  auto once = Make16({100, 100, 200, 200, 300, 300}, 2);
  auto loop = Make16({1, 1, 2, 2, 3, 3}, 2);
  once->Play(0, 0, 0);
  loop->Play(0, 0, ps::DSBPLAY_LOOPING);
  const std::vector<int16_t> out = Render(5);
  const int16_t expected_left[] = {101, 202, 303, 1, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[2 * i], expected_left[i]) << "frame " << i;

  uint32_t status = 0;
  once->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  // Starts at a value the call must overwrite, so the 0 below shows a real rewind.
  uint32_t play = 99;
  once->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
  loop->GetStatus(&status);
  EXPECT_EQ(status, ps::DSBSTATUS_PLAYING | ps::DSBSTATUS_LOOPING);
  loop->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 8u);  // frame 2 of 3, 4 bytes a frame
}

// Two frames are heard before the stop, so the position rests on the third. The silent frame
// rendered in between must not move it, and the next Play starts at 30.
TEST_F(SoundMixer, StopKeepsThePositionForTheNextPlay) {
  auto buffer = Make16({10, 10, 20, 20, 30, 30, 40, 40}, 2);
  buffer->Play(0, 0, 0);
  Render(2);
  buffer->Stop();
  EXPECT_EQ(Render(1)[0], 0);
  buffer->Play(0, 0, 0);
  EXPECT_EQ(Render(1)[0], 30);
}

TEST_F(SoundMixer, EightBitMonoIsCentredAndFeedsBothChannels) {
  ps::BufferDescription description;
  description.flags = ps::DSBCAPS_CTRLVOLUME;
  description.bytes = 4;
  description.format = ps::MakePcmFormat(1, 44100, 8);
  std::shared_ptr<ps::Buffer> buffer;
  ASSERT_EQ(device_->CreateSoundBuffer(description, buffer), ps::DS_OK);
  const uint8_t samples[] = {128, 255, 0, 129};
  Write(*buffer, samples, 4);
  buffer->Play(0, 0, 0);
  const std::vector<int16_t> out = Render(4);
  // Eight-bit samples are unsigned around 128 and scale as (sample - 128) x 256: 255 gives 127 x
  // 256 = 32512, 0 gives -32768 and 129 gives 256. Each value comes twice because mono goes to
  // both sides.
  const int16_t expected[] = {0, 0, 32512, 32512, -32768, -32768, 256, 256};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << "sample " << i;
}

// The step through the source is the buffer's rate over the output's 44100. At 22050 it is half a
// frame, so every second output lies midway between two samples, as 500 between 0 and 1000. At
// 88200 it is two frames, so only 0 and 2000 are heard.
TEST_F(SoundMixer, FrequencyChangesTheRateWithLinearInterpolation) {
  auto ramp = Make16({0, 0, 1000, 1000, 2000, 2000, 3000, 3000}, 2, 22050);
  ramp->Play(0, 0, 0);
  const std::vector<int16_t> half = Render(6);
  const int16_t expected_half[] = {0, 500, 1000, 1500, 2000, 2500};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(half[2 * i], expected_half[i]) << "frame " << i;

  ramp->Stop();
  // Stop keeps the position, which six half steps have brought to frame 3; without the rewind the
  // fast pass would begin at 3000.
  ramp->SetCurrentPosition(0);
  ASSERT_EQ(ramp->SetFrequency(88200), ps::DS_OK);
  uint32_t frequency = 0;
  ramp->GetFrequency(&frequency);
  EXPECT_EQ(frequency, 88200u);
  ramp->Play(0, 0, 0);
  const std::vector<int16_t> fast = Render(3);
  EXPECT_EQ(fast[0], 0);
  EXPECT_EQ(fast[2], 2000);
  EXPECT_EQ(fast[4], 0);  // ended after two frames
}

TEST_F(SoundMixer, LockAcrossTheEndGivesTwoRegions) {
  auto buffer = Make16(std::vector<int16_t>(8, 0), 2);  // 16 bytes
  void* first = nullptr;
  void* second = nullptr;
  uint32_t first_bytes = 0;
  uint32_t second_bytes = 0;
  // Eight bytes from offset 12 of 16 run over the end: four up to the end come back as the first
  // region and four from the buffer's start as the second. That puts the first pointer 12 bytes
  // above the second.
  ASSERT_EQ(buffer->Lock(12, 8, &first, &first_bytes, &second, &second_bytes, 0), ps::DS_OK);
  EXPECT_EQ(first_bytes, 4u);
  EXPECT_EQ(second_bytes, 4u);
  EXPECT_EQ(static_cast<uint8_t*>(first) - static_cast<uint8_t*>(second), 12);
  EXPECT_EQ(buffer->Unlock(first, first_bytes, second, second_bytes), ps::DS_OK);

  // A lock may not be longer than the buffer, may not start at its end, and may not be empty
  // without the entire-buffer flag.
  EXPECT_EQ(buffer->Lock(0, 17, &first, &first_bytes, &second, &second_bytes, 0), ps::DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(16, 4, &first, &first_bytes, &second, &second_bytes, 0), ps::DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(0, 0, &first, &first_bytes, &second, &second_bytes, 0), ps::DSERR_INVALIDPARAM);
  // The same range as the good lock above, refused because it wraps and the caller gives no place
  // for the second region.
  EXPECT_EQ(buffer->Lock(12, 8, &first, &first_bytes, nullptr, nullptr, 0), ps::DSERR_INVALIDPARAM);
  // Unlock checks that the pointer it gets belongs to the buffer.
  uint8_t elsewhere[4];
  EXPECT_EQ(buffer->Unlock(elsewhere, 4, nullptr, 0), ps::DSERR_INVALIDPARAM);
}

TEST_F(SoundMixer, WritesThroughALockAreHeardWhilePlaying) {
  auto buffer = Make16(std::vector<int16_t>(8, 0), 2);
  buffer->Play(0, 0, ps::DSBPLAY_LOOPING);
  Render(2);
  void* first = nullptr;
  uint32_t first_bytes = 0;
  // Two frames have been rendered, so the lock starts at the third frame, not at the offset 0
  // passed. That is the next frame to be mixed, and the single frame rendered below must already
  // carry the new samples.
  ASSERT_EQ(buffer->Lock(0, 4, &first, &first_bytes, nullptr, nullptr, ps::DSBLOCK_FROMWRITECURSOR), ps::DS_OK);
  const int16_t frame[] = {777, -777};
  std::memcpy(first, frame, 4);
  buffer->Unlock(first, first_bytes, nullptr, 0);
  const std::vector<int16_t> out = Render(1);
  EXPECT_EQ(out[0], 777);
  EXPECT_EQ(out[1], -777);
}

// A duplicate takes over the volume the original has at that moment and then keeps its own. The
// samples stay common to both, so a write through the original after duplicating is heard from the
// copy.
TEST_F(SoundMixer, DuplicatesShareSamplesButNotPlayState) {
  auto original = Make16({5, 5, 6, 6}, 2);
  original->SetVolume(-2000);
  std::shared_ptr<ps::Buffer> copy;
  ASSERT_EQ(device_->DuplicateSoundBuffer(*original, copy), ps::DS_OK);
  int32_t volume = 0;
  copy->GetVolume(&volume);
  EXPECT_EQ(volume, -2000);
  // At the volume taken over, the 4000 below would come out as 400.
  copy->SetVolume(0);
  Write(*original, std::vector<int16_t>{4000, 4000, 6000, 6000}.data(), 8);
  copy->Play(0, 0, 0);
  EXPECT_EQ(Render(1)[0], 4000);
  uint32_t status = 0;
  original->GetStatus(&status);
  EXPECT_EQ(status, 0u);
}

// The capability is asked for when the buffer is created. With it, volume runs from -10000 to 0
// and pan reaches no further than 10000; a frequency of 99 is too low, yet 0 is accepted.
TEST_F(SoundMixer, ControlsNeedTheirCapabilityAndRange) {
  auto plain = Make16({0, 0}, 2, 44100, 0);
  EXPECT_EQ(plain->SetVolume(-100), ps::DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(100), ps::DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetFrequency(22050), ps::DSERR_CONTROLUNAVAIL);
  auto full = Make16({0, 0}, 2);
  EXPECT_EQ(full->SetVolume(1), ps::DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetVolume(-10001), ps::DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetPan(10001), ps::DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetFrequency(99), ps::DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetFrequency(0), ps::DS_OK);
  // The first argument of Play has to be 0.
  EXPECT_EQ(full->Play(1, 0, 0), ps::DSERR_INVALIDPARAM);
}

TEST_F(SoundMixer, UnplayableDescriptionsAreRefused) {
  struct Case {
    const char* what;
    ps::WaveFormat format;
    uint32_t bytes;
    ps::Result result;
  };
  ps::WaveFormat wrong_align = ps::MakePcmFormat(2, 44100, 16);
  // 16-bit stereo takes 2 x 2 = 4 bytes a frame, so 3 contradicts the other fields.
  wrong_align.block_align = 3;
  ps::WaveFormat not_pcm = ps::MakePcmFormat(2, 44100, 16);
  not_pcm.format_tag = 0x55;
  // 1200 bytes divide evenly into the frames of each format here, so the bad-format rows fail for
  // their format alone. The last two rows have a good format and a bad size; 3 bytes do not even
  // hold one 4-byte frame.
  const Case cases[] = {
      {"six channels", ps::MakePcmFormat(6, 44100, 16), 1200, ps::DSERR_BADFORMAT},
      {"24 bits", ps::MakePcmFormat(2, 44100, 24), 1200, ps::DSERR_BADFORMAT},
      {"rate too low", ps::MakePcmFormat(2, 99, 16), 1200, ps::DSERR_BADFORMAT},
      {"rate too high", ps::MakePcmFormat(2, 200001, 16), 1200, ps::DSERR_BADFORMAT},
      {"wrong alignment", wrong_align, 1200, ps::DSERR_BADFORMAT},
      {"not PCM", not_pcm, 1200, ps::DSERR_BADFORMAT},
      {"too small", ps::MakePcmFormat(2, 44100, 16), 3, ps::DSERR_INVALIDPARAM},
      {"too large", ps::MakePcmFormat(2, 44100, 16), 0x10000000, ps::DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    ps::BufferDescription description;
    description.bytes = c.bytes;
    description.format = c.format;
    std::shared_ptr<ps::Buffer> buffer;
    EXPECT_EQ(device_->CreateSoundBuffer(description, buffer), c.result) << c.what;
    // A refusal leaves the caller's pointer null.
    EXPECT_EQ(buffer, nullptr) << c.what;
  }
}

// Playing does not keep a buffer in the mix once its last owner lets go, even when it loops. Code
// that wants a sound heard to its end has to hold on to the pointer until then.
TEST_F(SoundMixer, ADroppedBufferLeavesTheMix) {
  auto buffer = Make16(std::vector<int16_t>(64, 1234), 2);
  buffer->Play(0, 0, ps::DSBPLAY_LOOPING);
  EXPECT_EQ(Render(1)[0], 1234);
  buffer.reset();
  EXPECT_EQ(Render(1)[0], 0);
}

// Renewing reuses an existing buffer object for a new description. Volume, pan, rate, position and
// looping are all moved off their defaults first, so that each one left over would show.
TEST_F(SoundMixer, ARenewedBufferIsSilentStoppedAndAtItsStartAgain) {
  auto buffer = Make16(std::vector<int16_t>(12, 3000), 2);
  buffer->SetVolume(-2000);
  buffer->SetPan(3000);
  buffer->SetFrequency(22050);
  buffer->Play(0, 0, ps::DSBPLAY_LOOPING);
  Render(2);
  ps::BufferDescription description;
  description.flags = kControls;
  description.bytes = 24;
  description.format = ps::MakePcmFormat(2, 44100, 16);
  // Compared after the call to show that the same object was renewed and not replaced by a new
  // one.
  ps::Buffer* const before = buffer.get();
  ASSERT_TRUE(device_->RenewSoundBuffer(description, buffer));
  EXPECT_EQ(buffer.get(), before);
  // These start at values other than the expected ones, so a getter that wrote nothing would fail
  // the checks.
  uint32_t status = 1;
  uint32_t position = 1;
  int32_t volume = 1;
  int32_t pan = 1;
  uint32_t frequency = 0;
  buffer->GetStatus(&status);
  buffer->GetCurrentPosition(&position, nullptr);
  buffer->GetVolume(&volume);
  buffer->GetPan(&pan);
  buffer->GetFrequency(&frequency);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(pan, 0);
  EXPECT_EQ(frequency, 44100u);
  EXPECT_EQ(Render(1)[0], 0) << "a renewed buffer leaves the mix";
  // One loud frame followed by silence exposes leftovers: the old volume would give 10 for 100,
  // the old pan would lower the left side, and the old rate would put 50 and -50 in the second
  // frame.
  Write(*buffer, std::vector<int16_t>{100, -100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}.data(), 24);
  buffer->Play(0, 0, 0);
  const std::vector<int16_t> out = Render(2);
  EXPECT_EQ(out, (std::vector<int16_t>{100, -100, 0, 0})) << "at full volume, centred, from the start";
}

// A renewal takes any description CreateSoundBuffer takes, within the memory the buffer has.
TEST_F(SoundMixer, OnlyABufferNobodyElseHoldsWhoseMemoryHoldsTheDescriptionIsRenewed) {
  ps::BufferDescription description;
  description.flags = kControls;
  description.bytes = 8;
  description.format = ps::MakePcmFormat(2, 44100, 16);
  std::unique_ptr<ps::Device> other;
  ASSERT_EQ(ps::Device::Create(nullptr, other), ps::DS_OK);
  std::shared_ptr<ps::Buffer> foreign;
  ASSERT_EQ(other->CreateSoundBuffer(description, foreign), ps::DS_OK);
  EXPECT_FALSE(device_->RenewSoundBuffer(description, foreign)) << "another device's buffer";
  std::shared_ptr<ps::Buffer> none;
  // An empty pointer gives false, leaving the caller to create a buffer.
  EXPECT_FALSE(device_->RenewSoundBuffer(description, none));

  ps::WaveFormat unplayable = ps::MakePcmFormat(2, 44100, 16);
  unplayable.bits_per_sample = 12;
  // Each row breaks one condition only. held keeps a second shared_ptr to the same buffer, while
  // duplicated makes another buffer over the same samples.
  struct Case {
    const char* what;
    uint32_t flags;
    uint32_t bytes;
    ps::WaveFormat format;
    bool held;
    bool duplicated;
  };
  // The smallest-size row asks for 2 bytes, a whole mono frame, so the lower limit is not simply
  // one frame.
  const Case cases[] = {
      {"held elsewhere", kControls, 8, ps::MakePcmFormat(2, 44100, 16), true, false},
      {"its memory shared by a duplicate", kControls, 8, ps::MakePcmFormat(2, 44100, 16), false, true},
      {"larger than its memory", kControls, 12, ps::MakePcmFormat(2, 44100, 16), false, false},
      {"below the smallest size", kControls, 2, ps::MakePcmFormat(1, 44100, 16), false, false},
      {"a primary buffer", ps::DSBCAPS_PRIMARYBUFFER, 8, ps::MakePcmFormat(2, 44100, 16), false, false},
      {"an unplayable format", kControls, 8, unplayable, false, false},
  };
  for (const Case& c : cases) {
    auto buffer = Make16({700, 700, 700, 700}, 2);
    std::shared_ptr<ps::Buffer> holder = c.held ? buffer : nullptr;
    std::shared_ptr<ps::Buffer> duplicate;
    if (c.duplicated) {
      ASSERT_EQ(device_->DuplicateSoundBuffer(*buffer, duplicate), ps::DS_OK);
    }
    // The buffer loops during the refused call, so a refusal that stopped it or wiped its samples
    // would be heard as something other than 700.
    buffer->Play(0, 0, ps::DSBPLAY_LOOPING);
    ps::BufferDescription asked;
    asked.flags = c.flags;
    asked.bytes = c.bytes;
    asked.format = c.format;
    ps::Buffer* const before = buffer.get();
    EXPECT_FALSE(device_->RenewSoundBuffer(asked, buffer)) << c.what;
    ASSERT_EQ(buffer.get(), before) << c.what;
    uint32_t bytes = 0;
    buffer->GetCaps(nullptr, &bytes);
    EXPECT_EQ(bytes, 8u) << c.what;
    EXPECT_EQ(Render(1)[0], 700) << c.what << ": left playing its samples";
    buffer->Stop();
  }
}

// A buffer renewed smaller, in another format, is what a new buffer of that description is: its
// size, format and flags, silence, and it plays exactly its own samples and ends or wraps at its
// own end, not at the end of the memory it keeps.
TEST_F(SoundMixer, ABufferRenewedSmallerPlaysAndEndsAsANewOneOfItsDescription) {
  ps::BufferDescription description;
  description.flags = ps::DSBCAPS_CTRLVOLUME;
  description.bytes = 6;  // three mono frames
  description.format = ps::MakePcmFormat(1, 44100, 16);
  for (const bool looping : {false, true}) {
    auto buffer = Make16(std::vector<int16_t>(40, 5000), 2, 22050);  // 20 stereo frames
    // capacity() is the memory the buffer keeps, at least the 40 x 2 bytes it was made with,
    // against the 6 bytes it is renewed to.
    ASSERT_GE(buffer->capacity(), 80u);
    buffer->Play(0, 0, ps::DSBPLAY_LOOPING);
    // At half rate three output frames leave the position at 1.5. A leftover half would make the
    // renewed buffer start at 150 instead of 100.
    Render(3);
    ASSERT_TRUE(device_->RenewSoundBuffer(description, buffer)) << looping;

    std::shared_ptr<ps::Buffer> fresh;
    // A newly created buffer of the same description serves as the measure for size, flags and
    // format.
    ASSERT_EQ(device_->CreateSoundBuffer(description, fresh), ps::DS_OK);
    uint32_t flags = 0;
    uint32_t bytes = 0;
    uint32_t fresh_flags = 1;
    uint32_t fresh_bytes = 1;
    buffer->GetCaps(&flags, &bytes);
    fresh->GetCaps(&fresh_flags, &fresh_bytes);
    EXPECT_EQ(flags, fresh_flags);
    EXPECT_EQ(bytes, fresh_bytes);
    ps::WaveFormat format;
    ps::WaveFormat fresh_format;
    buffer->GetFormat(&format);
    fresh->GetFormat(&fresh_format);
    EXPECT_TRUE(format == fresh_format);
    int32_t pan = 0;
    EXPECT_EQ(buffer->GetPan(&pan), ps::DSERR_CONTROLUNAVAIL) << "its flags are the new ones";
    void* first = nullptr;
    uint32_t first_bytes = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &first, &first_bytes, nullptr, nullptr, ps::DSBLOCK_ENTIREBUFFER), ps::DS_OK);
    ASSERT_EQ(first_bytes, 6u);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + 6),
              std::vector<uint8_t>(6, 0));
    // Bytes 4 to 7 pass the new end at 6, and no second region is offered for the wrapped part.
    // The old 80 bytes must not make the lock succeed.
    EXPECT_EQ(buffer->Lock(4, 4, &first, &first_bytes, nullptr, nullptr, 0), ps::DSERR_INVALIDPARAM)
        << "nothing past its size";
    EXPECT_EQ(buffer->SetCurrentPosition(6), ps::DSERR_INVALIDPARAM);

    Write(*buffer, std::vector<int16_t>{100, 200, 300}.data(), 6);
    buffer->Play(0, 0, looping ? ps::DSBPLAY_LOOPING : 0);
    const std::vector<int16_t> out = Render(5);
    const std::vector<int16_t> expected =
        looping ? std::vector<int16_t>{100, 100, 200, 200, 300, 300, 100, 100, 200, 200}
                : std::vector<int16_t>{100, 100, 200, 200, 300, 300, 0, 0, 0, 0};
    EXPECT_EQ(out, expected) << (looping ? "wraps at its own end" : "ends at its own end");
    uint32_t status = 0;
    uint32_t position = 1;
    buffer->GetStatus(&status);
    buffer->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(status, looping ? ps::DSBSTATUS_PLAYING | ps::DSBSTATUS_LOOPING : 0u);
    // Five frames through a three-frame loop end on frame 2, which is byte 4 at 2 bytes a mono
    // frame; the one-shot buffer has rewound to 0.
    EXPECT_EQ(position, looping ? 4u : 0u);
  }
}

// Renewed larger within its memory, a buffer is silent past the samples it had.
TEST_F(SoundMixer, ABufferRenewedLargerWithinItsMemoryIsSilentThroughout) {
  auto buffer = Make16(std::vector<int16_t>(40, 5000), 2);  // 80 bytes
  ps::BufferDescription small;
  small.flags = kControls;
  small.bytes = 8;
  small.format = ps::MakePcmFormat(2, 44100, 16);
  ASSERT_TRUE(device_->RenewSoundBuffer(small, buffer));
  Write(*buffer, std::vector<int16_t>{9, 9, 9, 9}.data(), 8);
  ps::BufferDescription large = small;
  large.bytes = 80;
  // Bytes past the eighth may still hold the first 5000s, because the small renewal had no need of
  // them. Clearing only the 8 bytes in use would let them sound again.
  ASSERT_TRUE(device_->RenewSoundBuffer(large, buffer));
  buffer->Play(0, 0, 0);
  // 21 frames cover the buffer's 20 and one beyond its end.
  EXPECT_EQ(Render(21), std::vector<int16_t>(42, 0));
}

// The primary flag is required, and other flags may come with it. The format can be set only to
// what the mixer already produces, 16-bit stereo at 44100.
TEST_F(SoundMixer, PrimaryBufferTakesOnlyTheMixFormat) {
  std::unique_ptr<ps::PrimaryBuffer> primary;
  EXPECT_EQ(device_->CreatePrimaryBuffer(0, primary), ps::DSERR_INVALIDPARAM);
  ASSERT_EQ(device_->CreatePrimaryBuffer(ps::DSBCAPS_PRIMARYBUFFER | ps::DSBCAPS_CTRL3D, primary), ps::DS_OK);
  EXPECT_EQ(primary->SetFormat(ps::MakePcmFormat(2, 44100, 16)), ps::DS_OK);
  EXPECT_EQ(primary->SetFormat(ps::MakePcmFormat(2, 48000, 16)), ps::DSERR_BADFORMAT);
}

// Outputs that pull by themselves: a one-shot buffer ends without anyone rendering it.
bool EndsWithin(ps::Device& device, std::chrono::milliseconds limit) {
  ps::BufferDescription description;
  description.bytes = 4410 * 4;  // 0.1 s
  description.format = ps::MakePcmFormat(2, 44100, 16);
  std::shared_ptr<ps::Buffer> buffer;
  // Nothing is written to the buffer, since only its status matters here.
  if (device.CreateSoundBuffer(description, buffer) != ps::DS_OK) return false;
  buffer->Play(0, 0, 0);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Polls every 10 ms until the status shows neither playing nor looping. The limit callers give
  // is far above the 0.1 s of sound, so a busy machine does not fail the test.
  while (std::chrono::steady_clock::now() < deadline) {
    uint32_t status = 0;
    buffer->GetStatus(&status);
    if (status == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(SoundOutput, NullOutputPullsInRealTime) {
  ps::SetOutputKind(ps::OutputKind::Null);
  std::unique_ptr<ps::Device> device;
  ASSERT_EQ(ps::Device::Create(nullptr, device), ps::DS_OK);
  EXPECT_TRUE(EndsWithin(*device, std::chrono::seconds(5)));
  // The device is destroyed while its own output kind is still selected.
  device.reset();
  ps::SetOutputKind(ps::OutputKind::System);
}

TEST(SoundOutput, SdlDummyDriverPullsTheMixer) {
  // SDL's dummy driver needs no sound hardware. The variable has to be set before the device opens
  // SDL's audio, and it stays set for the rest of the process.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ps::SetOutputKind(ps::OutputKind::System);
  std::unique_ptr<ps::Device> device;
  ASSERT_EQ(ps::Device::Create(nullptr, device), ps::DS_OK);
  EXPECT_TRUE(EndsWithin(*device, std::chrono::seconds(5)));
}

TEST(SoundOutput, AnUnknownDeviceDoesNotOpen) {
  // With a working driver chosen, the failure can only come from the device name.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ps::SetOutputKind(ps::OutputKind::System);
  const std::string name = "no such device";
  std::unique_ptr<ps::Device> device;
  EXPECT_EQ(ps::Device::Create(&name, device), ps::DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
