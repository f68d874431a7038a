/*
 * Checks the decoding of WAV, MPEG and Ogg Vorbis files into PCM blocks, including size limits,
 * gain and damaged input. Files are built in memory or taken from fixtures, written to a temporary
 * program folder and decoded by path through one helper, which copies the block out and frees it.
 * The decoder allocates when the data pointer it is given is null, fills the caller's block when
 * it is not, and just answers a byte count when there is no data argument. Failures return 0 and
 * are recognised by the line they log.
 */
#include "device/sound/sound_decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound/mpeg_decoder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/fixture_file.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace ps = platform::sound;
using ::testing::HasSubstr;

namespace {

std::string U16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

// The data size is written as given and not compared with what follows, so a test can make the
// header claim more than the file holds. For two channels of 16 bits the block alignment is 4.
std::string WavHeader(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t data_size) {
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return "RIFF" + U32(36 + data_size) + "WAVEfmt " + U32(16) + U16(1) + U16(channels) + U32(rate) +
         U32(rate * align) + U16(align) + U16(bits) + "data" + U32(data_size);
}

std::string Samples16(const std::vector<int16_t>& samples) {
  std::string bytes;
  for (int16_t s : samples) bytes += U16(static_cast<uint16_t>(s));
  return bytes;
}

std::string Fixture(const char* name) {
  return test_support::FixtureBytes(std::string("sound/") + name);
}

class SoundDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    SetProgramFolder(program_.path().wstring());
    loggingEnabled = 1;
  }
  void TearDown() override { SetProgramFolder(L""); }

  void Write(const std::string& name, const std::string& bytes) { program_.write("sound/" + name, bytes); }

  // Decodes sound\<name> into a new block.
  uint32_t Decode(const std::string& name, std::vector<uint8_t>& out, ps::WaveFormat* format = nullptr,
                  uint32_t limit = 0, float gain = 1.0f) {
    // Null asks the decoder to allocate the block. SoundBlock then owns it, so it is freed on both
    // ways out of the helper.
    void* data = nullptr;
    const uint32_t bytes = DecodeSoundFile(("sound\\" + name).c_str(), format, &data, limit, gain);
    const SoundBlock block(data);
    if (bytes == 0) {
      // A failed decode must not leave a block behind. The output vector is not touched in that
      // case and keeps its earlier contents.
      EXPECT_EQ(data, nullptr);
      return 0;
    }
    out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bytes);
    return bytes;
  }

  test_support::TempFolder program_;
};

TEST_F(SoundDecoder, WavWithALimitIsExactlyTheLimitWithZerosAfterTheSamples) {
  std::string samples(1000, '\0');
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 7 + 1);
  Write("short.wav", WavHeader(2, 44100, 16, 1000) + samples);

  std::vector<uint8_t> out;
  ps::WaveFormat format;
  ASSERT_EQ(Decode("short.wav", out, &format, 0x40000), 0x40000u);
  EXPECT_EQ(format, ps::MakePcmFormat(2, 44100, 16));
  EXPECT_EQ(std::memcmp(out.data(), samples.data(), 1000), 0);
  // A limit is also the exact size of the result: after the 1000 sample bytes, the other 261144 of
  // the 262144 must be zero.
  EXPECT_EQ(std::count(out.begin() + 1000, out.end(), 0), 0x40000 - 1000);

  // A block the caller supplies is padded too.
  std::vector<uint8_t> mine(0x40000, 0xAA);
  void* data = mine.data();
  ASSERT_EQ(DecodeSoundFile("sound\\short.wav", nullptr, &data, 0x40000, 1.0f), 0x40000u);
  EXPECT_EQ(data, mine.data());
  EXPECT_EQ(mine[999], out[999]);
  EXPECT_EQ(std::count(mine.begin() + 1000, mine.end(), 0), 0x40000 - 1000);
}

// The header claims 5000 bytes but only ten samples, or 20 bytes, follow. With a limit of 64 the
// result is those 20 bytes and 44 zeros.
TEST_F(SoundDecoder, DataSizePastTheEndOfTheFileOnlyShortensTheCopy) {
  const std::string samples = Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Write("claims.wav", WavHeader(2, 44100, 16, 5000) + samples);
  ps::WaveFormat format;
  // A count reads just the header and answers its claim; a decode sees the file's end.
  EXPECT_EQ(DecodeSoundFile("sound\\claims.wav", &format, nullptr, 0, 1.0f), 5000u);
  EXPECT_EQ(format.block_align, 4);
  std::vector<uint8_t> out;
  ASSERT_EQ(Decode("claims.wav", out), samples.size());
  EXPECT_EQ(out, std::vector<uint8_t>(samples.begin(), samples.end()));
  // A limit still gives exactly the limit, zero past the samples.
  ASSERT_EQ(Decode("claims.wav", out, nullptr, 64), 64u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 20), std::vector<uint8_t>(samples.begin(), samples.end()));
  EXPECT_EQ(std::count(out.begin() + 20, out.end(), 0), 44);
}

TEST_F(SoundDecoder, ChunksBeforeTheSamplesAreSteppedOver) {
  Write("list.wav", Fixture("list_chunk.wav"));
  ps::WaveFormat format;
  std::vector<uint8_t> out;
  ASSERT_EQ(Decode("list.wav", out, &format), 16u);
  EXPECT_EQ(format, ps::MakePcmFormat(1, 8000, 16));
  const std::string samples = Samples16({0, 1000, -1000, 20000, -20000, 32767, -32768, 1234});
  EXPECT_EQ(out, std::vector<uint8_t>(samples.begin(), samples.end()));
  // The count has to step over the extra chunk as well, or it would not agree with the decode.
  EXPECT_EQ(DecodeSoundFile("sound\\list.wav", nullptr, nullptr, 0, 1.0f), 16u);
}

TEST_F(SoundDecoder, GainScalesAndSaturatesSamples) {
  const std::string samples = Samples16({1000, -1000, 20000, -20000, 32767, -32768});
  Write("s16.wav", WavHeader(1, 44100, 16, 12) + samples);
  std::vector<uint8_t> out;
  ASSERT_EQ(Decode("s16.wav", out, nullptr, 0, 2.0f), 12u);
  std::vector<int16_t> doubled(6);
  std::memcpy(doubled.data(), out.data(), 12);
  // Doubling 20000 gives 40000, which is held at 32767 instead of wrapping round to a negative
  // value.
  EXPECT_THAT(doubled, ::testing::ElementsAre(2000, -2000, 32767, -32768, 32767, -32768));

  ASSERT_EQ(Decode("s16.wav", out, nullptr, 0, 1.0f), 12u);
  EXPECT_EQ(out, std::vector<uint8_t>(samples.begin(), samples.end()));

  // The length is given explicitly because the data starts with a zero byte, which would end a C
  // string at once.
  Write("u8.wav", WavHeader(1, 22050, 8, 5) + std::string("\x00\x40\x80\xC8\xFF", 5));
  ASSERT_EQ(Decode("u8.wav", out, nullptr, 0, 0.5f), 5u);
  // Eight-bit samples are unsigned around 128, so gain acts on the distance from there: 0 becomes
  // 128 - 64 = 64, and 255 becomes 191.5, cut to 191. At gain 3, 64 would become -64 and is held
  // at 0.
  EXPECT_THAT(out, ::testing::ElementsAre(64, 96, 128, 164, 191));
  ASSERT_EQ(Decode("u8.wav", out, nullptr, 0, 3.0f), 5u);
  EXPECT_THAT(out, ::testing::ElementsAre(0, 0, 128, 255, 255));
}

TEST_F(SoundDecoder, MpegWithBothId3TagsDecodesLikeItsBareFrames) {
  const std::string file = Fixture("tone.mp3");
  Write("tone.mp3", file);
  std::vector<uint8_t> out;
  ps::WaveFormat format;
  // Five frames of 1152 samples, at 4 bytes for a stereo pair.
  ASSERT_EQ(Decode("tone.mp3", out, &format), 5u * 1152 * 4);
  EXPECT_EQ(format, ps::MakePcmFormat(2, 44100, 16));

  std::vector<uint8_t> bare;
  ps::WaveFormat bare_format;
  // The bare frames start after the 102-byte tag at the front and stop before the 128-byte tag at
  // the end. Decoding just that range must give the same output, so neither tag is taken for
  // sound.
  const auto* frames = reinterpret_cast<const uint8_t*>(file.data()) + 102;
  ASSERT_EQ(ps::DecodeMpegAudio(frames, file.size() - 102 - 128, 0, bare, bare_format), ps::MpegError::None);
  EXPECT_EQ(out, bare);

  // One frame decodes to 4608 bytes, so this limit cuts inside the first frame.
  ASSERT_EQ(Decode("tone.mp3", out, &format, 4000), 4000u);
}

TEST_F(SoundDecoder, OggVorbisDecodesFromMemory) {
  Write("tone.ogg", Fixture("tone.ogg"));
  std::vector<uint8_t> out;
  ps::WaveFormat format;
  ASSERT_EQ(Decode("tone.ogg", out, &format), 4410u * 4);
  EXPECT_EQ(format, ps::MakePcmFormat(2, 44100, 16));

  // A limit bounds the decode and a count-only call answers the limit itself.
  ASSERT_EQ(Decode("tone.ogg", out, &format, 5000), 5000u);
  EXPECT_EQ(DecodeSoundFile("sound\\tone.ogg", nullptr, nullptr, 5000, 1.0f), 5000u);
  // Only limit + 44 bytes of the file are read: too few for the stream's headers.
  testing::internal::CaptureStderr();
  // The file is read up to 1044 bytes here, so the same stream that decoded above now fails, with
  // the limit as the cause.
  EXPECT_EQ(Decode("tone.ogg", out, &format, 1000), 0u);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("dslib:Ogg/Vorbis Error(sound\\tone.ogg): "));
}

// An ID3 size uses 7 bits of each byte, so 0x7F 0x7F means 127 * 128 + 127 = 16383 bytes, far
// beyond this 60-byte file. The tag is then not accepted as a sign of MPEG, and the error comes
// from the WAV path.
TEST_F(SoundDecoder, AnId3TagLongerThanTheFileMakesItAWav) {
  Write("tag.mp3", std::string("ID3\x03\x00\x00\x00\x00\x7F\x7F", 10) + std::string(50, 'x'));
  testing::internal::CaptureStderr();
  std::vector<uint8_t> out;
  EXPECT_EQ(Decode("tag.mp3", out), 0u);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("dslib:WAV Error(sound\\tag.mp3): no RIFF tag"));
}

TEST_F(SoundDecoder, DamagedFilesFailCleanlyWithALogLine) {
  const std::string ogg = Fixture("tone.ogg");
  std::string no_align = WavHeader(2, 44100, 16, 8) + std::string(8, '\0');
  // Byte 32 is the low byte of the block alignment. Clearing it turns 4 into 0, while the rest of
  // the header stays valid.
  no_align[32] = 0;
  struct Case {
    const char* name;
    std::string bytes;
    const char* log;
  };
  const Case cases[] = {
      {"tiny.wav", "RIFF\x10\x00", "dslib:WAV Error(sound\\tiny.wav): shorter than the 44-byte header"},
      {"text.wav", "these are not the bytes of any sound file at all, really",
       "dslib:WAV Error(sound\\text.wav): no RIFF tag"},
      {"align.wav", no_align, "dslib:WAV Error(sound\\align.wav): block alignment does not match"},
      {"cut.ogg", ogg.substr(0, 200), "dslib:Ogg/Vorbis Error(sound\\cut.ogg): "},
      {"fake.ogg", "OggS but nothing else of a bitstream follows here", "dslib:Ogg/Vorbis Error(sound\\fake.ogg): "},
      {"noframe.mp3", std::string("\xFF\xE0\x00\x00", 4) + std::string(60, '\x11'),
       "dslib:ACM Error(sound\\noframe.mp3): unspecified error."},
  };
  // Each case must return no bytes and name its own file in the log. The prefix of the line also
  // shows which decoder the contents were sent to.
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    testing::internal::CaptureStderr();
    std::vector<uint8_t> out;
    EXPECT_EQ(Decode(c.name, out), 0u) << c.name;
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(c.log)) << c.name;
  }
}

// A missing file gives 0 both when decoding and when counting, and a null name is accepted and
// gives 0 as well.
TEST_F(SoundDecoder, AMissingFileGivesNothing) {
  testing::internal::CaptureStderr();
  std::vector<uint8_t> out;
  EXPECT_EQ(Decode("absent.wav", out), 0u);
  EXPECT_EQ(DecodeSoundFile("sound\\absent.wav", nullptr, nullptr, 0, 1.0f), 0u);
  EXPECT_EQ(DecodeSoundFile(nullptr, nullptr, nullptr, 0, 1.0f), 0u);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("File not found."));
}

TEST(SoundDecoderTexts, ErrorCodesHaveTheirTexts) {
  EXPECT_STREQ(AcmErrorText(1), "unspecified error.");
  EXPECT_STREQ(AcmErrorText(7), "memory allocation error.");
  EXPECT_STREQ(AcmErrorText(514), "The stream header specified in pash is currently not prepared.");
  // A code without a text of its own falls back to a general one, so the result can be printed for
  // unknown codes too.
  EXPECT_STREQ(AcmErrorText(22), "unknown error.");
  EXPECT_STREQ(VorbisErrorText(-132), "Bitstream does not contain any Vorbis data.");
  EXPECT_STREQ(VorbisErrorText(-134), "Vorbis version mismatch.");
}

}  // namespace
