// The keyword text reader: tokens, comments, push-back, numbers, error lines and loading.
#include "model/extension/text_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "tests/model/extension/program_folder_test.h"
#include "vlib/log.h"

namespace text_loader_test {

// Reads every token; at the token numbered `error_at` (or after the last one, for -1 with
// `error_after_end`) it reports an error and fails.
class TokenReader : public CTextLoader {
 public:
  // The name given to the base class begins each error line.
  TokenReader() : CTextLoader("TokenReader") {}
  void ReportError(const char* text) override { errors.push_back(text); }
  bool Parse(const char* first) override {
    // Set before anything else, so that a test can tell a load that never reached Parse from one
    // that found no tokens.
    parsed = true;
    // The base class passes in the first token, or null for a text without tokens; the rest come
    // from GetToken until it returns null.
    for (const char* t = first; t != nullptr; t = GetToken()) {
      // The token isn't stored yet, so the size of the list is its index counted from 0. The
      // default of -1 matches no token.
      if (static_cast<int>(tokens.size()) == error_at) {
        ReportErrorAt("bad %s", t);
        return false;
      }
      tokens.push_back(t);
      // PushBack makes the next GetToken return the same token. Without the flag "again" would be
      // pushed back each time it came round and the loop would not end.
      if (tokens.back() == "again" && !pushed_once) {
        pushed_once = true;
        PushBack();
      }
    }
    // Reported after GetToken has returned null, so the line named is the one where the text ends.
    if (error_after_end) {
      ReportErrorAt("end");
      return false;
    }
    return true;
  }
  bool Read(const std::string& bytes) { return LoadFromMemory(bytes.data(), bytes.size()); }
  using CTextLoader::TokenToFloat;
  using CTextLoader::TokenToInt;

  std::vector<std::string> tokens;
  std::vector<std::string> errors;
  int error_at = -1;
  bool error_after_end = false;
  bool pushed_once = false;
  bool parsed = false;
};

TEST(TextLoaderTest, SplitsTokensAtSeparatorsQuotesAndComments) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  // Spaces, tabs, commas and line breaks separate tokens, and a run of them makes no empty token;
  // only "" does. Quotes and // count only at the start of a token, so a"b and abc//x stay whole.
  // A quoted token that begins with // is dropped with the rest of its line, leaving just "b". A
  // lone CR also ends a comment.
  const Case cases[] = {
      {"@a 1,2\t3\r\n\n  4", {"@a", "1", "2", "3", "4"}},
      {",,, \t", {}},
      {"\"two words\" next", {"two words", "next"}},
      {"\"\" x", {"", "x"}},
      {"\"open to the end", {"open to the end"}},
      {"a\"b c", {"a\"b", "c"}},
      {"// only a comment", {}},
      {"1 // rest of line @x\n2", {"1", "2"}},
      {"abc//x def", {"abc//x", "def"}},
      {"// last line without a break\r", {}},
      {"1\r// comment\r2\r\n// again\r\n3", {"1", "2", "3"}},
      {"//\n//\n", {}},
      {"\"//quoted starts a comment\" a\nb", {"b"}},
      // A double-byte character whose trail byte is '\' stays whole.
      {"\x95\x5c x", {"\x95\x5c", "x"}},
  };
  for (const Case& c : cases) {
    TokenReader reader;
    EXPECT_TRUE(reader.Read(c.text)) << c.text;
    EXPECT_EQ(reader.tokens, c.tokens) << c.text;
  }
}

TEST(TextLoaderTest, PushedBackTokenComesOnceMore) {
  TokenReader reader;
  EXPECT_TRUE(reader.Read("one again two"));
  // The token pushed back appears twice and "two" is not lost.
  EXPECT_THAT(reader.tokens, ::testing::ElementsAre("one", "again", "again", "two"));
}

TEST(TextLoaderTest, ErrorLineNamesTheLineOfTheTokenOrTheLastLine) {
  struct Case {
    const char* text;
    int error_at;  // -1: after the end of the text
    int line;
  };
  const Case cases[] = {
      {"a b c", 2, 1},
      {"a\r\nb\r\nc", 2, 3},
      {"a\rb\rc", 2, 3},
      {"a\nb\nc", 2, 3},
      {"a\n\r\nb", 1, 3},  // LF, then CR LF
      {"a\n\rb", 1, 3},    // LF CR is two breaks
      {"a\nb", -1, 2},
      {"a\nb\r\n", -1, 3},  // after a final break: the line after it
      {"// only\r\n// comments\n", -1, 3},
      {"", -1, 1},
  };
  for (const Case& c : cases) {
    TokenReader reader;
    reader.error_at = c.error_at;
    // A negative index matches no token and asks for the error after the end instead.
    reader.error_after_end = c.error_at < 0;
    EXPECT_FALSE(reader.Read(c.text)) << c.text;
    ASSERT_EQ(reader.errors.size(), 1u) << c.text;
    const std::string expected = "TokenReader: error: file(*): line(" + std::to_string(c.line) + "): ";
    // Only the start is compared, because the rest is "bad" with a token in some rows and "end" in
    // others.
    EXPECT_EQ(reader.errors[0].substr(0, expected.size()), expected) << c.text;
  }
}

TEST(TextLoaderTest, ErrorTextIsLoggedUnformattedAndCut) {
  TokenReader reader;
  reader.error_at = 0;
  // The token holds format signs. It has to come out unchanged, so the finished message must not
  // be used as a format again.
  EXPECT_FALSE(reader.Read("100%d%s"));
  EXPECT_THAT(reader.errors, ::testing::ElementsAre("TokenReader: error: file(*): line(1): bad 100%d%s"));

  // The detail keeps 4095 bytes, the whole line 8191.
  TokenReader long_token;
  long_token.error_at = 0;
  EXPECT_FALSE(long_token.Read(std::string(5000, 'x')));
  const std::string head = "TokenReader: error: file(*): line(1): ";
  // "bad " takes 4 of the 4095 bytes, which leaves 4091 of the 5000 x's. The head is not counted
  // in that limit.
  EXPECT_EQ(long_token.errors.at(0), head + "bad " + std::string(4091, 'x'));
  TokenReader long_path;
  // The path is set by hand because reading from memory doesn't change it. At 8200 bytes it alone
  // exceeds the limit for the line, so the cut falls inside the path.
  long_path.path = std::string(8200, 'p');
  long_path.error_at = 0;
  EXPECT_FALSE(long_path.Read("token"));
  EXPECT_EQ(long_path.errors.at(0).size(), 8191u);

  // The base reader writes the line to the log.
  class LoggingReader : public CTextLoader {
   public:
    LoggingReader() : CTextLoader("LoggingReader") {}
    bool Parse(const char*) override {
      // Here the text is a format, so %% becomes a single percent sign; the log line also gains a
      // CR LF.
      ReportErrorAt("50%% %s", "done");
      return false;
    }
  } logging;
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(logging.LoadFromMemory("x", 1));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              ::testing::HasSubstr("LoggingReader: error: file(*): line(1): 50% done\r\n"));
}

TEST(TextLoaderTest, NumbersReadTheirLeadingPart) {
  struct IntCase {
    const char* token;
    int32_t value;
  };
  // Reading stops at the first character that doesn't fit: "1.9" gives 1, and a sign without
  // digits gives 0. Values out of range stop at the nearest limit.
  for (const IntCase& c : std::initializer_list<IntCase>{{"12", 12},
                                                         {"-7", -7},
                                                         {"+3x", 3},
                                                         {"-x", 0},
                                                         {"1.9", 1},
                                                         {"2147483647", INT_MAX},
                                                         {"99999999999", INT_MAX},
                                                         {"-99999999999", INT_MIN}}) {
    EXPECT_EQ(TokenReader::TokenToInt(c.token), c.value) << c.token;
  }
  struct RealCase {
    const char* token;
    float value;
  };
  // Reals beyond the float range become infinite instead of stopping at FLT_MAX, so a caller that
  // needs a finite number has to check for it.
  for (const RealCase& c : std::initializer_list<RealCase>{{"1.5abc", 1.5f},
                                                           {".25", 0.25f},
                                                           {"-x", 0.0f},
                                                           {"-2e1", -20.0f},
                                                           {"3.4028235e38", FLT_MAX},
                                                           {"1e39", INFINITY},
                                                           {"-1e39", -INFINITY}}) {
    EXPECT_EQ(TokenReader::TokenToFloat(c.token), c.value) << c.token;
  }
  TokenReader reader;
  EXPECT_TRUE(reader.IsNumberStart("-1"));
  // Only the first character is judged, so a lone sign passes. A leading point passes IsNumber but
  // not IsNumberStart.
  EXPECT_TRUE(reader.IsNumberStart("+"));
  EXPECT_FALSE(reader.IsNumberStart(".5"));
  EXPECT_TRUE(reader.IsNumber(".5"));
  EXPECT_FALSE(reader.IsNumber("x1"));
}

using TextLoaderFileTest = model_extension_test::ProgramFolderTest;

TEST_F(TextLoaderFileTest, LoadsAFileAndNamesItInErrors) {
  // The file is written with capitals and a slash but loaded in lower case with a backslash, so
  // the lookup must accept both differences. The path is kept as the caller wrote it.
  folder_.write("Mesh/Rock.txt", "first\nsecond");
  TokenReader reader;
  reader.error_at = 1;
  EXPECT_FALSE(reader.Load("mesh\\rock.txt"));
  EXPECT_EQ(reader.path, "mesh\\rock.txt");
  EXPECT_THAT(reader.errors, ::testing::ElementsAre("TokenReader: error: file(mesh\\rock.txt): line(2): bad second"));
}

TEST_F(TextLoaderFileTest, MissingOrEmptyFileIsFalseWithoutParsing) {
  folder_.write("empty.txt", "");
  for (const char* path : {"empty.txt", "missing.txt"}) {
    TokenReader reader;
    loggingEnabled = 1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.Load(path)) << path;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(reader.parsed) << path;
    // A failed load leaves the path at its initial "*".
    EXPECT_EQ(reader.path, "*") << path;
    // Both sides are truth values: the message must appear for the missing file and must not
    // appear for the empty one.
    EXPECT_EQ(log.find("File not found.") != std::string::npos, std::string(path) == "missing.txt") << log;
  }
}

}  // namespace text_loader_test
