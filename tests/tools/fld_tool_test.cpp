/*
 * Checks that the fld commands turn binary table files into lines of hex words and back, and that
 * they refuse bad input with the right exit code and message. The tests build their tables byte by
 * byte: an FLD1 file has a 16-byte header of tag, total size, record size and record count, while
 * an FLD0 file has only the tag and total size before its records. Inputs are written to the
 * fixture's temporary folder, then a command runs either as a separate program or in this process.
 * Both ways return the same kind of result, so the checks do not depend on which was used.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include <cstdlib>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/tool_command.h"
#include "tests/support/fld_file.h"

namespace {
using test_support::U32;

using ::testing::HasSubstr;

class FldTool : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }

  // Runs the tool with HOME and the XDG folders inside the test folder, so its log stays there.
  test_support::ProgramRun Run(const std::vector<std::string>& arguments) const {
    // The command word is added here, so tests pass only what follows fld.
    std::vector<std::string> all = {"fld"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return test_support::RunDataTool(all, folder_.path(), folder_.path() / "home");
  }
  // The same command run in this process.
  test_support::ProgramRun Command(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {"fld"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return tools_test::RunCommand(all);
  }

  test_support::TempFolder folder_;
};

TEST_F(FldTool, DumpPrintsOneLineOfHexWordsPerRecordInFileOrder) {
  // Two 12-byte race records: the table's order would swap them, the dump keeps the file's.
  const std::string records = U32(0x10020) + U32(5) + U32(0xDEADBEEF) + U32(0x10020) + U32(1) + U32(7);
  // The total size counts the header too: 16 + 2 * 12 = 40 bytes.
  folder_.write("race.dat", "FLD1" + U32(16 + 24) + U32(12) + U32(2) + records);
  const test_support::ProgramRun run = Run({"dump", Path("race.dat"), "btRaceNo"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "0: 00010020 00000005 deadbeef\n1: 00010020 00000001 00000007\n");
}

TEST_F(FldTool, RecordSizeNotAMultipleOfFourEndsWithAShortField) {
  // 54 bytes are thirteen whole words and two bytes over. Those last bytes, 0x34 then 0x12, are
  // read low byte first and print as the four digits 1234.
  std::string record(54, '\0');
  record[0] = 0x11;
  record[52] = 0x34;
  record[53] = 0x12;
  folder_.write("condition.dat", "FLD0" + U32(8 + 54) + record);
  // The table name is in lower case here and btCondition elsewhere, so the lookup must ignore
  // case.
  const test_support::ProgramRun run = Run({"dump", Path("condition.dat"), "btcondition"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::StartsWith("0: 00000011 00000000"));
  EXPECT_THAT(run.out, ::testing::EndsWith(" 00000000 1234\n"));
}

TEST_F(FldTool, BadInputFailsWithAClearMessage) {
  folder_.write("short.dat", "FLD");
  // The header agrees with its own data, 2 * 72 = 144 bytes, so only the record size, 72 against
  // the 76 of btUnit, can be refused.
  folder_.write("sized.dat", "FLD1" + U32(16 + 144) + U32(72) + U32(2) + std::string(144, '\0'));
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    const char* message;
  };
  // Exit code 2 stands for a wrong command line, including an unknown table name, and 1 for a file
  // that cannot be read or does not fit the table.
  const Case cases[] = {
      {{"dump", Path("sized.dat"), "btNothing"}, 2, "unknown table 'btNothing'"},
      {{"dump", Path("missing.dat"), "btUnit"}, 1, "cannot read"},
      {{"dump", Path("short.dat"), "btUnit"}, 1, "unknown file format. btUnit"},
      {{"dump", Path("sized.dat"), "btUnit"}, 1,
       "vlib\\vdlFLD(-1): error: element size. request size:76 recorded size:72 btUnit"},
      {{"dump", Path("sized.dat")}, 2, "usage: marrowen-data fld dump FILE TABLE"},
      {{"list", Path("sized.dat"), "btUnit"}, 2, "usage"},
  };
  // The first case runs the program; the others run its command in this process.
  for (const Case& c : cases) {
    const test_support::ProgramRun run = &c == &cases[0] ? Run(c.arguments) : Command(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << ::testing::PrintToString(c.arguments);
    EXPECT_THAT(run.err, HasSubstr(c.message)) << ::testing::PrintToString(c.arguments);
    // A failed run prints nothing to standard output, so its result cannot be mistaken for a dump.
    EXPECT_EQ(run.out, "") << ::testing::PrintToString(c.arguments);
  }
}

TEST_F(FldTool, PackIsTheInverseOfDump) {
  std::string record(54, '\0');
  record[0] = 0x11;
  // Byte 7 is the top byte of the second word, which dumps as ab000000, and byte 53 is the top of
  // the short last word, which dumps as 1200. A mistake in byte order or in the short word would
  // therefore show in the packed file.
  record[7] = static_cast<char>(0xAB);
  record[53] = 0x12;
  const std::string file = "FLD1" + U32(16 + 108) + U32(54) + U32(2) + record + std::string(54, '\x7F');
  folder_.write("condition.dat", file);
  const test_support::ProgramRun dump = Run({"dump", Path("condition.dat"), "btCondition"});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  folder_.write("condition.txt", dump.out);
  const test_support::ProgramRun pack = Run({"pack", "btCondition", Path("condition.txt"), Path("packed.dat")});
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  // The whole file is compared, so the header that pack writes has to match as well as the
  // records.
  EXPECT_EQ(folder_.read("packed.dat"), file);
}

TEST_F(FldTool, PackRefusesALineThatIsNotOneRecordWithItsNumber) {
  struct Case {
    std::string line;
    const char* why;
  };
  // A btRaceNo record is exactly three words of eight digits. A shorter word is accepted only at
  // the end of a record whose size is not a multiple of four, so 0002 is refused here.
  const Case cases[] = {
      {"0: 00000001 00000002", "too short"},
      {"0: 00000001 00000002 00000003 00000004", "too long"},
      {"0: 00000001 0002 00000003", "a short word inside"},
      {"00000001 00000002 00000003", "no index"},
      {"0: 00000001 0000000g 00000003", "not hex"},
  };
  // The first case runs the program; the others run its command in this process.
  for (const Case& c : cases) {
    folder_.write("race.txt", "0: 00010020 00000005 deadbeef\n\n" + c.line + "\n");
    const std::vector<std::string> pack = {"pack", "btRaceNo", Path("race.txt"), Path("race.dat")};
    const test_support::ProgramRun run = &c == &cases[0] ? Run(pack) : Command(pack);
    EXPECT_EQ(run.exit_code, 1) << c.why;
    EXPECT_THAT(run.err, HasSubstr("race.txt:3: not one record of btRaceNo (12 bytes)")) << c.why;
  }
  // Lines ending in a carriage return and line feed are accepted too, and the two records give 16
  // + 24 = 40 bytes.
  folder_.write("race.txt", "0: 00010020 00000005 deadbeef\r\n1: 00010020 00000001 00000007\r\n");
  const test_support::ProgramRun run = Run({"pack", "btRaceNo", Path("race.txt"), Path("race.dat")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(folder_.read("race.dat").size(), 16u + 24u);
  EXPECT_EQ(Run({"pack", "btNothing", Path("race.txt"), Path("x.dat")}).exit_code, 2);
}

}  // namespace
