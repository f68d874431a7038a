/*
 * Runs one page of the settings dialog, covering the cursor, balloon help, disguises, drawing
 * options and battle options. WM_INITDIALOG fills the controls from global setting variables;
 * commands and scrolling then change many of those variables at once, while check boxes without a
 * command case are read only on WM_DESTROY, which also stores the settings. Texture filters are
 * the exception: a choice is stored immediately and the stored value is read back when the page
 * opens. The battle options have their own fill and store functions outside the anonymous
 * namespace, which the page calls as it opens and closes.
 */
#include "app/settings_dialog/other_settings_page.h"

#include <algorithm>
#include <cstdio>

#include "app/overlay/cursor_set.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/frame/frame_driver.h"
#include "app/system/machine_report.h"
#include "app/window/main_window.h"
#include "app/settings/settings.h"
#include "app/settings_dialog/settings_dialog.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/image_cache.h"

#include "app/settings_dialog/window_names.h"

namespace {

// These ids tie the code to the dialog layout. The hint tables below repeat them as bare numbers,
// so renumbering a control means changing both places.
constexpr int kAutoMoveBox = 1203;
constexpr int kSpeedLabel = 1204;
constexpr int kSpeedBar = 1205;
constexpr int kBalloonBox = 1206;
constexpr int kDelayLabel = 1207;
constexpr int kDelayBar = 1208;
constexpr int kWindowDisguiseBox = 1209;
constexpr int kFullScreenDisguiseBox = 1210;
constexpr int kCursorBox = 1211;
constexpr int kPauseBox = 1212;
constexpr int kEffectBox = 1213;
constexpr int kFilterMinBox = 1214;
constexpr int kFilterMagBox = 1215;
constexpr int kOtherResetButton = 1216;
constexpr int kUndressBox = 1318;
constexpr int kLimitCgBox = 1321;
constexpr int kShadowBox = 1330;
constexpr int kGlareBox = 1331;
constexpr int kBumpBox = 1332;
constexpr int kReflectBox = 1333;
// InitBattleOptions disables and hides these two boxes, and no setting is read from them.
constexpr int kHiddenBattleBox1 = 1334;
constexpr int kHiddenBattleBox2 = 1335;
constexpr int kBattleSkipBox = 1336;
constexpr int kBattleTextBox = 1337;
constexpr int kBattleReopenBox = 1338;
constexpr int kImageCacheBox = 1352;
constexpr int kExclamationBox = 1358;
constexpr int kSortBox = 1359;

constexpr const wchar_t* kOtherKey = kMainSettingsKey;
// A filter mode, meaning an index into kFilterNames, so 1 is "線形".
constexpr int kDefaultFilter = 1;
// A zero-based position in CursorTable, the same number the cursor list uses as its selection.
constexpr int kDefaultCursorImage = 2;

// Indexed by CursorSpeed - 1, so a larger speed value means a slower cursor: 1 is "瞬時" and 4 is
// "低速".
constexpr const char* kSpeedLabels[] = {"瞬時", "高速", "中速", "低速"};
// The position in this list is the value stored as WindowDisguiseType, so reordering entries would
// change the meaning of settings already saved.
constexpr const char* kWindowDisguises[] = {"偽装しない", "全面真っ黒にする", "メモ帳を装う", "タスクトレイに格納"};
// The first three entries match the windowed list in order; the task tray entry is not offered for
// full screen.
constexpr const char* kFullScreenDisguises[] = {"偽装しない", "全面真っ黒にする", "メモ帳を装う"};
// The index is the filter mode. From mode 2 up, the anisotropy is 1 << (mode - 1), which gives x2
// for mode 2 and x16 for mode 5.
constexpr const char* kFilterNames[] = {"なし", "線形", "異方性(x2)", "異方性(x4)", "異方性(x8)", "異方性(x16)"};
// The index is stored as BtlSortMode; its default, 2, is "整頓できる".
constexpr const char* kSortModes[] = {"整頓しない", "ダンジョンでは整頓しない", "整頓できる", "自動で整頓する"};

const HintEntry kOtherHints[] = {
    {1206, "特定のメニューで説明が吹き出しで表示されます。"},
    {1208, "説明ウィンドウを表示するまでの時間を調整します。"},
    {1203, "メニューが表示されたときに自動的にマウスカーソルが移動します。"},
    {1205, "自動的に移動するときのマウスカーソルの速度を調整します。"},
    {1211, "マウスカーソルの見た目を変更します。"},
    {1213, "シナリオパートのエフェクトを有効にします。\r\n無効にするとエフェクトが抑えられ、より高速に動作するようになります。"},
    {1352, "画像を再利用し、高速に早送りやパートの切り替えをできるようにします。\r\nメモリが少ない環境では効果が弱い場合があります。"},
    {1214, "画像を表示するときの補間の種類を選びます。\r\n基本的に下のものほど滑らかになります。"},
    {1215, "画像を表示するときの補間の種類を選びます。\r\n基本的に下のものほど滑らかになります。"},
    {1321, "特定の環境におけるハングアップの問題を回避しますが、一部のCG差分が表示されなくなります。"},
    {1209, "ウィンドウモード時の偽装の種類です。\r\nゲーム中にF1を押すと偽装します。"},
    {1210, "フルスクリーン時の偽装の種類です。\r\nゲーム中にF1を押すと偽装します。"},
    {1216, ""},
    {1212, "デスクトップやほかのウィンドウをクリックするなどして\r\nゲームを非アクティブにしたときに、ゲームの進行を一時的に停止します。"},
    {1330, "影のリアルタイム表示を表現する機能です。"},
    {1331, "グレア効果を表現する機能です。\r\n画面全体が柔らかいイメージになります。"},
    {1332, "ポリゴンの表面の光沢や凸凹を表現する機能です。\r\n水面の波の処理もこれにあたります。"},
    {1333, "水面の映り込み反射や水底の揺らぎを表現する機能です。"},
    kCloseHint,
};

const HintEntry kBattleHints[] = {
    {1336, "敵と接近中や、何かの上に乗ってもスキップ状態を解除しません。"},
    {1337, "敵の残りＨＰや、罠の名前などを常に表示します。"},
    {1338, "ターンを消費しない行動を行った後、コマンドメニューを開きなおします。"},
    {1359, "道具を整頓するかどうかを決めます。\n\n整頓しない\t\t整頓コマンドが表示されません。\nダンジョンでは整頓しない\tダンジョン内では整頓コマンドが表示されません。\n"
           "整頓できる\t\t整頓コマンドが表示されます。\n自動で整頓する\t\t道具一覧を開くたびに自動で整頓します。\n\n"
           "Shiftキーを押しながら道具一覧を開いたときは この設定を無視し、整頓コマンドを表示します。"},
    {1358, "通路で敵と遭遇した時に、！マークを表示し一瞬立ち止まります。"},
};

// Each mask picks the capability bit for one filter in one direction, minification or
// magnification. The anisotropy limit is a single device value, so both directions receive the
// same one.
TextureFilterSupport SupportFrom(const D3DCAPS9& caps, uint32_t point, uint32_t linear, uint32_t anisotropic) {
  TextureFilterSupport support;
  support.point = (caps.TextureFilterCaps & point) != 0;
  support.linear = (caps.TextureFilterCaps & linear) != 0;
  support.anisotropic = (caps.TextureFilterCaps & anisotropic) != 0;
  support.max_anisotropy = caps.MaxAnisotropy;
  return support;
}

// The device's texture filter capabilities; point and linear only before there is a device.
TextureFilterCaps DeviceFilterCaps() {
  if (g_D3DApplication == nullptr) return {};
  const D3DCAPS9& caps = g_D3DApplication->caps;
  TextureFilterCaps result;
  result.minification =
      SupportFrom(caps, D3DPTFILTERCAPS_MINFPOINT, D3DPTFILTERCAPS_MINFLINEAR, D3DPTFILTERCAPS_MINFANISOTROPIC);
  result.magnification =
      SupportFrom(caps, D3DPTFILTERCAPS_MAGFPOINT, D3DPTFILTERCAPS_MAGFLINEAR, D3DPTFILTERCAPS_MAGFANISOTROPIC);
  return result;
}
// Held as a pointer so the capabilities can come from elsewhere. It is called once each time the
// page opens, so a new source shows in the filter lists only at the next opening.
TextureFilterCapsSource filter_caps_source = &DeviceFilterCaps;

bool OtherWindowed() { return isWindowed != 0; }

// The threshold is 1 GiB of physical memory: a machine with 2 GiB gets 1, one with 512 MiB gets 0.
// The default therefore differs between machines and has to be computed wherever it is compared.
int ImageCacheDefault() { return GetTotalPhysicalMemory() >= 0x40000000ull ? 1 : 0; }

void SetOtherCheck(Dialog* page, int id, int on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
// Any state other than BST_CHECKED counts as 0.
int OtherChecked(Dialog* page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0; }

// A box the layout lacks leaves its setting as it is rather than reading as unchecked.
void ReadBox(Dialog* page, int id, int* setting) {
  if (GetDlgItem(page, id)) *setting = OtherChecked(page, id);
}

// A control the layout lacks is skipped.
void OtherEnable(Dialog* page, int id, bool on) {
  if (DialogControl* control = GetDlgItem(page, id)) EnableWindow(control, on);
}

// For these lists the setting's value is the list index itself. Items have to keep the order of
// the array, so the combo box must not sort them.
void FillCombo(Dialog* page, int id, std::span<const char* const> items, int selected) {
  SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
  for (const char* item : items) SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Adds the names only; SetCursorControls makes the selection afterwards, so this has to run first.
void FillCursorNames(Dialog* page) {
  SendDlgItemMessageA(page, kCursorBox, CB_RESETCONTENT, 0, 0);
  for (const CursorRecord& cursor : CursorTable()) {
    SendDlgItemMessageA(page, kCursorBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(cursor.name.c_str()));
  }
}

// CB_GETCURSEL gives -1 when nothing is selected, so callers check for a negative result before
// storing it.
int Selection(Dialog* page, int id) { return static_cast<int>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0)); }

// Updates the label text and also greys the label and its bar when the feature they belong to is
// off. An id other than the two labels does nothing.
void RefreshLabel(Dialog* page, int label) {
  char text[64];
  if (label == kSpeedLabel) {
    // The clamp keeps a stored speed outside 1 to 4 from indexing past the table: 0 is shown as
    // "瞬時". Only the text is clamped, not CursorSpeed.
    std::snprintf(text, sizeof text, "速度(%s)", kSpeedLabels[std::clamp(CursorSpeed, 1, 4) - 1]);
    SetDlgItemTextA(page, kSpeedLabel, text);
    OtherEnable(page, kSpeedLabel, CursorAutoMove != 0);
    OtherEnable(page, kSpeedBar, CursorAutoMove != 0);
  } else if (label == kDelayLabel) {
    // Milliseconds are shown as seconds with one decimal, using integers only: 1500 gives 1500 /
    // 1000 = 1 and 15 % 10 = 5, so "1.5秒".
    std::snprintf(text, sizeof text, "表示まで %d.%d秒", BalloonTime / 1000, (BalloonTime / 100) % 10);
    SetDlgItemTextA(page, kDelayLabel, text);
    OtherEnable(page, kDelayLabel, BalloonEnable != 0);
    OtherEnable(page, kDelayBar, BalloonEnable != 0);
  }
}

// In full screen the box is shown checked and greyed whatever PauseInactive holds. That display is
// not the user's choice, so OnOtherDestroy reads the box only in windowed mode.
void SetPauseBox(Dialog* page) {
  SetOtherCheck(page, kPauseBox, PauseInactive != 0 || !OtherWindowed());
  OtherEnable(page, kPauseBox, OtherWindowed());
}

bool FilterOffered(const TextureFilterSupport& support, int mode) {
  if (mode == 0) return support.point;
  if (mode == 1) return support.linear;
  // An anisotropic mode needs both the capability bit and a high enough limit. Mode 3 needs 1 << 2
  // = 4, so a device limited to 2 offers mode 2 but not modes 3 to 5.
  return support.anisotropic && support.max_anisotropy >= (1u << (mode - 1));
}

// Looks for the mode in the item data, because omitted modes make list positions differ from mode
// numbers. The selection is cleared first, so a mode the device does not offer leaves the box
// empty instead of showing another one.
void SelectFilter(Dialog* page, int id, int value) {
  const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
  SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) {
      SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
  }
}

void FillFilterBox(Dialog* page, int id, const TextureFilterSupport& support, int value) {
  SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
  for (int mode = 0; mode < static_cast<int>(std::size(kFilterNames)); ++mode) {
    if (!FilterOffered(support, mode)) continue;
    const LRESULT index = SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kFilterNames[mode]));
    // The mode travels with the item because skipped modes shift the positions: without linear
    // filtering, mode 2 would sit at index 1.
    SendDlgItemMessageA(page, id, CB_SETITEMDATA, static_cast<WPARAM>(index), mode);
  }
  SelectFilter(page, id, value);
}

void SetCursorControls(Dialog* page) {
  SetOtherCheck(page, kAutoMoveBox, CursorAutoMove);
  // The bar runs opposite to the value, so speed 4, the slowest, is position 1. OnOtherScroll
  // applies the same subtraction to get the speed back.
  SendDlgItemMessageA(page, kSpeedBar, TBM_SETPOS, 1, 5 - CursorSpeed);
  RefreshLabel(page, kSpeedLabel);
  SetOtherCheck(page, kBalloonBox, BalloonEnable);
  // One step of the bar is 500 ms, so 1500 becomes position 3.
  SendDlgItemMessageA(page, kDelayBar, TBM_SETPOS, 1, BalloonTime / 500);
  RefreshLabel(page, kDelayLabel);
  SendDlgItemMessageA(page, kCursorBox, CB_SETCURSEL, static_cast<WPARAM>(CursorImage), 0);
  SendDlgItemMessageA(page, kWindowDisguiseBox, CB_SETCURSEL, static_cast<WPARAM>(WindowDisguiseType), 0);
  SendDlgItemMessageA(page, kFullScreenDisguiseBox, CB_SETCURSEL, static_cast<WPARAM>(FullScreenDisguiseType), 0);
}

// The order matters: the lists are filled and the bar ranges set before SetCursorControls selects
// entries and places the thumbs. A selection made in an empty list would be lost.
void OnOtherInit(Dialog* page) {
  InitSettingsPage(page, kOtherHints);
  SetPauseBox(page);
  SetOtherCheck(page, kEffectBox, AdvEffectEnable);
  SetOtherCheck(page, kImageCacheBox, EnableImageCache);
  FillCursorNames(page);
  FillCombo(page, kWindowDisguiseBox, kWindowDisguises, WindowDisguiseType);
  FillCombo(page, kFullScreenDisguiseBox, kFullScreenDisguises, FullScreenDisguiseType);
  SendDlgItemMessageA(page, kDelayBar, TBM_SETTICFREQ, 1, 0);
  // Positions 0 to 3 stand for delays of 0 to 1500 ms.
  SendDlgItemMessageA(page, kDelayBar, TBM_SETRANGE, 1, MAKELPARAM(0, 3));
  SendDlgItemMessageA(page, kSpeedBar, TBM_SETTICFREQ, 1, 0);
  // With positions 1 to 4, 5 - position also stays within 1 to 4.
  SendDlgItemMessageA(page, kSpeedBar, TBM_SETRANGE, 1, MAKELPARAM(1, 4));
  SetCursorControls(page);
  // Read again on every opening because OnOtherReset changes only the stored filters, leaving
  // these variables as they were.
  ReadSettingDword(kOtherKey, "TextureFilterMin", &TextureFilterMin);
  ReadSettingDword(kOtherKey, "TextureFilterMag", &TextureFilterMag);
  const TextureFilterCaps caps = filter_caps_source();
  FillFilterBox(page, kFilterMinBox, caps.minification, TextureFilterMin);
  FillFilterBox(page, kFilterMagBox, caps.magnification, TextureFilterMag);
  InitBattleOptions(page);
}

// Stores the choice right away, since OnOtherDestroy does not write the filters. The value comes
// from the item data, not the list index, and an empty selection changes nothing.
void OnFilterChosen(Dialog* page, int id) {
  const int index = Selection(page, id);
  if (index < 0) return;
  const int value = static_cast<int>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  if (id == kFilterMinBox) {
    TextureFilterMin = value;
    WriteSettingUnlessDefault(value, kDefaultFilter, kOtherKey, "TextureFilterMin");
  } else {
    TextureFilterMag = value;
    WriteSettingUnlessDefault(value, kDefaultFilter, kOtherKey, "TextureFilterMag");
  }
  RunFrameNow(false);
}

// Nothing changes unless the user confirms. Variables and controls are both updated, because
// OnOtherDestroy later reads several boxes back and would otherwise restore the old choices.
void OnOtherReset(Dialog* page) {
  if (!ConfirmPageReset()) return;
  CursorAutoMove = 1;
  CursorSpeed = 4;
  CursorImage = kDefaultCursorImage;
  BalloonEnable = 1;
  BalloonTime = 500;
  WindowDisguiseType = FullScreenDisguiseType = 2;
  SetCursorControls(page);
  // The filters in use change when the page is next opened.
  SelectFilter(page, kFilterMinBox, kDefaultFilter);
  SelectFilter(page, kFilterMagBox, kDefaultFilter);
  // An existing stored filter is overwritten with the default; where none is stored, none is
  // created.
  for (const char* name : {"TextureFilterMin", "TextureFilterMag"}) {
    if (SettingExists(kOtherKey, name)) WriteSettingDword(kDefaultFilter, kOtherKey, name);
  }
  PauseInactive = 0;
  AdvEffectEnable = 1;
  EnableImageCache = ImageCacheDefault();
  HSceneSkip = 1;
  LimitDifferenceCG = 0;
  // Comes after PauseInactive is cleared so that a windowed page shows the box unchecked; in full
  // screen it stays checked and greyed.
  SetPauseBox(page);
  SetOtherCheck(page, kEffectBox, AdvEffectEnable);
  SetOtherCheck(page, kImageCacheBox, EnableImageCache);
  for (const char* name : {"BalloonEnable", "BalloonTime", "AdvEffectEnable", "EnableImageCache", "ShadowEnable",
                           "GlareEnable", "BumpEnable", "ReflectLevel", "CursorAutoMove", "CursorSpeed", "CursorImage",
                           "LimitDifferenceCG", "HSceneSkip", "WindowDisguiseType", "FullScreenDisguiseType",
                           "PauseInactive"}) {
    DeleteSetting(SettingsRoot::User, kOtherKey, name);
  }
  // These values have to match the defaults that StoreBattleOptions compares against.
  BtlSkipEnable = 0;
  BtlTextVisible = BtlReopen = BtlExclamation = 1;
  BtlSortMode = 2;
  SetOtherCheck(page, kBattleSkipBox, BtlSkipEnable);
  SetOtherCheck(page, kBattleTextBox, BtlTextVisible);
  SetOtherCheck(page, kBattleReopenBox, BtlReopen);
  SetOtherCheck(page, kExclamationBox, BtlExclamation);
  SendDlgItemMessageA(page, kSortBox, CB_SETCURSEL, static_cast<WPARAM>(BtlSortMode), 0);
  for (const char* name : {"BtlSkipEnable", "BtlTextVisible", "BtlReopen", "BtlExclamation", "BtlSortMode"}) {
    DeleteSetting(SettingsRoot::User, kOtherKey, name);
  }
}

// Returns 1 for the controls handled here and 0 for the rest. Boxes such as the effect and image
// cache ones fall through to 0, as their state is picked up when the page closes.
INT_PTR OnOtherCommand(Dialog* page, WPARAM wparam) {
  const int id = LOWORD(wparam);
  // A combo box also sends notifications for opening, closing and focus; only a changed selection
  // may update a setting.
  const bool changed = HIWORD(wparam) == CBN_SELCHANGE;
  switch (id) {
    case kAutoMoveBox:
      CursorAutoMove = OtherChecked(page, kAutoMoveBox);
      RefreshLabel(page, kSpeedLabel);
      return 1;
    case kBalloonBox:
      BalloonEnable = OtherChecked(page, kBalloonBox);
      RefreshLabel(page, kDelayLabel);
      return 1;
    case kWindowDisguiseBox:
      if (changed && Selection(page, id) >= 0) WindowDisguiseType = Selection(page, id);
      return 1;
    case kFullScreenDisguiseBox:
      if (changed && Selection(page, id) >= 0) FullScreenDisguiseType = Selection(page, id);
      return 1;
    case kCursorBox:
      if (changed && Selection(page, id) >= 0) CursorImage = Selection(page, id);
      return 1;
    case kFilterMinBox:
    case kFilterMagBox:
      if (changed) OnFilterChosen(page, id);
      return 1;
    case kSortBox:
      if (changed && Selection(page, id) >= 0) BtlSortMode = Selection(page, id);
      return 1;
    case kShadowBox:
    case kGlareBox:
    case kBumpBox:
    case kReflectBox:
      // These boxes exist only in layouts that offer them.
      ShadowEnable = OtherChecked(page, kShadowBox);
      GlareEnable = OtherChecked(page, kGlareBox);
      BumpEnable = OtherChecked(page, kBumpBox);
      ReflectLevel = OtherChecked(page, kReflectBox);
      // Reflection can be switched only while bump is on. Greying the box leaves its check mark
      // alone, so ReflectLevel keeps its value.
      OtherEnable(page, kReflectBox, BumpEnable != 0);
      RunFrameNow(false);
      return 1;
    case kOtherResetButton:
      OnOtherReset(page);
      return 1;
    default:
      return 0;
  }
}

// The position is asked of the bar itself because WM_HSCROLL carries it in wparam only for thumb
// movements, not for keys or clicks on the channel.
void OnOtherScroll(Dialog* page, DialogControl* bar) {
  const int position = static_cast<int>(SendMessage(bar, TBM_GETPOS, 0, 0));
  switch (GetDlgCtrlID(bar)) {
    case kSpeedBar:
      CursorSpeed = 5 - position;
      RefreshLabel(page, kSpeedLabel);
      break;
    case kDelayBar:
      BalloonTime = position * 500;
      RefreshLabel(page, kDelayLabel);
      break;
    default:
      break;
  }
}

// WM_DESTROY reaches a window before its children are destroyed, so the controls can still be read
// here. The battle options are stored first, then the remaining boxes are read, and only then are
// the variables written.
void OnOtherDestroy(Dialog* page) {
  StoreBattleOptions(page);
  ReadBox(page, kEffectBox, &AdvEffectEnable);
  ReadBox(page, kImageCacheBox, &EnableImageCache);
  ReadBox(page, kLimitCgBox, &LimitDifferenceCG);
  const bool windowed = OtherWindowed();
  if (windowed) PauseInactive = OtherChecked(page, kPauseBox);
  // The default passed on each of these lines has to agree with the one OnOtherReset uses, for
  // example 500 for BalloonTime and 4 for CursorSpeed.
  WriteSettingUnlessDefault(BalloonEnable, 1, kOtherKey, "BalloonEnable");
  WriteSettingUnlessDefault(BalloonTime, 500, kOtherKey, "BalloonTime");
  WriteSettingUnlessDefault(AdvEffectEnable, 1, kOtherKey, "AdvEffectEnable");
  // Compared with this machine's own default, so turning the cache off counts as a deviation on a
  // 2 GiB machine but not on one with 512 MiB.
  WriteSettingUnlessDefault(EnableImageCache, ImageCacheDefault(), kOtherKey, "EnableImageCache");
  WriteSettingUnlessDefault(ShadowEnable, 1, kOtherKey, "ShadowEnable");
  WriteSettingUnlessDefault(GlareEnable, 1, kOtherKey, "GlareEnable");
  WriteSettingUnlessDefault(BumpEnable, 1, kOtherKey, "BumpEnable");
  WriteSettingUnlessDefault(ReflectLevel, 1, kOtherKey, "ReflectLevel");
  WriteSettingUnlessDefault(CursorAutoMove, 1, kOtherKey, "CursorAutoMove");
  WriteSettingUnlessDefault(CursorSpeed, 4, kOtherKey, "CursorSpeed");
  WriteSettingUnlessDefault(CursorImage, kDefaultCursorImage, kOtherKey, "CursorImage");
  WriteSettingUnlessDefault(LimitDifferenceCG, 0, kOtherKey, "LimitDifferenceCG");
  WriteSettingUnlessDefault(HSceneSkip, 1, kOtherKey, "HSceneSkip");
  WriteSettingUnlessDefault(WindowDisguiseType, 2, kOtherKey, "WindowDisguiseType");
  WriteSettingUnlessDefault(FullScreenDisguiseType, 2, kOtherKey, "FullScreenDisguiseType");
  // In full screen the stored value is left untouched, matching the skipped read above.
  if (windowed) WriteSettingUnlessDefault(PauseInactive, 0, kOtherKey, "PauseInactive");
  // On this page the cache switch takes effect only at closing; checking or clearing the box has
  // no effect before that. Turning it off also empties the cache.
  SetImageCacheEnabled(EnableImageCache != 0);
  if (!EnableImageCache) ClearImageCache();
}

}  // namespace

void InitBattleOptions(Dialog* page) {
  SetOtherCheck(page, kBattleSkipBox, BtlSkipEnable);
  SetOtherCheck(page, kBattleTextBox, BtlTextVisible);
  SetOtherCheck(page, kBattleReopenBox, BtlReopen);
  SetOtherCheck(page, kExclamationBox, BtlExclamation);
  FillCombo(page, kSortBox, kSortModes, BtlSortMode);
  for (int id : {kHiddenBattleBox1, kHiddenBattleBox2}) {
    if (DialogControl* control = GetDlgItem(page, id)) {
      // A hidden control can still react to its keyboard mnemonic, so it is disabled as well as
      // hidden.
      EnableWindow(control, false);
      ShowWindow(control, SW_HIDE);
    }
  }
  if (DialogControl* control = GetDlgItem(page, kUndressBox)) ShowWindow(control, SW_HIDE);
  AttachHints(page, kBattleHints);
}

// Reads the four check boxes and writes five settings. BtlSortMode needs no read because
// OnOtherCommand updates it with each new selection.
void StoreBattleOptions(Dialog* page) {
  ReadBox(page, kBattleSkipBox, &BtlSkipEnable);
  ReadBox(page, kBattleTextBox, &BtlTextVisible);
  ReadBox(page, kBattleReopenBox, &BtlReopen);
  ReadBox(page, kExclamationBox, &BtlExclamation);
  WriteSettingUnlessDefault(BtlSkipEnable, 0, kOtherKey, "BtlSkipEnable");
  WriteSettingUnlessDefault(BtlTextVisible, 1, kOtherKey, "BtlTextVisible");
  WriteSettingUnlessDefault(BtlReopen, 1, kOtherKey, "BtlReopen");
  WriteSettingUnlessDefault(BtlExclamation, 1, kOtherKey, "BtlExclamation");
  WriteSettingUnlessDefault(BtlSortMode, 2, kOtherKey, "BtlSortMode");
}

// Returning 1 for WM_INITDIALOG lets the dialog manager set the initial keyboard focus.
INT_PTR OtherPageProc(Dialog* page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnOtherInit(page);
      return 1;
    case WM_COMMAND:
      return OnOtherCommand(page, wparam);
    case WM_HSCROLL:
      OnOtherScroll(page, reinterpret_cast<DialogControl*>(lparam));
      return 1;
    // Lets a sender have one label redrawn from the current variables; wparam carries the label's
    // control id.
    case kOtherPageLabelMessage:
      RefreshLabel(page, static_cast<int>(wparam));
      return 1;
    case WM_DESTROY:
      OnOtherDestroy(page);
      return 0;
    default:
      return 0;
  }
}

// Null brings back the device query, so the pointer OnOtherInit calls is never null.
void SetTextureFilterCapsSource(TextureFilterCapsSource source) {
  filter_caps_source = source ? source : &DeviceFilterCaps;
}

// Links the tab with its layout and procedure; this has to run before the dialog can show the
// page.
void InstallOtherSettingsPage() { SetSettingsDialogPage(kOtherSettingsTab, &kOtherSettingsPageLayout, &OtherPageProc); }
