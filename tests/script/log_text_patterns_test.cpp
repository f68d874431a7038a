/*
 * Compares hand-written text scans for the message log with regular expressions that state the
 * same rules, then checks the steps built around them. Icon codes, control prefixes, blank runs
 * and line splitting are each run on one shared list of short texts, where scan and expression
 * must agree. The expressions serve only as the reference here; a separate test gives the scans a
 * line of two million characters. The remaining tests cover normalizing, joining and splitting off
 * leading tags.
 */
#include "script/message/log_text_patterns.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

const std::wstring kBlanks = L"\u3000 \t\r\n";

// The patterns as regular expressions, to show that the scans mean the same on short texts.
std::wstring ByRegexIcons(const std::wstring& text) {
  return std::regex_replace(text, std::wregex(L"\\{[\\da-fA-F]*\\}"), L"");
}
std::wstring ByRegexPrefixes(const std::wstring& text) {
  // The anchor belongs to the first alternative only: one "&" form at the start, but the marks
  // anywhere. "&!a" loses just its "!" and becomes "&a", because the text is not looked at again
  // from the start.
  return std::regex_replace(text, std::wregex(L"^&\\-?\\w|[*@+!]"), L"");
}
// The whole text must match and at least one character is needed, so an empty text is not blank.
bool ByRegexBlank(const std::wstring& text) { return std::regex_match(text, std::wregex(L"[\\s" + kBlanks + L"]+")); }
std::vector<std::wstring> ByRegexLines(const std::wstring& text) {
  // A carriage return with or without a line feed becomes one line feed. The runs between line
  // feeds are then taken, so empty lines vanish: "a\r\nb\rc\n\nd\r" gives a, b, c and d.
  const std::wstring normal = std::regex_replace(text, std::wregex(L"\\r\\n?"), L"\n");
  std::vector<std::wstring> lines;
  // Named, not temporary: the iterators below refer to this expression and to the normalized text
  // for as long as they run.
  const std::wregex line(L"[^\\n]+");
  for (auto it = std::wsregex_iterator(normal.begin(), normal.end(), line); it != std::wsregex_iterator(); ++it) {
    lines.push_back(it->str());
  }
  return lines;
}

TEST(LogTextPatterns, ScansAgreeWithThePatterns) {
  const std::wstring texts[] = {
      L"",          L"{1aF}x{g}{}", L"{{12}",      L"{12",         L"&aHello",   L"&-_x*y@z+!",  L"&!a",
      L"&-!",       L"a&b",         L"&",          L"\u3000 \t",   L" a b ",    L"\u3000x\u3000", L"a\r\nb\rc\n\nd\r",
      L"\r\n\r\n",  L"[ff0000]x",   L"&a&bHi",     L"x!y",
  };
  for (const std::wstring& text : texts) {
    // Each wide character is simply narrowed for the failure label, so the ideographic space does
    // not show correctly there.
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_EQ(RemoveIconCodes(text), ByRegexIcons(text));
    EXPECT_EQ(RemoveControlPrefixesOnce(text), ByRegexPrefixes(text));
    EXPECT_EQ(IsBlankRun(text), ByRegexBlank(text));
    EXPECT_EQ(SplitLogLines(text), ByRegexLines(text));
  }
}

TEST(LogTextPatterns, RepeatedPrefixRemovalTakesEveryLeadingAmpersandForm) {
  // One pass would leave "&-bHello"; the repeat removes the second form too.
  EXPECT_EQ(RemoveControlPrefixes(L"&a&-bHello"), L"Hello");
  EXPECT_EQ(RemoveControlPrefixes(L"&!a"), L"");  // "!" goes first, then "&a" leads
}

TEST(LogTextPatterns, LongLinesDoNotExhaustTheStack) {
  // Common std::regex implementations recurse for each matched character, so a line this long
  // would overflow the stack if a scan fell back on them.
  const std::wstring line(2'000'000, L'x');
  EXPECT_EQ(RemoveControlPrefixes(line).size(), line.size());
  EXPECT_EQ(SplitLogLines(line).size(), 1u);
  EXPECT_EQ(RemoveIconCodes(line).size(), line.size());
}

TEST(LogTextPatterns, NormalizeKeepsTheLastOpeningColourTag) {
  struct Case {
    std::wstring line;
    std::wstring normal;
  };
  // Of several leading tags the last one stays, blanks around the text go, and so do tags at the
  // end: "[ff0000][00ff00] a [] " becomes "[00ff00]a". A tag inside the text, such as "[x]", is
  // kept.
  const Case cases[] = {
      {L"[ff0000]  word  ", L"[ff0000]word"},
      {L"[ff0000][00ff00] a [] ", L"[00ff00]a"},
      {L"  plain", L"plain"},
      {L"[open", L"[open"},
      {L"a [x] b [y]", L"a [x] b"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeLogLine(c.line), c.normal);
  const std::vector<std::wstring> lines{L"[ff0000]  word  ", L"second"};
  EXPECT_EQ(JoinLogLines(lines.begin(), lines.end()), L"[ff0000]word []second");
  EXPECT_EQ(JoinLogLines(lines.begin(), lines.begin()), L"");
}

TEST(LogTextPatterns, SplitLeadingTagsStopsAtAnUnclosedTag) {
  // The scan skips blanks and closed tags, remembers the latest tag and stops at the first other
  // character, so "[c]" stays in the rest. An unclosed "[b" counts as text and leaves "a" as the
  // tag.
  auto [rest, tag] = SplitLeadingTags(L" [a] [b]x[c]", L'[', L']');
  EXPECT_EQ(rest, L"x[c]");
  EXPECT_EQ(tag, L"b");
  auto [rest2, tag2] = SplitLeadingTags(L"[a] [b", L'[', L']');
  EXPECT_EQ(rest2, L"[b");
  EXPECT_EQ(tag2, L"a");
}

}  // namespace
