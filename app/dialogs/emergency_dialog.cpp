/*
 * Asks, in a modal dialog, whether to go on after an unclean end, and prepares a support report on
 * request. The dialog ends with the id of the button that closed it. The report path joins two
 * UTF-16LE files as raw bytes, decodes them in one pass for the clipboard, and then opens a mailto
 * address that is built narrow, widened and percent-escaped.
 */
#include "app/dialogs/emergency_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/settings/settings.h"
#include "platform/codepage/codepage.h"
#include "platform/shell/shell_open.h"
#include "platform/win/clipboard.h"
#include "platform/win/message_box.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"
#include "vlib/text/text_helpers.h"

using namespace platform::win;

namespace {

constexpr int kHelpText = 1267;
constexpr int kSupportMail = 1266;
constexpr int kManual = 41028;
constexpr size_t kMailBufferSize = 32768;

constexpr const char* kMailSubjectSuffix = ":サポート依頼";
// The line breaks are already percent-escaped; EscapeForUri passes '%' through, so %0D%0A does not
// turn into %250D%250A.
constexpr const char* kMailBody =
    "%0D%0ACtrlキーを押しながら、Vを押してください。%0D%0A前回動作時のレポートが貼り付けられます。%0D%0A";

// A whole file's bytes; a missing file gives none.
std::vector<uint8_t> LoadBytes(const wchar_t* path) {
  uint32_t size = 0;
  void* block = LoadWholeFile(path, &size, 0);
  if (!block) return {};
  const auto* bytes = static_cast<const uint8_t*>(block);
  std::vector<uint8_t> result(bytes, bytes + size);
  std::free(block);
  return result;
}

std::wstring ResourcePathW(int kind, const char* name) { return WidePathFromNarrow(GetResourcePathA(kind, name)); }

// The address as a URI: bytes outside ASCII's printable range become %XX of their UTF-8 form;
// the escapes already in it stay.
std::string EscapeForUri(const std::wstring& address) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string result;
  for (unsigned char byte : platform::codepage::wide_to_utf8(address)) {
    // Space (0x20) fails the first test and becomes %20, while サ, E3 82 B5 in UTF-8, becomes
    // %E3%82%B5.
    if (byte > 0x20 && byte < 0x7F && byte != '"' && byte != '<' && byte != '>' && byte != '\\' &&
        byte != '^' && byte != '`' && byte != '{' && byte != '|' && byte != '}') {
      result += static_cast<char>(byte);
    } else {
      result += '%';
      result += kHex[byte >> 4];
      result += kHex[byte & 0xF];
    }
  }
  return result;
}

}  // namespace

INT_PTR EmergencyDialogProc(Dialog* dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowTextA(dialog, GetFileDescription());
      const std::vector<uint8_t> help = LoadBytes(ResourcePathW(3, "emergency.txt").c_str());
      SetDlgItemTextW(dialog, kHelpText, Utf16BytesToText(help).c_str());
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          // Cleared before the dialog ends, and on this button alone: cancelling leaves SafetyQuit
          // as it was.
          WriteSettingDword(0, kMainSettingsKey, "SafetyQuit");
          EndDialog(dialog, IDOK);
          return 1;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return 1;
        case kSupportMail:
          SendSupportReport();
          return 1;
        case kManual:
          OpenResourceDocument(3, "manual.pdf");
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

int ShowEmergencyDialog() {
  return static_cast<int>(ShowModalDialog(kEmergencyDialogLayout, nullptr, &EmergencyDialogProc, 0));
}

std::wstring Utf16BytesToText(const std::vector<uint8_t>& bytes) {
  std::wstring text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char32_t unit = bytes[i] | bytes[i + 1] << 8;
    // A high surrogate needs two more bytes for its partner; at the end of the data it falls
    // through to U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = bytes[i + 2] | bytes[i + 3] << 8;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // wchar_t must hold more than 16 bits here: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    text += (unit >= 0xD800 && unit <= 0xDFFF) ? L'\xFFFD' : static_cast<wchar_t>(unit);
  }
  return text;
}

std::string BuildSupportMailAddress() {
  std::vector<char> buffer(kMailBufferSize);
  std::snprintf(buffer.data(), buffer.size(), "mailto:%s?subject=%s%s&body=%s", kSupportMailAddress,
                GetFileDescription(), kMailSubjectSuffix, kMailBody);
  return buffer.data();
}

void SendSupportReport() {
  std::vector<uint8_t> report = LoadBytes(GetLogFilePath());
  // The files are joined as bytes, so the log must have an even length for this text's units to
  // stay aligned.
  const std::vector<uint8_t> support = LoadBytes(ResourcePathW(3, "support.txt").c_str());
  report.insert(report.end(), support.begin(), support.end());
  // Two zero bytes form one UTF-16 unit, which Utf16BytesToText keeps as a closing null character.
  report.push_back(0);
  report.push_back(0);
  // A clipboard that cannot be filled still leaves the mail to be sent.
  SetClipboardUnicodeText(Utf16BytesToText(report));
  // The escaped string is a temporary that lives until the call returns, which keeps the view
  // valid.
  platform::shell::OpenWithDesktop(std::string_view(EscapeForUri(AnsiToWide(BuildSupportMailAddress()))));
}
