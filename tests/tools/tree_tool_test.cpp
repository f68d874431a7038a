/*
 * Tests the data tool's tree command in both directions: JSON text encoded into packed bytes, and
 * packed bytes dumped as text. Round trips compare the dump with expected text, one test pins the
 * exact encoded bytes, and the rest feed damaged or unusual input and look for an exit code and a
 * message. In the tables of cases the first case starts the real program and the others call the
 * command in this process, which is much faster. Input and output files live in the fixture's
 * temporary folder and are overwritten from case to case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include <cstdlib>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_command.h"

namespace {

using ::testing::HasSubstr;

// The one-argument Run starts the program, and the form with a flag picks between the program and
// the in-process command. Both put "tree" in front, so tests pass just the subcommand and its
// files.
class TreeTool : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }

  // The program's run.
  test_support::ProgramRun Run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {"tree"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return test_support::RunDataTool(all, folder_.path());
  }
  // The same command run in this process: the tables run their first case through the program.
  test_support::ProgramRun Command(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {"tree"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return tools_test::RunCommand(all);
  }
  test_support::ProgramRun Run(const std::vector<std::string>& arguments, bool program) const {
    return program ? Run(arguments) : Command(arguments);
  }

  // Encodes json and dumps the result.
  test_support::ProgramRun RoundTrip(const std::string& json, bool program) const {
    folder_.write("in.json", json);
    // The encode's exit code is checked here because out.bin is reused: after a failed encode, the
    // dump could otherwise show an earlier case's result.
    const test_support::ProgramRun encode = Run({"encode", Path("in.json"), Path("out.bin")}, program);
    EXPECT_EQ(encode.exit_code, 0) << encode.err;
    return Run({"dump", Path("out.bin")}, program);
  }

  test_support::TempFolder folder_;
};

TEST_F(TreeTool, EncodeThenDumpGivesTheDocumentBack) {
  struct Case {
    const char* json;
    const char* dump;
  };
  // The integers include the largest unsigned and the smallest signed 64-bit values, which a
  // detour through double would not keep exactly. An object whose one member is $bin becomes
  // binary data, and the dump shows just its length: "00ff41" gives (binary:3). Text is dumped
  // unescaped, so a quote or line end inside a string appears as it is and the dump need not be
  // valid JSON.
  const Case cases[] = {
      {"[]", "[]"},
      {"{}", "{}"},
      {"{\"a\": [1, -2, 3000000000, 18446744073709551615, -9223372036854775808]}",
       "{\"a\":[1,-2,3000000000,18446744073709551615,-9223372036854775808]}"},
      {"[1.5, 2.0, 0.1, -1e300]", "[1.5,2,0.1,-1e+300]"},
      {"[true, false, null, \"\", \"xy\"]", "[true,false,null,\"\",\"xy\"]"},
      {"[{\"$bin\": \"00ff41\"}, {\"$bin\": \"\"}]", "[(binary:3),(binary:0)]"},
      {"{\"k\": {\"$bin\": \"0102\", \"other\": 1}}", "{\"k\":{\"$bin\":\"0102\"}}"},  // not a binary: two members
      {"[\"\\u65e5\\u672c\", \"\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\"]", "[\"\xe6\x97\xa5\xe6\x9c\xac\",\"\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\"]"},
      {"{\"\xe5\x90\x8d\": \"a\\\"b\\\\c\\n\"}", "{\"\xe5\x90\x8d\":\"a\"b\\c\n\"}"},
  };
  for (const Case& c : cases) {
    const test_support::ProgramRun dump = RoundTrip(c.json, &c == &cases[0]);
    EXPECT_EQ(dump.exit_code, 0) << c.json << "\n" << dump.err;
    // For the object with two members each one is looked for separately, so the test does not
    // depend on the order in which they are dumped.
    if (std::string(c.json).find("other") != std::string::npos) {
      EXPECT_THAT(dump.out, HasSubstr("\"$bin\":\"0102\"")) << c.json;
      EXPECT_THAT(dump.out, HasSubstr("\"other\":1")) << c.json;
    } else {
      EXPECT_EQ(dump.out, std::string(c.dump) + "\n") << c.json;
    }
  }
}

TEST_F(TreeTool, EncodedBytesAreTheWritersBytes) {
  folder_.write("in.json", "{\"a\": 1, \"b\": [true, \"xy\"]}");
  ASSERT_EQ(Run({"encode", Path("in.json"), Path("out.bin")}).exit_code, 0);
  // 09 opens the object and 08 the array, and 80 closes either. 17 is followed by a length byte
  // and the text, so 17 01 61 is "a"; 14 01 is the integer 1 and 03 is true.
  EXPECT_EQ(folder_.read("out.bin"), std::string("\x09\x17\x01\x61\x14\x01\x17\x01\x62\x08\x03\x17\x02\x78\x79\x80\x80", 17));
}

TEST_F(TreeTool, BadJsonFailsWithItsPosition) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Lines and columns count from 1: in the first case the closing brace is the seventh character.
  // A $bin object at the root is read as binary data and not as an object, so it is refused like
  // the bare string. "012" fails because its digits do not pair up.
  const Case cases[] = {
      {"{\"a\": }", "line 1, column 7: expected a value"},
      {"[1,\n 2,\n x]", "line 3, column 2"},
      {"[\"open", "unterminated string"},
      {"[1] 2", "unexpected text after the document"},
      {"[1e400]", "number out of range"},
      {"[\"\\ud800\"]", "unpaired high surrogate"},
      {"\"text\"", "must be an array or an object"},
      {"{\"$bin\": \"00\"}", "must be an array or an object"},
      {"[{\"$bin\": \"0g\"}]", "not a hex digit"},
      {"[{\"$bin\": \"012\"}]", "hex digit pairs"},
      {"[\"\xf0\x9f\x98\x80\"]", "outside code page 932"},
      {"[\"\xff\"]", "not UTF-8"},
      {"", "unexpected end of the document"},
  };
  for (const Case& c : cases) {
    folder_.write("bad.json", c.json);
    const test_support::ProgramRun run = Run({"encode", Path("bad.json"), Path("bad.bin")}, &c == &cases[0]);
    EXPECT_NE(run.exit_code, 0) << c.json;
    EXPECT_THAT(run.err, HasSubstr(c.message)) << c.json;
  }

  // 100000 open brackets must end in an error from a depth limit. Recursion without one could
  // exhaust the stack, and since this runs in process, that would take the whole test program
  // down.
  std::string deep(100000, '[');
  folder_.write("deep.json", deep);
  const test_support::ProgramRun run = Command({"encode", Path("deep.json"), Path("deep.bin")});
  EXPECT_NE(run.exit_code, 0);
  EXPECT_THAT(run.err, HasSubstr("nested too deeply"));
}

TEST_F(TreeTool, DamagedTreesFailTheDump) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  // The bytes are std::string with explicit lengths because some cases contain a zero byte, where
  // a plain literal would be cut short. Offset 1 in the messages is the byte right after the 08
  // that opens the array.
  const Case cases[] = {
      {std::string("\x09\x17\x01\x61\x08\x14\x01", 7), "ends early"},            // no closes
      {std::string("\x14\x05", 2), "holds no value tree"},                     // scalar root
      {std::string(), "holds no value tree"},
      {std::string("\x08\x1B\x05\x80", 4), "damaged value at offset 1"},       // no string table
      {std::string("\x08\x0C\x80", 3), "damaged value at offset 1"},           // unused type
      {std::string("\x08\x16\x00\x80", 4), "damaged value at offset 1"},       // real with size code 1
      {std::string("\x08\x37\xFF\xFF\xFF\xFF", 6), "ends early"},              // absurd length
  };
  for (const Case& c : cases) {
    folder_.write("bad.bin", c.bytes);
    const test_support::ProgramRun run = Run({"dump", Path("bad.bin")}, &c == &cases[0]);
    EXPECT_EQ(run.exit_code, 1) << c.message;
    EXPECT_THAT(run.err, HasSubstr(c.message));
  }
  // No file of this name is written, so this checks an unreadable input and not a damaged one.
  const test_support::ProgramRun missing = Run({"dump", Path("missing.bin")});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_THAT(missing.err, HasSubstr("cannot read"));
}

TEST_F(TreeTool, TextThatIsNoCodePage932ShowsAsEscapes) {
  // The first string is 61 82 A0, an "a" and one two-byte character of code page 932, which the
  // dump converts to UTF-8. The second is a lone 85, a lead byte without its second byte, so it is
  // shown as \x85 and the dump still succeeds.
  folder_.write("odd.bin", std::string("\x08\x17\x03\x61\x82\xA0\x17\x01\x85\x80", 10));
  const test_support::ProgramRun run = Run({"dump", Path("odd.bin")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "[\"a\xe3\x81\x82\",\"\\x85\"]\n");
}

TEST_F(TreeTool, WrongArgumentsShowUsage) {
  const test_support::ProgramRun run = Run({"frobnicate"});
  // A usage error exits with 2, apart from the 1 that damaged or missing input gives.
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_THAT(run.err, HasSubstr("usage"));
}

}  // namespace
