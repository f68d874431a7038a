// The message line layout with a fixed-width font: line breaking, digit runs, indentation,
// colour tags, global words, ruby placement and the auto wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lua/script_variables.h"
#include "script/message/text_runs.h"
#include "script/message_window/global_words.h"
#include "script/message_window/line_layout.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/page_commands.h"
#include "script/scenario_state.h"
#include "tests/script/message_window_fixture.h"

namespace message_window_test {
namespace {

// In this set-up a double-byte character is 20 pixels wide and a half-width one 10. A line of 100
// pixels therefore holds the indent space and four more characters, which is what the expected
// breaks count on.
class MessageLineLayoutTest : public MessageWindowTest {
 protected:
  void SetUp() override {
    MessageWindowTest::SetUp();
    g_MessageArea.char_height = 19;  // a line of 20 pixels
    g_MessagePage.text_columns = 3;  // lines of (3 + 2) x 20 = 100 pixels
  }
  // Lays the text out untyped line by line from a fresh indented buffer; the drawn lines.
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    int consumed = 0;
    // The last call has to move consumed past the text's size, counting the terminator. Were it
    // left equal to the size, the loop would run again and lay out one more line.
    while (consumed <= static_cast<int>(text.size())) {
      RecordingSink sink;
      std::string line = "　";
      const int before = consumed;
      // The call adds its bytes to consumed instead of overwriting it, so the offset runs on from
      // line to line. It also appends to the buffer it is given, so the indent space is part of
      // the drawn text.
      LayoutMessageLine(0, 0, text.c_str() + consumed, &consumed, line, 0xFFFFFFFF, nullptr, true, false, sink);
      EXPECT_EQ(sink.drawn.size(), 1u);
      if (!sink.drawn.empty()) lines.push_back(sink.drawn[0].text);
      // A call that consumes nothing would repeat without end, so it stops the loop.
      if (consumed == before) break;
    }
    return lines;
  }
};

TEST_F(MessageLineLayoutTest, KinsokuKeepsAClosingMarkButMovesAPairOfThem) {
  ASSERT_EQ(MaxLineWidth(0), 100);
  // The indent and four characters fill the 100 pixels. A single closing mark may hang over the
  // edge as a sixth character.
  EXPECT_EQ(Lines("あいうえ。かき"), (std::vector<std::string>{"　あいうえ。", "　かき"}));
  // Two closing marks in a row do not hang: both move down together, so neither is parted from the
  // other.
  EXPECT_EQ(Lines("あいうえ。」か"), (std::vector<std::string>{"　あいうえ", "　。」か"}));
  EXPECT_EQ(Lines("あいうえ。"), (std::vector<std::string>{"　あいうえ。"}));
  EXPECT_EQ(Lines("あいうえお"), (std::vector<std::string>{"　あいうえ", "　お"}));
}

TEST_F(MessageLineLayoutTest, AHugeColumnCountStillGivesLinesAsWideAsTheMessageArea) {
  // Columns plus 2, times 20, does not fit an int for this count. The width has to be limited by
  // the message area before it can overflow into something negative or tiny.
  g_MessagePage.text_columns = INT32_MAX;  // what _SetTextColumn(1e12) stores
  const int area = g_MessageArea.right - g_MessageArea.left;
  EXPECT_GT(MaxLineWidth(0), area / 2);
  EXPECT_LE(MaxLineWidth(0), area + 2 * 20);
  EXPECT_GT(MaxLineWidth(17), 0);
  std::string text;
  // 2000 characters of 20 pixels make 40000 pixels, so fewer than 100 lines means more than 400
  // pixels a line on average.
  for (int i = 0; i < 2000; ++i) text += "長";
  const std::vector<std::string> lines = Lines(text);
  EXPECT_LT(lines.size(), 100u) << "not one character a line";
  EXPECT_GT(lines.size(), 1u);
}

TEST_F(MessageLineLayoutTest, DigitRunsNeverSplit) {
  // The indent and three characters take 80 pixels, so two digits would still fit. The run is 50
  // pixels wide and moves as a whole.
  EXPECT_EQ(Lines("あいう12345"), (std::vector<std::string>{"　あいう", "　12345"}));
  EXPECT_EQ(Lines("12345"), (std::vector<std::string>{"　12345"}));
}

// The count is the 2 bytes of the first character plus the break itself. A CR LF pair is one
// break, and its escaped form takes 4 bytes: 2 + 4 = 6.
TEST_F(MessageLineLayoutTest, NewlinesRealAndEscapedEndTheLine) {
  const struct {
    const char* text;
    int consumed;
  } rows[] = {{"あ\r\nい", 4}, {"あ\rい", 3}, {"あ\nい", 3}, {"あ\\r\\nい", 6}, {"あ\\rい", 4}, {"あ\\nい", 4}};
  for (const auto& row : rows) {
    RecordingSink sink;
    std::string line;
    int consumed = 0;
    LayoutMessageLine(0, 0, row.text, &consumed, line, 0xFFFFFFFF, nullptr, true, false, sink);
    EXPECT_EQ(consumed, row.consumed) << row.text;
    ASSERT_EQ(sink.drawn.size(), 1u);
    EXPECT_EQ(sink.drawn[0].text, "あ") << row.text;
  }
}

TEST_F(MessageLineLayoutTest, ControlAndHalfWidthBytesShowAsSpacesAndReportIt) {
  RecordingSink sink;
  std::string line;
  // The result is 0 when a byte had to be replaced by a space and 1 when the text could be shown
  // as it was. The null pointers show that the byte count and the colour state are optional.
  EXPECT_EQ(LayoutMessageLine(0, 0, "a\tb", nullptr, line, 0, nullptr, false, false, sink), 0);
  EXPECT_EQ(sink.drawn.at(0).text, "a b");
  // The layout appends to the buffer, so the first text has to be cleared out before the second
  // call.
  line.clear();
  EXPECT_EQ(LayoutMessageLine(0, 0, "ab", nullptr, line, 0, nullptr, false, false, sink), 1);
}

// Six digits give the colour and take their alpha from the base colour, here 0x80. Eight digits
// bring their own alpha, "[0]" is zero throughout, alpha included, and an empty tag goes back to
// the base colour.
TEST_F(MessageLineLayoutTest, ColourTagsChangeTheTypedColour) {
  const struct {
    const char* text;
    uint32_t colour;
  } rows[] = {
      {"[ff0000]a", 0x80FF0000u},   {"[80ff0000]a", 0x80FF0000u}, {"[ffff0000]a", 0xFFFF0000u},
      {"[0]a", 0x00000000u},        {"[ff0000]b[]a", 0x80FFFFFFu},
  };
  for (const auto& row : rows) {
    RecordingSink sink;
    std::string line;
    uint32_t state = 0;
    LayoutMessageLine(0, 0, row.text, nullptr, line, 0x80FFFFFF, &state, true, true, sink);
    ASSERT_FALSE(sink.queued.empty()) << row.text;
    EXPECT_EQ(sink.queued.back().colour, row.colour) << row.text;
    EXPECT_EQ(sink.queued.back().text, "a");
    // The colour in force at the end is handed back through the state, where the caller can pick
    // it up for a following line.
    EXPECT_EQ(state, row.colour) << row.text;
  }
}

TEST_F(MessageLineLayoutTest, UnterminatedMarkupConsumesTheRestOfTheLine) {
  // The open colour tag shows nothing; the open ruby is still read as base and ruby.
  const struct {
    const char* text;
    size_t shown;
  } rows[] = {{"a[ff0000\nb", 1}, {"a{base/ruby\nb", 5}};
  for (const auto& row : rows) {
    RecordingSink sink;
    std::string line;
    int consumed = 0;
    LayoutMessageLine(0, 0, row.text, &consumed, line, 0xFFFFFFFF, nullptr, true, false, sink);
    // A line break ends the line even inside open markup, so the damage stays within one line.
    EXPECT_EQ(consumed, static_cast<int>(std::strlen(row.text)) - 1) << row.text;  // "b" is the next line
    // There is one end position for each shown character: "a" alone gives 1, and "a" with the four
    // letters of "base" gives 5.
    EXPECT_EQ(sink.ends.size(), row.shown) << row.text;
  }
}

TEST_F(MessageLineLayoutTest, GlobalWordsAndAnUnknownNumberShowsNothing) {
  SetScriptVar("Result", -5);
  EXPECT_EQ(GetGlobalWord(0), "-5");
  // Words 0 and 2 read the same variable, signed and unsigned: -5 as 32 bits without a sign is
  // 4294967296 - 5 = 4294967291.
  EXPECT_EQ(GetGlobalWord(2), "4294967291");
  // The digits after the mark are read as one number, so "#12" is word 12 and not word 1 followed
  // by a 2. A mark without digits stays in the text.
  EXPECT_EQ(ExpandGlobalWords("x#0y#12z#"), "x-5yz#");
  EXPECT_EQ(Lines("あ#7い"), (std::vector<std::string>{"　あい"}));
  EXPECT_NE(LogText().find("GetGlobalWord: error. no(7)"), std::string::npos);
  EXPECT_NE(LogText().find("GetGlobalWord: error. no(12)"), std::string::npos);
  EXPECT_EQ(Lines("#0"), (std::vector<std::string>{"　-5"}));
}

TEST_F(MessageLineLayoutTest, StrippedTextKeepsRubyBaseAndDropsTagsAndUnterminatedTails) {
  SetScriptVar("Code", 7);
  EXPECT_EQ(StripMessageTags("[ff0000]{漢字/かんじ}は#1[]です"), "漢字は7です");
  EXPECT_EQ(StripMessageTags("ab[ff"), "ab");
  // Here an open ruby loses its base as well, unlike in the line layout, which still shows it.
  EXPECT_EQ(StripMessageTags("ab{cd/ef"), "ab");
  // "ソ" ends in the byte of "\": a character, not markup.
  EXPECT_EQ(StripMessageTags("ソ[1]ソ"), "ソソ");
}

TEST_F(MessageLineLayoutTest, RubyIsSpreadOverAWideBaseAndCentredOverANarrowOne) {
  // Wide enough that nothing wraps and the positions below depend on the ruby alone.
  g_MessagePage.text_columns = 28;
  RecordingSink sink;
  std::string line = "　";
  LayoutMessageLine(100, 50, "{漢字/かんじ}", nullptr, line, 0xFFFFFFFF, nullptr, true, false, sink);
  // W 40, B 6, R = 4 x 20 / 9 = 8: spread at base + 40 (k + 1) / 6 - 4 for byte offsets k.
  const int base = 100 + 20;
  ASSERT_EQ(sink.ruby.size(), 3u);
  // The three characters start at byte offsets 0, 2 and 4, so the centres are 40 x 1 / 6 = 6, 40 x
  // 3 / 6 = 20 and 40 x 5 / 6 = 33, with fractions dropped.
  EXPECT_EQ(sink.ruby[0].x, base + 6 - 4);
  EXPECT_EQ(sink.ruby[1].x, base + 20 - 4);
  EXPECT_EQ(sink.ruby[2].x, base + 33 - 4);
  EXPECT_EQ(sink.ruby[0].y, 50 - 8);
  EXPECT_EQ(sink.drawn.at(0).text, "　漢字");

  RecordingSink narrow;
  line = "　";
  LayoutMessageLine(100, 50, "{字/かんじかんじ}", nullptr, line, 0xFFFFFFFF, nullptr, true, false, narrow);
  // W 20 < 12 x 8 / 2: centred, overhanging: base + 10 - 24 + 4 k.
  ASSERT_EQ(narrow.ruby.size(), 6u);
  // Each character is 2 bytes, so k is 2 i. The 12 bytes are 48 pixels wide, and the first starts
  // 10 - 24 = -14 from the base, which lets the ruby overhang on both sides.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(narrow.ruby[i].x, base + 10 - 24 + 4 * 2 * i) << i;
}

TEST_F(MessageLineLayoutTest, RubyIsLeftOutWhenTheSettingIsOff) {
  message_window_links_t links;
  links.msg_use_ruby = [] { return false; };
  SetMessageWindowLinks(links);
  RecordingSink sink;
  std::string line;
  LayoutMessageLine(0, 0, "{漢/かん}", nullptr, line, 0, nullptr, true, false, sink);
  EXPECT_TRUE(sink.ruby.empty());
  EXPECT_EQ(sink.drawn.at(0).text, "漢");
}

TEST_F(MessageLineLayoutTest, TypedLinesQueueEachCharacterWithDelay) {
  RecordingSink sink;
  std::string line;
  LayoutMessageLine(0, 0, "あ12{漢/かん}", nullptr, line, 0xFFFFFFFF, nullptr, true, true, sink);
  ASSERT_EQ(sink.queued.size(), 3u);
  EXPECT_EQ(sink.queued[1].text, "12");  // the digit run as one
  // The first character takes 20 pixels and the two digits 10 each, so the ruby's base starts at
  // 40.
  EXPECT_EQ(sink.queued[2].x, 40);
  EXPECT_TRUE(sink.drawn.empty());
  EXPECT_EQ(sink.ruby.size(), 2u);
  EXPECT_TRUE(sink.ruby[0].advance);  // typed ruby

  // The fastest speed draws at once.
  scenario_settings_links_t settings;
  // At speed 12 the text goes to the sink as one drawn line and nothing is queued. Later tests use
  // the same setting to get whole lines to compare.
  settings.text_speed = [] { return 12; };
  SetScenarioSettingsLinks(settings);
  RecordingSink fast;
  line.clear();
  LayoutMessageLine(0, 0, "あい", nullptr, line, 0xFFFFFFFF, nullptr, true, true, fast);
  EXPECT_TRUE(fast.queued.empty());
  EXPECT_EQ(fast.drawn.size(), 1u);
}

TEST_F(MessageLineLayoutTest, OpeningBracketsAreNotIndentedAndNarrationIs) {
  g_MessagePage.text_columns = 28;
  MessageWindowRecord& window = CurrentMessageWindow();
  window.text_x = 200;
  // A line that opens with a bracket gets no indent, plain text gets one ideographic space, and
  // text that already starts with such a space is not given a second.
  for (const auto& [text, drawn] : std::vector<std::pair<std::string, std::string>>{
           {"「はい」", "「はい」"}, {"はい", "　はい"}, {"　はい", "　はい"}}) {
    RecordingSink sink;
    scenario_settings_links_t settings;
    settings.text_speed = [] { return 12; };
    SetScenarioSettingsLinks(settings);
    FinishPageLayout(nullptr, text.c_str(), nullptr, nullptr, true, false, sink, false);
    ASSERT_EQ(sink.drawn.size(), 1u);
    EXPECT_EQ(sink.drawn[0].text, drawn);
  }
  // With the indent flag the ideographic space takes the prefix as well.
  RecordingSink sink;
  FinishPageLayout(nullptr, "　はい", nullptr, nullptr, true, false, sink, true);
  EXPECT_EQ(sink.drawn.at(0).text, "　　はい");
  // A proportional font moves the bracket to end where an indented character would.
  RecordingSink proportional;
  proportional.proportional = true;
  FinishPageLayout(nullptr, "（あ", nullptr, nullptr, true, false, proportional, false);
  // The sum comes to 180, one cell of 20 pixels to the left of text_x.
  EXPECT_EQ(proportional.drawn.at(0).x, 200 - 20 + 20 - 20);
}

TEST_F(MessageLineLayoutTest, AutoWaitOfAVoicelessPage) {
  g_MessagePage.text_columns = 28;
  const std::string line(40, 'a');  // 20 double-byte characters' worth of bytes
  RecordingSink sink;
  FinishPageLayout(nullptr, line.c_str(), nullptr, nullptr, true, false, sink, false);
  // Interval 1000 plus (2 + 40 bytes) x 60 / 2.
  EXPECT_EQ(g_MessagePage.auto_wait_ms, 1000 + 42 * 60 / 2);

  message_window_links_t links;
  links.msg_auto_no_voice_to_skip = [] { return true; };
  SetMessageWindowLinks(links);
  // Starts a new page, so the two calls below are its first and second line.
  CurrentMessageWindow().line_counter = 0;
  FinishPageLayout(nullptr, line.c_str(), nullptr, nullptr, true, false, sink, false);
  FinishPageLayout(nullptr, line.c_str(), nullptr, nullptr, true, false, sink, false);
  // With this option a page without a voice waits just 1 ms. The second line does not add to it.
  EXPECT_EQ(g_MessagePage.auto_wait_ms, 1);
  EXPECT_EQ(CurrentMessageWindow().line_counter, 2);
}

TEST_F(MessageLineLayoutTest, LinesStackByTheirStoredHeights) {
  g_MessagePage.text_columns = 28;
  RecordingSink sink;
  scenario_settings_links_t settings;
  settings.text_speed = [] { return 12; };
  SetScenarioSettingsLinks(settings);
  FinishPageLayout(nullptr, "あ", nullptr, nullptr, true, false, sink, false);
  FinishPageLayout(nullptr, "い", nullptr, nullptr, true, false, sink, false);
  ASSERT_EQ(sink.drawn.size(), 2u);
  // -20 + ascent 15 - trunc(-20 x 1.45) = 24.
  EXPECT_EQ(sink.drawn[1].y - sink.drawn[0].y, 24);
  EXPECT_EQ(sink.drawn[0].y, 10);
}

TEST_F(MessageLineLayoutTest, EntryLinesAreMeasuredWithoutTheirTags) {
  const auto measured = MeasureEntryLines({L"a[ff0000]b", L"\u6f22\u5b57"});
  ASSERT_EQ(measured.size(), 2u);
  // The second value is the length in bytes after conversion from wide text: 2 for "ab" and 4 for
  // two double-byte characters.
  EXPECT_EQ(measured[0].first, "ab");
  EXPECT_EQ(measured[0].second, 2);
  EXPECT_EQ(measured[1].first, "漢字");
  EXPECT_EQ(measured[1].second, 4);
}

}  // namespace
}  // namespace message_window_test
