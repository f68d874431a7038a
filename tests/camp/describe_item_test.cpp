// Item descriptions over a tiny text table: the ability list's repeats, recovery forms and
// condition retagging, colour tags on CP932 text, the help pattern and the checked formats.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle_records/bt_text.h"
#include "camp/describe/ability_list.h"
#include "camp/describe/colour_tags.h"
#include "data/items/item_text.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/tree/packed_writer.h"

namespace {

using ::testing::HasSubstr;
using velkor::string_t;
using velkor::camp::ability_list_t;

struct TextEntry {
  int32_t id;
  std::vector<std::string> texts;  // one: a single text; more: a text array
};

// Each test reads a text table written to a temporary program folder. The folder is set and loaded
// texts are dropped before the table is written, so texts left by an earlier test cannot answer a
// lookup.
class CampDescribeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(folder_.path().wstring());
    reset_bt_text();
    WriteGroup0({
        {214, {"<"}},
        {215, {","}},
        {221, {"Swift"}},
        {231, {"+%s"}},
        {232, {"-%s"}},
        {259, {"poison", "", "", "", "", "", "", "[00ff00]Poison[] ward"}},
    });
  }
  void TearDown() override {
    reset_bt_text();
    SetProgramFolder(L"");
  }

  void WriteGroup0(const std::vector<TextEntry>& entries) {
    velkor::tree_object_writer_t root;
    root.put_string("0");
    {
      // The inner block ends the nested group writer before finish() takes the bytes from the
      // root.
      auto group = velkor::tree_object_writer_t::open_nested(root);
      for (const TextEntry& entry : entries) {
        // Keys and values go through the same call: the id is put first as the key, and the text
        // or array that follows is its value.
        group.put_string(std::to_string(entry.id).c_str());
        if (entry.texts.size() == 1) {
          group.put_string(entry.texts[0].c_str());
          continue;
        }
        // This writer lives for one pass of the loop, so the array ends before the next id is put
        // into the group.
        auto texts = velkor::tree_array_writer_t::open_nested(group);
        for (const std::string& text : entry.texts) texts.put_string(text.c_str());
      }
    }
    const std::vector<uint8_t> bytes = root.finish();
    // Built from iterators and not from a C string, so zero bytes in the packed data do not cut
    // the file short.
    folder_.write("data/btText.dat", std::string(bytes.begin(), bytes.end()));
  }

  // The record is value-initialised, so every field not set here is zero.
  static velkor::info::passiveinf_t Passive(int32_t kind, int32_t parameter = 0, float amount = 0.0f,
                                           float rate = 0.0f) {
    velkor::info::passiveinf_t record{};
    record.kind = kind;
    record.value_id = parameter;
    record.addend = amount;
    record.scale = rate;
    return record;
  }
  // The table entry keeps a pointer to the record, so the record must outlive the table. The tests
  // therefore pass named locals and no temporaries.
  static void Add(velkor::data::passive_table_t& table, const velkor::info::passiveinf_t& record,
                  uint32_t count = 1) {
    table.append(velkor::data::passive_kind(record.kind), {velkor::data::passive_t{0, 0, &record}, count});
  }
  // Runs both steps, building the list and joining it, for an otherwise default item flagged as
  // equipment.
  static std::string Abilities(const velkor::data::passive_table_t& table) {
    velkor::data::item_t item;
    item.flags = velkor::data::item_t::kEquipment;
    return velkor::camp::join_ability_list(velkor::camp::build_ability_list(item, table)).c_str();
  }

  // The comma operator makes sure the temporary home is set up before the folder is created.
  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

TEST_F(CampDescribeTest, RecoveryFormsRoundHalfAwayAndPickGoodOrBad) {
  struct Case {
    float rate;
    float amount;
    const char* text;
  };
  // With a rate, the rate is the percentage and the amount follows bare; without one, the amount
  // takes the percent sign itself. A negative rate puts the minus in front and negates the rest:
  // -0.2 and 4 give "-20%-4", while -0.125 and -2.5 round to -13 and -3 and give "-13%3". When
  // both round to 0, as 0.4 percent and 0.4 do, the text is empty.
  for (const Case& c : {
           Case{0.1f, 5.0f, "+10%5"},
           Case{0.1f, 0.0f, "+10%"},
           Case{0.0f, -3.0f, "-3%"},
           Case{0.0f, 4.0f, "+4%"},
           Case{-0.2f, 4.0f, "-20%-4"},
           Case{0.125f, 0.0f, "+13%"},
           Case{-0.125f, -2.5f, "-13%3"},
           Case{0.004f, 0.4f, ""},
       }) {
    EXPECT_EQ(std::string(velkor::camp::format_recovery_line(c.rate, c.amount).c_str()), c.text)
        << c.rate << " " << c.amount;
  }
}

TEST_F(CampDescribeTest, RepeatedAbilitiesAreCountedAndWrittenAsOftenInARow) {
  ability_list_t list;
  velkor::camp::add_ability_line(list, "a");
  velkor::camp::add_ability_line(list, "b");
  velkor::camp::add_ability_line(list, "a");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].second, 2) << "a repeat raises the first entry's count";

  const velkor::info::passiveinf_t swift = Passive(21);
  const velkor::info::passiveinf_t poison_cure = Passive(8, 1, 0.0f, 0.5f);
  // Its rate equals that of the record above, so if it were counted the line would end in
  // "+50%,+50%".
  const velkor::info::passiveinf_t other_cure = Passive(8, 2, 0.0f, 0.5f);
  velkor::data::passive_table_t table;
  Add(table, swift, 2);
  Add(table, poison_cure);
  Add(table, other_cure);
  // Text 214 opens the line, text 215 separates the entries, and an entry with count 2 is written
  // twice.
  EXPECT_EQ(Abilities(table), "<Swift,Swift,+50%") << "kind 8 counts only parameter 1";
  EXPECT_EQ(Abilities({}), "") << "no abilities, no line";
}

TEST_F(CampDescribeTest, ConditionTextsKeepTheirTagsExceptBadOnesInRed) {
  const velkor::info::passiveinf_t ward = Passive(2, 0x24000001);
  const velkor::info::passiveinf_t weak = Passive(62, 0x24000001);
  // The table has no text for this condition, and the expected line shows that it adds nothing,
  // not even a separator.
  const velkor::info::passiveinf_t elsewhere = Passive(62, 0x24000002);
  velkor::data::passive_table_t table;
  // Added first on purpose, so that the expected order can come only from the kinds and not from
  // the order of adding.
  Add(table, weak);
  Add(table, elsewhere);
  Add(table, ward);
  EXPECT_EQ(Abilities(table), "<[00ff00]Poison[] ward,[ff0000]Poison[] ward")
      << "kind 2 comes before kind 62 whatever the table order; the reset tag stays";
}

// A search by bytes would take the second byte of the first character for a tag opening and
// replace everything up to the first ']'. The literals are split after \x5b because the letters a,
// b and c are hex digits and would otherwise be read as part of the escape.
TEST_F(CampDescribeTest, TagsAreFoundInDecodedText) {
  // 0x81 0x5b is one character whose second byte is '['.
  EXPECT_EQ(std::string(velkor::camp::retag_colours("\x81\x5b" "abc][123456]x", 0x0000ff).c_str()),
            "\x81\x5b" "abc][0000ff]x");
  EXPECT_EQ(std::string(velkor::camp::colour_tag(0x3f7f3f).c_str()), "[3f7f3f]");
  EXPECT_EQ(std::string(velkor::camp::retag_colours("\x81", 0xff0000).c_str()), "\x81")
      << "text that does not decode stays as it was";
  struct Case {
    const char* text;
    const char* retagged;
  } cases[] = {
      {"a[]b", "a[]b"},                  // the reset tag is no colour tag
      {"[[x]y", "[0000ff]y"},            // a tag runs from the first '[' to the next ']'
      {"[a\nb]", "[0000ff]"},
      {"[x][y]", "[0000ff][0000ff]"},
      {"[x]]", "[0000ff]]"},
      {"a[x", "a[x"},                    // unclosed
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(velkor::camp::retag_colours(c.text, 0x0000ff).c_str()), c.retagged) << c.text;
}

TEST_F(CampDescribeTest, HelpPatternCutsMatchesAndABadOneCutsNothing) {
  const velkor::camp::text_pattern_t braces("\\{[^}]*\\}");
  ASSERT_TRUE(braces.usable());
  // Each match leaves one space behind, which keeps the words on either side apart. The second
  // match holds a two-byte character whose second byte is '['.
  EXPECT_EQ(std::string(braces.cut("a{x}b{\x81\x5b}c").c_str()), "a b c");
  const std::string long_text = std::string(2001, 'a') + "{x}";
  EXPECT_EQ(std::string(braces.cut(long_text.c_str()).c_str()), long_text) << "past the bound the text stays whole";

  loggingEnabled = 1;
  // The pattern is compiled and its failure logged in the constructor, so the capture needs to
  // span only that; logging has to be on beforehand.
  testing::internal::CaptureStderr();
  const velkor::camp::text_pattern_t bad("([a");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(bad.usable());
  EXPECT_THAT(log, HasSubstr("btText(0/163)"));
  EXPECT_EQ(std::string(bad.cut("help {x}").c_str()), "help {x}");
  EXPECT_FALSE(velkor::camp::text_pattern_t("").usable());
}

TEST_F(CampDescribeTest, DataFormatsOfMixedValuesAreCheckedAgainstTheirArguments) {
  struct Case {
    const char* format;
    const char* text;
  };
  // A format is filled only if its conversions fit the values in number and type; otherwise it
  // comes back unchanged. Against 12, 10, "+" and 2, "%s%s%n" fails on type, "%d" leaves three
  // values over, and the last case asks for five.
  for (const Case& c : {
           Case{"%d(%d)%s%d", "12(10)+2"},
           Case{"%3d|%-4s|%%", " 12|10  |%"},
           Case{"%s%s%n", "%s%s%n"},
           Case{"%d", "%d"},
           Case{"%d %d %s %d %x", "%d %d %s %d %x"},
       }) {
    // The format also picks the argument list: the padded one gets two values, the others four.
    // Wrapping one side in std::string makes this a comparison of contents, not of pointers.
    const string_t text = c.format == std::string("%3d|%-4s|%%")
                              ? velkor::data::format_data_values(c.format, {12, "10"})
                              : velkor::data::format_data_values(c.format, {12, 10, "+", 2});
    EXPECT_EQ(std::string(text.c_str()), c.text) << c.format;
  }
}

}  // namespace
