// The data tool's X files: the sample figure written in each encoding dumps to the same text,
// and that text says again what the description says; bad input fails with one clear line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/description_words.h"
#include "tests/support/hostile_xfiles.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_command.h"

namespace {

using ::testing::HasSubstr;

// The sample figure's description is both the input the tool writes X files from and the text its
// dump is checked against.
const std::string kFigure = std::string(MARROWEN_SAMPLE_MODELS) + "/figure.txt";

using test_support::NormalWords;

// Run starts the real tool with a home inside the temporary folder. Dump builds on it: it writes
// the sample figure as figure.x in the encoding asked for, then dumps that file and returns the
// text.
class XFileTool : public ::testing::Test {
 protected:
  test_support::ProgramRun Run(const std::vector<std::string>& args) const {
    return test_support::RunDataTool(args, folder_.path(), folder_.path() / "home");
  }
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  std::string Dump(const std::string& option) const {
    std::vector<std::string> write{"xfile", "write", kFigure, Path("figure.x")};
    // An empty option adds no argument at all, so the tool uses its default encoding; an empty
    // string passed on would be an argument of its own.
    if (!option.empty()) write.push_back(option);
    const auto written = Run(write);
    // The checks are EXPECT and not ASSERT because a fatal assertion can be used only in a
    // function that returns void.
    EXPECT_EQ(written.exit_code, 0) << written.err;
    const auto dumped = Run({"xfile", "dump", Path("figure.x")});
    EXPECT_EQ(dumped.exit_code, 0) << dumped.err;
    return dumped.out;
  }

  test_support::TempFolder folder_;
};

TEST_F(XFileTool, TheSampleFigureDumpsTheSameInEveryEncoding) {
  // The default encoding's dump is the reference, so a difference means that an encoding lost or
  // changed a value.
  const std::string text = Dump("");
  EXPECT_EQ(Dump("--binary"), text);
  EXPECT_EQ(Dump("--compressed"), text);
}

TEST_F(XFileTool, TheDumpSaysAgainWhatTheDescriptionSays) {
  std::vector<std::vector<std::string>> dumped;
  std::istringstream dump(Dump("--compressed"));
  for (std::string line; std::getline(dump, line);) dumped.push_back(NormalWords(line, false));

  std::ifstream description(kFigure);
  ASSERT_TRUE(description) << kFigure;
  int compared = 0;
  for (std::string line; std::getline(description, line);) {
    std::vector<std::string> words = NormalWords(line, true);
    // Boxes and cylinders are left out of the comparison. The test for an empty line has to come
    // first, because the others read words[0].
    if (words.empty() || words[0] == "box" || words[0] == "cylinder") continue;
    // Frames and meshes dump their names and where they hang; their placement is a matrix.
    if (words[0] == "frame" || words[0] == "mesh") words.resize(3);
    // A description line matches when some dump row begins with its words, so the dump may add
    // more at the end. For example "frame root - 0 0 0" is cut to "frame root -" and matches any
    // row that starts with those three words. The size test keeps std::equal inside the row.
    const bool found = std::any_of(dumped.begin(), dumped.end(), [&](const std::vector<std::string>& row) {
      return row.size() >= words.size() && std::equal(words.begin(), words.end(), row.begin());
    });
    EXPECT_TRUE(found) << line;
    ++compared;
  }
  // Guards against a pass without content: if nearly every line were skipped, no comparison could
  // fail.
  EXPECT_GT(compared, 20);
}

TEST_F(XFileTool, ABadDescriptionFailsNamingItsLineAndWritesNothing) {
  const std::string start = "frame root - 0 0 0\nmesh body root\nmaterial m 1 1 1 1\nset S\n";
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"box 0 0 0 1 1 1 3", "5: the part's material is not declared yet"},
      {"cylinder 0 0 0 1 1 2 0", "5: a cylinder has 3..64 sides"},
      {"box 0 0 0 1 1 1 0 knee", "5: the bone names an unknown frame"},
      {"key root rotation 0 1 0 0", "5: a key is rotation TIME W X Y Z"},
      {"key root position -1 0 0 0", "5: expected a whole number of 32 bits"},
      {"frame root - 0 0 0", "5: the frame is named twice"},
      {"keytable S 0\nevent S 10 0 1", "6: kind 0 is a sound key"},
      {"ticks 0", "5: ticks must be positive"},
      {"transform 1 1 1 0 0 0 0 0 nan", "5: expected a number"},
  };
  // The first case runs the program; the others run its command in this process.
  bool first = true;
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.line);
    // The helper gets the whole description, the expected reason and the path of the output file,
    // along with the runner that carries out the command.
    test_support::ExpectDescriptionRefused(folder_.path(), {"xfile", "write"}, start + bad.line + "\n", bad.reason,
                                           Path("bad.x"), first ? test_support::DataToolRunner() : tools_test::RunCommand);
    first = false;
  }
}

TEST_F(XFileTool, ADamagedFileFailsToDumpWithOneLine) {
  // The mesh claims 70000 entries but the text holds a single triple. The error has to name both
  // the file and that count.
  folder_.write("damaged.x", std::string("xof 0303txt 0032\nMesh m { 70000; 1;2;3;; }"));
  const auto run = Run({"xfile", "dump", Path("damaged.x")});
  EXPECT_EQ(run.exit_code, 1);
  // One line end in the error output means one line of message, with no cascade of follow-up
  // errors.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("damaged.x"));
  EXPECT_THAT(run.err, HasSubstr("70000"));
}

// Seconds from the monotonic clock, which setting the system's time does not move. A value means
// something only as a difference from another one.
double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST_F(XFileTool, FilesMadeToHurtFailWithOneLineOrDumpInSeconds) {
  // The three files strain different things: compressed data made of zeros, references that lead
  // back to their start, and 80000 references in one file. The first two must be refused, while
  // the last is valid and must be dumped in full.
  const std::vector<uint8_t> zeros = test_support::CompressedZerosXFile(10'000'000);
  folder_.write("zeros.x", std::string(zeros.begin(), zeros.end()));
  folder_.write("cycle.x", test_support::ReferenceCycleXFile());
  folder_.write("references.x", test_support::ManyReferencesXFile(80'000));
  const struct {
    const char* file;
    int exit_code;
    const char* said;  // in the one error line, or in the dump
  } cases[] = {
      {"zeros.x", 1, "zeros.x"},
      {"cycle.x", 1, "\"A\""},
      {"references.x", 0, "frame f79999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const double start = Now();
    // Each case goes through the real program, so a crash or exhausted memory ends the child
    // process and shows as a wrong exit code, and the test itself goes on.
    const auto run = Run({"xfile", "dump", Path(c.file)});
    // Minutes before references resolved through one look-up and counts were bounded by the bytes.
    EXPECT_LT(Now() - start, 20.0);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (c.exit_code == 0) {
      // Frames count from f0, so f79999 is the last of 80000 and its presence shows that the dump
      // reached it.
      EXPECT_THAT(run.out, HasSubstr(c.said));
    } else {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_THAT(run.err, HasSubstr(c.said));
    }
  }
}

TEST_F(XFileTool, AnUnknownEncodingIsAUsageError) {
  // The description is valid, so the exit code 2 comes from the option alone; bad content gives 1.
  EXPECT_EQ(Run({"xfile", "write", kFigure, Path("f.x"), "--zip"}).exit_code, 2);
}

}  // namespace
