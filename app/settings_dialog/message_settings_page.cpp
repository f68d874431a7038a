/*
 * Runs the message settings page and its two modal dialogs, the font chooser and the vertical
 * position dialog. Sliders and the density field change the global settings at once, and a density
 * change redraws the game window; check boxes are read back when the page is destroyed, which is
 * also when the page's values are written. The dialogs store their own results on OK, call
 * LoadMessageFont to put them into effect, and the page then refreshes its font display. Working
 * state sits in function-local statics, so the code counts on one open instance of each dialog.
 */
#include "app/settings_dialog/message_settings_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>


#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/settings_dialog/font_position_preview.h"
#include "app/frame/frame_driver.h"
#include "app/settings/settings.h"
#include "app/settings_dialog/settings_dialog.h"
#include "app/window/content_rect.h"
#include "script/message_window/scenario_status.h"
#include "device/text/message_font.h"
#include "platform/codepage/codepage.h"
#include "platform/text/font_list.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "vlib/registry_settings.h"
#include "vlib/text/text_helpers.h"

#include "app/settings_dialog/window_names.h"

namespace {

constexpr int kDensityBar = 1325;
constexpr int kDensityField = 1251;
constexpr int kDensityPicture = 1360;
constexpr int kButtonHideBox = 1264;
constexpr int kTextSpeedBar = 1253;
constexpr int kSampleField = 1255;
constexpr int kFontFaceField = 1340;
constexpr int kFontButton = 1339;
constexpr int kPositionButton = 1347;
constexpr int kPositionText = 1348;
constexpr int kSkipUnseenBox = 1257;
constexpr int kSkipLowCancelBox = 1258;
constexpr int kAutoSpeedText = 1259;
constexpr int kAutoSpeedBar = 1260;
constexpr int kNoVoiceSkipBox = 1261;
constexpr int kRubyBox = 1262;
constexpr int kReadColourBox = 1263;
constexpr int kMessageResetButton = 1265;
constexpr uintptr_t kSampleTimer = 3;
constexpr UINT kSamplePeriodMs = 10;

constexpr const wchar_t* kMessageKey = kMainSettingsKey;
constexpr uint32_t kDefaultWndColor = 0x99FFFFFF;
// "MessageFont" is a 60-byte font description; the face name sits at offset 28 (32 bytes).
constexpr size_t kFaceOffset = 28;
constexpr size_t kFaceSize = 32;

struct AutoSpeed {
  const char* label;
  int interval;
  int unit;
};
// Rows must stay in order of falling `unit`, because AutoSpeedIndex returns the first row that is
// not above the given value. The row number is also the slider position, so the slider's range of
// 0 to 4 depends on the number of rows.
constexpr AutoSpeed kAutoSpeeds[] = {
    {"鈍速", 2000, 100}, {"低速", 1500, 80}, {"普通", 1000, 60}, {"高速", 700, 35}, {"超速", 300, 10},
};
constexpr int kNormalSpeed = 2;

// Seconds per character for text speeds 0 to 12; the scenario text uses the same table.
constexpr double kCharDelays[] = {0.115, 0.095, 0.08, 0.065, 0.05, 0.04, 0.03, 0.02, 0.015, 0.01, 0.005, 0.0025, 0.0};
constexpr const char* kSampleText = "メッセージ表示のサンプルです。";
// ShowSample cuts the text at `shown * 2` bytes. A replacement text must therefore stay purely
// double-byte, and this count must follow it, or a character would be cut in half.
constexpr int kSampleChars = 15;  // all double-byte

// The ids repeat the control constants above as plain numbers, so the two have to change together.
const HintEntry kMessageHints[] = {
    {1257, "早送りモードの時、まだ読んでいないメッセージも早送りします。\r\nCtrlキーを押している時は、この設定にかかわらず早送りします。"},
    {1258, "早送りモードをできるだけ解除しないようにします。"},
    {1262, "難しい漢字にルビを振ります。\r\n次のメッセージから有効になります。"},
    {1253, "メッセージの表示速度を調整します。"},
    {1260, "自動送りモードの時、次のメッセージへ進める速さを調整します。"},
    {1261, "自動送りモードの時、音声のないメッセージを読み飛ばします。"},
    {1325, "メッセージウィンドウの背景の濃さを調整します。"},
    {1251, "メッセージウィンドウの背景の濃さを調整します。"},
    {1265, ""},
    {1263, "既に読んだことのあるメッセージを、いつもと違う色で表示します。\r\n次のメッセージから有効になります。"},
    {1264, "メッセージウィンドウのボタンを、使っていないときに隠します。"},
    {1339, "メッセージウィンドウに表示する文字のフォントを変更します。\r\n表示する高さがおかしい場合、『縦方向の位置』を調整してください。\r\n"
           "次のメッセージから有効になります。"},
    {1347, "メッセージウィンドウに表示する文字の縦方向の位置を調整します。\r\n次のメッセージから有効になります。"},
    kCloseHint,
};

// Outlives the page: `previous_tick` and `ticked` carry over from one opening to the next, while
// OnMessageInit resets the colour and the sample's progress.
struct MessagePageState {
  WndColorHsvRecord colour{};  // the working copy
  int shown = -1;              // sample characters shown; -1 restarts
  double accumulated = 0.0;
  uint32_t previous_tick = 0;
  bool ticked = false;  // the process's first tick counts no time
};

MessagePageState& MessageState() {
  static MessagePageState state;
  return state;
}

void SetMessageCheck(Dialog* page, int id, int on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
int MessageChecked(Dialog* page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0; }

void ShowAutoSpeedLabel(Dialog* page, int row) {
  char text[64];
  std::snprintf(text, sizeof text, "速度(%s)", kAutoSpeeds[row].label);
  SetDlgItemTextA(page, kAutoSpeedText, text);
}

void ShowFont(Dialog* page) {
  const std::string face = MessageFontFace();
  SetDlgItemTextA(page, kFontFaceField, face.c_str());
  SetDlgItemInt(page, kPositionText, static_cast<int>(GetFontVerticalAdjust(face.c_str(), true) * 100.0f), true);
}

// The game window shows the new colour behind the dialog at once.
void ApplyColour() {
  // The HSV record is the source and WndColor is derived from it; both must be set before the
  // window colour is applied and the frame is drawn.
  WndColorHSV = MessageState().colour;
  WndColor = HsvToArgb(WndColorHSV);
  ApplyMessageWindowColor();
  RunFrameNow(false);
}

// Both the slider and the number field end up here, and this brings the two into line. Typing 300
// gives 255 in the slider, in the field and in the colour.
void SetDensity(Dialog* page, int value) {
  value = std::clamp(value, 0, 255);
  DialogControl* bar = GetDlgItem(page, kDensityBar);
  if (!bar) return;
  SendMessage(bar, TBM_SETPOS, 1, value);
  bool ok = false;
  const int shown = GetDlgItemInt(page, kDensityField, &ok, false);
  // The field is rewritten only if it differs. That leaves a number being typed undisturbed, and
  // it ends the round trip when the rewrite raises EN_CHANGE and calls this function again with
  // the same value.
  if (!ok || shown != value) {
    SetDlgItemInt(page, kDensityField, value, false);
    SendDlgItemMessageA(page, kDensityField, EM_SETSEL, static_cast<WPARAM>(-1), -1);
  }
  MessagePageState& state = MessageState();
  // Redrawing the game frame is left out when the density has not really changed, as when
  // SetControls fills the field.
  if (state.colour.alpha != value) {
    state.colour.alpha = value;
    ApplyColour();
  }
}

void ShowSample(Dialog* page) {
  const int shown = std::clamp(MessageState().shown, 0, kSampleChars);
  const std::string text(kSampleText, static_cast<size_t>(shown) * 2);
  SetDlgItemTextA(page, kSampleField, text.c_str());
}

// Turns elapsed time into characters and carries the remainder over. At speed 8 (0.015 s), a tick
// of 40 ms shows two characters and leaves 10 ms for the next. The timer's period therefore
// affects smoothness, not speed.
void TickSample(Dialog* page) {
  MessagePageState& state = MessageState();
  const uint32_t now = GetTickCount();
  // Unsigned 32-bit subtraction stays right when the tick counter wraps round to zero.
  const double elapsed = state.ticked ? static_cast<uint32_t>(now - state.previous_tick) / 1000.0 : 0.0;
  state.ticked = true;
  state.previous_tick = now;
  const double delay = kCharDelays[std::clamp(TextSpeed, 0, 12)];
  if (delay == 0.0) {
    state.shown = kSampleChars;
  } else if (state.shown < 0) {
    // A restart discards this tick's elapsed time. After reopening the page, that time spans the
    // whole period the page was closed and would otherwise fill the sample at once.
    state.shown = 0;
  } else {
    state.accumulated += elapsed;
    while (state.shown < kSampleChars && state.accumulated >= delay) {
      state.accumulated -= delay;
      ++state.shown;
    }
    // The complete text stays for half a second, counted in the same accumulator, before the
    // sample starts again from nothing.
    if (state.shown >= kSampleChars && state.accumulated >= 0.5) {
      state.accumulated -= 0.5;
      state.shown = 0;
    }
  }
  ShowSample(page);
}

// Copies the settings into the controls. The density comes from the working copy, not from
// WndColorHSV, so callers must set MessageState().colour first.
void SetControls(Dialog* page) {
  SendDlgItemMessageA(page, kDensityBar, TBM_SETPOS, 1, MessageState().colour.alpha);
  SetDlgItemInt(page, kDensityField, MessageState().colour.alpha, false);
  SetMessageCheck(page, kButtonHideBox, MsgBtnAutoHide);
  SetMessageCheck(page, kSkipUnseenBox, MsgSkipUnseen);
  SetMessageCheck(page, kSkipLowCancelBox, MsgSkipLowCancel);
  SetMessageCheck(page, kNoVoiceSkipBox, MsgAutoNoVoiceToSkip);
  SetMessageCheck(page, kRubyBox, MsgUseRuby);
  SetMessageCheck(page, kReadColourBox, MsgAlreadyColor);
  SendDlgItemMessageA(page, kTextSpeedBar, TBM_SETPOS, 1, TextSpeed);
  // The stored unit need not match a row, so the slider shows the row that AutoSpeedIndex picks
  // for it; the stored value itself is left alone.
  const int row = AutoSpeedIndex(MsgAutoUnit);
  SendDlgItemMessageA(page, kAutoSpeedBar, TBM_SETPOS, 1, row);
  ShowAutoSpeedLabel(page, row);
}

// Gives the picture the slider's width and scales its height to match, rounding to the nearest
// pixel: a 200 x 15 picture beside a 300 wide slider becomes 300 x 23.
void FitPicture(Dialog* page) {
  DialogControl* picture = GetDlgItem(page, kDensityPicture);
  RECT bar{};
  RECT own{};
  if (!picture || !GetControlRect(GetDlgItem(page, kDensityBar), &bar) || !GetControlRect(picture, &own)) return;
  const int width = bar.right - bar.left;
  const int oldWidth = own.right - own.left;
  // Also keeps a picture of zero width out of the division below.
  if (width == oldWidth || oldWidth <= 0) return;
  const int height = static_cast<int>((own.bottom - own.top) * static_cast<double>(width) / oldWidth + 0.5);
  SetWindowPos(picture, 0, 0, width, height, SWP_NOMOVE);
}

void OnMessageInit(Dialog* page) {
  InitSettingsPage(page, kMessageHints);
  MessagePageState& state = MessageState();
  state.colour = WndColorHSV;
  // Ranges must be set before SetControls sends positions: a trackbar limits a position to its
  // range, which starts out as 0 to 100, so a density of 153 would be lost.
  SendDlgItemMessageA(page, kDensityBar, TBM_SETRANGE, 1, MAKELPARAM(0, 255));
  SendDlgItemMessageA(page, kDensityField, EM_LIMITTEXT, 3, 0);
  SendDlgItemMessageA(page, kTextSpeedBar, TBM_SETRANGE, 1, MAKELPARAM(0, 12));
  SendDlgItemMessageA(page, kTextSpeedBar, TBM_SETTICFREQ, 1, 0);
  SendDlgItemMessageA(page, kAutoSpeedBar, TBM_SETRANGE, 1, MAKELPARAM(0, 4));
  SendDlgItemMessageA(page, kAutoSpeedBar, TBM_SETTICFREQ, 1, 0);
  SetControls(page);
  state.shown = -1;
  state.accumulated = 0.0;
  TickSample(page);
  SetTimer(page, kSampleTimer, kSamplePeriodMs);
  ShowFont(page);
  FitPicture(page);
}

void OnMessageScroll(Dialog* page, DialogControl* bar) {
  // The position is asked of the control itself, so this works the same whatever kind of scroll
  // message arrived.
  const int position = static_cast<int>(SendMessage(bar, TBM_GETPOS, 0, 0));
  switch (GetDlgCtrlID(bar)) {
    case kTextSpeedBar:
      TextSpeed = position;
      break;
    case kAutoSpeedBar: {
      const int row = std::clamp(position, 0, 4);
      // Unit and interval come from the same row and are set together, because AutoSpeedIndex
      // finds the row again from the unit alone.
      MsgAutoUnit = kAutoSpeeds[row].unit;
      MsgAutoInterval = kAutoSpeeds[row].interval;
      ShowAutoSpeedLabel(page, row);
      break;
    }
    case kDensityBar:
      SetDensity(page, position);
      break;
    default:
      break;
  }
}

void OnMessageReset(Dialog* page) {
  if (!ConfirmPageReset()) return;
  // The constant is assigned directly instead of being converted from the HSV value, so the
  // comparison with the default in OnMessageDestroy matches exactly.
  WndColor = kDefaultWndColor;
  WndColorHSV = kDefaultWndColorHSV;
  MessageState().colour = WndColorHSV;
  ApplyMessageWindowColor();
  RunFrameNow(false);
  MsgUseRuby = 1;
  MsgSkipUnseen = MsgSkipLowCancel = MsgAutoNoVoiceToSkip = MsgAlreadyColor = MsgBtnAutoHide = 0;
  TextSpeed = 8;
  MsgAutoUnit = kAutoSpeeds[kNormalSpeed].unit;
  MsgAutoInterval = kAutoSpeeds[kNormalSpeed].interval;
  // The check boxes have to show the reset values, since OnMessageDestroy reads them back over the
  // globals.
  SetControls(page);
  DeleteSetting(SettingsRoot::User, kMessageKey, "MessageFont");
  // The flag must be cleared before LoadMessageFont, which chooses between the stored and the
  // default font by it. The vertical positions saved by the position dialog are not part of this
  // reset.
  MessageFontStored = false;
  LoadMessageFont();
  ShowFont(page);
  for (const char* name : {"MsgSkipUnseen", "MsgSkipLowCancel", "MsgUseRuby", "TextSpeed", "MsgAutoInterval",
                           "MsgAutoUnit", "MsgAutoNoVoiceToSkip", "MsgAlreadyColor", "MsgBtnAutoHide", "WndColor",
                           "WndColorHSV"}) {
    DeleteSetting(SettingsRoot::User, kMessageKey, name);
  }
}

// At WM_DESTROY the child controls still exist, so their states can be read here. Settings go out
// through WriteSettingUnlessDefault, and the defaults given must stay equal to those
// OnMessageReset assigns.
void OnMessageDestroy(Dialog* page) {
  KillTimer(page, kSampleTimer);
  MsgBtnAutoHide = MessageChecked(page, kButtonHideBox);
  MsgSkipUnseen = MessageChecked(page, kSkipUnseenBox);
  MsgSkipLowCancel = MessageChecked(page, kSkipLowCancelBox);
  MsgAutoNoVoiceToSkip = MessageChecked(page, kNoVoiceSkipBox);
  MsgUseRuby = MessageChecked(page, kRubyBox);
  MsgAlreadyColor = MessageChecked(page, kReadColourBox);
  WriteSettingUnlessDefault(MsgSkipUnseen, 0, kMessageKey, "MsgSkipUnseen");
  WriteSettingUnlessDefault(MsgSkipLowCancel, 0, kMessageKey, "MsgSkipLowCancel");
  WriteSettingUnlessDefault(MsgUseRuby, 1, kMessageKey, "MsgUseRuby");
  WriteSettingUnlessDefault(TextSpeed, 8, kMessageKey, "TextSpeed");
  WriteSettingUnlessDefault(MsgAutoInterval, 1000, kMessageKey, "MsgAutoInterval");
  WriteSettingUnlessDefault(MsgAutoUnit, 60, kMessageKey, "MsgAutoUnit");
  WriteSettingUnlessDefault(MsgAutoNoVoiceToSkip, 0, kMessageKey, "MsgAutoNoVoiceToSkip");
  WriteSettingUnlessDefault(MsgAlreadyColor, 0, kMessageKey, "MsgAlreadyColor");
  WriteSettingUnlessDefault(MsgBtnAutoHide, 0, kMessageKey, "MsgBtnAutoHide");
  WriteSettingUnlessDefault(static_cast<int>(WndColor), static_cast<int>(kDefaultWndColor), kMessageKey, "WndColor");
  WriteWndColorHSV();
}

// ---- font chooser ---------------------------------------------------------------------------------

constexpr int kFaceBox = 1001;
constexpr int kStyleBox = 1002;
constexpr int kSizeBox = 1003;
constexpr int kMessageDefaultWeight = 400;
constexpr int kChooserFontHeight = 22;
constexpr UINT kChooserStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER;

constexpr DialogItemTemplate kChooserItems[] = {
    {.id = -1, .kind = ControlKind::Static, .text = "フォント名", .x = 7, .y = 9, .cx = 50, .cy = 8},
    {.id = kFaceBox, .kind = ControlKind::ComboBox, .x = 60, .y = 7, .cx = 150, .cy = 120, .style = WS_VSCROLL | WS_TABSTOP},
    {.id = -1, .kind = ControlKind::Static, .text = "スタイル", .x = 7, .y = 27, .cx = 50, .cy = 8},
    {.id = kStyleBox, .kind = ControlKind::ComboBox, .x = 60, .y = 25, .cx = 150, .cy = 80, .style = WS_TABSTOP},
    {.id = -1, .kind = ControlKind::Static, .text = "サイズ", .x = 7, .y = 45, .cx = 50, .cy = 8},
    {.id = kSizeBox, .kind = ControlKind::ComboBox, .x = 60, .y = 43, .cx = 40, .cy = 40, .style = WS_DISABLED},
    {.id = IDOK, .kind = ControlKind::DefPushButton, .text = "OK", .x = 106, .y = 64, .cx = 50, .cy = 14, .style = WS_TABSTOP},
    {.id = IDCANCEL, .kind = ControlKind::PushButton, .text = "キャンセル", .x = 160, .y = 64, .cx = 50, .cy = 14,
     .style = WS_TABSTOP},
};
const DialogTemplate kChooserLayout{.id = 0, .caption = "フォント", .font_face = "メイリオ", .font_points = 9, .cx = 217,
                                    .cy = 85, .style = kChooserStyle, .items = kChooserItems};

// The list behind the face box. An item's index in the box is used as the index into `families`,
// so the box must keep the order of insertion and must not sort.
struct ChooserState {
  std::vector<MessageFontFamily> families;
};

ChooserState& Chooser() {
  static ChooserState state;
  return state;
}

std::string ToCodePage932(const char* utf8) {
  std::string text;
  // A failed conversion gives an empty string, which ListJapaneseFontFaces takes as a reason to
  // skip the entry.
  if (!platform::codepage::from_wide(platform::codepage::utf8_to_wide(utf8), 932, text)) return {};
  return text;
}

bool IsSlanted(const std::string& style) {
  for (const char* word : {"斜体", "イタリック", "italic", "Italic", "ITALIC", "oblique", "Oblique", "OBLIQUE"}) {
    if (style.find(word) != std::string::npos) return true;
  }
  return false;
}

int CurrentWeight() {
  if (!MessageFontStored) return kMessageDefaultWeight;
  int32_t weight = 0;
  // Offset 16 is the fifth 32-bit field of the record, where StoreMessageFontChoice puts the
  // weight. It is copied out because a byte array need not be aligned for an int.
  std::memcpy(&weight, MessageFont + 16, sizeof weight);
  return weight;
}

// Fills the style box for the chosen face, keeping the style of `weight` when it has one.
void FillStyles(Dialog* dialog, int weight) {
  SendDlgItemMessageA(dialog, kStyleBox, CB_RESETCONTENT, 0, 0);
  const LRESULT face = SendDlgItemMessageA(dialog, kFaceBox, CB_GETCURSEL, 0, 0);
  const auto& families = Chooser().families;
  if (face < 0 || static_cast<size_t>(face) >= families.size()) return;
  int best = 0;
  int bestDistance = INT32_MAX;
  const auto& styles = families[static_cast<size_t>(face)].styles;
  for (size_t i = 0; i < styles.size(); ++i) {
    SendDlgItemMessageA(dialog, kStyleBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(styles[i].name.c_str()));
    const int distance = std::abs(styles[i].weight - weight);
    // The strict comparison keeps the first of two equally near styles. Since styles are sorted by
    // weight, a wanted 400 between 300 and 500 selects 300.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  SendDlgItemMessageA(dialog, kStyleBox, CB_SETCURSEL, static_cast<WPARAM>(best), 0);
}

void OnChooserInit(Dialog* dialog) {
  ChooserState& state = Chooser();
  // Listed afresh at each opening, before the box is filled, so that box and list describe the
  // same fonts.
  state.families = ListJapaneseFontFaces();
  const std::string current = MessageFontFace();
  for (size_t i = 0; i < state.families.size(); ++i) {
    SendDlgItemMessageA(dialog, kFaceBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(state.families[i].face.c_str()));
    if (state.families[i].face == current) SendDlgItemMessageA(dialog, kFaceBox, CB_SETCURSEL, i, 0);
  }
  // The font in use may no longer be installed or may have been filtered out of the list; the
  // first face is then chosen so that OK has something to store.
  if (SendDlgItemMessageA(dialog, kFaceBox, CB_GETCURSEL, 0, 0) < 0 && !state.families.empty()) {
    SendDlgItemMessageA(dialog, kFaceBox, CB_SETCURSEL, 0, 0);
  }
  FitComboDropWidth(GetDlgItem(dialog, kFaceBox));
  // Needs the face selection made above, because FillStyles reads it from the box.
  FillStyles(dialog, CurrentWeight());
  const std::string size = std::to_string(kChooserFontHeight);
  // The one size offered is the height StoreMessageFontChoice writes, so the box is disabled and
  // OnChooserOk does not read it.
  SendDlgItemMessageA(dialog, kSizeBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size.c_str()));
  SendDlgItemMessageA(dialog, kSizeBox, CB_SETCURSEL, 0, 0);
}

void OnChooserOk(Dialog* dialog) {
  const auto& families = Chooser().families;
  const LRESULT face = SendDlgItemMessageA(dialog, kFaceBox, CB_GETCURSEL, 0, 0);
  const LRESULT style = SendDlgItemMessageA(dialog, kStyleBox, CB_GETCURSEL, 0, 0);
  // With no usable selection, as with an empty font list, the dialog closes with 0 and the stored
  // font remains.
  if (face < 0 || static_cast<size_t>(face) >= families.size()) {
    EndDialog(dialog, 0);
    return;
  }
  const MessageFontFamily& family = families[static_cast<size_t>(face)];
  const int weight = style >= 0 && static_cast<size_t>(style) < family.styles.size()
                         ? family.styles[static_cast<size_t>(style)].weight
                         : kMessageDefaultWeight;
  // Stored before the dialog ends, because the page reads the new face as soon as it sees the
  // result 1.
  StoreMessageFontChoice(family.face, weight);
  EndDialog(dialog, 1);
}

INT_PTR FontChooserProc(Dialog* dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnChooserInit(dialog);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kFaceBox:
          // Changing the face goes back to the weight of the font in use, not to the style last
          // picked in this dialog.
          if (HIWORD(wparam) == CBN_SELCHANGE) FillStyles(dialog, CurrentWeight());
          return 1;
        case IDOK:
          OnChooserOk(dialog);
          return 1;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

// ---- vertical position dialog -------------------------------------------------------------------

constexpr int kPositionField = 1341;
constexpr int kPositionUpDown = 1342;
constexpr int kStandardButton = 1344;
constexpr int kPreview = 1345;
constexpr int kDefaultFaceText = 1346;
constexpr int kCurrentFaceField = 1268;
constexpr int kPreviewBaseWidth = 427;
constexpr const wchar_t* kFontAdjustKey = L"v1_font";

const HintEntry kPositionHints[] = {
    {1341, "メッセージウィンドウに表示する文字の縦方向の位置を調整します。\r\n次のメッセージから有効になります。"},
    {1342, "メッセージウィンドウに表示する文字の縦方向の位置を調整します。\r\n次のメッセージから有効になります。"},
    {1344, "メッセージウィンドウに表示する文字の縦方向の位置を標準設定に戻します。"},
};

// The last content of the position field that passed IsPositionText. OnPositionInit fills it and
// OnPositionEdited falls back on it.
std::string& LastValidText() {
  static std::string text;
  return text;
}

// An optional minus sign followed by digits, or nothing.
bool IsPositionText(const std::string& text) {
  size_t i = text.starts_with('-') ? 1 : 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Positions are shown in hundredths of the font height. The `false` here, against `true` where the
// value in force is wanted, gives the figure OnPositionOk compares with to see whether the face
// needs an entry of its own.
int BuiltInPosition(const std::string& face) { return static_cast<int>(GetFontVerticalAdjust(face.c_str(), false) * 100.0f); }

void MoveRight(Dialog* dialog, int id, int by) {
  RECT rect{};
  DialogControl* control = GetDlgItem(dialog, id);
  if (control && GetControlRect(control, &rect)) SetWindowPos(control, rect.left + by, rect.top, 0, 0, SWP_NOSIZE);
}

// The current face with the ratio being typed, beside the default face with its own ratio.
void DrawPreview(Dialog* dialog) {
  RECT rect{};
  if (!GetControlRect(GetDlgItem(dialog, kPreview), &rect)) return;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // The second half keeps the picture within the largest side a control image may have.
  if (width <= 0 || height <= 0 || width > kMaxControlImageSide || height > kMaxControlImageSide) return;
  bool ok = false;
  const int number = GetDlgItemInt(dialog, kPositionField, &ok, true);
  // While the field holds no number, as with a lone "-", the sample is drawn unshifted. A typed 25
  // shifts it down by a quarter of the font height.
  const PreviewSample current{MessageFontFace(), CurrentWeight(), ok ? static_cast<float>(number) / 100.0f : 0.0f};
  const PreviewSample standard{DefaultMessageFontFace(), kMessageDefaultWeight,
                               GetFontVerticalAdjust(DefaultMessageFontFace(), true)};
  const int fontHeight =
      PreviewFontHeight(ComputeBaseFontHeight(ScreenWidth, ScreenHeight), GetDialogDpiScale(dialog));
  const std::vector<uint8_t> pixels = RenderFontPositionPreview(width, height, fontHeight, current, standard);
  SetDlgItemImage(dialog, kPreview, width, height, pixels.data());
}

void OnPositionInit(Dialog* dialog) {
  const std::string face = MessageFontFace();
  const double scale = std::min(ScreenWidth / 1280.0, ScreenHeight / 720.0);
  const int wanted = static_cast<int>(kPreviewBaseWidth * scale);
  RECT preview{};
  DialogControl* previewControl = GetDlgItem(dialog, kPreview);
  if (previewControl && GetControlRect(previewControl, &preview) && wanted > preview.right - preview.left) {
    const int grow = wanted - (preview.right - preview.left);
    RECT window{};
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, 0, 0, window.right - window.left + grow, window.bottom - window.top, SWP_NOMOVE);
    SetWindowPos(previewControl, 0, 0, wanted, preview.bottom - preview.top, SWP_NOMOVE);
    for (int id : {kDefaultFaceText, IDOK, IDCANCEL}) MoveRight(dialog, id, grow);
  }
  SetDlgItemTextA(dialog, kCurrentFaceField, face.c_str());
  SetDlgItemTextA(dialog, kDefaultFaceText, DefaultMessageFontFace());
  // The up arrow lowers the number.
  SendDlgItemMessageA(dialog, kPositionUpDown, UDM_SETRANGE32, 999, -999);
  SendDlgItemMessageA(dialog, kPositionField, EM_LIMITTEXT, 3, 0);
  SetDlgItemInt(dialog, kPositionField, static_cast<int>(GetFontVerticalAdjust(face.c_str(), true) * 100.0f), true);
  // Read back from the field, so that the fallback text is exactly what the user sees first.
  LastValidText() = GetDlgItemTextA(dialog, kPositionField);
  AttachHints(dialog, kPositionHints);
  // Comes last because it takes the preview's final size and the number in the field.
  DrawPreview(dialog);
}

void OnPositionEdited(Dialog* dialog) {
  const std::string text = GetDlgItemTextA(dialog, kPositionField);
  if (IsPositionText(text)) {
    LastValidText() = text;
  } else {
    // Writing the old text back may raise EN_CHANGE again; that text passes the check, so the
    // second call does not come here and the exchange ends.
    SetDlgItemTextA(dialog, kPositionField, LastValidText().c_str());
    const int caret = std::max(0, static_cast<int>(LastValidText().size()) - 1);
    SendDlgItemMessageA(dialog, kPositionField, EM_SETSEL, static_cast<WPARAM>(caret), caret);
  }
  DrawPreview(dialog);
}

void OnPositionOk(Dialog* dialog) {
  bool ok = false;
  const int number = std::clamp(GetDlgItemInt(dialog, kPositionField, &ok, true), -999, 999);
  // A field without a number leaves the dialog open and stores nothing.
  if (!ok) return;
  const std::string face = MessageFontFace();
  // A position equal to the built-in one removes the face's entry instead of storing a copy, so
  // the face goes back to following the built-in value.
  if (number == BuiltInPosition(face)) {
    DeleteSettingValue(kFontAdjustKey, kCommonSettingsRoot, face.c_str());
  } else {
    const float ratio = static_cast<float>(number) / 100.0f;
    // The value holds the four bytes of the float under a DWORD type: 25 becomes 0.25, stored as
    // 0x3E800000. A reader has to reinterpret the bits, not convert the integer.
    WriteSetting(kFontAdjustKey, kCommonSettingsRoot, face.c_str(), REG_DWORD, &ratio, sizeof ratio);
  }
  // Rebuilds the font after the adjustment has been written, not before.
  LoadMessageFont();
  EndDialog(dialog, 1);
}

}  // namespace

std::string MessageFontFace() {
  if (!MessageFontStored) return DefaultMessageFontFace();
  const char* face = reinterpret_cast<const char*>(MessageFont + kFaceOffset);
  // The length is bounded by the field, so a name that fills its 32 bytes without a terminator
  // does not run past the record.
  return std::string(face, strnlen(face, kFaceSize));
}

// Groups the installed upright faces by family name. The map joins entries of the same family and
// returns them ordered by the bytes of their code page 932 names, so names in ASCII come before
// Japanese ones.
std::vector<MessageFontFamily> ListJapaneseFontFaces() {
  std::map<std::string, MessageFontFamily> byFace;
  for (const platform::text::InstalledFace& installed : platform::text::ListInstalledFaces("ja")) {
    const std::string face = ToCodePage932(installed.family.c_str());
    // A face name must fit the font description's 32 bytes with its terminator.
    if (face.empty() || face.size() >= kFaceSize || !installed.upright) continue;
    const std::string styleName = ToCodePage932(installed.style.c_str());
    if (styleName.empty() || IsSlanted(styleName)) continue;
    // The entry is created after the checks above, so a family with nothing but unusable styles
    // does not appear, and every listed family has at least one style.
    MessageFontFamily& entry = byFace[face];
    entry.face = face;
    const bool known = std::any_of(entry.styles.begin(), entry.styles.end(),
                                   [&](const MessageFontStyle& s) { return s.name == styleName; });
    // Of several styles with the same name the first keeps its weight, as the user could not tell
    // them apart in the box.
    if (!known) entry.styles.push_back({styleName, installed.weight});
  }
  std::vector<MessageFontFamily> result;
  for (auto& [face, family] : byFace) {
    // FillStyles depends on this order for its choice between equally near weights.
    std::sort(family.styles.begin(), family.styles.end(),
              [](const MessageFontStyle& a, const MessageFontStyle& b) { return a.weight < b.weight; });
    result.push_back(std::move(family));
  }
  return result;
}

// The font description: height, width, escapement, orientation and weight (5 x int32), italic,
// underline, strike-out, character set, output precision, clip precision, quality, pitch and
// family (8 bytes), then the face name (32 bytes).
void StoreMessageFontChoice(const std::string& face, int weight) {
  // Choosing the default font removes the stored record instead of saving a copy, which leaves
  // MessageFontStored false and the program on its default.
  if (face == DefaultMessageFontFace() && weight == DefaultMessageFont.logFont.lfWeight) {
    DeleteSetting(SettingsRoot::User, kMessageKey, "MessageFont");
    MessageFontStored = false;
  } else {
    // The record starts as zeros, so the fields not set below stay zero and the face name, copied
    // up to 31 bytes, ends with a terminator.
    uint8_t record[kMessageFontSize] = {};
    const int32_t height = kChooserFontHeight;
    const int32_t storedWeight = weight;
    std::memcpy(record, &height, sizeof height);
    std::memcpy(record + 16, &storedWeight, sizeof storedWeight);
    record[23] = 128;  // the Japanese character set
    std::memcpy(record + kFaceOffset, face.data(), std::min(face.size(), kFaceSize - 1));
    std::memcpy(MessageFont, record, sizeof record);
    // The global record and this flag change together, before LoadMessageFont reads them;
    // CurrentWeight and MessageFontFace go by the same pair.
    MessageFontStored = true;
    WriteSettingBinary(record, sizeof record, kMessageKey, "MessageFont");
  }
  LoadMessageFont();
}

// Must be called after a change to MessageFont or MessageFontStored; the rest of the program works
// with the record built here. A null source selects the default font.
void LoadMessageFont() {
  MessageFontRecord = BuildMessageFontRecord(MessageFontStored ? MessageFont : nullptr, sizeof MessageFont,
                                             DefaultMessageFont);
  ApplyMessageFont();
}

// Returns the first row whose unit is not above the given one: 70 passes over 100 and 80 and gives
// row 2 (60). A value below 10 matches no row and falls back to the normal speed.
int AutoSpeedIndex(int unit) {
  for (int row = 0; row < static_cast<int>(std::size(kAutoSpeeds)); ++row) {
    if (kAutoSpeeds[row].unit <= unit) return row;
  }
  return kNormalSpeed;
}

INT_PTR MessagePageProc(Dialog* page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnMessageInit(page);
      return 1;
    case WM_TIMER:
      if (wparam == kSampleTimer) TickSample(page);
      return 1;
    case WM_HSCROLL:
      OnMessageScroll(page, reinterpret_cast<DialogControl*>(lparam));
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kDensityField:
          if (HIWORD(wparam) == EN_CHANGE) {
            bool ok = false;
            const int value = GetDlgItemInt(page, kDensityField, &ok, false);
            // An emptied field yields no number and changes nothing, so the user can clear it and
            // type a new value.
            if (ok) SetDensity(page, value);
          }
          return 1;
        case kMessageResetButton:
          OnMessageReset(page);
          return 1;
        case kPositionButton:
          // The position dialog returns 1 for OK and 2 for cancel or close, so the display is
          // refreshed in either case; after a cancel it shows the same values again. The chooser
          // below returns 1 only when it has stored a font.
          if (ShowModalDialog(kFontPositionDialogLayout, page, &FontPositionDialogProc, 0) != 0) ShowFont(page);
          return 1;
        case kFontButton:
          if (ShowModalDialog(kChooserLayout, page, &FontChooserProc, 0) == 1) ShowFont(page);
          return 1;
        default:
          return 0;
      }
    case WM_DESTROY:
      OnMessageDestroy(page);
      return 0;
    default:
      return 0;
  }
}

INT_PTR FontPositionDialogProc(Dialog* dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnPositionInit(dialog);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case kPositionField:
          if (HIWORD(wparam) == EN_CHANGE) OnPositionEdited(dialog);
          return 1;
        case kStandardButton:
          if (MessageBoxA(nullptr, "標準設定に戻しますか？", "確認", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
            // Changes the field but stores nothing; the value takes effect through OnPositionOk,
            // and cancelling still discards it.
            SetDlgItemInt(dialog, kPositionField, BuiltInPosition(MessageFontFace()), true);
          }
          return 1;
        case IDOK:
          OnPositionOk(dialog);
          return 1;
        case IDCANCEL:
          EndDialog(dialog, 2);
          return 1;
        default:
          return 0;
      }
    case WM_CLOSE:
      EndDialog(dialog, 2);
      return 1;
    case WM_DPICHANGED:
      // The sample's font height includes the dialog's scale, so the picture has to be drawn again
      // when that changes.
      DrawPreview(dialog);
      return 1;
    default:
      return 0;
  }
}

void InstallMessageSettingsPage() { SetSettingsDialogPage(kMessageSettingsTab, &kMessagePageLayout, &MessagePageProc); }
