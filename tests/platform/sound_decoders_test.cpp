/*
 * Checks the WAV header reader and the MPEG and Vorbis decoders. The header tests build their
 * bytes in memory and damage or extend them, while the decoder tests run small recorded tones
 * through a decoder and compare the samples with the same tone computed by formula. The tolerances
 * leave room for lossy coding, so they test position, loudness and channel order rather than exact
 * samples. The tests share helpers but no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound/mpeg_decoder.h"
#include "tests/support/fixture_file.h"
#include "platform/sound/vorbis_decoder.h"
#include "platform/sound/wav_header.h"

namespace ps = platform::sound;

namespace {

std::vector<uint8_t> Fixture(const char* name) {
  const std::string bytes = test_support::FixtureBytes(std::string("sound/") + name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Stores the low byte first whatever the machine's own order, as WAV requires: 0x1234 becomes 34
// 12. There is no bounds check, so the vector must already reach past `at` + 1.
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Lays out 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header, 44 in all, with
// no samples behind them. The RIFF size leaves out its own first 8 bytes, hence 36 plus the data:
// 1036 for 1000 bytes. Stereo at 16 bits gives a block alignment of 2 * 16 / 8 = 4.
std::vector<uint8_t> CanonicalHeader(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t data_size) {
  std::vector<uint8_t> header(44);
  std::memcpy(header.data(), "RIFF", 4);
  Put32(header, 4, 36 + data_size);
  std::memcpy(header.data() + 8, "WAVEfmt ", 8);
  Put32(header, 16, 16);
  Put16(header, 20, 1);
  Put16(header, 22, channels);
  Put32(header, 24, rate);
  Put32(header, 28, 0);  // not read
  Put16(header, 32, static_cast<uint16_t>(channels * bits / 8));
  Put16(header, 34, bits);
  std::memcpy(header.data() + 36, "data", 4);
  Put32(header, 40, data_size);
  return header;
}

// The fixtures hold 0.1 s of a 441 Hz tone: left 8000, right 4000 at full scale.
double Tone(double amplitude, long frame) { return amplitude * std::sin(2 * M_PI * 441 * frame / 44100.0); }

// The MPEG frames of the fixture, without its ID3v2 (102 bytes) and ID3v1 (128 bytes) tags.
std::vector<uint8_t> MpegFrames() {
  // The two checks confirm that the tags are there before fixed lengths are cut off; another
  // fixture with a longer ID3v2 tag would need a new number in place of 102.
  std::vector<uint8_t> file = Fixture("tone.mp3");
  EXPECT_EQ(std::memcmp(file.data(), "ID3", 3), 0);
  EXPECT_EQ(std::memcmp(file.data() + file.size() - 128, "TAG", 3), 0);
  return std::vector<uint8_t>(file.begin() + 102, file.end() - 128);
}

TEST(SoundWavHeader, CanonicalHeaderGivesTheFormatWithItsOwnByteRate) {
  const std::vector<uint8_t> header = CanonicalHeader(2, 22050, 16, 1000);
  ps::WavHeader read;
  ASSERT_EQ(ps::ReadWavHeader(header.data(), header.size(), read), ps::WavError::None);
  EXPECT_EQ(read.format, ps::MakePcmFormat(2, 22050, 16));
  // Worked out from the other fields: 22050 frames of 4 bytes each make 88200.
  EXPECT_EQ(read.format.avg_bytes_per_sec, 88200u);  // not the header's 0
  EXPECT_EQ(read.data_size, 1000u);
}

TEST(SoundWavHeader, DamagedHeadersFailWithTheirReason) {
  // One patch to an otherwise good header: `bytes` overwrite what stands at offset `at`, and the
  // reader must then name `error`.
  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;  // written at `at`
    ps::WavError error;
  };
  // Offsets follow CanonicalHeader. A format size of 14 is refused as such, while 0xFFFFFFF0
  // counts as a missing data chunk because no chunk can follow it. The rate 0x7FFFFFFF times the
  // alignment 4 is 8589934588, too large for a 32-bit byte rate.
  const Case cases[] = {
      {"RIFX", 0, {'R', 'I', 'F', 'X'}, ps::WavError::NotRiff},
      {"RIFF size 10", 4, {10, 0, 0, 0}, ps::WavError::RiffSize},
      {"WAVX", 8, {'W', 'A', 'V', 'X'}, ps::WavError::NotWave},
      {"no fmt before data", 12, {'L', 'I', 'S', 'T'}, ps::WavError::NoFormatChunk},
      {"fmt size 14", 16, {14, 0, 0, 0}, ps::WavError::FormatChunkSize},
      {"fmt size past the end", 16, {0xF0, 0xFF, 0xFF, 0xFF}, ps::WavError::NoDataChunk},
      {"float samples", 20, {3, 0}, ps::WavError::NotPcm},
      {"no channels", 22, {0, 0}, ps::WavError::Channels},
      {"rate 0", 24, {0, 0, 0, 0}, ps::WavError::SampleRate},
      {"rate times alignment past 32 bits", 24, {0xFF, 0xFF, 0xFF, 0x7F}, ps::WavError::SampleRate},
      {"block alignment 0", 32, {0, 0}, ps::WavError::BlockAlign},
      {"block alignment 2 for stereo 16-bit", 32, {2, 0}, ps::WavError::BlockAlign},
      {"12 bits", 34, {12, 0}, ps::WavError::BitsPerSample},
      {"no data chunk", 36, {'L', 'I', 'S', 'T'}, ps::WavError::NoDataChunk},
      {"chunk size past 32 bits of offset", 36, {'J', 'U', 'N', 'K', 0xFF, 0xFF, 0xFF, 0xFF}, ps::WavError::NoDataChunk},
  };
  for (const Case& c : cases) {
    // A fresh header for each case keeps one patch from hiding behind an earlier one.
    std::vector<uint8_t> header = CanonicalHeader(2, 44100, 16, 8);
    std::copy(c.bytes.begin(), c.bytes.end(), header.begin() + static_cast<long>(c.at));
    ps::WavHeader read;
    EXPECT_EQ(ps::ReadWavHeader(header.data(), header.size(), read), c.error) << c.what;
  }
  const std::vector<uint8_t> header = CanonicalHeader(2, 44100, 16, 8);
  ps::WavHeader read;
  // 43 is one byte short of the smallest header; the null pointer is refused even with a
  // sufficient length.
  EXPECT_EQ(ps::ReadWavHeader(header.data(), 43, read), ps::WavError::TooShort);
  EXPECT_EQ(ps::ReadWavHeader(nullptr, 44, read), ps::WavError::TooShort);
}

TEST(SoundWavHeader, ChunksBeforeTheDataAreSteppedOverWithTheirPadByte) {
  auto u32 = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
  auto append = [](std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); };
  const std::vector<uint8_t> canonical = CanonicalHeader(1, 8000, 16, 6);
  // Takes over the RIFF header as it is, so its size field still says 42 although this file grows
  // to 76 bytes. The reader is expected to accept that.
  std::vector<uint8_t> file(canonical.begin(), canonical.begin() + 12);
  // An 18-byte format chunk (extra-size field), an odd "LIST" chunk with its pad byte, "fact".
  append(file, {'f', 'm', 't', ' '});
  append(file, u32(18));
  // These 16 bytes are the canonical format fields; the two zeros after them bring the chunk to
  // its announced 18.
  append(file, std::vector<uint8_t>(canonical.begin() + 20, canonical.begin() + 36));
  append(file, {0, 0});
  append(file, {'L', 'I', 'S', 'T'});
  // The size counts the 3 content bytes but not the zero that pads the chunk to an even length. A
  // reader that forgot the pad would look for the next chunk one byte early and lose its way.
  append(file, u32(3));
  append(file, {'a', 'b', 'c', 0});
  append(file, {'f', 'a', 'c', 't'});
  append(file, u32(4));
  append(file, u32(3));
  append(file, {'d', 'a', 't', 'a'});
  append(file, u32(6));
  // Comes to 70 here: 12 for the RIFF header, 26 for the format chunk, 12 each for "LIST" and
  // "fact", and 8 for the data chunk's header.
  const size_t samples_at = file.size();
  append(file, {1, 0, 2, 0, 3, 0});
  ps::WavHeader read;
  ASSERT_EQ(ps::ReadWavHeader(file.data(), file.size(), read), ps::WavError::None);
  EXPECT_EQ(read.format, ps::MakePcmFormat(1, 8000, 16));
  EXPECT_EQ(read.data_offset, samples_at);
  EXPECT_EQ(read.data_size, 6u);

  const std::vector<uint8_t> plain = CanonicalHeader(1, 8000, 16, 6);
  ASSERT_EQ(ps::ReadWavHeader(plain.data(), plain.size(), read), ps::WavError::None);
  EXPECT_EQ(read.data_offset, 44u);
}

TEST(SoundMpegDecoder, FixtureDecodesToItsFramesAndTheTone) {
  const std::vector<uint8_t> frames = MpegFrames();
  std::vector<uint8_t> pcm;
  ps::WaveFormat format;
  // A limit of 0 lets the whole stream decode, as the size below shows.
  ASSERT_EQ(ps::DecodeMpegAudio(frames.data(), frames.size(), 0, pcm, format), ps::MpegError::None);
  EXPECT_EQ(format, ps::MakePcmFormat(2, 44100, 16));
  // Each MPEG frame gives 1152 sample frames of 4 bytes, so 23040 bytes in all.
  EXPECT_EQ(pcm.size(), 5u * 1152 * 4);  // five MPEG-1 Layer III frames, nothing trimmed

  const auto* samples = reinterpret_cast<const int16_t*>(pcm.data());
  // Stays short of the delay's end, where the tone sets in. Samples alternate left and right, so 2
  // * frame picks the left one.
  for (long frame = 0; frame < 1000; ++frame) ASSERT_LE(std::abs(samples[2 * frame]), 50) << frame;
  // The encoder's delay of 1105 frames comes first, then the tone.
  constexpr long kDelay = 1105;
  // Starts well after the onset and ends before the tone runs out at 1105 + 4410 = 5515. The right
  // channel has half the amplitude, so swapped channels would fail.
  for (long frame = 2000; frame < 4000; ++frame) {
    ASSERT_NEAR(samples[2 * frame], Tone(8000, frame - kDelay), 600) << frame;
    ASSERT_NEAR(samples[2 * frame + 1], Tone(4000, frame - kDelay), 300) << frame;
  }
}

TEST(SoundMpegDecoder, LimitStopsTheDecode) {
  const std::vector<uint8_t> frames = MpegFrames();
  std::vector<uint8_t> pcm;
  ps::WaveFormat format;
  // 1000 bytes are 250 stereo frames, less than the 4608 bytes of one MPEG frame, so the limit has
  // to cut inside a decoded frame.
  ASSERT_EQ(ps::DecodeMpegAudio(frames.data(), frames.size(), 1000, pcm, format), ps::MpegError::None);
  EXPECT_EQ(pcm.size(), 1000u);
}

TEST(SoundMpegDecoder, DataWithoutFramesFailsCleanly) {
  std::vector<uint8_t> pcm;
  ps::WaveFormat format;
  // Begins with the eleven set bits of an MPEG sync, but its layer bits are the reserved 00, so
  // finding the sync alone must not count as audio.
  const std::vector<uint8_t> no_frame = {0xFF, 0xE0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(ps::DecodeMpegAudio(no_frame.data(), no_frame.size(), 0, pcm, format), ps::MpegError::NoAudio);
  EXPECT_TRUE(pcm.empty());
  EXPECT_EQ(ps::DecodeMpegAudio(nullptr, 0, 0, pcm, format), ps::MpegError::NoAudio);
  // Half a frame is not enough either.
  const std::vector<uint8_t> frames = MpegFrames();
  EXPECT_EQ(ps::DecodeMpegAudio(frames.data(), 200, 0, pcm, format), ps::MpegError::NoAudio);
}

TEST(SoundMpegDecoder, ACutStreamKeepsWhatDecoded) {
  std::vector<uint8_t> frames = MpegFrames();
  // Half the stream most likely ends inside a frame; that is still a success, with fewer bytes
  // than the full 23040 and only whole 4-byte sample frames.
  frames.resize(frames.size() / 2);
  std::vector<uint8_t> pcm;
  ps::WaveFormat format;
  ASSERT_EQ(ps::DecodeMpegAudio(frames.data(), frames.size(), 0, pcm, format), ps::MpegError::None);
  EXPECT_GT(pcm.size(), 0u);
  EXPECT_LT(pcm.size(), 5u * 1152 * 4);
  EXPECT_EQ(pcm.size() % 4, 0u);
}

TEST(SoundVorbisDecoder, FixtureDecodesToTheToneFromItsFirstSample) {
  const std::vector<uint8_t> file = Fixture("tone.ogg");
  ps::VorbisDecoder decoder;
  ASSERT_EQ(decoder.open(file.data(), file.size()), 0);
  EXPECT_EQ(decoder.channels(), 2);
  EXPECT_EQ(decoder.rate(), 44100);
  EXPECT_EQ(decoder.pcm_total(), 4410);
  // The 64 spare samples let a decoder that yields too much show it in `got`, instead of being
  // stopped by the end of the buffer.
  std::vector<int16_t> samples(4410 * 2 + 64);
  size_t got = 0;
  // One read may return less than was asked for, so it repeats from where the last one ended. An
  // error ends the loop just as the end of the stream does; the total below tells them apart.
  for (long n; (n = decoder.read(reinterpret_cast<char*>(samples.data()) + got,
                                 static_cast<int>(samples.size() * 2 - got))) > 0;)
    got += static_cast<size_t>(n);
  EXPECT_EQ(got, 4410u * 4);
  // The opening frames are held to narrower limits because they show that, unlike the MPEG output,
  // the tone starts at frame 0 with no delay.
  for (long frame = 0; frame < 100; ++frame) {
    ASSERT_NEAR(samples[2 * frame], Tone(8000, frame), 300) << frame;
    ASSERT_NEAR(samples[2 * frame + 1], Tone(4000, frame), 250) << frame;
  }
  for (long frame = 100; frame < 4410; ++frame) ASSERT_NEAR(samples[2 * frame], Tone(8000, frame), 800) << frame;
}

TEST(SoundVorbisDecoder, DamagedStreamsFailToOpen) {
  const std::vector<uint8_t> file = Fixture("tone.ogg");
  ps::VorbisDecoder decoder;
  EXPECT_LT(decoder.open(file.data(), 200), 0);
  const std::string not_vorbis = "OggS this is not a bitstream at all, just text that begins like one";
  EXPECT_LT(decoder.open(reinterpret_cast<const uint8_t*>(not_vorbis.data()), not_vorbis.size()), 0);
  std::vector<uint8_t> damaged = file;
  // XOR with a nonzero value changes each byte it touches, whatever the fixture holds there.
  for (size_t i = 40; i < 120; ++i) damaged[i] ^= 0x5A;  // inside the identification header
  EXPECT_LT(decoder.open(damaged.data(), damaged.size()), 0);
  // The same decoder has now failed to open three times; it must report no channels and refuse to
  // read.
  EXPECT_EQ(decoder.channels(), 0);
  EXPECT_LT(decoder.read(damaged.data(), 16), 0);
}

TEST(SoundVorbisDecoder, MemoryCallbacksStayInsideTheData) {
  const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ps::VorbisMemorySource source{data, sizeof data, 0};
  uint8_t out[16] = {};
  // Asks for three elements of 4 bytes from 10 bytes: two fit, so the position moves to 8 and the
  // last 2 bytes stay unread. The next call finds less than one element and returns 0.
  EXPECT_EQ(ps::VorbisMemoryRead(out, 4, 3, &source), 2u);  // only whole elements
  EXPECT_EQ(source.position, 8u);
  EXPECT_EQ(out[7], 7);
  EXPECT_EQ(ps::VorbisMemoryRead(out, 4, 3, &source), 0u);
  // An element size of zero must give 0 and not end in a division by zero.
  EXPECT_EQ(ps::VorbisMemoryRead(out, 0, 3, &source), 0u);
  EXPECT_EQ(ps::VorbisMemoryRead(out, 1, 3, nullptr), 0u);

  struct Seek {
    size_t from;
    int64_t offset;
    int whence;
    int result;
  };
  // Each row gives start, offset, origin and expected result. Seeking to 20 stops at the end, 10;
  // 5 - 6 lies before the start and fails; INT64_MAX added to 5 must fail without overflowing. The
  // unknown origin 7 gives 0 and leaves the position at 0.
  const Seek seeks[] = {
      {5, 3, SEEK_SET, 3},  {5, 3, SEEK_CUR, 8},  {5, -2, SEEK_END, 8}, {5, 20, SEEK_SET, 10},
      {5, -6, SEEK_CUR, -1}, {5, 4, 7, 0},        {5, INT64_MAX, SEEK_CUR, -1},
  };
  for (const Seek& s : seeks) {
    source.position = s.from;
    EXPECT_EQ(ps::VorbisMemorySeek(&source, s.offset, s.whence), s.result) << s.offset << " " << s.whence;
    if (s.result >= 0) {
      EXPECT_EQ(source.position, static_cast<size_t>(s.result));
    }
    // Checked after failed seeks too: tell must agree with the stored position either way.
    EXPECT_EQ(ps::VorbisMemoryTell(&source), static_cast<long>(source.position));
  }
  EXPECT_EQ(ps::VorbisMemorySeek(nullptr, 0, SEEK_SET), -1);
  EXPECT_EQ(ps::VorbisMemoryTell(nullptr), -1);
  EXPECT_EQ(ps::VorbisMemoryClose(&source), 0);
  EXPECT_EQ(ps::VorbisMemoryClose(nullptr), -1);
}

}  // namespace
