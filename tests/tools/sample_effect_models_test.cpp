// The effect library's sample models: each description writes in every encoding to the same
// dump, which names its mesh (and the one animation set of the tornado and the iceberg), and the
// sample archive holds each where its resource kind looks for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_command.h"

namespace {

using ::testing::HasSubstr;

class FxSharedSampleModels : public ::testing::Test {
 protected:
  test_support::ProgramRun Run(const std::vector<std::string>& args) const {
    return test_support::RunDataTool(args, folder_.path(), folder_.path() / "home");
  }
  // Through the program, or through its command in this process.
  std::string Dump(const std::string& description, const std::string& encoding, bool program) const {
    const std::string out = (folder_.path() / "model.x").string();
    std::vector<std::string> write{"xfile", "write", description, out};
    if (!encoding.empty()) write.push_back(encoding);
    const auto written = program ? Run(write) : tools_test::RunCommand(write);
    EXPECT_EQ(written.exit_code, 0) << written.err;
    const std::vector<std::string> dump{"xfile", "dump", out};
    const auto dumped = program ? Run(dump) : tools_test::RunCommand(dump);
    EXPECT_EQ(dumped.exit_code, 0) << dumped.err;
    return dumped.out;
  }

  test_support::TempFolder folder_;
};

struct sample_model_t {
  const char* description;  // below sample/models/effect
  const char* archived;     // its path in the sample archive
  const char* mesh;
  int sets;
};

constexpr sample_model_t kModels[] = {
    {"obj/arrow01.txt", "mesh\\obj\\arrow01.x", "arrow01", 0},
    {"obj/crush_break.txt", "mesh\\obj\\crush_break.x", "crush_break", 0},
    {"space_stone01.txt", "mesh\\effect\\space_stone01.x", "space_stone01", 0},
    {"space_stone02.txt", "mesh\\effect\\space_stone02.x", "space_stone02", 0},
    {"obj033.txt", "mesh\\effect\\obj033.x", "obj033", 0},
    {"ice04.txt", "mesh\\effect\\ice04.x", "ice04", 1},
    {"eftest_tornad.txt", "mesh\\effect\\eftest_tornad.x", "eftest_tornad", 1},
};

size_t Count(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

TEST_F(FxSharedSampleModels, EveryDescriptionDumpsTheSameInEveryEncoding) {
  for (const sample_model_t& model : kModels) {
    SCOPED_TRACE(model.description);
    const std::string description = std::string(MARROWEN_SAMPLE_MODELS) + "/effect/" + model.description;
    // The first model's plain text goes through the program, the rest through its command.
    const std::string text = Dump(description, "", &model == &kModels[0]);
    EXPECT_EQ(Dump(description, "--binary", false), text);
    EXPECT_EQ(Dump(description, "--compressed", false), text);
    EXPECT_THAT(text, HasSubstr(std::string("mesh ") + model.mesh + " root"));
    EXPECT_EQ(Count(text, "\nset "), static_cast<size_t>(model.sets));
  }
}

TEST_F(FxSharedSampleModels, TheArchiveHoldsEachWhereItsKindLooks) {
  const auto listed = Run({"pak", "list", MARROWEN_SAMPLE_PAK});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  for (const sample_model_t& model : kModels) EXPECT_THAT(listed.out, HasSubstr(model.archived));
}

}  // namespace
