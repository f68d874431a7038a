/*
 * Checks the update check from the parsing of a server's answer up to the user declining the
 * update. The first tests feed tables of input straight to the text functions: the status token,
 * the key lines, the release label and the file name taken from a download address. The fixture's
 * tests then run CheckForUpdate and RunUpdate against a small local HTTP server, whose address has
 * to be stored in the settings before the call. Message boxes go to a handler that records them
 * and returns a preset answer, so no test waits for a user.
 */
#include "app/network/update_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/network/http_client.h"
#include "app/settings/server_settings.h"
#include "app/settings/settings.h"
#include "platform/net/session.h"
#include "platform/win/message_box.h"
#include "tests/platform/net_test_server.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/registry_settings.h"

namespace win = platform::win;
using net_test::Answer;
using net_test::ReceivedRequest;
using net_test::TinyHttpServer;

namespace {

// In C++20 a u8 literal is made of char8_t, which std::string does not take; the bytes are the
// same UTF-8.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Own settings store and temporary folder (the update folder lives there), network use
// allowed, message boxes answered by the test.
class UpdateCheckTest : public ::testing::Test {
 protected:
  // Both variables are set before ForgetRootFolders, so that folders looked up from then on, such
  // as the update folder, lie under this test's home.
  void SetUp() override {
    std::filesystem::create_directories(home.path() / "tmp");
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    setenv("TMPDIR", (home.path() / "tmp").c_str(), 1);
    ForgetRootFolders();
    ConnectNetwork = 1;
    win::SetMessageBoxHandler([this](HWND, const std::string& text, const std::string& caption, win::UINT type) {
      boxes.push_back({text, caption, type});
      return answer;
    });
  }
  // The handler captures this and must be gone before the fixture is. The network switch and the
  // update entries are global too and would reach later tests.
  void TearDown() override {
    win::SetMessageBoxHandler(nullptr);
    ConnectNetwork = 0;
    ClearUpdateEntries();
  }
  static void SetUpdateServer(const std::string& url) {
    ASSERT_TRUE(WriteSetting(L"main", kUserSettingsRoot, kUpdateServerUrlSetting, REG_SZ, url.c_str(), 0));
  }
  // Each version half packs two 16-bit numbers: 0x00010002 gives major 1 and minor 2. The revision
  // is the high word of the second half, and its low word is not sent.
  static std::string ExpectedQuery() {
    const FixedFileVersion* v = GetExeFileVersion();
    return "product=marrowen_1&type=release&major=" + std::to_string(v->productVersionMS >> 16) +
           "&minor=" + std::to_string(v->productVersionMS & 0xFFFF) +
           "&revision=" + std::to_string(v->productVersionLS >> 16);
  }

  struct Box {
    std::string text, caption;
    win::UINT type;
  };
  test_support::SavedEnvironment saved_environment;
  test_support::TempFolder home;
  std::vector<Box> boxes;
  int answer = win::IDNO;
};

// Leading blanks and line breaks are skipped, and the token ends at the next one. Just that one
// separator is dropped, so after "101abc\r\n" the rest still starts with "\n". Digits are read up
// to the first other character, and a token without any gives 0.
TEST(UpdateAnswerTest, StatusIsTheFirstTokenReadAsADecimalNumber) {
  struct Case {
    const char* answer;
    long status;
    const char* rest;
  };
  const Case cases[] = {
      {"101\nname=x", 101, "name=x"},
      {"101abc\r\nname=x", 101, "\nname=x"},
      {"  100 more", 100, "more"},
      {"\r\n101", 101, ""},
      {"", 0, ""},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    std::string rest;
    EXPECT_EQ(UpdateAnswerStatus(c.answer, &rest), c.status);
    EXPECT_EQ(rest, c.rest);
  }
}

// The whole key before the equals sign has to match, so "filename" and "executable" are not taken
// for "file" and "exec". "minor 3" has no equals sign and is dropped, while "revision=" is kept
// with an empty value. Repeated keys are all stored.
TEST(UpdateAnswerTest, LinesMatchTheFirstKeyWithoutRegardToCaseAndNeedAnEqualsSign) {
  const UpdateEntryTable entries = ParseUpdateEntries(
      "NAME=Marrowen\nfilename=skipped\nfile=http://a/1.bin\r\nfile=http://a/2.bin\nname=second\n"
      "Major=1\nmajor=2\nexecutable=x\nexec=setup.exe\nunknown=1\nminor 3\n\nrevision=");
  const UpdateEntryTable expected = {
      {kUpdateName, "Marrowen"},   {kUpdateName, "second"},         {kUpdateMajor, "1"},
      {kUpdateMajor, "2"},         {kUpdateRevision, ""},           {kUpdateFile, "http://a/1.bin\r"},
      {kUpdateFile, "http://a/2.bin"}, {kUpdateExec, "setup.exe"},
  };
  EXPECT_EQ(entries, expected);
  const auto files = entries.equal_range(kUpdateFile);
  EXPECT_EQ(files.first->second, "http://a/1.bin\r");  // answer order, the CR kept
}

// The minor number takes two digits and the revision becomes a letter: 0 a blank, 1 an a, 2 a b.
// Numbers keep 16 bits, so the later major 65537 wins over 9 and reads 1; "x" reads 0.
TEST(UpdateAnswerTest, ReleaseShowsTheFirstNameAndTheLastNumbers) {
  struct Case {
    UpdateEntryTable entries;
    std::string label;
  };
  const Case cases[] = {
      {{{kUpdateName, "Game"}, {kUpdateName, "Other"}, {kUpdateMajor, "1"}, {kUpdateMinor, "2"}, {kUpdateRevision, "0"}},
       "Game ver.1.02 "},
      {{{kUpdateName, "Game"}, {kUpdateMajor, "1"}, {kUpdateMinor, "2"}, {kUpdateRevision, "2"}}, "Game ver.1.02b"},
      {{{kUpdateMajor, "9"}, {kUpdateMajor, "65537"}, {kUpdateMinor, "x"}}, " ver.1.00 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReleaseLabel(DescribeRelease(c.entries)), c.label);
  }
}

// The address is cut at the first ? or #, then what follows the last slash or backslash is kept; a
// bare host gives no name. Leading dots and trailing dots and blanks go, so ".." ends up empty.
// Control characters, bytes outside ASCII and characters such as : and * become underscores. An
// empty result means that no usable name is left.
TEST(SafeDownloadNameTest, KeepsOnlyAPlainBaseName) {
  struct Case {
    const char* source;
    const char* name;
  };
  const Case cases[] = {
      {"http://host/dl/setup.exe", "setup.exe"},
      {"http://host/..\\..\\x", "x"},
      {"..\\..\\x", "x"},
      {"http://host/dl/../../etc/passwd", "passwd"},
      {"http://host/get.php?file=../../x.exe", "get.php"},
      {"http://host/a/b.zip#part", "b.zip"},
      {"http://host/dl/", ""},
      {"http://host", ""},
      {"http://host/..", ""},
      {"http://host/.hidden", "hidden"},
      {"http://host/a:b*c?.exe", "a_b_c"},
      {"http://host/tab\there.exe\r", "tab_here.exe_"},
      {"http://host/\x95\x5C.exe", "__.exe"},  // a double-byte name whose trail byte is '\'
      {"setup.exe. . ", "setup.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(SafeDownloadName(c.source), c.name);
  }
}

// Only the number 101 means an update: "101abc" still reads as 101, but "1010" is a different
// status and an empty answer reads as 0. Each round has its own server, so the address is stored
// anew.
TEST_F(UpdateCheckTest, CheckAsksTheServerWithTheProductVersionAndReads101AsAnUpdate) {
  struct Case {
    const char* answer;
    bool update;
  };
  const Case cases[] = {{"101\nname=x\n", true}, {"101abc", true}, {"100\n", false}, {"1010", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TinyHttpServer server([&](const ReceivedRequest&) { return Answer(c.answer); });
    SetUpdateServer(server.base_url() + "update/");
    HttpClient client;
    std::string text;
    EXPECT_EQ(CheckForUpdate(client, &text), c.update);
    client.Close();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/update/?" + ExpectedQuery());
    if (c.update) {
      EXPECT_EQ(text, c.answer);
    }
  }
}

TEST_F(UpdateCheckTest, CheckFailsQuietlyWithoutAnAddressOrAServer) {
  HttpClient client;
  EXPECT_FALSE(CheckForUpdate(client, nullptr));  // no address: nothing is asked
  // Starting a server and letting it go yields a port where nothing should be listening any more,
  // so the connection fails.
  uint16_t closed_port = 0;
  {
    TinyHttpServer server([](const ReceivedRequest&) { return Answer(""); }, 0, 0);
    closed_port = server.port();
  }
  SetUpdateServer("http://127.0.0.1:" + std::to_string(closed_port) + "/");
  EXPECT_FALSE(CheckForUpdate(client, nullptr));
  client.Close();
  // Neither failure may put a message in front of the user.
  EXPECT_TRUE(boxes.empty());
}

// The folder is emptied even though the server reports no update, so an installer from an earlier
// run does not stay behind. Only files directly inside it are removed.
TEST_F(UpdateCheckTest, RunUpdateWithoutAnUpdateAsksNothingAndEmptiesTheUpdateFolder) {
  const std::filesystem::path folder = home.path() / "tmp" / "marrowen_1";
  std::filesystem::create_directories(folder / "keep");
  home.write("tmp/marrowen_1/old.exe", "old");
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("100\n"); });
  SetUpdateServer(server.base_url());
  EXPECT_FALSE(RunUpdate(nullptr));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "old.exe"));
  EXPECT_TRUE(std::filesystem::exists(folder / "keep"));  // sub-folders are left alone
  EXPECT_EQ(std::filesystem::path(UpdateFolderPath()), folder);
}

TEST_F(UpdateCheckTest, DecliningTheUpdateShowsTheHintAndDownloadsNothing) {
  // The check is recognised by its product query. Any other request would be a download, and it
  // would show in the request count at the end.
  TinyHttpServer server([](const ReceivedRequest& request) {
    if (request.target.find("product=") != std::string::npos) {
      return Answer("101\nname=Marrowen\nmajor=1\nminor=2\nrevision=1\nfile=http://127.0.0.1:1/setup.exe\n");
    }
    return Answer("unexpected");
  });
  SetUpdateServer(server.base_url());
  answer = win::IDNO;
  EXPECT_FALSE(RunUpdate(nullptr));
  // The question comes first and the hint about switching the check off second. Revision 1 shows
  // as the a in 1.02a.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, U8(u8"Marrowen ver.1.02a が見つかりました。\nアップデートを行いますか？"));
  EXPECT_EQ(boxes[0].caption, U8(u8"確認"));
  EXPECT_EQ(boxes[0].type, win::MB_YESNO | win::MB_ICONQUESTION);
  EXPECT_EQ(boxes[1].text, U8(u8"環境設定でアップデートのチェックを行わないようにすることが出来ます。"));
  EXPECT_EQ(boxes[1].caption, U8(u8"お知らせ"));
  // Declining also drops the entries parsed from the answer, so nothing of this release is left
  // for a later step.
  EXPECT_TRUE(GetUpdateEntries().empty());
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
