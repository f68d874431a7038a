/*
 * Runs the screenshot upload against a small test server, from the posted form to the message
 * boxes the user ends up seeing. The parsing of the server's answer is checked alone first; the
 * other tests share a fixture that records message boxes and can point the information server
 * setting at the test server. Opening the dialog fetches the rules, and only a confirmed title
 * leads to the post, so the number of requests received tells how far the dialog got.
 * ConnectNetwork and the server address have to be set before the dialog opens, since the rules
 * are fetched during its creation.
 */
#include "app/network/screenshot_upload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/network/game_server_requests.h"
#include "app/settings/server_settings.h"
#include "app/settings/settings.h"
#include "platform/win/dialog.h"
#include "platform/win/dialog_input.h"
#include "platform/win/dialog_messages.h"
#include "platform/win/message_box.h"
#include "tests/platform/net_test_server.h"
#include "tests/support/temp_folder.h"
#include "vlib/registry_settings.h"

namespace win = platform::win;
using net_test::Answer;
using net_test::ReceivedRequest;
using net_test::TinyHttpServer;

namespace {

// A u8 literal is made of char8_t in C++20, which std::string does not take, so its bytes are read
// as plain char.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

const std::string kConnectionFailure = U8(
    u8"サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試してみてください。");

TEST(UploadAnswerTest, CodeDecidesTheCaptionAndTheMessageIsTheRestOfTheFirstLine) {
  struct Case {
    const char* answer;
    const char* text;
    const char* caption;
  };
  const std::string failure = "サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試してみてください。";
  // A code of 100 gives the notice caption with the server's text, a larger one the error caption
  // with that text, and a smaller one the error caption with the fixed connection text. A word
  // such as "abc" counts as smaller, and an answer without any token gives "Error". Just one space
  // is taken as the separator, so "100  ok" keeps its second space.
  const Case cases[] = {
      {"100 ok", "ok", "お知らせ"},
      {"200 full", "full", "エラー"},
      {"99 no", failure.c_str(), "エラー"},
      {"-1 bad", "bad", "エラー"},  // compared unsigned: above 100
      {"100  ok", " ok", "お知らせ"},
      {"  100 \r\nfirst\r\nsecond", "first", "お知らせ"},
      {"100\r\nok", "", "お知らせ"},   // the code's token ends at a space only
      {"abc def", failure.c_str(), "エラー"},
      {"", "Error", "エラー"},
      {"    ", "Error", "エラー"},
      {"99999999999 big", "big", "エラー"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const UploadMessage message = InterpretUploadAnswer(c.answer);
    EXPECT_EQ(message.text, c.text);
    EXPECT_STREQ(message.caption, c.caption);
  }
}

class ScreenshotUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An unset variable is kept as an empty string, which TearDown turns back into unset. The text
    // is copied because setenv may invalidate the pointer that getenv returned.
    saved_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    ConnectNetwork = 1;
    shot = home.write("data/ss/ss_20240101_120000.png", "\x89PNG image bytes").string();
    // The handler reads confirm when a box comes up, so a test can change the user's answer
    // between two clicks. It holds a pointer to the fixture, so TearDown has to remove it before
    // the fixture goes away.
    win::SetMessageBoxHandler([this](HWND, const std::string& text, const std::string& caption, win::UINT) {
      boxes.push_back(caption + ":" + text);
      return confirm;
    });
  }
  void TearDown() override {
    win::SetMessageBoxHandler(nullptr);
    if (saved_config.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    ConnectNetwork = 0;
  }
  static void SetInfoServer(const std::string& url) {
    ASSERT_TRUE(WriteSetting(L"main", kUserSettingsRoot, kInfoServerUrlSetting, REG_SZ, url.c_str(), 0));
  }
  // A server that gives `rules` for the rules request and `answer` for the post.
  static TinyHttpServer::Handler Server(std::string rules, std::string answer) {
    // The strings are captured by value because the handler runs after this function has returned.
    // rfind at position 0 is a prefix test, so whatever follows the question mark is accepted.
    return [rules, answer](const ReceivedRequest& request) {
      if (request.target.rfind("/info/ss_regulation.php?", 0) == 0) return Answer(rules);
      if (request.method == "POST" && request.target.rfind("/info/ss_upload.php?", 0) == 0) return Answer(answer);
      return Answer("", 404, "Not Found");
    };
  }
  win::Dialog* Open() {
    // The dialog receives a bare pointer into shot, so shot must not change while a dialog may
    // still read it.
    return win::CreateDialogParamA(kScreenshotUploadLayout, nullptr, &ScreenshotUploadDialogProc,
                                   reinterpret_cast<win::LPARAM>(shot.c_str()));
  }

  test_support::TempFolder home;
  std::string saved_config;
  std::string shot;
  std::vector<std::string> boxes;
  int confirm = win::IDYES;
};

TEST_F(ScreenshotUploadTest, PostSendsTheFileByItsBaseNameThenTheFields) {
  TinyHttpServer server(Server("*", "100 thanks"));
  SetInfoServer(server.base_url() + "info/");
  const std::string title = "My shot";
  char answer[4096] = {};
  ASSERT_TRUE(PostToInfoServer(BuildUploadForm(shot, title, true), answer));
  EXPECT_STREQ(answer, "100 thanks");
  const std::vector<ReceivedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, std::string("/info/ss_upload.php?") + BuildProductQuery(nullptr));
  const std::string& body = requests[0].body;
  const size_t file = body.find("name=\"ss\"; filename=\"ss_20240101_120000.png\"\r\n");
  const size_t comment = body.find("name=\"comment\"\r\n\r\nMy shot\r\n");
  const size_t secret = body.find("name=\"secret\"\r\n\r\n1\r\n");
  EXPECT_NE(file, std::string::npos);
  EXPECT_NE(body.find("\x89PNG image bytes\r\n"), std::string::npos);
  // npos is the largest size_t, so a missing comment field passes this line but fails the next
  // one, and a missing secret field is caught by the check after that.
  EXPECT_LT(file, comment);
  EXPECT_LT(comment, secret);
  EXPECT_NE(secret, std::string::npos);
  EXPECT_EQ(body.find(home.path().string()), std::string::npos);  // the local folder stays home

  // With the network switched off the post fails without reaching the server, which still counts
  // one request.
  ConnectNetwork = 0;
  EXPECT_FALSE(PostToInfoServer(BuildUploadForm(shot, title, false), answer));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ScreenshotUploadTest, DialogShowsTheRulesThenPostsAndShowsTheServersMessage) {
  TinyHttpServer server(Server("*Be kind.", "100 Posted."));
  SetInfoServer(server.base_url() + "info/");
  win::Dialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(win::IsDialogEnded(dialog, nullptr));
  EXPECT_EQ(win::GetDlgItemTextA(dialog, kUploadStatusText), "*Be kind.");
  EXPECT_EQ(win::SendDlgItemMessageA(dialog, kUploadTitleEdit, win::EM_GETLIMITTEXT, 0, 0), kUploadTitleLimit);

  win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);  // no title yet
  EXPECT_EQ(boxes, std::vector<std::string>{U8(u8"お知らせ:タイトルを入力してください。")});
  EXPECT_FALSE(win::IsDialogEnded(dialog, nullptr));

  boxes.clear();
  // One character over the limit is dropped: 141 go in and 140 stay.
  ASSERT_TRUE(win::EditText(win::GetDlgItem(dialog, kUploadTitleEdit), std::wstring(141, L'x')));
  EXPECT_EQ(win::GetDlgItemTextA(dialog, kUploadTitleEdit), std::string(140, 'x'));
  ASSERT_TRUE(win::EditText(win::GetDlgItem(dialog, kUploadTitleEdit), L"My shot"));
  win::CheckDlgButton(dialog, kUploadSpoilerBox, win::BST_CHECKED);
  // Answering No keeps the dialog open and posts nothing, so the title and the checkbox still hold
  // for the next click.
  confirm = win::IDNO;
  win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
  EXPECT_FALSE(win::IsDialogEnded(dialog, nullptr));
  EXPECT_EQ(server.requests().size(), 1u);  // the rules only

  boxes.clear();
  confirm = win::IDYES;
  win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
  win::INT_PTR result = 0;
  EXPECT_TRUE(win::IsDialogEnded(dialog, &result));
  // The code 100 is gone from the second box; it only chose the caption.
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       U8(u8"確認:My shot\r\nネタバレ属性：あり\r\nこの内容でアップロードしてもよろしいですか？"),
                       U8(u8"お知らせ:Posted.")}));
  const std::vector<ReceivedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].body.find("name=\"secret\"\r\n\r\n1\r\n"), std::string::npos);
  EXPECT_NE(requests[1].body.find("name=\"comment\"\r\n\r\nMy shot\r\n"), std::string::npos);
  win::DestroyWindow(dialog);
}

TEST_F(ScreenshotUploadTest, DialogEndsAtOnceWhenTheRulesRefuseOrCannotBeFetched) {
  {
    TinyHttpServer server(Server("NG", "100 unused"));
    SetInfoServer(server.base_url() + "info/");
    win::Dialog* dialog = Open();
    // The dialog ends during its own creation, yet it still exists afterwards and has to be
    // destroyed.
    EXPECT_TRUE(win::IsDialogEnded(dialog, nullptr));
    EXPECT_EQ(boxes, std::vector<std::string>{U8(u8"エラー:NG")});
    win::DestroyWindow(dialog);
  }
  boxes.clear();
  // No rules arrive this time, so the box shows the connection text instead of words from the
  // server.
  ConnectNetwork = 0;
  win::Dialog* dialog = Open();
  EXPECT_TRUE(win::IsDialogEnded(dialog, nullptr));
  EXPECT_EQ(boxes, std::vector<std::string>{U8(u8"エラー:") + kConnectionFailure});
  win::DestroyWindow(dialog);
}

TEST_F(ScreenshotUploadTest, FailedPostShowsTheConnectionFailure) {
  TinyHttpServer server(Server("*rules", ""));  // an empty answer is no answer
  SetInfoServer(server.base_url() + "info/");
  win::Dialog* dialog = Open();
  ASSERT_TRUE(win::EditText(win::GetDlgItem(dialog, kUploadTitleEdit), L"t"));
  win::SendMessage(dialog, win::WM_COMMAND, win::IDOK, 0);
  EXPECT_TRUE(win::IsDialogEnded(dialog, nullptr));
  ASSERT_EQ(boxes.size(), 2u);
  // The first box was the confirmation. InterpretUploadAnswer turns an empty answer into "Error",
  // so this text shows that the failed post is reported without parsing it.
  EXPECT_EQ(boxes[1], U8(u8"エラー:") + kConnectionFailure);
  win::DestroyWindow(dialog);
}

}  // namespace
