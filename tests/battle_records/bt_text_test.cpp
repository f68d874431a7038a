/*
 * Checks the battle texts from the value tree on disk to the finished message: lookup by group, id
 * and index, removal of markers from templates, and filling of placeholders. Sample and WriteTexts
 * produce the file, and a lookup loads it on demand unless a load was already tried, so the
 * fixture resets the texts around each test. RegexTemplate and RegexFill compute the same results
 * with regular expressions, and the last two tests run both ways side by side and compare them.
 */
#include "battle_records/bt_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/tree/packed_writer.h"

namespace {

using ::testing::HasSubstr;

// The message text as it was composed with regular expressions, the reference the scans must match.
std::wstring RegexTemplate(std::wstring text) {
  // Unwrapping has to come before removal, or <wx> would be dropped together with its x. The
  // second pass also sees what the first one leaves: "<w<d>>" becomes "<d>" and then nothing. It
  // takes at most one character after the letter, so <s1> goes while <d12> and <item> stay.
  text = std::regex_replace(text, std::wregex(L"<w([^>]+)>"), L"$1");
  return std::regex_replace(text, std::wregex(L"<[dswi][^>]?>"), L"");
}

void RegexFill(bt_message_t& message, int kind, const wchar_t* text, const wchar_t* colour) {
  // Indexed by kind, so the order here must follow the values of the tag_ constants.
  static const wchar_t* const tags[] = {L"<unit>", L"<skill>", L"<item>", L"<item2>",
                                        L"<trap>", L"<num>",  L"<str>",  L"<col>"};
  if (kind < 0 || kind >= 8) return;
  std::wstring inserted = text != nullptr ? text : L"";
  // The length limit applies to coloured text alone and counts the colour and the closing "[]". At
  // 4096 characters or more the placeholder is replaced by nothing, not by a shortened text.
  if (colour != nullptr) {
    inserted = std::wstring(colour) + inserted + L"[]";
    if (inserted.size() >= 4096) inserted.clear();
  }
  // The first item fill of a message goes to <item> and later ones to <item2>, whether or not the
  // placeholder is present. Kinds out of range have returned by now and leave the counter alone.
  if (kind == tag_item) kind = message.item_fills++ == 0 ? tag_item : tag_item2;
  // A dollar sign starts a pattern in a regex replacement, so "$1" must be passed as "$$1" to come
  // out unchanged.
  std::wstring replacement;
  for (wchar_t c : inserted) {
    replacement += c;
    if (c == L'$') replacement += L'$';
  }
  message.text = std::regex_replace(message.text, std::wregex(tags[kind]), replacement);
}

// The log lines written while the texts load.
std::string LoadLog() {
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  load_bt_text();
  return testing::internal::GetCapturedStderr();
}

class BtTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(folder_.path().wstring());
    // Forgets texts, or a failed load, left by an earlier test; the next lookup then reads from
    // this test's folder.
    reset_bt_text();
  }
  void TearDown() override {
    reset_bt_text();
    SetProgramFolder(L"");
  }
  void WriteTexts(const std::vector<uint8_t>& bytes) {
    folder_.write("data/btText.dat", std::string(bytes.begin(), bytes.end()));
  }
  // Group 0: id 5 an array of three, id 6 an array of one, id 7 a string; group 2 templates;
  // a group "3" that is an array; group 1 names.
  static std::vector<uint8_t> Sample() {
    velkor::tree_object_writer_t root;
    root.put_string("0");
    {
      // The braces here and below end each nested writer before its parent writes the next key. In
      // an object, keys and string values both go through put_string and must alternate.
      auto group = velkor::tree_object_writer_t::open_nested(root);
      group.put_string("5");
      {
        auto texts = velkor::tree_array_writer_t::open_nested(group);
        texts.put_string("a");
        texts.put_string("b");
        texts.put_string("c");
      }
      group.put_string("6");
      {
        auto texts = velkor::tree_array_writer_t::open_nested(group);
        texts.put_string("only");
      }
      group.put_string("7");
      group.put_string("plain");
      group.put_string("8");
      group.write_int(3);
    }
    // Placed ahead of groups 2 and 1 on purpose: their texts can be found only if loading carries
    // on past a group of the wrong type.
    root.put_string("3");
    {
      auto wrong = velkor::tree_array_writer_t::open_nested(root);
      wrong.write_int(1);
    }
    root.put_string("2");
    {
      auto group = velkor::tree_object_writer_t::open_nested(root);
      group.put_string("1");
      group.put_string("<wHello> <d>world<s1>");
      group.put_string("2");
      group.put_string("<unit> got <item> and <item2> for <num>$");
      group.put_string("3");
      group.put_string("<w>x<wx>");
    }
    root.put_string("1");
    {
      auto group = velkor::tree_object_writer_t::open_nested(root);
      group.put_string("20");
      group.put_string("Elf");
      group.put_string("21");
      group.put_string("Orc");
      group.put_string("33554433");  // 0x02000001
      group.put_string("Potion$1");
    }
    return root.finish();
  }

  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

TEST_F(BtTextTest, LookupsByIdAndIndex) {
  WriteTexts(Sample());
  const std::string log = LoadLog();
  EXPECT_EQ(get_bt_text(0, 5), "a");
  EXPECT_EQ(get_bt_text_at(0, 5, 0), "a");
  EXPECT_EQ(get_bt_text_at(0, 5, 1), "b");
  EXPECT_EQ(get_bt_text_at(0, 5, 2), "c");
  EXPECT_TRUE(get_bt_text_at(0, 5, 3).empty());
  EXPECT_TRUE(get_bt_text_at(0, 5, -1).empty());
  EXPECT_EQ(get_bt_text(0, 6), "only");
  // Id 6 still answers get_bt_text and counts as one text; it is the indexed lookup past it that
  // comes back empty.
  EXPECT_TRUE(get_bt_text_at(0, 6, 1).empty()) << "an array of one has no text array";
  EXPECT_EQ(get_bt_text(0, 7), "plain");
  EXPECT_TRUE(get_bt_text(0, 8).empty());
  EXPECT_TRUE(get_bt_text(9, 5).empty());
  EXPECT_EQ(get_bt_text_count(0, 5), 3);
  EXPECT_EQ(get_bt_text_count(0, 6), 1);
  EXPECT_EQ(get_bt_text_count(0, 7), 1);
  EXPECT_EQ(get_bt_text_count(0, 8), 0);
  EXPECT_EQ(get_bt_text_count(9, 5), 0);
  EXPECT_EQ(get_bt_text(1, 20), "Elf") << "groups after a bad group still load";
  EXPECT_THAT(log, HasSubstr("battle\\btText(-1): warning: btText unknown group type."));
  EXPECT_THAT(log, HasSubstr("btText unknown value type. 8"));
}

TEST_F(BtTextTest, MissingResourceWarnsOnceAndGivesEmptyTexts) {
  EXPECT_THAT(LoadLog(), HasSubstr("btText load error."));
  EXPECT_TRUE(get_bt_text(0, 5).empty());
  WriteTexts(Sample());
  EXPECT_TRUE(get_bt_text(0, 5).empty()) << "a failed load is not retried";
  reset_bt_text();
  EXPECT_EQ(get_bt_text(0, 5), "a") << "the game-data reset lets it load again";
}

TEST_F(BtTextTest, MessagesDropMarkersAndFillPlaceholders) {
  WriteTexts(Sample());
  EXPECT_EQ(get_bt_message(1, 0).text, L"Hello world");
  EXPECT_EQ(get_bt_message(3, 0).text, L"xx") << "<wx> gives x, a bare <w> goes";

  // Race 20 fills <unit>. The item name takes <item> and uses up the first item fill, so "second"
  // lands in <item2> and "third" finds no placeholder left. The "$1" inside the item name and the
  // template's last "$" must both survive as plain characters.
  bt_message_t message = get_bt_message(2, 0);
  fill_race_name(message, 20);
  fill_id_name(message, 0x02000001);
  fill_tag(message, tag_item, L"second", nullptr);
  fill_tag(message, tag_item, L"third", nullptr);
  fill_num(message, -5);
  EXPECT_EQ(message.text, L"[80ffff]Elf[] got [ffff40]Potion$1[] and second for -5$");
  EXPECT_EQ(to_narrow_text(message), "[80ffff]Elf[] got [ffff40]Potion$1[] and second for -5$");

  bt_message_t other = get_bt_message(2, 0);
  fill_id_name(other, 21);
  EXPECT_THAT(other.text, HasSubstr(L"[ff8000]Orc[]"));
  for (int32_t untouched : {0x09000000, 0x11000001, 0x13000000}) {
    bt_message_t same = get_bt_message(2, 0);
    fill_id_name(same, untouched);
    EXPECT_EQ(same.text, get_bt_message(2, 0).text) << std::hex << untouched;
  }
  bt_message_t kept = get_bt_message(2, 0);
  fill_tag(kept, 8, L"x", nullptr);
  EXPECT_EQ(kept.text, get_bt_message(2, 0).text);
}

// Templates of every shape the markers take, odd ones included: each message is the one the
// regular expressions made of the same template.
TEST_F(BtTextTest, MessagesAreTheTextsTheRegularExpressionsMade) {
  // Covers unclosed, nested and doubled markers, letters in the wrong case, and bytes above 0x7f
  // inside and around markers. Several of these reduce to an empty message.
  const std::vector<std::string> templates = {
      "<wHello> <d>world<s1>", "<w>x<wx>", "<w", "<wab", "<w<d>>", "<w<wab>>", "<d><s><w><i>", "<d12>x",
      "<D>", "<s>>", "<<d>>", "<wa<d>b>", "plain text", "<", "<d", "<s1", "trailing <", ">>><<<",
      "<unit>\x82\xcc<item>\x82\xf0\x8e\xe8\x82\xc9\x93\xfc\x82\xea\x82\xbd",
      "<i\x81\x40>kept", "<w\x81\x40>", "<s1><s12><wz", "<w<s1>>", "<ww>>", "<<w>d>", "<d>", "a<i>b<i>c", "<wx><wy><d><w>"};
  velkor::tree_object_writer_t root;
  root.put_string("2");
  {
    auto group = velkor::tree_object_writer_t::open_nested(root);
    for (std::size_t id = 0; id < templates.size(); ++id) {
      group.put_string(std::to_string(id + 1).c_str());
      group.put_string(templates[id].c_str());
    }
  }
  WriteTexts(root.finish());
  for (std::size_t id = 0; id < templates.size(); ++id) {
    // The reference starts from the text as loaded, so both sides work on the same wide string.
    // The check for an empty source matters because a template that failed to load would otherwise
    // match as empty on both sides.
    const std::wstring source = velkor::to_wstring(get_bt_text(2, static_cast<int32_t>(id + 1)));
    ASSERT_FALSE(source.empty()) << templates[id];
    // Twice: the second comes from the kept wide form.
    for (int round = 0; round < 2; ++round)
      EXPECT_EQ(get_bt_message(static_cast<int32_t>(id + 1), 0).text, RegexTemplate(source)) << templates[id];
  }
  EXPECT_EQ(get_bt_message(99, 0).text, L"") << "an absent template gives the empty message";
}

// Placeholders filled in every way a caller fills them, with texts that look like placeholders
// or replacement patterns themselves: each result is the one the regular expressions gave.
TEST_F(BtTextTest, FillsAreTheTextsTheRegularExpressionsMade) {
  // With the 8-character colour and "[]" this makes 4110 characters, and 4101 when the first 9 are
  // skipped, so both coloured cases are emptied; without colour all 4100 stay. The cases hold
  // pointers into this string, so it must outlive them.
  const std::wstring longText(4100, L'x');
  struct Fill {
    int kind;
    const wchar_t* text;
    const wchar_t* colour;
  };
  // Inserted text is not scanned again: filling "<<unit>unit>>" with "<" gives "<<unit>>", whose
  // new placeholder stays. For "<item2><item>" the fills a, b and c give "ba", the third finding
  // nothing to replace.
  const std::vector<std::pair<std::wstring, std::vector<Fill>>> cases = {
      {L"<unit> hits <unit>", {{tag_unit, L"Rat", L"[ff8000]"}}},
      {L"<item> <item2> <item>", {{tag_item, L"first", L"[ffff40]"}, {tag_item, L"second", nullptr}}},
      {L"<item2><item>", {{tag_item, L"a", nullptr}, {tag_item, L"b", nullptr}, {tag_item, L"c", nullptr}}},
      {L"$1 <num>$&", {{tag_num, L"$1$$$&$`$'", nullptr}}},
      {L"<num><num>", {{tag_num, L"<num>", nullptr}}},
      {L"<<unit>unit>>", {{tag_unit, L"<", nullptr}}},
      {L"<unit", {{tag_unit, L"x", nullptr}}},
      {L"<skill>:<trap>:<str>:<col>",
       {{tag_skill, L"Fire", L"[ff80ff]"}, {tag_trap, L"Pit", L"[40ff40]"}, {tag_str, nullptr, nullptr},
        {tag_col, L"[]", nullptr}}},
      {L"<unit>", {{tag_unit, nullptr, L"[80ffff]"}}},
      {L"<unit>", {{tag_unit, longText.c_str(), L"[80ffff]"}}},
      {L"<unit>", {{tag_unit, longText.c_str(), nullptr}}},
      {L"<unit>", {{tag_unit, longText.c_str() + 9, L"[80ffff]"}}},
      {L"<unit>", {{-1, L"x", nullptr}, {8, L"x", nullptr}}},
      {L"", {{tag_unit, L"x", nullptr}}},
      {L"<UNIT> <unit >", {{tag_unit, L"x", nullptr}}},
      {L"\u30e9\u30c3\u30c8<unit>\u304c", {{tag_unit, L"\u30cd\u30ba\u30df", L"[ff8000]"}}},
      {L"<unit>\U0001F600 a", {{tag_unit, L"\u00e9x", nullptr}}},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const auto& [start, fills] = cases[index];
    bt_message_t scanned{start, 0};
    bt_message_t reference{start, 0};
    for (const Fill& fill : fills) {
      fill_tag(scanned, fill.kind, fill.text, fill.colour);
      RegexFill(reference, fill.kind, fill.text, fill.colour);
    }
    EXPECT_EQ(scanned.text, reference.text) << "case " << index;
    // Equal texts could hide a counter that went wrong, which would show only at the next item
    // fill.
    EXPECT_EQ(scanned.item_fills, reference.item_fills) << "case " << index;
    using narrowing = velkor::string_cast_t<char, wchar_t>;
    EXPECT_EQ(to_narrow_text(scanned), narrowing::convert(reference.text)) << "case " << index;
  }
  // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
  // literal.
  for (int32_t number : {0, -5, 7, 1234567, -2147483647 - 1, 2147483647}) {
    bt_message_t message{L"<num>", 0};
    fill_num(message, number);
    EXPECT_EQ(message.text, std::to_wstring(number));
  }
}

}  // namespace
