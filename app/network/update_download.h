#pragma once
// Downloading a release's files into the update folder: the worker that fetches them one after
// another, reporting progress, and the progress dialog (layout 130) that runs the worker on a
// thread of its own and lets the user cancel it.
//
// Each file is written beside its final name and takes that name only once it holds exactly
// the length the server announced: a file cut short, empty or failed is never left looking
// complete. Files are saved and never started.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/win/dialog.h"

// What the worker tells whoever shows its progress; called on the worker's thread.
class UpdateDownloadView {
 public:
  virtual ~UpdateDownloadView() = default;
  // `permille` (0..1000) is always current; `text` is to be shown only when `text_due`.
  virtual void ShowProgress(const std::string& text, bool text_due, int permille) = 0;
  // A failure the user must read (code page 932); the dialog then ends with 3.
  virtual void ShowError(const std::string& text) = 0;
  // Ends the dialog with 1 (every file complete) or 3 (abandoned or cancelled).
  virtual void Finish(int result) = 0;
};

// The worker's body: downloads every "file" entry of the update entry table in table order
// and empties the table before it returns. `cancel` is polled throughout; a cancelled download
// empties the update folder.
void DownloadUpdateFiles(UpdateDownloadView& view, const std::atomic<bool>& cancel);

// Dialog 130: a centred progress text, a progress bar (0..1000) and a cancel button.
extern const platform::win::DialogTemplate kUpdateDownloadLayout;

// Runs dialog 130 modally with `title` as its caption; returns 1 when every file is complete,
// 3 when the download was abandoned or cancelled, -1 when the dialog cannot be shown.
intptr_t RunUpdateDownloadDialog(const std::string& title);
platform::win::INT_PTR UpdateDownloadDialogProc(platform::win::Dialog* dialog, platform::win::UINT message,
                                                platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// Dialog control ids.
inline constexpr int kUpdateProgressText = 1301;
inline constexpr int kUpdateProgressBar = 1302;
