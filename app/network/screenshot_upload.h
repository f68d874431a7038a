#pragma once
// Posting the screenshot just taken to the information server with a title and a spoiler
// mark: the posting rules are fetched first (an answer not starting with '*' refuses), then
// the post goes as multipart/form-data (fields "comment" and "secret", the file as "ss" named
// by its base name only) and the server's coded answer is shown.
#include <string>

#include "app/network/http_client.h"
#include "platform/win/dialog.h"

inline constexpr int kUploadStatusText = 1303;
inline constexpr int kUploadTitleLabel = 1304;
inline constexpr int kUploadTitleEdit = 1305;
inline constexpr int kUploadSpoilerBox = 1306;
inline constexpr int kUploadTitleLimit = 140;

// POST of `form` to "<info server>marrowen_1/../ss_upload.php?<product query>". On success the
// answer (at most 4,095 bytes) is terminated in `answer`, which holds 4,096 bytes.
bool PostToInfoServer(const HttpForm& form, char* answer);

// The message box that ends the dialog for a server answer "<code> <message>".
struct UploadMessage {
  std::string text;
  const char* caption;
};
UploadMessage InterpretUploadAnswer(const char* answer);

// The form of one post; it points into `path` and `title`, which must outlive it.
HttpForm BuildUploadForm(const std::string& path, const std::string& title, bool spoiler);

// Dialog 125: the rules and status text, the title edit (140 characters), the spoiler box, and
// the send and cancel buttons.
extern const platform::win::DialogTemplate kScreenshotUploadLayout;

// The procedure of dialog 125; its creation parameter is the screenshot's path (code page 932).
platform::win::INT_PTR ScreenshotUploadDialogProc(platform::win::Dialog* dialog, platform::win::UINT message,
                                                  platform::win::WPARAM wparam, platform::win::LPARAM lparam);
// Runs dialog 125 modally over the screenshot at `path` (code page 932).
void RunScreenshotUploadDialog(const std::string& path);
