// The data tool's commands that make one file from another take many groups in one run, as the
// build gives them: each group writes what a run of its own would write, and a bad group ends
// the run there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_command.h"

namespace {

using ::testing::HasSubstr;

// One command with two inputs it accepts and one it refuses.
struct Kind {
  // The label also begins file names in the bad group test, so it has to be unique and usable in a
  // file name.
  const char* label;
  std::vector<std::string> command;
  const char* table;  // the word before each group's files (fld pack's table), or null
  const char* option;  // a word after the last group, or null
  // The two inputs must give different outputs, because a test compares them to show that the
  // groups are not mixed up.
  const char* first;
  const char* second;
  // The command has to fail on the content with exit code 1, not on its arguments. For fld pack
  // this is one word where a btRaceNo record has three.
  const char* bad;
};

// The order matters: Run sends the entry at index 0 through the program. The two xfile kinds share
// their inputs and differ only in the trailing option.
const Kind kKinds[] = {
    {"wav", {"wav"}, nullptr, nullptr, "rate 8000\ntone 440 0.01\n", "rate 11025\nsilence 0.02\n", "whistle 3\n"},
    {"records", {"records"}, nullptr, nullptr, "fields u8\nrecord 1\nrecord 2\n",
     "fields u32 text4\nrecord 7 \"ab\"\n", "record 1\n"},
    {"tree encode", {"tree", "encode"}, nullptr, nullptr, "{\"a\": 1}", "[true, \"x\", {\"b\": null}]", "{\"a\": "},
    {"fld pack", {"fld", "pack"}, "btRaceNo", nullptr, "0: 00010020 00000005 deadbeef\n",
     "0: 00000001 00000002 00000003\n1: 00000004 00000005 00000006\n", "0: 00000001\n"},
    {"xfile write", {"xfile", "write"}, nullptr, nullptr,
     "frame root - 0 0 0\nmesh m root\nmaterial a 1 1 1 1\nbox 0 0 0 1 1 1 0\n",
     "frame root - 0 0 0\nframe tip root 0 1 0\nmesh m tip\nmaterial a 1 0 0 1\ncylinder 0 0 0 0.5 1 6 0\n",
     "frame root - 0 0\n"},
    {"xfile write --binary", {"xfile", "write"}, nullptr, "--binary",
     "frame root - 0 0 0\nmesh m root\nmaterial a 1 1 1 1\nbox 0 0 0 1 1 1 0\n",
     "frame root - 0 0 0\nframe tip root 0 1 0\nmesh m tip\nmaterial a 1 0 0 1\ncylinder 0 0 0 0.5 1 6 0\n",
     "frame root - 0 0\n"},
};

class FileGroups : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder_.path() / name); }

  // The kind's command over (input, output) groups.
  static std::vector<std::string> Arguments(const Kind& kind,
                                            const std::vector<std::pair<std::string, std::string>>& groups) {
    // The table is repeated for each group while the option comes once at the end. With fld pack,
    // the groups (a, b) and (c, d) become: fld pack btRaceNo a b btRaceNo c d.
    std::vector<std::string> arguments = kind.command;
    for (const auto& [in, out] : groups) {
      if (kind.table) arguments.push_back(kind.table);
      arguments.push_back(in);
      arguments.push_back(out);
    }
    if (kind.option) arguments.push_back(kind.option);
    return arguments;
  }
  // The first kind runs the program, as the build does; the others run its command in this process.
  test_support::ProgramRun Run(const Kind& kind, const std::vector<std::string>& arguments) const {
    // The test is on the address, so callers must pass a reference into kKinds; a copy of the
    // first entry would run in this process instead.
    if (&kind == &kKinds[0]) return test_support::RunDataTool(arguments, folder_.path(), folder_.path() / "home");
    return tools_test::RunCommand(arguments);
  }

  test_support::TempFolder folder_;
};

TEST_F(FileGroups, EachGroupOfARunWritesWhatARunOfItsOwnWrites) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.label);
    const std::string first = folder_.write("first.txt", kind.first).string();
    const std::string second = folder_.write("second.txt", kind.second).string();
    // Output names are reused from kind to kind, so each successful run replaces the files of the
    // kind before it.
    const auto both = Run(kind, Arguments(kind, {{first, Path("first.out")}, {second, Path("second.out")}}));
    ASSERT_EQ(both.exit_code, 0) << both.err;
    // The single runs stay in this process for every kind, so for the first kind the comparison
    // also sets the program against the in-process command.
    const auto alone = tools_test::RunCommand(Arguments(kind, {{second, Path("second.alone")}}));
    ASSERT_EQ(alone.exit_code, 0) << alone.err;
    ASSERT_EQ(tools_test::RunCommand(Arguments(kind, {{first, Path("first.alone")}})).exit_code, 0);
    // Without this, two empty outputs would count as equal below.
    EXPECT_FALSE(folder_.read("first.out").empty());
    EXPECT_EQ(folder_.read("first.out"), folder_.read("first.alone"));
    EXPECT_EQ(folder_.read("second.out"), folder_.read("second.alone"));
    // This fails if both groups were written from the same input.
    EXPECT_NE(folder_.read("first.out"), folder_.read("second.out"));
  }
}

TEST_F(FileGroups, ABadGroupEndsTheRunNamingItsFileAndLeavesTheLaterGroupsUnwritten) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.label);
    // The tag gives each kind its own files. With shared names, an output left by an earlier kind
    // would upset the checks that the second and third outputs do not exist.
    const std::string tag = std::string(kind.label) + " ";
    const std::string first = folder_.write(tag + "first.txt", kind.first).string();
    const std::string bad = folder_.write(tag + "bad.txt", kind.bad).string();
    const std::string second = folder_.write(tag + "second.txt", kind.second).string();
    const auto run = Run(kind, Arguments(kind, {{first, Path(tag + "1.out")},
                                                {bad, Path(tag + "2.out")},
                                                {second, Path(tag + "3.out")}}));
    // Refused content exits with 1, while badly formed arguments exit with 2 in the next test.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr(tag + "bad.txt"));
    // Groups are handled in order, and the output of a group finished before the failure stays in
    // place.
    EXPECT_TRUE(Exists(tag + "1.out"));
    EXPECT_FALSE(Exists(tag + "2.out"));
    EXPECT_FALSE(Exists(tag + "3.out"));
  }
}

TEST_F(FileGroups, ArgumentsThatAreNotWholeGroupsAreAUsageErrorAndWriteNothing) {
  // The input is valid for wav, so the wav cases can fail only because of their arguments.
  const std::string in = folder_.write("in.txt", "rate 8000\ntone 440 0.01\n").string();
  const std::string out = Path("out");
  // Some cases stop short of one whole group; others follow a whole group with an incomplete one.
  // In the latter even the whole group must not be written, so the arguments have to be checked
  // before any output is made.
  const std::vector<std::string> cases[] = {
      {"wav", in},
      {"wav", in, out, in},
      {"records", in, out, in},
      {"tree", "encode"},
      {"tree", "encode", in, out, in},
      {"fld", "pack", "btRaceNo", in},
      {"fld", "pack", "btRaceNo", in, out, "btRaceNo", in},
      {"xfile", "write"},
      {"xfile", "write", "--binary"},
      {"xfile", "write", in, "--binary"},
      {"xfile", "write", in, out, in},
      {"xfile", "write", in, out, in, "--binary"},
  };
  for (const auto& arguments : cases) {
    const auto run = tools_test::RunCommand(arguments);
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(arguments);
    EXPECT_THAT(run.err, HasSubstr("usage")) << ::testing::PrintToString(arguments);
    EXPECT_FALSE(Exists("out")) << ::testing::PrintToString(arguments);
  }
}

}  // namespace
