// The data tool's sample generators: WAV tones and fixed-size records from text descriptions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_command.h"

namespace {

using ::testing::HasSubstr;

// Copies four bytes out in the host's byte order, so comparing the result with a file's
// little-endian value needs a little-endian host. There is no bounds check: a caller asserts the
// size of the output before reading at a fixed offset.
uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Run writes the description to in.txt and has the command write to out, both in one temporary
// folder; Output reads back what the last run left there. A later run in the same test overwrites
// in.txt, so a table of cases can share one fixture.
class SampleGenerator : public ::testing::Test {
 protected:
  // Through the program, or through its command in this process.
  test_support::ProgramRun Run(const std::string& command, const std::string& description, bool program = true) const {
    folder_.write("in.txt", description);
    const std::vector<std::string> arguments = {command, (folder_.path() / "in.txt").string(),
                                                (folder_.path() / "out").string()};
    // The in-process form takes no working folder or home, which is why the arguments carry paths
    // built from the folder and not bare file names.
    if (!program) return tools_test::RunCommand(arguments);
    return test_support::RunDataTool(arguments, folder_.path(), folder_.path() / "home");
  }
  std::string Output() const { return folder_.read("out"); }

  test_support::TempFolder folder_;
};

TEST_F(SampleGenerator, WavWritesAMonoPcmFileOfTheDescribedLength) {
  const auto run = Run("wav", "# a test\nrate 8000\nvolume 0.5\ntone 440 0.25\nsilence 0.125 # quiet\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string wav = Output();
  // 0.25 s at 8000 samples a second gives 2000 samples of tone and 0.125 s gives 1000 of silence:
  // 3000 samples of two bytes after a 44-byte header. The later reads at fixed offsets depend on
  // this size, so a mismatch ends the test.
  ASSERT_EQ(wav.size(), 44u + 3000u * 2);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U32At(wav, 24), 8000u);   // rate
  EXPECT_EQ(U32At(wav, 28), 16000u);  // bytes a second
  EXPECT_EQ(U32At(wav, 40), 6000u);   // data bytes
  int peak = 0;
  for (size_t i = 44; i + 1 < 44 + 2000 * 2; i += 2) {
    // The bytes go through uint8_t because char may be signed: a low byte of 0x80 or more would
    // otherwise extend its sign over the high byte.
    const int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | (static_cast<uint8_t>(wav[i + 1]) << 8));
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  // Volume 0.5 is half of the 16-bit full scale, at most 16384. A 440 Hz wave has about 18 samples
  // a cycle at this rate, so samples can miss the exact crest, and the lower bound leaves room for
  // that.
  EXPECT_GT(peak, 15000);
  EXPECT_LE(peak, 16384);
  // The last 1000 samples are the silence, which has to be exact zeros and not a fading tail of
  // the tone.
  for (size_t i = 44 + 2000 * 2; i < wav.size(); ++i) EXPECT_EQ(wav[i], '\0');
}

TEST_F(SampleGenerator, WavRefusesBadDescriptions) {
  // Several cases sit right at a limit: 4000 Hz is exactly half of 8000 and is already refused,
  // and 61 seconds is just over the 60 allowed.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"tone 440\n", "expected"},
      {"rate 100\ntone 40 1\n", "rate must be"},
      {"tone 440 0.1\nrate 8000\n", "before the first sound"},
      {"rate 8000\ntone 4000 1\n", "half the rate"},
      {"volume 2\n", "volume must be"},
      {"silence 61\n", "60 seconds"},
      {"# nothing\n", "no sound"},
      {"whistle 3\n", "expected"},
  };
  // The first case runs the program; the others run its command in this process.
  for (const auto& c : cases) {
    // The loop variable is a reference, so its address equals that of the first element for the
    // first case alone. A copy would never match, and no case would reach the program.
    const auto run = Run("wav", c.text, &c == &cases[0]);
    EXPECT_EQ(run.exit_code, 1) << c.text;
    EXPECT_THAT(run.err, HasSubstr(c.message)) << c.text;
  }
}

TEST_F(SampleGenerator, RecordsWritesFixedSizeLittleEndianRecords) {
  const auto run = Run("records",
                       "fields text8 i16 u8 u32 f32\n"
                       "record \"ab\" -2 255 0xFFFFC080 0.5\n"
                       "record \"\xE6\x97\xA5\xE6\x9C\xAC\" 7 0 1 -1  # a comment, the text in UTF-8\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string out = Output();
  // A record is 8 + 2 + 1 + 4 + 4 = 19 bytes with no padding between fields, so the u32 starts at
  // offset 11, the f32 at 15 and the second record at 19.
  ASSERT_EQ(out.size(), 2u * 19);
  EXPECT_EQ(out.substr(0, 8), std::string("ab\0\0\0\0\0\0", 8));
  // -2 as a little-endian i16 is FE FF, and the third byte is the u8 255.
  EXPECT_EQ(out.substr(8, 3), std::string("\xFE\xFF\xFF", 3));
  EXPECT_EQ(U32At(out, 11), 0xFFFFC080u);
  // 0x3F000000 is the bit pattern of 0.5 in single precision.
  EXPECT_EQ(U32At(out, 15), 0x3F000000u);
  EXPECT_EQ(out.substr(19, 8), std::string("\x93\xFA\x96\x7B\0\0\0\0", 8));  // code page 932
}

TEST_F(SampleGenerator, RecordsRefusesBadValues) {
  // The numbers are the first ones outside their ranges: 256 is one past a u8 and -129 one below
  // an i8. The first case has a record before any fields line, so its one value has no field to go
  // to.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"record 1\n", "one value per field"},
      {"fields u8\nrecord 256\n", "does not fit"},
      {"fields i8\nrecord -129\n", "does not fit"},
      {"fields text2\nrecord \"abc\"\n", "longer than its field"},
      {"fields text4\nrecord abc\n", "quoted text"},
      {"fields u8\nrecord \"1\"\n", "takes a number"},
      {"fields u8 u8\nrecord 1\n", "one value per field"},
      {"fields q32\n", "unknown field type"},
      {"fields u8\nfields u8\n", "comes first"},
      {"fields text4\nrecord \"open\n", "not closed"},
      {"fields u32\nrecord 12x\n", "not a whole number"},
  };
  // The first case runs the program; the others run its command in this process.
  for (const auto& c : cases) {
    const auto run = Run("records", c.text, &c == &cases[0]);
    EXPECT_EQ(run.exit_code, 1) << c.text;
    EXPECT_THAT(run.err, HasSubstr(c.message)) << c.text;
  }
}

}  // namespace
