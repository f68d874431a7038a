// The twelve global utilities as a table of calls, the directory listing over a temporary
// folder, and the text request through the host's links.
#include "lua/global_utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "lua/script_host.h"
#include "tests/script/script_test_host.h"

namespace {

// Exercises the utilities from both sides: the text and directory functions are called directly in
// C++ and again through Lua, where defaults and argument errors show. The script must be
// initialised before anything is evaluated, and host links are set before that. A text request
// travels from Lua through one link into a static record, and a later read brings it back through
// the other. The fixture supplies the temporary folder and the log.
class GlobalUtilities : public script_test::ScriptHostTest {};

TEST_F(GlobalUtilities, ArgumentHelpersAndNumberTests) {
  InitScript();
  // _argv counts from 1, or from the end when negative: of three values -1 is c, -3 is a, and 0, 4
  // and -4 give nil. _reduce drops values from the front for a positive count and from the back
  // for a negative one, so 2 leaves c,d and -1 leaves a,b,c; a count beyond the list leaves
  // nothing. The string '1e400' converts to infinity, while 'x' is no number and so not NaN
  // either.
  struct Row {
    const char* expression;
    const char* result;
  } rows[] = {
      {"_argc()", "0"},
      {"_argc(nil, nil)", "2"},
      {"_argv(1, 'a', 'b', 'c')", "a"},
      {"_argv(-1, 'a', 'b', 'c')", "c"},
      {"_argv(-3, 'a', 'b', 'c')", "a"},
      {"_argv(0, 'a', 'b', 'c')", "nil"},
      {"_argv(4, 'a', 'b', 'c')", "nil"},
      {"_argv(-4, 'a', 'b', 'c')", "nil"},
      {"_argv('x', 'a')", "nil"},
      {"_argv(1e300, 'a')", "nil"},
      {"table.concat({_reduce(2, 'a', 'b', 'c', 'd')}, ',')", "c,d"},
      {"table.concat({_reduce(-1, 'a', 'b', 'c', 'd')}, ',')", "a,b,c"},
      {"table.concat({_reduce(0, 'a', 'b', 'c', 'd')}, ',')", "a,b,c,d"},
      {"select('#', _reduce(5, 'a', 'b', 'c', 'd'))", "0"},
      {"select('#', _reduce(-5, 'a', 'b', 'c', 'd'))", "0"},
      {"select('#', _reduce(-1e300, 'a'))", "0"},
      {"_nil_coalescing(nil, false, 3)", "false"},
      {"_nil_coalescing(nil, 4)", "4"},
      {"IsFinite('1e400')", "false"},
      {"IsInfinite('1e400')", "true"},
      {"IsInfinite(-1/0)", "true"},
      {"IsNaN('x')", "false"},
      {"IsNaN(0/0)", "true"},
      {"IsFinite()", "false"},
      {"IsInfinite()", "false"},
      {"IsNaN()", "false"},
      {"IsFinite(2)", "true"},
      {"_inputed_text()", "-2"},
  };
  for (const Row& row : rows) EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  EXPECT_NE(Eval("_reduce()").find("There is nothing in the arguments."), std::string::npos);
  EXPECT_NE(Eval("_nil_coalescing(nil, nil)").find("There is no non-nil arguments."), std::string::npos);
}

TEST_F(GlobalUtilities, MessageTextLosesTagsAndOnRequestItsLeadingMarks) {
  const std::string text = "@+&-aHello[FF0000]World{12}";
  // The marks go one by one: @, then +, then &-a as a unit, which leaves the two tags to be cut
  // from the rest.
  EXPECT_EQ(RemoveNoPrintChar(text, true), "HelloWorld");
  EXPECT_EQ(RemoveNoPrintChar(text, false), "@+&-aHelloWorld");
  EXPECT_EQ(RemoveNoPrintChar("*&+漢字[a]です", true), "字です");  // "&+" takes one whole character
  EXPECT_EQ(RemoveNoPrintChar("表示{x}", false), "表示");  // a trail byte that reads as a backslash
  EXPECT_EQ(RemoveNoPrintChar("a[b-c]", false), "a[b-c]");
  InitScript();
  // With the second argument left out the leading mark stays, so stripping is off by default in
  // Lua.
  EXPECT_EQ(Eval("_remove_no_print_char('!x[1]y')"), "!xy");
  EXPECT_EQ(Eval("_remove_no_print_char()"), "");
}

// The rules as the regular expressions they are, for short texts.
std::string ByRegex(const std::string& text, bool strip_prefix) {
  // The dot matches neither \n nor \r, so in "&+\n" the optional sign is given back and the dot
  // takes the plus, leaving just the newline. It also works byte by byte, so this model holds only
  // for single-byte texts.
  static const std::regex prefix("^([*@+!]|&[\\+\\-]?.)+", std::regex::ECMAScript);
  static const std::regex tags("\\[[0-9a-zA-Z]*\\]|\\{[0-9a-zA-Z]*\\}", std::regex::ECMAScript);
  std::string kept = text;
  // Marks must go before tags: "[a]&ax" starts with a bracket, so no mark is stripped and the
  // result is "&ax". Cutting the tag first would expose "&a" and leave "x".
  if (strip_prefix) kept = std::regex_replace(kept, prefix, "", std::regex_constants::format_first_only);
  return std::regex_replace(kept, tags, "");
}

TEST_F(GlobalUtilities, RemovingMarksAgreesWithThePatternsAndTakesLongTexts) {
  const std::string texts[] = {
      "",      "&",      "&+",     "&-",    "&+\n",   "&\nx",  "&\rx",  "&+x&-y&zq", "!!*@+x", "&+\r",
      "[",     "[a",     "[a]",    "[a-]",  "[[a]]",  "{1}{",  "{}[]",  "a{b}c[d]e", "x&a",    "*[a]x",
      "&[a]x", "&+[a]",  "[a]&ax", "]a[",   "{a]",    "@",     "&&&a",  "&-&+&!x",
  };
  for (const std::string& text : texts) {
    for (bool strip : {true, false}) EXPECT_EQ(RemoveNoPrintChar(text, strip), ByRegex(text, strip)) << text << strip;
  }
  // Long texts are compared with literals, since a backtracking std::regex can exhaust the stack
  // on them.
  EXPECT_EQ(RemoveNoPrintChar(std::string(20000, '*') + "x", true), "x");
  EXPECT_EQ(RemoveNoPrintChar("[" + std::string(200000, 'a') + "]", false), "");
  // Each & takes the next one as its character, so an even count vanishes completely.
  EXPECT_EQ(RemoveNoPrintChar(std::string(100000, '&'), true), "");
  InitScript();
  EXPECT_EQ(Eval("_remove_no_print_char(string.rep('*', 20000) .. 'x', true)"), "x");
  EXPECT_EQ(Eval("#_remove_no_print_char('[' .. string.rep('a', 200000) .. ']')"), "0");
}

TEST_F(GlobalUtilities, FindListsFilesOrFoldersWithoutHiddenOnes) {
  program_.write("list/b.txt", "b");
  program_.write("list/A.TXT", "a");
  program_.write("list/.hidden.txt", "h");
  program_.write("list/sub/x.txt", "x");
  program_.write("list/.secret/x.txt", "x");
  // The pattern differs from the disk in case and separator, and the results are bare names. They
  // are sorted because the test relies on no listing order; A.TXT comes first as capitals sort
  // before small letters.
  std::vector<std::string> files = ListDirectoryEntries("LIST\\*.txt", false);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(ListDirectoryEntries("list\\*", true), (std::vector<std::string>{"sub"}));
  EXPECT_TRUE(ListDirectoryEntries("nowhere\\*", false).empty());
  // Emptied so that the refusal found below can only come from the next two calls.
  ClearLog();
  EXPECT_TRUE(ListDirectoryEntries("..\\*", true).empty());
  EXPECT_TRUE(ListDirectoryEntries("/etc/*", false).empty());
  EXPECT_NE(LogText().find("a pattern outside the game folder is not listed."), std::string::npos);
  EXPECT_TRUE(ListDirectoryEntries("list\\%s%n", false).empty());  // never a format

  InitScript();
  // The backslash is escaped twice, for C++ and for Lua, so the function receives a single one.
  EXPECT_EQ(Eval("#_find_dir('list\\\\*')"), "1");
  EXPECT_EQ(Eval("_find_dir('list\\\\*')[1]"), "sub");
  EXPECT_EQ(Eval("#_find_file('list\\\\*')"), "2");
  EXPECT_EQ(Eval("#_find_file()"), "0");
  EXPECT_NE(Eval("_find_file({})").find("bad argument #-1"), std::string::npos);
}

struct FakeTextInput {
  // Static members let the lambdas below reach the record without capturing anything.
  static inline std::string prompt, text;
  static inline bool pending = false;
};

TEST_F(GlobalUtilities, TextRequestIsReadOnceThroughTheLinks) {
  script_host_links_t links;
  links.request_text_input = [](const char* prompt, const char* text) {
    FakeTextInput::prompt = prompt;
    FakeTextInput::text = text;
    FakeTextInput::pending = true;
  };
  links.take_text_input = [](bool* accepted, std::string* text) {
    if (!FakeTextInput::pending) return false;
    // Clearing the flag makes the text readable once; the next read returns false here and Lua
    // sees -2.
    FakeTextInput::pending = false;
    *accepted = true;
    *text = FakeTextInput::text + "!";
    return true;
  };
  SetScriptHostLinks(links);
  InitScript();
  Run("_input_text('名前は？', 'アリス')");
  EXPECT_EQ(FakeTextInput::prompt, "名前は？");
  // The added exclamation mark shows that the text came through the take link and was not just
  // echoed.
  EXPECT_EQ(Eval("table.concat({_inputed_text()}, ',')"), "1,アリス!");
  EXPECT_EQ(Eval("_inputed_text()"), "-2");
  Run("_input_text()");
  EXPECT_EQ(FakeTextInput::prompt, "");
}

TEST_F(GlobalUtilities, UtilitiesAreSetAgainAtEveryHostStartAndNamedBindingsOncePerState) {
  static int named = 0;
  // The static keeps its value if the test is repeated in one process, so it is zeroed here.
  named = 0;
  script_host_links_t links;
  links.register_named_bindings = [](lua_State*) { ++named; };
  SetScriptHostLinks(links);
  InitScript();
  // Overwriting a utility shows that the next bind puts the function back, while the count of
  // named bindings stays at 1 until a new state is created.
  Run("_argc = 5");
  EXPECT_TRUE(bind_to_global_for_lua());
  EXPECT_EQ(Eval("type(_argc)"), "function");
  EXPECT_EQ(named, 1);
  CreateLuaState();
  bind_to_global_for_lua();
  EXPECT_EQ(named, 2);
  ReleaseScript();
  EXPECT_FALSE(bind_to_global_for_lua());
}

}  // namespace
