/*
 * Runs a modal dialog that sends one screenshot with a title and spoiler mark, then shows the
 * server's reply. Opening the dialog stores the file path in screenshot_path and asks the server
 * for its rules; a failed or refusing reply ends the dialog before the user can type. Sending
 * turns the controls into a form, posts it, and translates the coded reply into a message box. The
 * network calls block the dialog procedure until they return.
 */
#include "app/network/screenshot_upload.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/dialogs/dialog_helpers.h"
#include "app/network/game_server_requests.h"
#include "app/settings/server_settings.h"
#include "app/settings/settings.h"
#include "platform/win/message_box.h"

namespace win = platform::win;

namespace {

constexpr uint32_t kUploadAnswerBytes = 4095;
constexpr const char* kConnectionFailure =
    "サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\nしばらく間を空けてから試してみてください。";

// The path the dialog was opened for; one upload dialog runs at a time.
std::string screenshot_path;

// The result is IDCANCEL for success, refusal and failure alike, so a caller cannot tell them
// apart by it. The box has no owner because the dialog is already ending.
void EndWithMessage(win::Dialog* dialog, const char* text, const char* caption) {
  win::EndDialog(dialog, win::IDCANCEL);
  win::MessageBoxA(nullptr, text, caption, win::MB_OK);
}

void OnInitDialog(win::Dialog* dialog, const char* path) {
  screenshot_path = path ? path : "";
  char rules[kInfoAnswerBytes + 1] = {};
  if (!QueryInfoServer("../ss_regulation.php", nullptr, rules)) {
    EndWithMessage(dialog, kConnectionFailure, "エラー");
    return;
  }
  // An empty reply counts as a refusal too, since its first byte is the terminator. An accepted
  // text is shown with its star still in front.
  if (rules[0] != '*') {
    EndWithMessage(dialog, rules, "エラー");  // the server refuses posting in its own words
    return;
  }
  win::SetDlgItemTextA(dialog, kUploadStatusText, rules);
  win::SendDlgItemMessageA(dialog, kUploadTitleEdit, win::EM_LIMITTEXT, kUploadTitleLimit, 0);
}

void OnSend(win::Dialog* dialog) {
  std::string title = win::GetDlgItemTextA(dialog, kUploadTitleEdit);
  if (title.size() > 4095) title.resize(4095);
  if (title.empty()) {
    win::MessageBoxA(nullptr, "タイトルを入力してください。", "お知らせ", win::MB_OK);
    return;
  }
  const bool spoiler = win::IsDlgButtonChecked(dialog, kUploadSpoilerBox) == win::BST_CHECKED;
  const std::string question = title + "\r\n" + (spoiler ? "ネタバレ属性：あり" : "ネタバレ属性：なし") +
                               "\r\n" + "この内容でアップロードしてもよろしいですか？";
  // "No" is the default button, so pressing Enter by habit does not post.
  if (win::MessageBoxA(nullptr, question.c_str(), "確認", win::MB_YESNO | win::MB_ICONQUESTION | win::MB_DEFBUTTON2) !=
      win::IDYES) {
    return;
  }
  win::EnableWindow(win::GetDlgItem(dialog, kUploadTitleLabel), false);
  win::EnableWindow(win::GetDlgItem(dialog, kUploadTitleEdit), false);
  win::SetDlgItemTextA(dialog, kUploadStatusText, "\nデータをアップロード中です...");
  // The title is read again now that the edit is disabled; this copy is the one sent.
  title = win::GetDlgItemTextA(dialog, kUploadTitleEdit);
  if (title.size() > 4095) title.resize(4095);

  // The form holds bare pointers into screenshot_path and title, so neither string may change
  // until PostToInfoServer has returned.
  const HttpForm form = BuildUploadForm(screenshot_path, title, spoiler);
  char answer[kUploadAnswerBytes + 1] = {};
  if (!PostToInfoServer(form, answer)) {
    EndWithMessage(dialog, kConnectionFailure, "エラー");
    return;
  }
  const UploadMessage message = InterpretUploadAnswer(answer);
  EndWithMessage(dialog, message.text.c_str(), message.caption);
}

}  // namespace

bool PostToInfoServer(const HttpForm& form, char* answer) {
  if (!ConnectNetwork || !answer) return false;
  std::string url;
  if (!GetInfoServerUrl(url, "PostToInfoServer")) return false;
  url += std::string(kProductId) + "/../ss_upload.php";
  // A server address that already carries a query gets its further parameters joined with '&'
  // instead of a second '?'.
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += BuildProductQuery(nullptr);

  HttpClient client;
  uint32_t count = 0;
  bool ok = false;
  // The collecting read fails for an empty or oversized answer, so here count lies between 1 and
  // 4095 and the terminator fits. After a failure the buffer must not be read as text.
  if (client.HasInternet() && client.Post(url.c_str(), form) &&
      client.Read(answer, kUploadAnswerBytes, &count, false)) {
    answer[count] = '\0';
    ok = true;
  }
  client.Close();
  return ok;
}

// "100 Thanks" gives "Thanks" under the notice caption, and "205 Too large" gives "Too large"
// under the error caption. Codes below 100, and text that is no number, give the connection
// failure message; a blank or null answer gives "Error".
UploadMessage InterpretUploadAnswer(const char* answer) {
  const char* p = answer ? answer : "";
  while (*p == ' ') ++p;
  if (*p == '\0') return {"Error", "エラー"};
  const char* token_end = std::strchr(p, ' ');
  const std::string token = token_end ? std::string(p, token_end) : std::string(p);
  long long number = std::strtoll(token.c_str(), nullptr, 10);
  number = std::clamp<long long>(number, INT_MIN, INT_MAX);
  // The comparison is unsigned, so a negative code such as -1 becomes 4294967295 and counts as
  // above 100: the server's own message is shown as an error.
  const auto code = static_cast<uint32_t>(static_cast<int32_t>(number));

  std::string message;
  if (token_end) {
    const char* m = token_end + 1;
    while (*m == '\r' || *m == '\n') ++m;
    // Just the first line of the message is kept; line breaks directly after the space were
    // skipped above.
    const size_t length = std::strcspn(m, "\r\n");
    message.assign(m, length);
  }
  if (code == 100) return {message, "お知らせ"};
  if (code > 100) return {message, "エラー"};
  return {kConnectionFailure, "エラー"};
}

HttpForm BuildUploadForm(const std::string& path, const std::string& title, bool spoiler) {
  HttpForm form;
  form.fields.push_back({"comment", title.c_str()});
  form.fields.push_back({"secret", spoiler ? "1" : "0"});
  // The byte count of 0 marks the source as a file path rather than memory.
  form.files.push_back({"ss", path.c_str(), 0});
  return form;
}

win::INT_PTR ScreenshotUploadDialogProc(win::Dialog* dialog, win::UINT message, win::WPARAM wparam,
                                        win::LPARAM lparam) {
  switch (message) {
    case win::WM_INITDIALOG:
      OnInitDialog(dialog, reinterpret_cast<const char*>(lparam));
      return 1;
    case win::WM_COMMAND:
      switch (win::LOWORD(wparam)) {
        case win::IDOK:
          OnSend(dialog);
          return 1;
        case win::IDCANCEL:
          win::EndDialog(dialog, win::IDCANCEL);
          return 1;
      }
      break;
  }
  return 0;
}

namespace {
const win::DialogItemTemplate kUploadItems[] = {
    {kUploadStatusText, win::ControlKind::Static, "", 12, 12, 306, 126},
    {kUploadTitleLabel, win::ControlKind::Static, "タイトル", 12, 146, 22, 8},
    {kUploadTitleEdit, win::ControlKind::Edit, "", 36, 144, 282, 12, win::ES_AUTOHSCROLL},
    {kUploadSpoilerBox, win::ControlKind::CheckBox, "ネタバレ扱いにする（サムネイルに表示されません）", 12, 162, 306, 10},
    {win::IDOK, win::ControlKind::DefPushButton, "送信する", 102, 180, 50, 14},
    {win::IDCANCEL, win::ControlKind::PushButton, "キャンセル", 180, 180, 50, 14},
};
}  // namespace

const win::DialogTemplate kScreenshotUploadLayout = {
    125, "スクリーンショットの投稿", "MS Shell Dlg", 8, 0, 0, 332, 201, win::DS_CENTER, kUploadItems};

void RunScreenshotUploadDialog(const std::string& path) {
  // The call is modal, so the pointer into path stays valid while OnInitDialog copies it.
  ShowModalDialog(kScreenshotUploadLayout, nullptr, &ScreenshotUploadDialogProc,
                  reinterpret_cast<win::LPARAM>(path.c_str()));
}
