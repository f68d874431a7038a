/*
 * Moves the memo text between its file and the dialog's edit control, with one process-wide state
 * behind all the functions. LoadMemo fills an edit at most once until ForgetMemoLoaded clears the
 * flag, and SaveMemo does nothing unless a load came first. The text goes into that state before
 * it is written, so after a failed write LoadMemo takes it from there instead of from the file.
 */
#include "app/disguise/screen_disguise_memo.h"

#include <cstdlib>
#include <memory>

#include "platform/codepage/codepage.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"
#include "vlib/files/safe_save.h"
#include "vlib/files/text_file_wide.h"
#include "vlib/text/text_helpers.h"

namespace {

namespace win = platform::win;

constexpr wchar_t kByteOrderMark = 0xFEFF;

struct MemoState {
  bool loaded = false;
  bool unsavedHeld = false;
  std::wstring kept;
};

MemoState& Memo() {
  static MemoState memo;
  return memo;
}

const wchar_t* MemoPath() { return GetResourcePathW(0, L"memo.txt"); }

// memo.txt in whatever byte order it carries; a missing or empty file leaves the edit alone.
bool ReadMemoFile(std::wstring* text) {
  *text = LoadTextFileW(MemoPath());
  return !text->empty();
}

}  // namespace

void ForgetMemoLoaded() { Memo().loaded = false; }

const std::wstring& KeptMemoText() {
  static const std::wstring none;
  return Memo().unsavedHeld ? Memo().kept : none;
}

void LoadMemo(win::Dialog* dialog) {
  MemoState& memo = Memo();
  if (memo.loaded) return;
  // Set before the file is read, so a missing file counts as loaded too and text typed into the
  // empty pad is still saved.
  memo.loaded = true;
  if (memo.unsavedHeld) {
    const std::wstring& kept = memo.kept;
    // The kept text begins with the mark SaveMemo put there; shown in the edit, it would be saved
    // again behind the next mark.
    const size_t skip = !kept.empty() && kept.front() == kByteOrderMark ? 1 : 0;
    win::SetDlgItemTextW(dialog, kMemoEditId, kept.c_str() + skip);
    return;
  }
  std::wstring text;
  if (!ReadMemoFile(&text)) return;
  win::SetDlgItemTextW(dialog, kMemoEditId, NormalizeNewlinesW(text.c_str(), static_cast<ptrdiff_t>(text.size())).c_str());
}

void SaveMemo(win::Dialog* dialog) {
  MemoState& memo = Memo();
  if (!memo.loaded || !win::IsWindow(dialog)) return;
  std::wstring text(1, kByteOrderMark);
  text += win::GetWindowTextW(win::GetDlgItem(dialog, kMemoEditId));
  memo.kept = NormalizeNewlinesW(text.c_str(), static_cast<ptrdiff_t>(text.size()));
  memo.unsavedHeld = true;
  const std::u16string units = platform::codepage::wide_to_utf16(memo.kept);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t unit : units) {
    // Low byte first gives UTF-16LE on every machine: U+FEFF goes out as FF FE.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  if (bytes.size() > UINT32_MAX ||
      !SaveFile(MemoPath(), StandardWriter(bytes.data(), static_cast<uint32_t>(bytes.size())), true)) {
    LogPrintf("Error: TDISGUISE_NOTEPAD: %s", "The memo cannot be written.");
    return;
  }
  memo.kept.clear();
  memo.unsavedHeld = false;
}
