/*
 * Downloads the files of a release on a worker thread while a modal dialog shows the progress. The
 * worker first asks for the length of every file to get a total, then fetches them one by one,
 * each into a ".part" file that gets its final name only when complete. It reaches the dialog
 * through a view that stores state in a shared DownloadRun and posts window messages, so controls
 * are touched by the dialog's thread alone. Cancelling sets an atomic flag; the worker notices it,
 * cleans up and then has the dialog closed.
 */
#include "app/network/update_download.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app/dialogs/dialog_helpers.h"
#include "app/network/http_client.h"
#include "app/system/machine_report.h"
#include "app/network/update_check.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/delete_file.h"
#include "platform/fs/file.h"
#include "platform/fs/move_file.h"
#include "platform/net/net_errors.h"
#include "platform/sync/event.h"
#include "platform/win/message_box.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"

namespace win = platform::win;
namespace fs = platform::fs;

namespace {

constexpr uint32_t kMinReadBuffer = 16 * 1024;
constexpr uint32_t kMaxReadBuffer = 1024 * 1024;
constexpr uint32_t kTextInterval = 100;

// One file to fetch. size is the announced length, never 0 in a finished record, and Run holds the
// download to it exactly.
struct DownloadRecord {
  std::string url;
  std::string name;  // the safe name it is saved under
  uint64_t size;
};

template <typename... Args>
std::string FormatText(const char* format, Args... args) {
  // The first call only measures. The buffer gets one byte more for the terminator, which is
  // removed again at the end. The arguments pass through C varargs, so strings must be given as
  // c_str().
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.pop_back();
  return text;
}

// Values of CR LF answers end in a CR, which no address holds.
std::string TrimmedUrl(std::string url) {
  while (!url.empty() && (url.back() == '\r' || url.back() == ' ' || url.back() == '\t')) url.pop_back();
  return url;
}

std::string AnsiPath(const std::wstring& path) {
  std::string text;
  // This form is for message texts; a path the ANSI code page cannot express falls back to the
  // file-name encoding.
  if (platform::codepage::from_wide(path, platform::codepage::kAnsi, text)) return text;
  return platform::codepage::wide_to_file_name(path);
}

// StatusCode gives 0 when there is no request, which counts as a failure here.
bool IsSuccessStatus(int status) { return status >= 200 && status <= 299; }

// The size query: one record per "file" entry, or false (logged) when the update must be
// abandoned.
bool MeasureFiles(HttpClient& client, const UpdateEntryTable& entries, std::vector<DownloadRecord>& records,
                  uint64_t& total) {
  // The range keeps the order of the answer's lines, so the files are also downloaded in that
  // order.
  const auto range = entries.equal_range(kUpdateFile);
  if (range.first == range.second) {
    LogPrintf("DownloadUpdateFiles: the update answer names no file");
    return false;
  }
  for (auto entry = range.first; entry != range.second; ++entry) {
    DownloadRecord record{TrimmedUrl(entry->second), SafeDownloadName(TrimmedUrl(entry->second)), 0};
    if (record.name.empty()) {
      LogPrintf("DownloadUpdateFiles: no usable file name in \"%s\"", record.url.c_str());
      return false;
    }
    if (!client.OpenUrl(record.url.c_str())) {
      LogPrintf("Connect failed(%d) : %s", static_cast<int>(platform::net::last_error()), record.url.c_str());
      return false;
    }
    if (!IsSuccessStatus(client.StatusCode())) {
      LogPrintf("DownloadUpdateFiles: %s answered with status %d", record.url.c_str(), client.StatusCode());
      return false;
    }
    if (!client.QueryContentLength(&record.size)) {
      LogPrintf("Connect failed(%d) : %s", static_cast<int>(platform::net::last_error()), record.url.c_str());
      return false;
    }
    // A sum smaller than its old value means the 64-bit total wrapped around. A length of 0 is
    // refused as well, so the total is above 0 once the function succeeds.
    if (record.size == 0 || total + record.size < total) {
      LogPrintf("DownloadUpdateFiles: %s announces a length of %llu bytes", record.url.c_str(),
                static_cast<unsigned long long>(record.size));
      return false;
    }
    total += record.size;
    records.push_back(record);
    // Only the length was wanted, so the request is closed with its body unread; Run opens the
    // address again.
    client.CloseRequest();
  }
  return true;
}

// Failed means the user is being told through ShowError, while Cancelled ends without an error
// text. The caller treats the two differently when it closes the dialog.
enum class Outcome { Complete, Failed, Cancelled };

// Fetches one record; a new object is made for each. The client, the buffer and the overall byte
// count are references shared by all files of the run, so they must outlive the object.
class FileDownload {
 public:
  FileDownload(HttpClient& client, UpdateDownloadView& view, const std::atomic<bool>& cancel,
               std::vector<char>& buffer, uint64_t& all_bytes, uint64_t total)
      : client_(client), view_(view), cancel_(cancel), buffer_(buffer), all_bytes_(all_bytes), total_(total) {}

  Outcome Run(const DownloadRecord& record) {
    const std::wstring final_path = UpdateFilePath(record.name);
    const std::wstring part_path = final_path + L".part";
    const std::string shown_path = AnsiPath(final_path);
    // An empty path comes from a name that could not be converted. An old ".part" file is
    // overwritten, not continued.
    if (final_path.empty() ||
        !file_.open(part_path.c_str(), fs::kGenericWrite, 0, fs::kCreateAlways, fs::kAttributeNormal)) {
      return Fail(FormatText("%s の作成に失敗しました。\nアップデートを中断します。", shown_path.c_str()), part_path);
    }
    const std::string download_error =
        FormatText("%s のダウンロードでエラーが発生しました。\nアップデートを中断します。", record.url.c_str());
    if (!client_.OpenUrl(record.url.c_str()) || !IsSuccessStatus(client_.StatusCode())) {
      // Cancelling makes a waiting request fail through the abort check, so a failure with the
      // flag set is a stop and must not bring up an error box. The later reads follow the same
      // rule.
      return cancel_ ? Stop(part_path) : Fail(download_error, part_path);
    }
    platform::clock::Sleep(100);
    uint32_t available = 0;
    // Without a buffer this only reports how many bytes are ready, as a hint for the buffer size:
    // 0 leads to 16 KB, and 5,000,000 to the limit of 1 MB.
    if (!client_.Read(nullptr, 0, &available, false)) {
      return cancel_ ? Stop(part_path) : Fail(download_error, part_path);
    }
    // The buffer only grows from file to file; a first report of 0 still reads in fair pieces.
    const uint32_t wanted = std::clamp(available, kMinReadBuffer, kMaxReadBuffer);
    if (buffer_.size() < wanted) buffer_.resize(wanted);

    uint32_t last_text = platform::clock::TickCount();
    // Starts at 1 so that the first pass goes on to read. A count of 0 marks the end of the
    // answer; the loop then runs once more to show the final figures before it leaves.
    uint32_t last_count = 1;
    uint64_t file_bytes = 0;
    for (;;) {
      if (cancel_) return Stop(part_path);
      // Measured over all files: 1,234,567 of 5,000,000 bytes gives 246, shown as 24.6%.
      const int permille = total_ ? static_cast<int>(std::min<uint64_t>(all_bytes_ * 1000 / total_, 1000)) : 0;
      const std::string text = FormatText("%s をダウンロードしています(%s/%s)\n%d.%01d%% 完了しました。",
                                      record.name.c_str(), FormatByteSize(file_bytes), FormatByteSize(record.size),
                                      permille / 10, permille % 10);
      const uint32_t now = platform::clock::TickCount();
      // The unsigned difference stays right when the tick counter wraps: from 4294967286 to 95 it
      // is 105, so the text is due. The last pass is due at any time, so the closing figures are
      // not skipped.
      const bool text_due = now - last_text >= kTextInterval || last_count == 0;
      if (text_due) last_text = now;
      view_.ShowProgress(text, text_due, permille);
      if (last_count == 0) break;

      uint32_t count = 0;
      if (!client_.Read(buffer_.data(), static_cast<uint32_t>(buffer_.size()), &count, true)) {
        return cancel_ ? Stop(part_path) : Fail(download_error, part_path);
      }
      // file_bytes never exceeds record.size, so the subtraction cannot wrap. Data beyond the
      // announced length fails here, before it is written.
      if (count > record.size - file_bytes) return Fail(download_error, part_path);
      if (count) {
        uint32_t written = 0;
        // A short write, as on a full disk, counts as a failure even if the call itself succeeds.
        if (!file_.write(buffer_.data(), count, &written) || written != count) {
          return Fail(FormatText("%s の作成に失敗しました。\nアップデートを中断します。", shown_path.c_str()), part_path);
        }
      }
      file_bytes += count;
      all_bytes_ += count;
      last_count = count;
      if (cancel_) return Stop(part_path);
    }

    // The result is kept while the file is closed, since the file must be closed before it can be
    // renamed. A failed flush then prevents the rename.
    const bool flushed = file_.flush();
    file_.close();
    client_.CloseRequest();
    // An answer shorter than it announced is no file.
    if (file_bytes != record.size) return Fail(download_error, part_path);
    uint32_t error = 0;
    if (!flushed || !fs::move_file(platform::codepage::wide_to_file_name(part_path),
                                   platform::codepage::wide_to_file_name(final_path), fs::kMoveReplaceExisting, error)) {
      return Fail(FormatText("%s の作成に失敗しました。\nアップデートを中断します。", shown_path.c_str()), part_path);
    }
    // If the cancel comes this late the ".part" file is already renamed; DownloadUpdateFiles
    // removes the finished file when it clears the folder.
    return cancel_ ? Stop(part_path) : Outcome::Complete;
  }

 private:
  // The file has to be closed before it can be deleted. The error is ignored, because the ".part"
  // file may not exist, for example after the rename.
  void Discard(const std::wstring& part_path) {
    if (file_.is_open()) {
      file_.flush();
      file_.close();
    }
    client_.CloseRequest();
    uint32_t error = 0;
    fs::delete_file(platform::codepage::wide_to_file_name(part_path), error);
  }

  Outcome Fail(const std::string& text, const std::wstring& part_path) {
    Discard(part_path);
    LogPrintf("%s", text.c_str());
    // The error handler in the dialog ends it after the user has read the text, so no Finish may
    // follow this.
    view_.ShowError(text);
    return Outcome::Failed;
  }

  Outcome Stop(const std::wstring& part_path) {
    Discard(part_path);
    return Outcome::Cancelled;
  }

  HttpClient& client_;
  UpdateDownloadView& view_;
  const std::atomic<bool>& cancel_;
  std::vector<char>& buffer_;
  uint64_t& all_bytes_;
  uint64_t total_;
  // Open only during Run; every way out of Run closes it, either directly or through Discard.
  _CFile file_;
};

}  // namespace

// Runs on the worker thread and blocks until the download is over. Finish(1) reports success;
// Finish(3) reports a cancel or a failure before the first file. When a file fails, its error
// message closes the dialog instead.
void DownloadUpdateFiles(UpdateDownloadView& view, const std::atomic<bool>& cancel) {
  HttpClient client;
  // The lambda refers to the caller's flag, so that flag must outlive the client.
  client.SetAbortCheck([&cancel] { return cancel.load(); });
  const UpdateEntryTable entries = GetUpdateEntries();
  std::vector<DownloadRecord> records;
  uint64_t total = 0;

  if (!client.HasInternet()) LogPrintf("DownloadUpdateFiles: no connection can be made");
  if (!client.HasInternet() || !MeasureFiles(client, entries, records, total)) {
    client.Close();
    ClearUpdateEntries();
    if (cancel) ClearDownloadFolder();
    view.Finish(3);
    return;
  }

  Outcome outcome = Outcome::Complete;
  std::vector<char> buffer;
  uint64_t all_bytes = 0;
  for (const DownloadRecord& record : records) {
    FileDownload download(client, view, cancel, buffer, all_bytes, total);
    outcome = download.Run(record);
    // The first file that does not complete ends the run. After a failure the files already
    // finished stay in the folder until the next RunUpdate clears it.
    if (outcome != Outcome::Complete) break;
  }
  client.Close();
  ClearUpdateEntries();

  switch (outcome) {
    case Outcome::Complete:
      // Keeps the dialog open for one more second with the final progress showing.
      platform::clock::Sleep(1000);
      view.Finish(1);
      break;
    case Outcome::Cancelled:
      ClearDownloadFolder();
      view.Finish(3);
      break;
    case Outcome::Failed:
      break;  // the error's message box ends the dialog
  }
}

// ---- the progress dialog ----------------------------------------------------------------------

namespace {

constexpr win::UINT kRefreshMessage = win::WM_USER + 0x101;
constexpr win::UINT kErrorMessage = win::WM_USER + 0x102;
constexpr uint32_t kWorkerWaitMs = 10000;

// What the worker leaves for the dialog; the dialog reads it on the main thread when told.
struct DownloadRun {
  // Set by the dialog's thread and polled by the worker, between reads and during network waits,
  // without the mutex.
  std::atomic<bool> cancel{false};
  // Guards the texts, the progress value and both flags below. The dialog pointer needs no lock:
  // it is set before the thread starts and not changed afterwards.
  std::mutex mutex;
  win::Dialog* dialog = nullptr;
  std::string text;
  bool text_changed = false;
  int permille = 0;
  // True while a refresh message is waiting, so a fast download does not fill the message queue.
  bool refresh_posted = false;
  std::string error;
  // Set as the worker's last act, after its final message to the dialog.
  platform::sync::Event finished{true, false};
};

class DialogDownloadView : public UpdateDownloadView {
 public:
  explicit DialogDownloadView(std::shared_ptr<DownloadRun> run) : run_(std::move(run)) {}

  void ShowProgress(const std::string& text, bool text_due, int permille) override {
    std::lock_guard<std::mutex> lock(run_->mutex);
    if (text_due) {
      run_->text = text;
      run_->text_changed = true;
    }
    run_->permille = permille;
    // A waiting refresh will pick up the newest values, so no second one is posted. If posting
    // fails the flag stays false and the next call tries again.
    if (!run_->refresh_posted) run_->refresh_posted = win::PostMessage(run_->dialog, kRefreshMessage, 0, 0);
  }
  void ShowError(const std::string& text) override {
    {
      std::lock_guard<std::mutex> lock(run_->mutex);
      // Stored before the message is posted, so the dialog finds the text when the message
      // arrives.
      run_->error = text;
    }
    win::PostMessage(run_->dialog, kErrorMessage, 0, 0);
  }
  void Finish(int result) override {
    // The result travels as a command number, and the dialog procedure passes 1 or 3 on to
    // EndDialog.
    win::PostMessage(run_->dialog, win::WM_COMMAND, static_cast<win::WPARAM>(result), 0);
  }

 private:
  std::shared_ptr<DownloadRun> run_;
};

// One download dialog runs at a time.
std::shared_ptr<DownloadRun> current_run;
std::thread current_worker;

void StartWorker(win::Dialog* dialog) {
  // Assigning to a std::thread that is still joinable would terminate the program, so a second
  // dialog is turned away with 3.
  if (current_worker.joinable()) {
    LogPrintf("UpdateDownloadDialogProc: a download is already running");
    win::EndDialog(dialog, 3);
    return;
  }
  auto run = std::make_shared<DownloadRun>();
  run->dialog = dialog;
  current_run = run;
  try {
    // The thread holds its own shared_ptr, which keeps the run alive even if the dialog has gone
    // and the worker was detached.
    current_worker = std::thread([run] {
      DialogDownloadView view(run);
      DownloadUpdateFiles(view, run->cancel);
      run->finished.set();
    });
  } catch (const std::system_error&) {
    LogPrintf("UpdateDownloadDialogProc: the download thread cannot start");
    // No thread exists now, so the run is dropped; StopWorker later finds nothing joinable and
    // returns at once.
    current_run.reset();
    win::EndDialog(dialog, 3);
  }
}

void Refresh(win::Dialog* dialog) {
  if (!current_run) return;
  std::string text;
  bool text_changed = false;
  int permille = 0;
  {
    std::lock_guard<std::mutex> lock(current_run->mutex);
    // The swap empties the stored text, so text_changed must decide whether it is shown; otherwise
    // a refresh that only moves the bar would blank the label.
    text.swap(current_run->text);
    text_changed = current_run->text_changed;
    current_run->text_changed = false;
    permille = current_run->permille;
    // Cleared under the same lock that reads the values, so progress stored afterwards posts a new
    // message and is not lost.
    current_run->refresh_posted = false;
  }
  // The controls are updated after the lock is released, so the worker does not wait for the
  // drawing.
  if (text_changed) win::SetDlgItemTextA(dialog, kUpdateProgressText, text.c_str());
  win::SendDlgItemMessageA(dialog, kUpdateProgressBar, win::PBM_SETPOS, static_cast<win::WPARAM>(permille), 0);
}

void ShowWorkerError(win::Dialog* dialog) {
  std::string error;
  if (current_run) {
    std::lock_guard<std::mutex> lock(current_run->mutex);
    error = current_run->error;
  }
  win::MessageBoxA(nullptr, error.c_str(), "エラー", win::MB_OK | win::MB_ICONERROR);
  win::EndDialog(dialog, 3);
}

void AskToCancel() {
  if (win::MessageBoxA(nullptr, "アップデートを中断しますか？", "確認",
                       win::MB_YESNO | win::MB_ICONQUESTION | win::MB_DEFBUTTON2) != win::IDYES) {
    return;
  }
  win::MessageBoxA(nullptr, "環境設定でアップデートのチェックを行わないようにすることが出来ます。", "お知らせ",
                   win::MB_OK | win::MB_ICONINFORMATION);
  if (current_run) current_run->cancel = true;  // the dialog stays open until the worker answers
}

void StopWorker(win::Dialog* dialog) {
  // A dialog turned away by StartWorker is destroyed too; comparing the pointers keeps it from
  // stopping the worker of the first one.
  if (!current_worker.joinable() || !current_run || current_run->dialog != dialog) return;
  // Normally the worker has ended the dialog itself; a dialog destroyed any other way (one that
  // could not be shown) has nobody left to watch the download.
  if (!current_run->finished.is_set()) current_run->cancel = true;
  // Finish posts its message shortly before the worker ends, so the wait is usually brief. The
  // worker posts messages and does not send them, so it cannot be stuck on this waiting thread.
  if (current_run->finished.wait(kWorkerWaitMs)) {
    current_worker.join();
  } else {
    // A worker that does not end in time is left to end on its own (it has been told to); it
    // holds its own share of the run and its posts to a destroyed dialog are dropped.
    current_worker.detach();
  }
  current_run.reset();
}

}  // namespace

// Ties the pieces together: creation starts the worker, the two private messages carry progress
// and errors, the commands 1 and 3 end the dialog, and destruction stops the worker however it
// came about.
win::INT_PTR UpdateDownloadDialogProc(win::Dialog* dialog, win::UINT message, win::WPARAM wparam, win::LPARAM lparam) {
  switch (message) {
    case win::WM_INITDIALOG:
      if (lparam) win::SetWindowTextA(dialog, reinterpret_cast<const char*>(lparam));
      // The range of 1000 lets Refresh pass the permille value straight to the bar.
      win::SendDlgItemMessageA(dialog, kUpdateProgressBar, win::PBM_SETRANGE32, 0, 1000);
      win::SendDlgItemMessageA(dialog, kUpdateProgressBar, win::PBM_SETSTEP, 1, 0);
      StartWorker(dialog);
      return 1;
    case win::WM_COMMAND:
      switch (win::LOWORD(wparam)) {
        case 1:
        case 3:
          win::EndDialog(dialog, win::LOWORD(wparam));
          return 1;
        case win::IDCANCEL:
          AskToCancel();
          return 1;
      }
      break;
    case kRefreshMessage:
      Refresh(dialog);
      return 1;
    case kErrorMessage:
      ShowWorkerError(dialog);
      return 1;
    case win::WM_DESTROY:
      StopWorker(dialog);
      return 1;
  }
  return 0;
}

namespace {
const win::DialogItemTemplate kUpdateDownloadItems[] = {
    {kUpdateProgressText, win::ControlKind::Static, "", 11, 12, 246, 18, win::SS_CENTER},
    {kUpdateProgressBar, win::ControlKind::ProgressBar, nullptr, 8, 36, 252, 13},
    {win::IDCANCEL, win::ControlKind::PushButton, "キャンセル", 106, 60, 54, 18},
};
}  // namespace

// This caption stays only when no title is passed at creation.
const win::DialogTemplate kUpdateDownloadLayout = {
    130, "更新プログラムをダウンロードしています...", "メイリオ", 8, 0, 0, 268, 87, win::DS_CENTER, kUpdateDownloadItems};

// Returns 1 when every file was saved, and 3 after a cancel or a failure. The title must live
// until the modal call returns, because the dialog gets only a pointer to it.
intptr_t RunUpdateDownloadDialog(const std::string& title) {
  return ShowModalDialog(kUpdateDownloadLayout, nullptr, &UpdateDownloadDialogProc,
                         reinterpret_cast<win::LPARAM>(title.c_str()));
}
