// The puppet table file: damaged and odd trees load safely, and one table is shared while puppets
// hold it and read again after the last lets go.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/puppet/puppet_table_fixture.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace {

using namespace puppet_test;
using ::testing::HasSubstr;

// Turns encoded bytes into the string that write_table takes. Building it from the iterator range
// keeps zero bytes, which a C string would end at.
std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Keeps the lines of a captured log that contain "error" in lower case, in their order, so that
// other output doesn't disturb the counts.
std::vector<std::string> error_lines(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream stream(log);
  for (std::string line; std::getline(stream, line);)
    if (line.find("error") != std::string::npos) lines.push_back(line);
  return lines;
}

// A program folder holding data\btPuppet.dat, for the length of one test.
class PuppetTableFile : public ::testing::Test {
 protected:
  // Points the program at the temporary folder before any table is read. Logging is a global
  // switch, so its value is saved first and then turned on, because the tests count error lines.
  void SetUp() override {
    test_support::UseTemporaryHomeOnce();
    SetProgramFolder(folder_.path().wstring() + L"/");
    logging_ = loggingEnabled;
    loggingEnabled = 1;
  }
  // Undoes the global changes, or later tests in the same process would run with this folder and
  // this logging setting. It runs before folder_ is destroyed, so the program folder no longer
  // names it by then.
  void TearDown() override {
    loggingEnabled = logging_;
    SetProgramFolder(L"");
  }
  // Puts the bytes where LoadPuppetTable looks for them. A test may call it again to change the
  // file between two reads.
  void write_table(const std::string& bytes) { folder_.write("data/btPuppet.dat", bytes); }

  test_support::TempFolder folder_;
  int logging_ = 1;
};

// Lower-case keys in the file are found in upper case: "s" becomes the category 'S' and "imp" the
// figure "IMP". A list of locater names alone is enough to make a figure.
TEST_F(PuppetTableFile, LoadsTheTableFile) {
  write_table(as_text(encode(obj({{"s", obj({{"imp", obj({{".l", arr({"root"})}})}})}}))));
  const implement_t::shared_t::categories_t categories = velkor::puppet::LoadPuppetTable();
  ASSERT_EQ(categories.count('S'), 1u);
  EXPECT_EQ(categories.at('S').count(velkor::string_t("IMP")), 1u);
}

TEST_F(PuppetTableFile, ADamagedFileLoadsNothingAndLogsOneLineNamingIt) {
  // A valid tree, used only as the source for the file that is cut short.
  const std::vector<std::uint8_t> whole = encode(obj({{"m", obj({{"fig", obj({{"stand", arr({arr({8, "STAND"})})}})}})}}));
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The literals carry explicit lengths because the last one begins with a zero byte, where a
  // plain C string would end. It is also written in two pieces, since "ab" directly after the
  // escape would be read as more hex digits.
  const Case cases[] = {
      {"cut short", as_text(whole).substr(0, whole.size() - 3)},
      {"a scalar root", std::string("\x14\x05", 2)},
      {"a string table entry past the end", std::string("\x00\x09" "ab", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_table(c.bytes);
    // Capturing has to start before the load, and the captured text is fetched right after it, so
    // the lines belong to this case alone.
    testing::internal::CaptureStderr();
    const implement_t::shared_t::categories_t categories = velkor::puppet::LoadPuppetTable();
    const std::vector<std::string> errors = error_lines(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(categories.empty());
    // Exactly one line is expected, so neither silence nor a second report of the same damage
    // passes.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("btPuppet"));
    EXPECT_THAT(errors[0], HasSubstr("offset"));
  }
}

TEST_F(PuppetTableFile, AMissingFileOrAnArrayRootGivesAnEmptyTable) {
  // Nothing has been written yet, so this is the missing file. Its log isn't examined, as
  // capturing starts only for the second case.
  EXPECT_TRUE(velkor::puppet::LoadPuppetTable().empty());
  // The bytes are well formed and only the root has the wrong type. That gives an empty table
  // without an error line, unlike the damaged files above.
  write_table(as_text(encode(arr({obj({{"m", obj({})}})}))));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(velkor::puppet::LoadPuppetTable().empty());
  EXPECT_TRUE(error_lines(testing::internal::GetCapturedStderr()).empty());
}

TEST_F(PuppetTableFile, OneTableIsSharedWhileHeldAndReadAgainAfterTheLastHolder) {
  write_table(as_text(encode(obj({{"m", obj({{"first", obj({{".l", "root"}})}})}}))));
  // instance reads the file on this call because nobody holds a table yet. The returned pointer is
  // what keeps the table alive.
  std::shared_ptr<implement_t::shared_t> held = implement_t::shared_t::instance();
  ASSERT_NE(held->find('M', "FIRST"), nullptr);

  // The file changes while the first table is still held, so a second read would show up as a
  // different table.
  write_table(as_text(encode(obj({{"m", obj({{"second", obj({{".l", "root"}})}})}}))));
  std::shared_ptr<implement_t::shared_t> again = implement_t::shared_t::instance();
  EXPECT_EQ(again, held) << "a live table is shared, not read again";

  std::weak_ptr<implement_t::shared_t> watch = held;
  // Both holders must let go before the table can be freed. The weak pointer then shows that
  // instance keeps no strong reference of its own.
  held.reset();
  again.reset();
  EXPECT_TRUE(watch.expired());
  const std::shared_ptr<implement_t::shared_t> reread = implement_t::shared_t::instance();
  // FIRST is gone and SECOND is there, so the new table comes wholly from the new file and nothing
  // is carried over.
  EXPECT_EQ(reread->find('M', "FIRST"), nullptr);
  EXPECT_NE(reread->find('M', "SECOND"), nullptr);
}

// Entries of the wrong type are dropped where they stand and the rest of the tree still loads. A
// figure whose sections are all unusable still counts as one figure, while a figure that isn't an
// object counts as none.
TEST(PuppetTableBadTrees, OddTreesLoadWithoutHarm) {
  struct Case {
    const char* name;
    tree_value root;
    std::size_t figures;
  };
  const Case cases[] = {
      {"categories of every wrong type",
       obj({{"a", 1}, {"m", "x"}, {"s", arr({obj({})})}, {"", obj({})}, {"xy", obj({})}}), 0},
      {"figures of every wrong type", obj({{"m", obj({{"a", nullptr}, {"b", true}, {"c", arr({1, 2})}, {"d", 0.5}})}}),
       0},
      {"sections of every wrong type",
       obj({{"m", obj({{"f", obj({{".l", obj({{"k", 1}})}, {".s", obj({})}, {".a", arr({arr({})})}, {".r", obj({})},
                                   {".f", obj({{"k", arr({})}})}, {".q", 1}, {".", 1}, {"..", arr({})}})}})}}),
       1},
      {"huge numbers stay numbers",
       obj({{"m", obj({{"f", obj({{".a", arr({4294967294u})},
                                  {".s", arr({static_cast<std::int64_t>(0x7FFFFFFFFFFFFFFFll)})},
                                  {".r", arr({4294967294u, 4294967293u, "t", 4294967295u, 1e300})},
                                  {".f", arr({"m", arr({"i", arr({arr({1e300, 4294967295u, -5})})})})},
                                  {"big", obj({{".A", arr({arr({2, 2147483647}), arr({1, 1e308}), arr({4, -1e308})})},
                                               {".E", arr({arr({4, 1e300, 2147483647, -2147483647 - 1}),
                                                           arr({6, -1e300, 2147483647, 1e300, 4294967295u, 1e30,
                                                                2147483647, 1e300, -2147483647 - 1, 1e300, 1e30,
                                                                -2147483647 - 1, "t", -1, 1e30})})},
                                               {".L", -1e308},
                                               {".H", 1e308},
                                               {".D", 1e308}})}})}})}}),
       1},
      {"motions of every wrong type",
       obj({{"m", obj({{"f", obj({{"a", nullptr}, {"b", obj({{".E", obj({})}, {".A", obj({})}, {"EE", 5}})},
                                  {"c", arr({arr({arr({})})})}})}})}}),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each tree is built both with and without the pool, and the two must agree on the number of
    // figures.
    for (const bool with_pool : {false, true}) {
      const built_table built = build(c.root, with_pool);
      std::size_t figures = 0;
      for (const auto& category : built.table.categories) figures += category.second.size();
      EXPECT_EQ(figures, c.figures);
    }
  }
  // The index picks the case "huge numbers stay numbers", so the order of the list above matters
  // here.
  const built_table huge = build(cases[3].root);
  const implement_t::anime_inf_t* big = huge.motion('M', "F", "BIG");
  ASSERT_NE(big, nullptr);
  // All three parts and both events survive their extreme values. The largest 32-bit count,
  // 2147483647, comes back unchanged.
  EXPECT_EQ(big->source->parts->size(), 3u);
  EXPECT_EQ(big->source->parts->at(0).count(), 2147483647);
  EXPECT_EQ(big->events.size(), 2u);
  EXPECT_EQ(big->source->L, 1e308) << "a negative L counts as its magnitude";
}

}  // namespace
