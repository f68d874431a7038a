// The data tool's effect runs: a trace lists what an id makes with its delays and sounds, a
// render writes a picture of the stage, and bad options fail with a clear line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

using ::testing::HasSubstr;

// Each test gets its own temporary folder, and Run starts the tool as a separate program with its
// home below that folder, so tests share no files.
class FxSharedEffectTool : public ::testing::Test {
 protected:
  test_support::ProgramRun Run(const std::vector<std::string>& args) const {
    return test_support::RunDataTool(args, folder_.path(), folder_.path() / "home");
  }

  test_support::TempFolder folder_;
};

// rfind with position 0 can match only at the start of the line, so a word found further in does
// not count. Callers pass the word with its trailing space, which keeps longer words with the same
// beginning out.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(start, 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST_F(FxSharedEffectTool, ATraceListsTheRingsWithTheirDelaysAndTheSounds) {
  const auto run = Run({"effect", "trace", "320", "--time", "0.1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> meshes = LinesStartingWith(run.out, "mesh ");
  // This must stop the test on failure, because meshes[0] and meshes[7] are read below.
  ASSERT_EQ(meshes.size(), 8u) << run.out;
  EXPECT_THAT(meshes[0], HasSubstr("layer=5 life=0.700 delay=0.000 colour=0x3C6464C8/0x4664FA14"));
  // The last delay, 0.490, is larger than the 0.1 given as --time, so a mesh is listed even when
  // its delay outlasts the traced time.
  EXPECT_THAT(meshes[7], HasSubstr("delay=0.490"));
  EXPECT_EQ(LinesStartingWith(run.out, "sound ").size(), 2u);
  EXPECT_THAT(run.out, HasSubstr("sound ef70z2 volume=100 delay=0.000"));
  EXPECT_THAT(run.out, HasSubstr("held none"));
  EXPECT_EQ(LinesStartingWith(run.out, "draws ").size(), 1u);
}

TEST_F(FxSharedEffectTool, TheSameSeedTracesTheSameParticles) {
  const std::vector<std::string> args = {"effect", "trace", "373", "--seed", "1,2,3,4", "--time", "0"};
  const auto first = Run(args);
  const auto second = Run(args);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // The count keeps two equal but empty outputs from passing the comparison below.
  EXPECT_EQ(LinesStartingWith(first.out, "particle ").size(), 14u) << first.out;
  EXPECT_EQ(first.out, second.out);
}

TEST_F(FxSharedEffectTool, ARenderWritesAPictureOfTheStage) {
  const std::string out = (folder_.path() / "ring.png").string();
  const auto run = Run({"effect", "render", "320", out, "--time", "0.3", "--scale", "2"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::ifstream file(out, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration. A file that did not open gives an empty vector.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  platform::image::Image image;
  std::string error;
  ASSERT_TRUE(platform::image::DecodeImage(bytes, image, error)) << error;
  EXPECT_EQ(image.info.width, 640u);
  EXPECT_EQ(image.info.height, 360u);
}

// Takes a variable out of the environment the tool inherits, and puts it back afterwards.
class WithoutVariable {
 public:
  explicit WithoutVariable(const char* name) : name_(name) {
    // The value is copied before unsetenv, which may invalidate the pointer from getenv. An empty
    // optional means the variable was not set, which differs from set to an empty string.
    if (const char* value = std::getenv(name)) saved_ = value;
    unsetenv(name);
  }
  ~WithoutVariable() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }
  // A copy would restore the variable a second time from its own destructor.
  WithoutVariable(const WithoutVariable&) = delete;
  WithoutVariable& operator=(const WithoutVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST_F(FxSharedEffectTool, ARenderNeedsNeitherADisplayNorANamedVideoDriver) {
  // The variables must be gone before Run, since the child takes its environment when it starts,
  // and they come back when the test's scope ends.
  const WithoutVariable driver("SDL_VIDEODRIVER"), display("DISPLAY"), wayland("WAYLAND_DISPLAY");
  const std::filesystem::path out = folder_.path() / "headless.png";
  const auto run = Run({"effect", "render", "320", out.string(), "--time", "0.1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_GT(std::filesystem::file_size(out), 0u);
}

TEST_F(FxSharedEffectTool, BadOptionsFailWithALine) {
  // Each row holds one mistake. For the step limit, 600 / 0.0001 gives 6,000,000 steps, which is
  // over the million.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } rows[] = {
      {{"effect", "trace"}, "an effect id is needed"},
      {{"effect", "render", "320"}, "an output PNG is needed"},
      {{"effect", "trace", "320", "--seed", "0,0,0,0"}, "bad value '0,0,0,0' for --seed"},
      {{"effect", "trace", "320", "--step", "0"}, "bad value '0' for --step"},
      {{"effect", "trace", "320", "--time", "600", "--step", "0.0001"}, "more than a million steps"},
      {{"effect", "trace", "320", "--position", "1,2"}, "bad value '1,2' for --position"},
      {{"effect", "trace", "320", "--colour", "1"}, "unknown option --colour"},
  };
  for (const auto& row : rows) {
    const auto run = Run(row.args);
    EXPECT_EQ(run.exit_code, 2) << row.message;
    EXPECT_THAT(run.err, HasSubstr(row.message));
  }
}

}  // namespace
