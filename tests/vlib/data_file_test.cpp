/*
 * Tests the way from a data file on disk to usable records or a tree of nodes. The header checks
 * work on blocks built in memory and compare both the record range found and the line logged to
 * stderr. The folder tests then write real files under a temporary program folder and load them by
 * name, as record tables or as trees, with required and optional files failing differently. The
 * last tests fix the texts of the exceptions and of the deserialize log line. Logging is a global
 * switch that the tests reading the log turn on first.
 */
#include "vlib/files/data_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "tests/support/fld_file.h"

namespace {
using test_support::U32;

using ::testing::HasSubstr;
using ::testing::Not;
using velkor::fld_detail::image_from_block;
using velkor::fld_detail::local_block_t;

// The bytes run 1, 8, 15 and so on, wrapping at 256, so records read from a wrong offset do not
// compare equal.
std::string Records(size_t count, size_t size) {
  std::string bytes;
  for (size_t i = 0; i < count * size; ++i) bytes += static_cast<char>(i * 7 + 1);
  return bytes;
}

// A header whose file-size field tells the true size unless `size_field` overrides it.
std::string Fld0(const std::string& records) { return "FLD0" + U32(8 + records.size()) + records; }
// Element size and count are passed apart from the records, so a case can state a header that
// contradicts its data. The size field counts the 16 header bytes as well.
std::string Fld1(uint32_t element_size, uint32_t element_count, const std::string& records) {
  return "FLD1" + U32(16 + records.size()) + U32(element_size) + U32(element_count) + records;
}

// The file bytes in a block of exactly their size, as LoadWholeFile hands it out.
local_block_t Block(const std::string& bytes) {
  // At least one byte is requested because malloc(0) may return null, which would look like a
  // missing block.
  local_block_t block(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
  return block;
}

struct FldCase {
  const char* what;
  std::string bytes;
  uint32_t record_size;
  // Zero means that both record pointers must be null, not merely equal.
  size_t expected_records;
  std::string expected_log;  // empty: no FLD line at all
};

TEST(FldHeaderCheck, RecordsFoundAndFindingsLoggedForEachHeaderShape) {
  loggingEnabled = 1;
  // The number of records is the smaller of what fits and what the header states: 4 present and 3
  // recorded give 3, while 2 present and 1000 recorded give 2. A partial record is dropped, so 77
  // bytes behind a version 0 header hold two records of 36. A count of 0xFFFFFFFF is read as -1
  // and gives none. A wrong element size is reported only if a whole record is present: 20 bytes
  // at size 36 stay silent.
  const FldCase cases[] = {
      {"seven bytes", "FLD1\x07\0\0", 36, 0, "vlib\\vdlFLD(-1): error: unknown file format. btTest"},
      {"version 0 with a partial record at the end", Fld0(Records(2, 36) + "12345"), 36, 2, ""},
      {"version 0 header only", Fld0(""), 36, 0, ""},
      {"version 1 example", Fld1(8, 2, Records(2, 8)), 8, 2, ""},
      {"header counts fewer records than present", Fld1(36, 3, Records(4, 36)), 36, 3,
       "vlib\\vdlFLD(-1): warning: element count. read count:4 recorded count:3 btTest"},
      {"header counts records past the data", Fld1(36, 1000, Records(2, 36)), 36, 2,
       "vlib\\vdlFLD(-1): warning: element count. read count:2 recorded count:1000 btTest"},
      {"negative record count", Fld1(36, 0xFFFFFFFF, Records(2, 36)), 36, 0,
       "warning: element count. read count:2 recorded count:-1 btTest"},
      {"element size differs", Fld1(32, 2, Records(2, 36)), 36, 0,
       "vlib\\vdlFLD(-1): error: element size. request size:36 recorded size:32 btTest"},
      {"element size differs without a whole record", Fld1(32, 0, Records(1, 20)), 36, 0, ""},
      {"unknown version", "FLD2" + U32(8 + 36) + Records(1, 36), 36, 0,
       "vlib\\vdlFLD(-1): error: unknown file version. btTest"},
      {"unknown magic", "ABCD" + U32(8), 36, 0, "error: unknown file version. btTest"},
      {"file size field differs", "FLD0" + U32(99) + Records(1, 12), 12, 0,
       "vlib\\vdlFLD(-1): error: file size. read size:20 wrote size:99 btTest"},
      {"version 1 shorter than its header", "FLD1" + U32(12) + U32(36), 36, 0,
       "vlib\\vdlFLD(-1): error: header size. read size:12 header size:16 btTest"},
      {"record size 0", Fld0(Records(1, 4)), 0, 0, "error: element size. request size:0 btTest"},
  };
  for (const FldCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Captured separately for each case, so a line from an earlier one cannot satisfy this check.
    testing::internal::CaptureStderr();
    const auto image = image_from_block(Block(c.bytes), static_cast<uint32_t>(c.bytes.size()),
                                        "btTest", true, c.record_size);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(image.block, nullptr);  // the block always goes to the caller
    if (c.expected_records == 0) {
      EXPECT_EQ(image.first, nullptr);
      EXPECT_EQ(image.end, nullptr);
    } else {
      // Only cases with records get here, and those are version 0 with an 8-byte header or version
      // 1 with 16 bytes.
      const size_t header = c.bytes.compare(0, 4, "FLD0") == 0 ? 8 : 16;
      EXPECT_EQ(image.first, static_cast<std::byte*>(image.block.get()) + header);
      // The end lies behind the last accepted record, not at the end of the file, so walking the
      // range by record size stops exactly there.
      EXPECT_EQ(static_cast<size_t>(image.end - image.first), c.expected_records * c.record_size);
    }
    if (c.expected_log.empty()) { EXPECT_THAT(log, Not(HasSubstr("vdlFLD"))); }
    else EXPECT_THAT(log, HasSubstr(c.expected_log));
  }
}

TEST(FldHeaderCheck, LineMatchesTheDocumentedText) {
  loggingEnabled = 1;
  // The header says 72 while 76 is requested, and the 76 bytes present make one whole record, so
  // the mismatch is logged. The expected text includes the line end.
  const std::string bytes = Fld1(72, 1, Records(1, 76));
  testing::internal::CaptureStderr();
  image_from_block(Block(bytes), static_cast<uint32_t>(bytes.size()), "btUnit", true, 76);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("vlib\\vdlFLD(-1): error: element size. request size:76 recorded size:72 btUnit\r\n"));
}

TEST(FldHeaderCheck, FileWithoutHeaderIsAllRecords) {
  // 38 bytes hold three records of 12; the two bytes left over are outside the range.
  const std::string bytes = Records(3, 12) + "xy";
  const auto image = image_from_block(Block(bytes), static_cast<uint32_t>(bytes.size()), "btTest", false, 12);
  EXPECT_EQ(image.first, static_cast<std::byte*>(image.block.get()));
  EXPECT_EQ(image.end - image.first, 36);
}

// One home folder for the whole process: HOME and TMPDIR must keep pointing at a folder that
// exists after each test.
class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(program_.path().wstring());
    loggingEnabled = 1;
  }
  // The program folder is process-wide state, so it is reset before the temporary folder is
  // removed with the fixture.
  void TearDown() override { SetProgramFolder(L""); }

  // The comma makes the temporary home take effect before the folder is created, and member
  // initialization comes before SetUp, which needs the path.
  test_support::TempFolder program_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

TEST_F(DataFolder, LoadTableReadsTheNamedDataFile) {
  // The bare name given to load_table resolves to this path, with the data folder and the
  // extension added.
  program_.write("data/btTest.dat", Fld1(12, 2, Records(2, 12)));
  const auto image = velkor::fld_detail::load_table("btTest", true, 12);
  ASSERT_NE(image.first, nullptr);
  EXPECT_EQ(image.end - image.first, 24);
  EXPECT_EQ(std::memcmp(image.first, Records(2, 12).data(), 24), 0);
}

TEST_F(DataFolder, LoadTableOfMissingFileGivesNothing) {
  const auto image = velkor::fld_detail::load_table("btNowhere", true, 12);
  // With no file there is no block either, whereas a file with a bad header still hands its block
  // to the caller.
  EXPECT_EQ(image.block, nullptr);
  EXPECT_EQ(image.first, nullptr);
}

TEST_F(DataFolder, LoadDataFileReadsTheTreeAndKeepsTheBlock) {
  program_.write("data/tree.dat", std::string("\x09\x17\x01\x61\x14\x05\x80", 7));
  // The second value asks for lower-case keys, the third makes the file required.
  data_file_t file = LoadDataFile({"tree", false, true});
  ASSERT_TRUE(file.root.is_object());
  ASSERT_NE(file.block, nullptr);
  const packed_node_t* member = file.root.find("a");
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->as_int().value, 5);
}

TEST_F(DataFolder, LoadDataFileLowerCasesKeysOnRequest) {
  program_.write("data/tree.dat", std::string("\x09\x17\x04NAME\x14\x05\x80", 10));
  // The loaded file is a temporary that lives to the end of the statement, so the pointer from
  // find is compared while its tree still exists.
  EXPECT_NE(LoadDataFile({"tree", true, false}).root.find("name"), nullptr);
  EXPECT_NE(LoadDataFile({"tree", false, false}).root.find("NAME"), nullptr);
}

TEST_F(DataFolder, RequiredFileThatIsMissingOrNoTreeThrows) {
  try {
    LoadDataFile({"absent", false, true});
    FAIL() << "no exception";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "can't load. absent");
  }
  program_.write("data/empty.dat", "");
  EXPECT_THROW(LoadDataFile({"empty", false, true}), std::exception);

  // This file can be read, so the failure comes from the second stage and has its own message.
  program_.write("data/scalar.dat", std::string("\x14\x05", 2));
  try {
    LoadDataFile({"scalar", false, true});
    FAIL() << "no exception";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "can't deserialize. scalar");
  }
}

TEST_F(DataFolder, OptionalFileThatIsMissingOrNoTreeGivesEmptyRoot) {
  data_file_t missing = LoadDataFile({"absent", false, false});
  EXPECT_TRUE(missing.root.is_empty());
  EXPECT_EQ(missing.block, nullptr);

  program_.write("data/scalar.dat", std::string("\x14\x05", 2));
  data_file_t scalar = LoadDataFile({"scalar", false, false});
  EXPECT_TRUE(scalar.root.is_empty());
  // The file was read even though it gave no tree, so its block is kept; the absent file above has
  // none.
  EXPECT_NE(scalar.block, nullptr);
}

TEST(DataFileErrors, FormattedAndNumberedExceptionTexts) {
  EXPECT_STREQ(FormatException("can't load. %s", "btUnit").what(), "can't load. btUnit");
  EXPECT_STREQ(FormatException("%s", "").what(), "");
  try {
    RaiseNumberedError(12, FormatException("bad value"));
    FAIL() << "no exception";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "12:bad value");
  }
  try {
    // The largest 32-bit number must print as unsigned, not as -1.
    RaiseNumberedError(4294967295u, FormatException("%s", std::string(5000, 'x').c_str()));
    FAIL() << "no exception";
  } catch (const std::exception& error) {
    // The prefix of 11 characters and 5000 more exceed the limit, so the text is cut to 4095. The
    // cut falls at the tail, and the number in front survives.
    EXPECT_EQ(std::strlen(error.what()), 4095u);
    EXPECT_EQ(std::string(error.what()).substr(0, 11), "4294967295:");
  }
}

TEST(DataFileErrors, DeserializeLineNamesTheExceptionAndTheFile) {
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  LogDeserializeError({"btConfig", false, false}, FormatException("not array"));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("vlib\\vdlDeserialize(-1): error: deserialize. not array \"btConfig\""));
}

}  // namespace
