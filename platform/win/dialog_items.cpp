// The calls a dialog procedure makes on its controls: text, state, placement, style, font,
// hints, images and text measure, and the dialog manager's item helpers.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <string>

#include "platform/win/dialog_object.h"

namespace platform::win {
namespace {

// Null until a source is set; CurrentHintSettings then answers with default settings.
HintSettings (*hint_source)() = nullptr;

// Lead bytes of double-byte characters in code page 932. The bytes between the two ranges,
// half-width katakana among them, stand alone.
bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

}  // namespace

bool SetWindowTextA(DialogControl* control, const char* text) {
  if (!IsWindow(control)) return false;
  return SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

bool SetWindowTextW(DialogControl* control, const wchar_t* text) {
  if (!IsWindow(control)) return false;
  control->text = text ? text : L"";
  // This path writes the text without WM_SETTEXT, so it raises EN_CHANGE itself, even when the new
  // text equals the old. EditText, by contrast, stays silent then.
  if (control->kind == ControlKind::Edit) NotifyCommand(*control, EN_CHANGE);
  return true;
}

std::string GetWindowTextA(DialogControl* control) {
  return IsWindow(control) ? DialogTextToAnsi(control->text) : std::string();
}

std::wstring GetWindowTextW(DialogControl* control) {
  return IsWindow(control) ? control->text : std::wstring();
}

bool EnableWindow(DialogControl* control, bool enable) {
  if (!IsWindow(control)) return false;
  // The result is the earlier state, not success: enabling a control that was already enabled
  // returns false.
  const bool was_disabled = !control->enabled;
  control->enabled = enable;
  if (enable) {
    // The enabled field and the WS_DISABLED bit hold the same state twice and must change
    // together; SetControlStyle does the same from the style's side.
    control->style &= ~WS_DISABLED;
  } else {
    control->style |= WS_DISABLED;
  }
  return was_disabled;
}

bool IsWindowEnabled(DialogControl* control) { return IsWindow(control) && control->enabled; }

bool ShowWindow(DialogControl* control, int command) {
  if (!IsWindow(control)) return false;
  const bool was_visible = control->visible;
  // Every command but SW_HIDE shows the control.
  control->visible = command != SW_HIDE;
  return was_visible;
}

bool IsWindowVisible(DialogControl* control) { return IsWindow(control) && control->visible; }

bool GetClientRect(DialogControl* control, RECT* rect) {
  // On failure the caller's rectangle is left as it was. On success only the size counts: a
  // control from 10,20 to 110,45 gives 0,0,100,25.
  if (!IsWindow(control) || !rect) return false;
  *rect = {0, 0, control->rect.right - control->rect.left, control->rect.bottom - control->rect.top};
  return true;
}

bool GetControlRect(DialogControl* control, RECT* rect) {
  if (!IsWindow(control) || !rect) return false;
  *rect = control->rect;
  return true;
}

bool GetWindowRect(DialogControl* control, RECT* rect) {
  RECT dialog;
  // Control rectangles are relative to the dialog, so its corner is added: a control at 10,20 in a
  // dialog at 200,100 is reported at 210,120.
  if (!IsWindow(control) || !rect || !GetWindowRect(control->dialog, &dialog)) return false;
  *rect = {control->rect.left + dialog.left, control->rect.top + dialog.top,
           control->rect.right + dialog.left, control->rect.bottom + dialog.top};
  return true;
}

bool SetWindowPos(DialogControl* control, int x, int y, int width, int height, UINT flags) {
  if (!IsWindow(control)) return false;
  PlaceRect(control->rect, x, y, width, height, flags);
  return true;
}

UINT GetControlStyle(DialogControl* control) { return IsWindow(control) ? control->style : 0; }

void SetControlStyle(DialogControl* control, UINT style) {
  if (!IsWindow(control)) return;
  control->style = style;
  control->enabled = (style & WS_DISABLED) == 0;
}

void SetControlFont(DialogControl* control, const char* face, int pixel_height) {
  if (!IsWindow(control)) return;
  // A face is kept only along with a positive height. Height 0 means no font of its own, and
  // EffectiveFontHeight then uses the dialog's.
  control->font_face = (face && pixel_height > 0) ? face : "";
  control->font_height = std::max(0, pixel_height);
}

int GetControlFontHeight(DialogControl* control) {
  return IsWindow(control) ? EffectiveFontHeight(*control) : 0;
}

int EffectiveFontHeight(const DialogControl& control) {
  return control.font_height > 0 ? control.font_height : control.dialog->font_height;
}

bool SetDlgItemTextA(Dialog* dialog, int id, const char* text) {
  return SetWindowTextA(GetDlgItem(dialog, id), text);
}

bool SetDlgItemTextW(Dialog* dialog, int id, const wchar_t* text) {
  return SetWindowTextW(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextA(Dialog* dialog, int id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated before the lookup, so the caller has an empty string even when no such control
  // exists.
  buffer[0] = '\0';
  DialogControl* control = GetDlgItem(dialog, id);
  if (!control) return 0;
  return static_cast<UINT>(
      SendMessage(control, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

std::string GetDlgItemTextA(Dialog* dialog, int id) { return GetWindowTextA(GetDlgItem(dialog, id)); }

bool SetDlgItemInt(Dialog* dialog, int id, int value, bool is_signed) {
  // Unsigned output reinterprets the value: -1 is written as 4294967295.
  const std::string text = is_signed ? std::to_string(value) : std::to_string(static_cast<unsigned>(value));
  return SetDlgItemTextA(dialog, id, text.c_str());
}

int GetDlgItemInt(Dialog* dialog, int id, bool* ok, bool is_signed) {
  // Cleared first, so each early return reports failure. The returned 0 alone cannot tell a
  // failure from a real zero.
  if (ok) *ok = false;
  DialogControl* control = GetDlgItem(dialog, id);
  if (!control) return 0;
  std::string text = GetWindowTextA(control);
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return 0;
  text = text.substr(first, last - first + 1);
  if (!is_signed && !text.empty() && text[0] == '-') return 0;
  long long value = 0;
  // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over by hand.
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(begin, end, value);
  // The whole trimmed text must be the number: "12a" stops early and fails, as does a value too
  // large for long long.
  if (error != std::errc() || stop != end) return 0;
  // Parsing in a wider type lets the 32-bit range be checked afterwards. An unsigned 4294967295
  // passes and comes back as -1, which the caller casts to unsigned.
  if (is_signed ? (value < INT_MIN || value > INT_MAX) : (value > UINT_MAX)) return 0;
  if (ok) *ok = true;
  return static_cast<int>(value);
}

bool CheckDlgButton(Dialog* dialog, int id, UINT check) {
  DialogControl* control = GetDlgItem(dialog, id);
  if (!control) return false;
  // True says that the control exists, not that its check state changed.
  SendMessage(control, BM_SETCHECK, check, 0);
  return true;
}

UINT IsDlgButtonChecked(Dialog* dialog, int id) {
  return static_cast<UINT>(SendMessage(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

bool CheckRadioButton(Dialog* dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) return false;
  for (const auto& control : dialog->controls) {
    // Both ends of the id range belong to the group. If `check` lies outside it, the radio buttons
    // in the range all end up unchecked. The states are written directly, without messages.
    if (control->id < first || control->id > last) continue;
    if (control->kind != ControlKind::RadioButton) continue;
    control->check = control->id == check ? BST_CHECKED : BST_UNCHECKED;
  }
  return true;
}

bool SetControlHint(DialogControl* control, const char* text) {
  if (!IsWindow(control)) return false;
  control->hint = DialogTextFromAnsi(text);
  return true;
}

std::wstring GetControlHint(DialogControl* control) {
  return IsWindow(control) ? control->hint : std::wstring();
}

void SetHintSettingsSource(HintSettings (*source)()) { hint_source = source; }

HintSettings CurrentHintSettings() { return hint_source ? hint_source() : HintSettings{}; }

bool SetDlgItemImage(Dialog* dialog, int id, int width, int height, const uint8_t* rgba) {
  DialogControl* control = GetDlgItem(dialog, id);
  if (!control) return false;
  if (!rgba) {
    // Null pixels remove the picture. Serial 0 marks that state, as the numbers handed out below
    // start at 1.
    control->picture = {};
    control->picture_serial = 0;
    return true;
  }
  // A refused size leaves the earlier picture in place.
  if (width < 1 || height < 1 || width > kMaxControlImageSide || height > kMaxControlImageSide) return false;
  // One counter serves all controls, so each picture set gets a new number, even when its pixels
  // are the same as before.
  static uint64_t serial = 0;
  // Four bytes per pixel, without row padding: a 16 by 16 image needs 1024 readable bytes at
  // `rgba`. Widening before the multiplication keeps the product out of int.
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  control->picture.width = width;
  control->picture.height = height;
  control->picture.rgba.assign(rgba, rgba + size);
  control->picture_serial = ++serial;
  return true;
}

bool GetDlgItemImage(Dialog* dialog, int id, ControlImage* image) {
  DialogControl* control = GetDlgItem(dialog, id);
  if (!control || control->picture.rgba.empty()) return false;
  // A caller may pass null to ask only whether there is a picture.
  if (image) *image = control->picture;
  return true;
}

bool GetTextExtentPoint32A(DialogControl* control, const char* text, int length, TextSize* size) {
  if (!IsWindow(control) || !size || length < 0 || (!text && length > 0)) return false;
  const int height = EffectiveFontHeight(*control);
  long long halves = 0;
  long long fulls = 0;
  for (int i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A lead byte takes the next byte with it as one full-width character. As the last byte of the
    // given length it has no partner and counts as half.
    if (IsLeadByte(byte) && i + 1 < length) {
      ++fulls;
      ++i;
    } else {
      ++halves;
    }
  }
  // A half-width character is half the font height wide and a full-width one is the whole height.
  // The halves are summed before rounding up: at height 13, three halves and one full give (39 +
  // 1) / 2 + 13 = 33.
  const long long width = (halves * height + 1) / 2 + fulls * height;
  size->cx = static_cast<int>(std::min<long long>(width, INT_MAX));
  size->cy = height;
  return true;
}

int GetScrollBarSize() { return 17; }

}  // namespace platform::win
