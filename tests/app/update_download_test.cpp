/*
 * Runs the update download against a local HTTP server, first by calling DownloadUpdateFiles
 * directly with a recording view, then through the dialog procedure. A test queues its entries
 * with SetUpdateEntries, lets the download take them, and then checks what was reported and which
 * files remain below the temporary folder. Result 1 stands for a complete update and 3 for an
 * abandoned one, while an error reported to the view brings no result of its own. The fixture
 * first points TMPDIR at a private folder, so a download has to start after SetUp.
 */
#include "app/network/update_download.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/settings.h"
#include "app/network/update_check.h"
#include "platform/win/dialog.h"
#include "platform/win/dialog_messages.h"
#include "platform/win/message_box.h"
#include "tests/platform/net_test_server.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace fs = std::filesystem;
namespace win = platform::win;
using net_test::Answer;
using net_test::Head;
using net_test::ReceivedRequest;
using net_test::Reply;
using net_test::TinyHttpServer;

namespace {

// A u8 literal is const char8_t* in C++20 and does not convert to std::string; the cast keeps the
// UTF-8 bytes as they are.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Byte i is seed + 7 * i cut to eight bits, so 'a' gives 97, 104, 111 and so on. The values repeat
// only after 256 bytes, which makes a lost or swapped piece show up in a comparison.
std::string Pattern(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7);
  return bytes;
}

// Records what the worker reports, on the worker's (here: the test's) thread.
class RecordingView : public UpdateDownloadView {
 public:
  void ShowProgress(const std::string& text, bool text_due, int permille) override {
    permilles.push_back(permille);
    if (text_due) texts.push_back(text);
    if (on_progress) on_progress(permille);
  }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void Finish(int result) override { results.push_back(result); }

  std::vector<int> permilles;
  std::vector<std::string> texts;
  std::vector<std::string> errors;
  std::vector<int> results;
  std::function<void(int)> on_progress;
};

class UpdateDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist even if nothing is downloaded, because recursive_directory_iterator
    // throws on a missing path.
    fs::create_directories(home.path() / "tmp");
    setenv("TMPDIR", (home.path() / "tmp").c_str(), 1);
    ForgetRootFolders();
    folder = home.path() / "tmp" / "marrowen_1";
  }
  void TearDown() override {
    // The handler may hold references to a finished test's locals, so it is dropped before another
    // test can trigger it.
    win::SetMessageBoxHandler(nullptr);
    ForgetRootFolders();
    ClearUpdateEntries();
  }

  // Files found anywhere below the temporary folder, relative to it.
  std::vector<std::string> FilesBelowTemporaryFolder() const {
    // Directories are skipped, so an update folder left empty counts as no files. The iteration
    // order is unspecified, hence the sort.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(home.path() / "tmp")) {
      if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), home.path() / "tmp").string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string ReadFile(const fs::path& path) const { return home.read(fs::relative(path, home.path()).string()); }

  // Constructed before SetUp changes TMPDIR, and destroyed after home because members go in
  // reverse order.
  test_support::SavedEnvironment saved_environment;
  test_support::TempFolder home;
  fs::path folder;
};

// Serves every target from a table; a target it lacks gets 404.
Reply ServeFiles(const ReceivedRequest& request, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [target, body] : files) {
    if (request.target == target) return Answer(body);
  }
  return Answer("missing", 404, "Not Found");
}

TEST_F(UpdateDownloadTest, FilesLandUnderTheirSafeNamesInAnswerOrder) {
  const std::string first = Pattern(300000, 'a');
  const std::string second = Pattern(1234, 'q');
  TinyHttpServer server([&](const ReceivedRequest& request) {
    // The backslash target is listed both as %5C and raw, so the test holds whichever way the
    // request spells it.
    return ServeFiles(request, {{"/dl/setup.exe", first}, {"/..%5C..%5Cx", second}, {"/..\\..\\x", second}});
  });
  // A CR LF answer leaves a CR behind each value.
  SetUpdateEntries(ParseUpdateEntries("file=" + server.base_url() + "dl/setup.exe\r\nfile=" + server.base_url() +
                                      "..\\..\\x\r\n"));
  RecordingView view;
  std::atomic<bool> cancel{false};
  DownloadUpdateFiles(view, cancel);

  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.results, std::vector<int>{1});
  EXPECT_EQ(FilesBelowTemporaryFolder(), (std::vector<std::string>{"marrowen_1/setup.exe", "marrowen_1/x.tmp"}));
  EXPECT_EQ(ReadFile(folder / "setup.exe"), first);
  EXPECT_EQ(ReadFile(folder / "x.tmp"), second);
  // From home/tmp/marrowen_1 two steps up lead to home, which is where the unstripped name would
  // have landed.
  EXPECT_FALSE(fs::exists(home.path() / "x"));
  ASSERT_FALSE(view.permilles.empty());
  EXPECT_EQ(view.permilles.back(), 1000);
  // Sorted over both files: the permille covers the whole update and does not start again at 0
  // with the second file.
  EXPECT_TRUE(std::is_sorted(view.permilles.begin(), view.permilles.end()));
  // 1234 bytes are 1.2 units of 1024 and show as 1KB; the text uses the name without the added
  // .tmp.
  EXPECT_EQ(view.texts.back(), "x をダウンロードしています(1KB/1KB)\n100.0% 完了しました。");
  EXPECT_TRUE(GetUpdateEntries().empty());
}

TEST_F(UpdateDownloadTest, CutDownloadIsAFailureAndLeavesNoFile) {
  TinyHttpServer server([](const ReceivedRequest& request) {
    if (request.method == "GET" && request.target == "/setup.exe") {
      // The head promises 5000 bytes and only 2000 follow. The promised length is usable, so the
      // failure comes during the transfer and not from the checks before it.
      return Reply{{Head(200, "OK", 5000) + std::string(2000, 'c')}};
    }
    return Answer("missing", 404, "Not Found");
  });
  const std::string url = server.base_url() + "setup.exe";
  SetUpdateEntries({{kUpdateFile, url}});
  RecordingView view;
  std::atomic<bool> cancel{false};
  DownloadUpdateFiles(view, cancel);

  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0], url + " のダウンロードでエラーが発生しました。\nアップデートを中断します。");
  EXPECT_TRUE(view.results.empty());  // the error's box ends the dialog
  EXPECT_TRUE(FilesBelowTemporaryFolder().empty());
  EXPECT_TRUE(GetUpdateEntries().empty());
}

TEST_F(UpdateDownloadTest, UnusableAnnouncementsAbandonTheUpdateBeforeAnythingIsSaved) {
  struct Case {
    const char* what;
    Reply reply;
    const char* url_path;
  };
  // The first three cases fail on what the server answers, the last on the URL itself, which ends
  // in a slash and so carries no file name.
  const Case cases[] = {
      {"empty file", Answer(""), "setup.exe"},
      {"no length", Reply{{Head(200, "OK", -1) + "data"}}, "setup.exe"},
      {"not found", Answer("missing", 404, "Not Found"), "setup.exe"},
      {"no name", Answer("data"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TinyHttpServer server([&](const ReceivedRequest&) { return c.reply; });
    SetUpdateEntries({{kUpdateName, "x"}, {kUpdateFile, server.base_url() + c.url_path}});
    RecordingView view;
    std::atomic<bool> cancel{false};
    DownloadUpdateFiles(view, cancel);
    // Unlike a cut transfer, these cases show no error text and finish with 3.
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(view.results, std::vector<int>{3});
    EXPECT_TRUE(FilesBelowTemporaryFolder().empty());
  }
  SetUpdateEntries({{kUpdateName, "no file line"}});
  RecordingView view;
  std::atomic<bool> cancel{false};
  DownloadUpdateFiles(view, cancel);
  EXPECT_EQ(view.results, std::vector<int>{3});
}

TEST_F(UpdateDownloadTest, CancelStopsTheDownloadAndEmptiesTheUpdateFolder) {
  const std::string first = Pattern(1000, 'f');
  TinyHttpServer server([&](const ReceivedRequest& request) {
    if (request.target == "/first.bin") return Answer(first);
    Reply slow{{Head(200, "OK", 400000), std::string(1000, 's')}};
    slow.hold_ms = 5000;
    return slow;
  });
  SetUpdateEntries({{kUpdateFile, server.base_url() + "first.bin"}, {kUpdateFile, server.base_url() + "second.bin"}});
  RecordingView view;
  std::atomic<bool> cancel{false};
  std::thread canceller;
  // The two files total 401000 bytes. The first alone gives 1000 / 401000, or 2 permille; with the
  // first 1000 bytes of the second it is 2000 / 401000, or 4. A value above 2 therefore means that
  // the second file has begun.
  view.on_progress = [&](int permille) {
    // Once the second file is under way, the user cancels from another thread.
    if (permille > 2 && !canceller.joinable()) {
      // Started once only, as assigning to a joinable std::thread terminates the program. The 50
      // ms let this report return, so the flag changes while the download waits for more data.
      canceller = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel = true;
      });
    }
  };
  DownloadUpdateFiles(view, cancel);
  // The thread writes to the local cancel flag, and destroying it unjoined would terminate the
  // program.
  if (canceller.joinable()) canceller.join();

  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.results, std::vector<int>{3});
  // first.bin had arrived in full and is removed as well.
  EXPECT_TRUE(FilesBelowTemporaryFolder().empty());
}

TEST_F(UpdateDownloadTest, AFileThatCannotBeCreatedShowsItsPath) {
  // A plain file with the folder's name makes creating the folder, and with it setup.exe, fail.
  home.write("tmp/marrowen_1", "a file where the update folder should be");
  TinyHttpServer server([](const ReceivedRequest&) { return Answer("data"); });
  SetUpdateEntries({{kUpdateFile, server.base_url() + "setup.exe"}});
  RecordingView view;
  std::atomic<bool> cancel{false};
  DownloadUpdateFiles(view, cancel);
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0], (folder / "setup.exe").string() + " の作成に失敗しました。\nアップデートを中断します。");
}

// ---- the dialog ----------------------------------------------------------------------------------

// Delivers the dialog's messages until it has ended (at most about ten seconds).
win::INT_PTR PumpUntilEnded(win::Dialog* dialog) {
  win::INT_PTR result = -1;
  for (int i = 0; i < 2000 && !win::IsDialogEnded(dialog, &result); ++i) {
    win::DispatchDialogMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return result;
}

TEST_F(UpdateDownloadTest, DialogShowsTheTitleAndProgressAndEndsWithOneWhenComplete) {
  const std::string body = Pattern(20000, 'd');
  TinyHttpServer server([&](const ReceivedRequest&) { return Answer(body); });
  SetUpdateEntries({{kUpdateFile, server.base_url() + "setup.exe"}});
  const std::string title = "Game ver.1.02b をダウンロードしています...";
  win::Dialog* dialog = win::CreateDialogParamA(kUpdateDownloadLayout, nullptr, &UpdateDownloadDialogProc,
                                                reinterpret_cast<win::LPARAM>(title.c_str()));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(win::GetWindowTextA(dialog), title);
  EXPECT_EQ(PumpUntilEnded(dialog), 1);
  // The pump tests for the end before it dispatches, so messages may still be queued; they must
  // reach the controls before these are read.
  win::DispatchDialogMessages();
  EXPECT_EQ(win::SendDlgItemMessageA(dialog, kUpdateProgressBar, win::PBM_GETPOS, 0, 0), 1000);
  // 20000 / 1024 is 19.5, shown as 19KB.
  EXPECT_EQ(win::GetDlgItemTextA(dialog, kUpdateProgressText),
            "setup.exe をダウンロードしています(19KB/19KB)\n100.0% 完了しました。");
  win::DestroyWindow(dialog);
  EXPECT_EQ(ReadFile(folder / "setup.exe"), body);
}

TEST_F(UpdateDownloadTest, DialogCancelAsksThenEndsWithThreeAndAnErrorEndsWithThreeAfterItsBox) {
  std::vector<std::string> boxes;
  win::SetMessageBoxHandler([&](HWND, const std::string& text, const std::string& caption, win::UINT) {
    boxes.push_back(caption + ":" + text);
    return win::IDYES;
  });
  {
    TinyHttpServer server([](const ReceivedRequest&) {
      Reply slow{{Head(200, "OK", 400000), std::string(1000, 's')}};
      slow.hold_ms = 5000;
      return slow;
    });
    SetUpdateEntries({{kUpdateFile, server.base_url() + "setup.exe"}});
    win::Dialog* dialog = win::CreateDialogParamA(kUpdateDownloadLayout, nullptr, &UpdateDownloadDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    win::SendMessage(dialog, win::WM_COMMAND, win::IDCANCEL, 0);
    EXPECT_EQ(PumpUntilEnded(dialog), 3);
    win::DestroyWindow(dialog);
    // The question comes first; after Yes a notice tells that the update check can be turned off
    // in the settings.
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         U8(u8"確認:アップデートを中断しますか？"),
                         U8(u8"お知らせ:環境設定でアップデートのチェックを行わないようにすることが出来ます。")}));
    EXPECT_TRUE(FilesBelowTemporaryFolder().empty());
  }
  boxes.clear();
  {
    TinyHttpServer server([](const ReceivedRequest& request) {
      if (request.target != "/setup.exe") return Answer("", 404, "Not Found");
      return Reply{{Head(200, "OK", 5000) + std::string(100, 'c')}};
    });
    const std::string url = server.base_url() + "setup.exe";
    SetUpdateEntries({{kUpdateFile, url}});
    win::Dialog* dialog = win::CreateDialogParamA(kUpdateDownloadLayout, nullptr, &UpdateDownloadDialogProc, 0);
    // Nobody cancels here: the failed download leads to the end with 3, and no cancel question is
    // logged.
    EXPECT_EQ(PumpUntilEnded(dialog), 3);
    win::DestroyWindow(dialog);
    EXPECT_EQ(boxes, (std::vector<std::string>{U8(u8"エラー:") + url +
                                               U8(u8" のダウンロードでエラーが発生しました。\nアップデートを中断します。")}));
  }
}

}  // namespace
