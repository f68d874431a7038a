// The user's actions on dialogs, as the messages the dialog procedures receive.
#include "platform/win/dialog_input.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "platform/win/dialog_object.h"
#include "platform/win/message_box.h"
#include "platform/win/virtual_keys.h"

namespace platform::win {
namespace {

// A control the user can reach: alive, shown, enabled, in a dialog that has not ended.
bool Reachable(DialogControl* control) {
  // The liveness test comes first, so the fields and the owning dialog are read only through a
  // control that still exists.
  return IsWindow(control) && control->visible && control->enabled && !control->dialog->ended;
}

bool IsPushButton(const DialogControl& control) {
  return control.kind == ControlKind::PushButton || control.kind == ControlKind::DefPushButton;
}

bool IsButton(const DialogControl& control) {
  return IsPushButton(control) || control.kind == ControlKind::CheckBox ||
         control.kind == ControlKind::RadioButton;
}

void SendScroll(DialogControl& control, UINT code, int position, bool vertical) {
  // Only the two thumb codes carry a position, in the high word of wParam, and it is cut to 16
  // bits: 300 arrives as 300, -1 as 65535. With other codes the handler gets 0 there and has to
  // ask the control, which lParam identifies.
  const uint16_t shown = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION)
                             ? static_cast<uint16_t>(position)
                             : 0;
  SendMessage(control.dialog, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<uint16_t>(code), shown),
              reinterpret_cast<LPARAM>(&control));
}

// Code page 932 bytes a wide character takes.
size_t AnsiLength(wchar_t c) { return DialogTextToAnsi(std::wstring(1, c)).size(); }

// `tag` must be given in lower case, since only the text is folded. Text that ends before the tag
// does is no match.
bool StartsWithTag(const std::wstring& text, size_t at, const wchar_t* tag) {
  for (size_t i = 0; tag[i]; ++i) {
    if (at + i >= text.size() || static_cast<wchar_t>(std::towlower(text[at + i])) != tag[i]) return false;
  }
  return true;
}

// The value of href="..." inside an opening tag, or empty.
std::wstring HrefOf(const std::wstring& tag) {
  // The search runs on a lower-case copy, while the value is cut from the original so that its
  // case survives. Folding is one character for one, so offsets found in the copy fit both
  // strings.
  std::wstring lower = tag;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  const size_t key = lower.find(L"href=");
  if (key == std::wstring::npos) return L"";
  // Five is the length of `href=`. In `<a href="X1">` the key is at 3 and the quote at 8, so the
  // value runs from 9 up to the closing quote at 11, giving X1.
  size_t start = key + 5;
  if (start < tag.size() && (tag[start] == L'"' || tag[start] == L'\'')) {
    const wchar_t quote = tag[start++];
    const size_t end = tag.find(quote, start);
    return tag.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
  }
  const size_t end = tag.find_first_of(L" \t>", start);
  return tag.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

}  // namespace

bool ClickButton(DialogControl* control) {
  if (!Reachable(control) || !IsButton(*control)) return false;
  ButtonClicked(*control);
  return true;
}

bool ClickSplitArrow(DialogControl* control) {
  if (!Reachable(control) || !IsPushButton(*control)) return false;
  // The button type is a number held in the masked bits, not a flag, so it has to be compared
  // whole.
  if ((control->style & BS_TYPEMASK) != BS_SPLITBUTTON) return false;
  NMBCDROPDOWN notice;
  notice.rcButton = control->rect;
  NotifyParent(*control, &notice.hdr, BCN_DROPDOWN);
  return true;
}

bool ChooseComboItem(DialogControl* control, int index) {
  if (!Reachable(control) || control->kind != ControlKind::ComboBox) return false;
  if (index < 0 || static_cast<size_t>(index) >= control->items.size()) return false;
  // Choosing the current item succeeds without a message: true means the choice stands, not that
  // the dialog was told.
  if (control->selection == index) return true;
  // The new index is stored before the notification, so a handler that reads the selection finds
  // the item just chosen.
  control->selection = index;
  NotifyCommand(*control, CBN_SELCHANGE);
  return true;
}

bool ChooseTab(DialogControl* control, int index) {
  if (!Reachable(control) || control->kind != ControlKind::TabControl) return false;
  if (index < 0 || static_cast<size_t>(index) >= control->items.size()) return false;
  if (control->selection == index) return true;
  NMHDR changing;
  // The old tab is still selected while the dialog is asked, and a refusal leaves it that way.
  if (NotifyParent(*control, &changing, TCN_SELCHANGING) != 0) return false;
  // The handler may have destroyed the control while answering, so it is tested again before the
  // write.
  if (!IsWindow(control)) return false;
  control->selection = index;
  NMHDR changed;
  NotifyParent(*control, &changed, TCN_SELCHANGE);
  return true;
}

bool ClickLink(DialogControl* control, int index) {
  if (!Reachable(control) || control->kind != ControlKind::Link || index < 0) return false;
  // The index counts links as ParseLinkText numbers them. Plain runs have -1 and cannot match,
  // because negative indexes were refused above. The runs are copies, so a handler may change the
  // control's text during the notification.
  for (const LinkRun& run : ParseLinkText(control->text)) {
    if (run.link != index) continue;
    const std::string href = DialogTextToAnsi(run.href);
    NMLINK notice;
    notice.iLink = index;
    notice.szUrl = href.c_str();
    NotifyParent(*control, &notice.hdr, NM_CLICK);
    return true;
  }
  return false;
}

bool MoveTrackbar(DialogControl* control, int position, UINT code) {
  if (!Reachable(control) || control->kind != ControlKind::Trackbar) return false;
  // A range may run backwards, and std::clamp needs its lower bound first. With a range of 100 to
  // 0, position 130 becomes 100.
  control->position = std::clamp(position, std::min(control->range_min, control->range_max),
                                 std::max(control->range_min, control->range_max));
  SendScroll(*control, code, control->position, (control->style & TBS_VERT) != 0);
  return true;
}

bool StepUpDown(DialogControl* control, bool up) {
  if (!Reachable(control) || control->kind != ControlKind::UpDown) return false;
  DialogControl* buddy = IsWindow(control->buddy) ? control->buddy : nullptr;
  if (buddy && (control->style & UDS_SETBUDDYINT)) {
    // The buddy's text is the position the user sees; a number typed there counts.
    bool ok = false;
    const int typed = GetDlgItemInt(buddy->dialog, buddy->id, &ok, true);
    // Text that is empty or not a number leaves the stored position as the starting point.
    if (ok) control->position = std::clamp(typed, std::min(control->range_min, control->range_max),
                                           std::max(control->range_min, control->range_max));
  }
  // In a range of 0 to 10 the up arrow steps by +1; in a range of 10 to 0 it steps by -1, still
  // towards range_max.
  const int towards_high = control->range_max >= control->range_min ? 1 : -1;
  NMUPDOWN notice;
  notice.iPos = control->position;
  notice.iDelta = up ? towards_high : -towards_high;
  if (NotifyParent(*control, &notice.hdr, UDN_DELTAPOS) != 0 || !IsWindow(control)) return false;
  // The step is read back from the notice, so a handler may change it: at position 20 an iDelta
  // set to 5 asks for 25.
  SetUpDownPosition(*control, control->position + notice.iDelta);
  if (!IsWindow(control)) return false;
  SendScroll(*control, SB_THUMBPOSITION, control->position, true);
  if (IsWindow(control)) SendScroll(*control, SB_ENDSCROLL, 0, true);
  return true;
}

bool EditText(DialogControl* control, const std::wstring& text) {
  if (!Reachable(control) || control->kind != ControlKind::Edit) return false;
  if (control->style & ES_READONLY) return false;
  // The limit counts code page 932 bytes, not characters. With a limit of 5, two double-byte
  // characters fit and a third, which would make 6, does not.
  const size_t limit = static_cast<size_t>(SendMessage(control, EM_GETLIMITTEXT, 0, 0));
  std::wstring accepted;
  size_t bytes = 0;
  for (wchar_t c : text) {
    if ((control->style & ES_NUMBER) && (c < L'0' || c > L'9')) continue;
    if ((control->style & ES_MULTILINE) == 0 && (c == L'\r' || c == L'\n')) continue;
    const size_t length = AnsiLength(c);
    // Stopping here, rather than skipping, keeps a later narrow character from slipping in after
    // one that did not fit.
    if (bytes + length > limit) break;
    bytes += length;
    accepted += c;
  }
  // The filtered text is what counts: "12a" entered in an ES_NUMBER edit that holds "12" changes
  // nothing and sends nothing.
  if (accepted == control->text) return true;
  control->text = accepted;
  NotifyCommand(*control, EN_CHANGE);
  return true;
}

bool PressDialogKey(Dialog* dialog, UINT virtual_key) {
  if (!IsWindow(dialog) || dialog->ended) return false;
  int id = 0;
  if (virtual_key == VK_RETURN) {
    id = IDOK;
    // The first default button in control order wins, whatever its id.
    for (const auto& control : dialog->controls) {
      if (control->kind == ControlKind::DefPushButton) {
        id = control->id;
        break;
      }
    }
  } else if (virtual_key == VK_ESCAPE) {
    id = IDCANCEL;
  } else {
    return false;
  }
  DialogControl* control = GetDlgItem(dialog, id);
  // A missing control does not stop the key; the command then goes out with a null lParam.
  if (control && !control->enabled) return false;
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id), BN_CLICKED),
              reinterpret_cast<LPARAM>(control));
  return true;
}

bool CloseDialogBox(Dialog* dialog) {
  if (!IsWindow(dialog) || dialog->ended) return false;
  // The message only asks. The result says it was sent, not that the dialog has ended.
  SendMessage(dialog, WM_CLOSE, 0, 0);
  return true;
}

std::vector<LinkRun> ParseLinkText(const std::wstring& text) {
  std::vector<LinkRun> runs;
  int links = 0;
  LinkRun current;
  bool inside = false;
  // Empty plain runs are dropped, so text that opens with a link yields no blank run before it.
  auto flush = [&] {
    if (!current.text.empty()) runs.push_back(current);
    current = LinkRun{};
  };
  // `Go <a href="x">here</a>.` gives "Go " with link -1, "here" with link 0 and "." with link -1.
  for (size_t i = 0; i < text.size();) {
    // The character after `<a` must be a space or `>`, so a tag such as `<abbr>` stays plain text.
    // Inside a link, a second `<a` is plain text too.
    if (!inside && StartsWithTag(text, i, L"<a") &&
        (i + 2 < text.size() && (text[i + 2] == L'>' || text[i + 2] == L' '))) {
      const size_t close = text.find(L'>', i);
      if (close == std::wstring::npos) {
        current.text += text.substr(i);  // an unfinished tag is plain text
        break;
      }
      flush();
      current.link = links++;
      current.href = HrefOf(text.substr(i, close - i + 1));
      inside = true;
      i = close + 1;
      continue;
    }
    if (inside && StartsWithTag(text, i, L"</a>")) {
      // Pushed directly instead of through flush, so a link without text still gets its run and
      // keeps its number.
      runs.push_back(current);
      current = LinkRun{};
      inside = false;
      i += 4;
      continue;
    }
    current.text += text[i++];
  }
  if (inside) {
    // An unclosed link runs to the end of the text.
    runs.push_back(current);
  } else {
    flush();
  }
  return runs;
}

}  // namespace platform::win
