// The launcher's information page: its address, the page fetched from the server or read
// from the local index.html, the text made of its HTML, links opened in the user's browser,
// and the log lines of a failed load.
#include "app/settings_dialog/information_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs/dialog_layouts.h"
#include "app/dialogs/launcher_dialog.h"
#include "app/settings/server_settings.h"
#include "app/settings/settings.h"
#include "platform/codepage/codepage.h"
#include "platform/shell/shell_open.h"
#include "platform/win/dialog_input.h"
#include "platform/win/message_queue.h"
#include "tests/platform/net_test_server.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/registry_settings.h"

namespace {

using namespace platform::win;
using namespace net_test;

TEST(InformationPageTextTest, HtmlBecomesLinkControlText) {
  // Runs of white space shrink to one space, while br and the end of a block make line breaks. Of
  // a link only the address is kept, in double quotes and with its entities decoded, so an encoded
  // ampersand becomes a plain one. A link that is never closed gets its end tag, and a tag that is
  // never finished stays as text.
  struct Case {
    const wchar_t* html;
    const wchar_t* text;
  } cases[] = {
      {L"<html><head><title>T</title></head><body><p>Hello\n   world</p></body></html>", L"Hello world"},
      {L"a<br>b<br/>c", L"a\nb\nc"},
      {L"<a href=\"https://example.com/?a=1&amp;b=2\">site</a>", L"<a href=\"https://example.com/?a=1&b=2\">site</a>"},
      {L"<A HREF='http://x/'>x</A> and <a>bare</a>", L"<a href=\"http://x/\">x</a> and <a href=\"\">bare</a>"},
      {L"&lt;a href=x&gt; &#26085;&#x672C; &unknown;", L"＜a href=x＞ 日本 &unknown;"},
      {L"<script>if (a < b) x();</script>text<style>p{}</style>", L"text"},
      {L"<!-- <a href=\"http://hidden/\"> -->shown", L"shown"},
      {L"unclosed <a href=\"http://open/\">link", L"unclosed <a href=\"http://open/\">link</a>"},
      {L"broken <tag", L"broken <tag"},
      {L"", L""},
  };
  // Escaped angle brackets come out in their full-width forms, so text that merely looks like a
  // tag cannot turn into a link. Numeric entities work in decimal and hexadecimal, and an unknown
  // one stays as written.
  for (const Case& c : cases) {
    EXPECT_EQ(InformationPageText(c.html), c.text) << platform::codepage::wide_to_utf8(c.html);
  }
}

class InformationPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    // The local page is looked up as doc/index.html under the program folder, so the dialog finds
    // what WriteLocalPage wrote.
    SetProgramFolder(home.path().wstring() + L"/");
    ConnectNetwork = 0;
    // Records the target instead of starting a browser; returning true reports it as opened.
    platform::shell::SetOpenHandler([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
  }
  void TearDown() override {
    // The page goes first, while the handler and the program folder are still in place. The
    // IsWindow check covers a page that is already gone.
    if (page && IsWindow(page)) DestroyWindow(page);
    // The handler holds a pointer to this fixture, so it must not stay installed after the test.
    platform::shell::SetOpenHandler(nullptr);
    // Takes out the page factory again, so that launchers in later tests do not get this page.
    SetLauncherPageFactory(nullptr);
    SetProgramFolder(L"");
    ConnectNetwork = 0;
  }
  void WriteLocalPage(const std::string& html) {
    home.write("doc/index.html", html);
  }
  Dialog* Open() {
    page = CreateDialogParamA(kInfoPageLayout, nullptr, &InfoPageDialogProc, 0);
    return page;
  }
  std::wstring ShownText() { return GetWindowTextW(GetDlgItem(page, kInformationTextControl)); }
  // Runs the page's timers until the server's answer is shown (or five seconds have passed).
  std::wstring TextOnceLoaded() {
    // The loading line is the sign that the load is still running. Once 500 rounds of 10 ms are
    // used up, that line itself is returned and the caller's comparison fails.
    for (int round = 0; round < 500 && ShownText() == L"読み込み中..."; ++round) {
      MSG message;
      while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
      DispatchDialogMessages();
      usleep(10000);
    }
    return ShownText();
  }
  test_support::SavedEnvironment saved_environment;
  test_support::TempFolder home;
  Dialog* page = nullptr;
  std::vector<std::string> opened;
};

TEST_F(InformationPageTest, WithoutNetworkTheLocalPageIsShownWithQueryAndTitle) {
  const std::string url = BuildInformationPageUrl();
  EXPECT_NE(url.find("index.html?product=marrowen_1&type=release&major="), std::string::npos) << url;
  // The title belongs to the local address only; the request to the server must not carry it,
  // which a later test checks.
  EXPECT_NE(url.find("&title="), std::string::npos) << url;

  WriteLocalPage("<p>ローカル</p><a href=\"https://example.com/\">外部</a>");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(ShownText(), L"ローカル\n<a href=\"https://example.com/\">外部</a>");
}

TEST_F(InformationPageTest, HttpLinksOpenInTheBrowserOthersDoNot) {
  WriteLocalPage("<a href=\"mailto:support@example.com\">mail</a> <a href=\"https://example.com/news\">news</a>"
                 " <a href=\"http://example.com/x\">x</a>");
  ASSERT_NE(Open(), nullptr);
  DialogControl* text = GetDlgItem(page, kInformationTextControl);
  // The second argument counts the links in the text from 0. The mail link is not passed on, while
  // the https and http links after it are.
  ClickLink(text, 0);
  EXPECT_TRUE(opened.empty());
  ClickLink(text, 1);
  ClickLink(text, 2);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/news", "http://example.com/x"}));
}

TEST_F(InformationPageTest, WithNetworkThePageComesFromTheInformationServer) {
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("<h1>News</h1>Today"); });
  // The address and network use have to be set before Open, because the dialog starts its load
  // while it is being created.
  ASSERT_TRUE(WriteSetting(L"main", kUserSettingsRoot, kInfoServerUrlSetting, REG_SZ, server.base_url().c_str(), 0));
  ConnectNetwork = 1;
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(TextOnceLoaded(), L"News\nToday");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // rfind with position 0 tests for a prefix, which leaves the version numbers that follow open.
  EXPECT_EQ(requests[0].target.rfind("/?product=marrowen_1&type=release", 0), 0u) << requests[0].target;
  EXPECT_EQ(requests[0].target.find("title="), std::string::npos);
}

TEST_F(InformationPageTest, FailedLoadLogsStatusAndUrl) {
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("missing", 404, "Not Found"); });
  ASSERT_TRUE(WriteSetting(L"main", kUserSettingsRoot, kInfoServerUrlSetting, REG_SZ, server.base_url().c_str(), 0));
  ConnectNetwork = 1;
  // The log echoes every line to standard error.
  ::testing::internal::CaptureStderr();
  Open();
  ASSERT_NE(page, nullptr);
  // A failed load clears the loading line, so the page does not appear to be still waiting.
  EXPECT_EQ(TextOnceLoaded(), L"");
  std::string log;
  // Carriage returns are dropped so that the expected text can use plain line feeds.
  for (char c : ::testing::internal::GetCapturedStderr()) {
    if (c != '\r') log.push_back(c);
  }
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ShownText(), L"");
  const std::string head = "[Infomation Navigate error]\nStatus code: 404\nURL        : " + server.base_url() +
                           "?product=marrowen_1";
  EXPECT_NE(log.find(head), std::string::npos) << log;
  EXPECT_NE(log.find("&revision="), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\n\n") << log;  // the empty line after the URL
}

TEST_F(InformationPageTest, ASlowServerLeavesThePageResponsiveWithALoadingLine) {
  // The server's handler waits on this flag while the test runs on, so the two are on different
  // threads and the flag is atomic. It is declared before the server so that it outlives the
  // handler.
  std::atomic<bool> release{false};
  TinyHttpServer server([&](const ReceivedRequest&) {
    while (!release) usleep(10000);
    return Answer("<p>Late</p>");
  });
  ASSERT_TRUE(WriteSetting(L"main", kUserSettingsRoot, kInfoServerUrlSetting, REG_SZ, server.base_url().c_str(), 0));
  ConnectNetwork = 1;
  const uint32_t before = GetTickCount();
  ASSERT_NE(Open(), nullptr);
  // Unsigned subtraction gives the right time even if the tick count wraps in between.
  EXPECT_LT(GetTickCount() - before, 1000u);  // the dialog's creation did not wait for the server
  // Checked before release is set, so the answer cannot have arrived yet.
  EXPECT_EQ(ShownText(), L"読み込み中...");
  release = true;
  EXPECT_EQ(TextOnceLoaded(), L"Late");
}

TEST_F(InformationPageTest, WithNetworkButNoServerAddressTheLocalPageIsShownAtOnce) {
  ConnectNetwork = 1;
  WriteLocalPage("<p>手元</p>");
  const std::string url = BuildInformationPageUrl();
  EXPECT_NE(url.find("index.html?product=marrowen_1"), std::string::npos) << url;
  ASSERT_NE(Open(), nullptr);
  // Read without dispatching a message first, which shows that the local text is in place as soon
  // as the dialog exists.
  EXPECT_EQ(ShownText(), L"手元");
}

TEST_F(InformationPageTest, LauncherUsesThePageForItsFirstTabOnly) {
  WriteLocalPage("launcher text");
  InstallLauncherInformationPage();
  Dialog* launcher = CreateDialogParamA(kLauncherDialogLayout, nullptr, &LauncherDialogProc, 0);
  ASSERT_NE(launcher, nullptr);
  // The second argument selects the tab. Index 0 gives the information page, and an index without
  // a page, such as 7, gives null.
  Dialog* info = CreateLauncherPage(GetDlgItem(launcher, 1270), 0, 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(GetWindowTextW(GetDlgItem(info, kInformationTextControl)), L"launcher text");
  EXPECT_EQ(CreateLauncherPage(GetDlgItem(launcher, 1270), 7, 0), nullptr);
  // This launcher is not held in page, so TearDown would not close it.
  DestroyWindow(launcher);
}

}  // namespace
