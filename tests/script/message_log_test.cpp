/*
 * Checks which pages reach the message log, how raw text is cleaned and folded into log lines,
 * what the dump prints, and how system flags are read and bound. A page gets into the log in two
 * ways: committing moves the window's current entry there, while the recorder builds an entry of
 * its own and leaves the current one alone. Both refuse while a backlog is open. The window and
 * the flags are global, so the log fixture resets both before and after each test.
 */
#include "script/message/message_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/message/log_recorder.h"
#include "script/system_flags.h"
#include "tests/script/script_test_host.h"

namespace {

// A backlog whose open state and slots the test sets directly. The slots are bare pointers, so the
// entries must outlive their use, and a slot outside the list gives null.
class FakeBacklog : public CBacklogWindow {
 public:
  bool open = true;
  std::vector<const CMessageEntry*> slots;
  bool IsOpen() const override { return open; }
  const CMessageEntry* SlotEntry(int slot) const override {
    return slot >= 0 && slot < static_cast<int>(slots.size()) ? slots[slot] : nullptr;
  }
};

class MessageLogTest : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    ResetSystemFlagsToStart();
    ResetMessageLog();
  }
  void TearDown() override {
    ResetMessageLog();
    ResetSystemFlagsToStart();
    ScriptHostTest::TearDown();
  }
  static CMessageWindow& Window() { return GetMessageWindow(); }
  // Returns the lines of the entry just logged, or a marker if the log did not grow. The marker
  // tells a refused message from one that was logged with an empty line.
  static std::vector<std::string> Record(const char* text, const char* name = nullptr, const char* voice = nullptr) {
    const size_t before = Window().log.size();
    RecordMessageToLog(Window(), text, name, voice, nullptr);
    if (Window().log.size() == before) return {"<not logged>"};
    return Window().log.back().lines;
  }
};

// A page counts as having text if something other than blanks is left, where ideographic spaces,
// tabs and line breaks are blanks too. One voice entry makes up for missing text, but the disable
// flag overrides both.
TEST_F(MessageLogTest, CommitRuleKeepsPagesWithTextOrVoice) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> voices;
    int disable_record;
    bool logged;
  };
  const Case cases[] = {
      {{"　 \t", "\r\n"}, {}, 0, false},
      {{"　 \t", "\r\n"}, {"Vt0001"}, 0, true},
      {{}, {""}, 0, true},  // a voice entry, even an empty name, keeps the page
      {{"text"}, {}, 0, true},
      {{"text"}, {}, 1, false},
  };
  for (const Case& c : cases) {
    ResetMessageLog();
    g_SystemFlags[kDisableRecord] = c.disable_record;
    Window().current.lines = c.lines;
    Window().current.voices = c.voices;
    // The name is set in every case, so the unlogged blank page shows that a name alone does not
    // keep it.
    Window().current.name = "Name";
    CommitMessageEntry();
    EXPECT_EQ(Window().log.size(), c.logged ? 1u : 0u) << c.lines.size() << " " << c.voices.size();
    // The current entry is emptied whether or not it was logged, so a refused page cannot leak
    // into the next one.
    EXPECT_TRUE(Window().current.lines.empty());
    EXPECT_TRUE(Window().current.name.empty());
  }
}

// The page is dropped for good and does not wait for the backlog to close: the log later holds
// just the second page.
TEST_F(MessageLogTest, CommitWhileTheBacklogIsOpenDropsThePage) {
  Window().backlog = std::make_unique<FakeBacklog>();
  Window().current.lines = {"text"};
  CommitMessageEntry();
  EXPECT_TRUE(Window().log.empty());
  EXPECT_TRUE(Window().current.lines.empty());
  // The window object still exists here; what counts is whether it reports itself open.
  static_cast<FakeBacklog*>(Window().backlog.get())->open = false;  // fading out: logs again
  Window().current.lines = {"text"};
  CommitMessageEntry();
  EXPECT_EQ(Window().log.size(), 1u);
}

// Up to three lines stay as they are. With more, the longest stands alone, and the lines before
// and after it are each joined with " []", so six lines become "l1 []l2", "longest3" and "l4 []l5
// []l6". Blank lines are dropped before counting. Text that cleans down to nothing, and a null
// text, still give one empty line.
TEST_F(MessageLogTest, RecorderCleansAndFoldsTheText) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"&aHello", {"Hello"}},
      {"{1F}Hi! {xyz}", {"Hi {xyz}"}},
      {"one\r\ntwo\r\n\nthree\n", {"one", "two", "three"}},
      {"one\r\ntwo\rthree\n\nfour", {"one []two", "three", "four"}},
      {"a\n　\nb\n \nc", {"a", "b", "c"}},
      {"l1\nl2\nlongest3\nl4\nl5\nl6", {"l1 []l2", "longest3", "l4 []l5 []l6"}},
      {"longest\nl2\nl3\nl4", {"longest", "l2 []l3 []l4"}},
      {"l1\nl2\nl3\nlongest", {"l1 []l2 []l3", "longest"}},
      {"[ff0000]  w1  \nw2\nlongest3\nw4", {"[ff0000]w1 []w2", "longest3", "w4"}},
      {"*@+", {""}},
      {"", {""}},
      {nullptr, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Record(c.text), c.lines) << (c.text ? c.text : "null");
}

TEST_F(MessageLogTest, RecordedEntryHasNameAndOneVoiceAndLeavesThePageEntryAlone) {
  Window().current.name = "Page";
  Window().current.lines = {"page text"};
  EXPECT_EQ(Record("&aHello", "Speaker"), std::vector<std::string>{"Hello"});
  const CMessageEntry& entry = Window().log.back();
  EXPECT_EQ(entry.name, "Speaker");
  // A null voice is stored as one empty voice name, which by the commit rule is enough to keep an
  // entry.
  EXPECT_EQ(entry.voices, std::vector<std::string>{""});
  EXPECT_EQ(Window().current.name, "Page");
  EXPECT_EQ(Window().current.lines, std::vector<std::string>{"page text"});

  Window().backlog = std::make_unique<FakeBacklog>();
  EXPECT_EQ(Record("while open"), std::vector<std::string>{"<not logged>"});
  // Unlike a commit, a refused recording does not clear the page that is being built.
  EXPECT_EQ(Window().current.lines, std::vector<std::string>{"page text"});
}

TEST_F(MessageLogTest, InvalidTextIsLoggedAsItCame) {
  const char text[] = {'\x81', 0};  // a lead byte without its trail byte
  // The broken character does not make the message vanish: its bytes reach the log unchanged.
  EXPECT_EQ(Record(text), std::vector<std::string>{text});
}

TEST_F(MessageLogTest, DumpOfAnEmptyLogIsOneLine) {
  // This page was never committed, so the dump must not print it: it shows logged entries only.
  Window().current.lines = {"on screen"};
  // Empties the captured output, not the message log, so that the search sees nothing but the
  // dump.
  ClearLog();
  DumpMessageWindow();
  const std::string log = LogText();
  EXPECT_NE(log.find("<none>"), std::string::npos);
  EXPECT_EQ(log.find("on screen"), std::string::npos);
}

TEST_F(MessageLogTest, DumpWritesTheNewestEntryAndTheBacklogSlots) {
  CMessageEntry shown;
  shown.name = "Back";
  shown.lines = {"old"};
  Window().current.name = "Ann";
  Window().current.face = "f01";
  Window().current.voices = {"Vt0001", "Vt0002"};
  Window().current.lines = {"first", "second"};
  // The commit has to come before the backlog is installed below, because an open backlog would
  // drop the page.
  CommitMessageEntry();
  auto backlog = std::make_unique<FakeBacklog>();
  backlog->slots = {&shown, &shown, &shown, &shown};
  Window().backlog = std::move(backlog);
  ClearLog();
  DumpMessageWindow();
  const std::string log = LogText();
  // A label such as " msg   :" is printed for the first line of text only; the second line is
  // indented to stand under it.
  for (const char* line : {"<back 0>", "<back 3>", " name  : Back", "<new>", " name  : Ann", " face  : f01",
                           " voice : Vt0001", " voice : Vt0002", " msg   : first", "         second"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  EXPECT_LT(log.find("<new>"), log.find(" name  : Ann"));
}

}  // namespace

namespace {

TEST(SystemFlags, SetMeansExactlyOneAndSettingFlagsFollowTheirSetting) {
  ResetSystemFlagsToStart();
  EXPECT_TRUE(IsSystemFlagSet(kLoadEnable));
  EXPECT_FALSE(IsSystemFlagSet(kSaveEnable));
  EXPECT_TRUE(IsSystemFlagSet(kDebugMsgFlag));
  g_SystemFlags[kMsgAutoMode] = 2;
  // Only the value 1 counts as set, so 2 reads as off although it is not zero.
  EXPECT_FALSE(IsSystemFlagSet(kMsgAutoMode));
  EXPECT_FALSE(IsSystemFlagSet(27));
  // An index below the table reads as not set and does not touch memory before it.
  EXPECT_FALSE(IsSystemFlagSet(-1));
  // The leading space is part of the stored name, so a lookup by name has to include it.
  EXPECT_STREQ(SystemFlagTable()[kDisableCtrlSkip].name, " DisableCtrlSkip");
  EXPECT_EQ(SystemFlagTable()[kMovieSkipFlag].name, nullptr);

  int32_t movie_skip = 1;
  // From here the flag lives in the bound variable: reads come from it, and the write below
  // through SystemFlagWord changes movie_skip itself.
  BindSettingFlag(kMovieSkipFlag, &movie_skip);
  BindSettingFlag(kSaveEnable, &movie_skip);  // not a setting's flag: refused
  EXPECT_TRUE(IsSystemFlagSet(kMovieSkipFlag));
  EXPECT_FALSE(IsSystemFlagSet(kSaveEnable));
  SystemFlagWord(kMovieSkipFlag) = 0;
  EXPECT_EQ(movie_skip, 0);
  // The variable is local to this test, so the binding must end before it goes out of scope, or
  // the table would keep a dangling pointer.
  BindSettingFlag(kMovieSkipFlag, nullptr);
  ResetSystemFlagsToStart();
}

}  // namespace
