/*
 * Runs the launcher's display settings page, which covers screen mode, picture quality, game pad
 * and network switches. Commands store their choice in the "main" registry key and then call
 * RefreshDisplayPage or RefreshPadList, which read the key back and refill the controls, so values
 * have to be written or deleted before the refresh. RefreshDisplayPage also derives the Direct3D
 * present parameters and builds two shared lists: the full-screen modes of the adapters and the
 * modes currently offered in the resolution box. The list of full-screen modes has to be ready
 * first, because item texts, the best-mode button and the full-screen choice all depend on it.
 */
#include "app/settings_dialog/display_settings_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/dialogs/dialog_layouts.h"
#include "app/dialogs/launcher_dialog.h"
#include "app/window/main_window.h"
#include "app/settings/pad_settings.h"
#include "app/settings/present_settings.h"
#include "app/settings/settings.h"
#include "app/network/update_check.h"
#include "device/graphics/application/d3d_application.h"
#include "platform/codepage/codepage.h"
#include "platform/input/game_controllers.h"
#include "platform/input/joystick_device.h"
#include "platform/input/pad_results.h"
#include "platform/win/menu.h"
#include "platform/win/message_box.h"

#include "app/settings_dialog/window_names.h"

// Modes the adapters offer for full screen, rebuilt and sorted by RefreshDisplayPage. SetBestMode
// and ChooseFullscreenMode both depend on its ascending order.
DisplayModeList fullscreenModeList;
// Modes behind the resolution box, in the same order as its items: OnResolutionChosen uses the box
// position directly as an index here, so whatever changes this list must also refill the box.
DisplayModeList shownModeList;
// Adapter used by a plain click on the best-mode button. It keeps its previous value when no
// full-screen mode is found.
uint32_t bestAdapter = 0;

namespace {

// Controls of the page.
constexpr int kFullscreenBox = 1272;
constexpr int kFullcolorBox = 1273;
constexpr int kResolutionBox = 1274;
constexpr int kResetResolutionButton = 1275;
constexpr int kBestModeButton = 1276;
constexpr int kStandardModeButton = 1277;
constexpr int kVsyncBox = 1278;
constexpr int kShaderBox = 1279;
constexpr int kHwCursorBox = 1280;
constexpr int kMipMapBox = 1281;
constexpr int kDwmBox = 1282;
constexpr int kPadEnableBox = 1283;
constexpr int kWheelBox = 1284;
constexpr int kMovieSkipBox = 1285;
constexpr int kEvrModeBox = 1286;
constexpr int kNetworkBox = 1287;
constexpr int kAutoUpdateBox = 1288;
constexpr int kResetPageButton = 1295;
constexpr int k9On12Box = 1296;
constexpr int kDrawModeBox = 1316;
constexpr int kPadListBox = 1343;
constexpr int kPadChoiceBox = 1349;

// This system is never older than Vista, never Vista or 7 (no desktop-composition switch), and
// offers no Direct3D 9-on-12.
constexpr bool kVistaOrLater = true;
// These constants fix which controls exist in practice: with both switches false the composition
// and 9-on-12 boxes are hidden and StoreCheckboxGroup leaves their registry values alone. With
// kVistaOrLater true the full-colour box is hidden and shown as ticked.
constexpr bool kVistaOr7 = false;
constexpr bool k9On12Supported = false;

constexpr const wchar_t* kDisplayKey = kMainSettingsKey;

// The control ids are repeated here as plain numbers, so renumbering a control constant means
// changing its row as well. OnDisplayInit attaches the table to the page.
const HintEntry kDisplayHints[] = {
    {1272, "画面全体を使ってゲームをプレイします。"},
    {1273, "最大の色数でゲームをプレイします。\r\nチェックを外すと画質は若干落ちますが、動作が軽くなることがあります。"},
    {1274, "ゲーム画面の解像度を選びます。\r\n下の方ほど高品質ですが、速度が低下することがあります。"},
    {1275, "解像度の設定を初期設定に戻します。"},
    {1277, "画面モードの各設定を初期設定に戻します。"},
    {1276, "画面モードの各設定を現在のデスクトップと同じにします。\r\n液晶ディスプレイや高解像度でゲームを楽しみたい方向けですが、"
           "高速なビデオカードが必要です。"},
    {1278, "表示速度をディスプレイ機器の垂直同期に合わせます。"},
    {1280, "ハードウェアカーソル機能がある場合、使用することでカーソルの動きをスムーズにします。\r\n"
           "マウスカーソルがうまく動かない場合や、マウスを動かしている間ゲーム進行が止まる場合は無効にしてみてください。"},
    {1279, "シェーダ機能を有効にし描画品質を向上させます。\r\n正常に表示されない場合は無効にしてみてください。"},
    {1283, "ゲームパッドで操作できるようにします。"},
    {1349, "使用するゲームパッドを選択します。"},
    {1343, "使用するゲームパッドを選択します。"},
    {1284, "マウスホイールによる操作を受け付けます。"},
    {1285, "特定の環境における問題を回避するために、ムービーを再生しません。"},
    {1286, "ムービーを新しい方式で再生します。\r\n再生できない場合は従来の方法で再生します。"},
    {1281, "ミップマップ機能を有効にし描画品質を向上させます。\r\n正常に表示されない場合やビデオメモリが少ない場合は無効にしてみてください。"},
    {1282, "Desktop Window Manager による画面合成を無効にします。\r\nフレーム遅延を軽減出来る場合がありますが、Aeroも無効になります。\r\n"
           "OSの設定がすでに無効になっている場合は何も起こりません。"},
    {1296, "Direct3D9On12での動作を優先します。\r\n正常に動作しない場合や妙に遅い場合に有効にしてみてください。"},
    {1295, ""},
    {1287, "インターネットに接続してオンライン機能を使用します。"},
    {1288, "起動時に最新のアップデートがないかチェックします。"},
};

// One picture quality choice: its label and the three values OnDrawMode stores for it. A
// depth_format of 0 leaves the depth buffer format automatic.
struct DrawPreset {
  const char* text;
  int depth_format;
  int field_reduce;
  int char_reduce;
};
// The row number is both the position in the box and the stored "DrawMode" value, so reordering or
// inserting rows changes what existing settings select. Choosing the third row, for example,
// stores DrawMode 2, the D15S1 depth format and 1 for both reductions.
constexpr DrawPreset kDrawPresets[] = {
    {"高品質", 0, 0, 0},
    {"中品質", 0, 1, 0},
    {"低品質", D3DFMT_D15S1, 1, 1},
};

// A pad the device list offers: a controller user or a joystick.
struct PadEntry {
  // Selects which other fields count: port and connected when true, joystick when false.
  bool controller = false;
  // Zero-based controller port; the list shows it plus one.
  uint32_t port = 0;
  bool connected = false;
  platform::input::JoystickInstance joystick;
};

// State kept between messages. The pad list box stores positions in pads as item data, so the
// vector and the box have to be refilled together.
struct DisplayPageState {
  std::vector<PadEntry> pads;
  int pad_busy = 0;  // non-zero while the pad controls are being filled
  bool device_known = false;
};

// One instance for the whole process, created on first use; it outlives the page, so its contents
// are still there when the page is opened again.
DisplayPageState& DisplayState() {
  static DisplayPageState state;
  return state;
}

// Called when automatic updates are switched on; a true result closes the dialogs.
// SetDisplayPageUpdateRunner can replace it.
UpdateRunner update_runner = &RunUpdate;

// Returns a borrowed pointer, still owned by the application object. It is null while there is no
// application or no Direct3D object, and callers have to check for that.
IDirect3D9Ex* Direct3D() { return g_D3DApplication ? g_D3DApplication->d3d.get() : nullptr; }

uint32_t AdapterCount() {
  IDirect3D9Ex* d3d = Direct3D();
  return d3d ? d3d->GetAdapterCount() : 0;
}

// Gives an all-zero mode when there is no Direct3D object or the query fails. In EnumDisplayModes
// a zero size then rejects every window mode, or every mode of a secondary adapter.
D3DDISPLAYMODE DesktopMode(uint32_t adapter) {
  D3DDISPLAYMODE mode{};
  if (IDirect3D9Ex* d3d = Direct3D(); !d3d || d3d->GetAdapterDisplayMode(adapter, &mode) != D3D_OK) mode = {};
  return mode;
}

int BitsPerPixel(uint32_t format) {
  int bits = 0;
  D3DFormatName(static_cast<D3DFORMAT>(format), &bits);
  return bits;
}

// A value with a default for when it is absent.
int ReadOr(const char* name, int fallback) {
  // ReadSettingDword leaves the variable untouched when nothing is stored, so the fallback
  // survives. Passing a global to ReadSettingDword directly instead keeps whatever that global
  // holds, which is why some commands set the globals before they refresh.
  int value = fallback;
  ReadSettingDword(kDisplayKey, name, &value);
  return value;
}

// Deleting a value that is not stored counts as success, so callers need not check for it first.
void DeleteValue(const char* name) { DeleteSetting(SettingsRoot::User, kDisplayKey, name); }

bool DisplayChecked(Dialog* page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void SetDisplayCheck(Dialog* page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

void DisplayEnable(Dialog* page, int id, bool on) {
  if (DialogControl* control = GetDlgItem(page, id)) EnableWindow(control, on);
}

void Show(Dialog* page, int id, bool on) {
  if (DialogControl* control = GetDlgItem(page, id)) ShowWindow(control, on ? SW_SHOW : SW_HIDE);
}

bool DisplayWindowed() { return presentParameters.Windowed != 0; }

// Changes only the variables. Callers delete or write the stored size themselves, before the next
// refresh reads it.
void DefaultScreenSize() {
  GetDefaultScreenSize(&ScreenWidth, &ScreenHeight);
  UpdateScreenAspect();
}

bool SameSize(const DisplayModeEntry& a, uint32_t width, uint32_t height) {
  return a.Width == width && a.Height == height;
}

// The highest-ranked entry: rank, then larger height, larger width, lower adapter, higher refresh.
bool RanksBelow(const DisplayModeEntry& a, const DisplayModeEntry& b) {
  // The adapter number is widened to a signed type and negated so that the lower adapter counts as
  // the greater element for max_element. The adapter is compared before the refresh rate: with
  // 1920x1080 at 60 Hz on adapter 0 and at 144 Hz on adapter 1, adapter 0 wins.
  return std::make_tuple(DisplayModeRank(a), a.Height, a.Width, -static_cast<int64_t>(a.Adapter), a.RefreshRate) <
         std::make_tuple(DisplayModeRank(b), b.Height, b.Width, -static_cast<int64_t>(b.Adapter), b.RefreshRate);
}

// Compares each entry with the first one. An empty list gives false, since the loop body that
// reads the front element never runs.
bool SeveralAdapters() {
  for (const DisplayModeEntry& mode : fullscreenModeList) {
    if (mode.Adapter != fullscreenModeList.front().Adapter) return true;
  }
  return false;
}

// Builds the choices for windowed play. The enumeration drops sizes that reach the desktop in
// either direction, so the standard sizes are added by hand. The added entries carry refresh rate
// 0 and adapter 0, which does no harm because FillResolutionBox compares neither in windowed mode.
void BuildWindowList(bool deviceKnown, const D3DDISPLAYMODE& desktop) {
  EnumDisplayModes(&shownModeList, true);
  // With an unknown device and no modes the list stays empty, and FillResolutionBox shows its "no
  // supported resolution" item instead.
  if (!deviceKnown && shownModeList.empty()) return;
  const uint32_t format = presentParameters.BackBufferFormat;
  const auto has = [](uint32_t width, uint32_t height) {
    return std::any_of(shownModeList.begin(), shownModeList.end(),
                       [&](const DisplayModeEntry& mode) { return SameSize(mode, width, height); });
  };
  if (!has(1280, 720)) {
    // Only a desktop of at least 1280x720 gets that size. On a 1024x768 desktop 800x600 is offered
    // instead, and a wanted size of 1280x720 is lowered to 800x600 so that it matches an item. The
    // change is made in the variables only; the stored size stays.
    if (desktop.Width >= 1280 && desktop.Height >= 720) {
      shownModeList.push_back({1280, 720, 0, format, 0});
    } else {
      shownModeList.push_back({800, 600, 0, format, 0});
      if (ScreenWidth >= 1280 || ScreenHeight >= 720) {
        ScreenWidth = 800;
        ScreenHeight = 600;
        UpdateScreenAspect();
      }
    }
  }
  int width = 0;
  int height = 0;
  GetDefaultScreenSize(&width, &height);
  // The default size has to be in the list too, since the reset commands select it and the box
  // could otherwise show no selection.
  if (width > 0 && height > 0 && !has(static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
    shownModeList.push_back({static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0, format, 0});
  }
  // Sorting comes after the additions so that the box, filled in list order, runs from small to
  // large.
  std::sort(shownModeList.begin(), shownModeList.end(), &CompareDisplayModes);
}

// In full screen a stored mode the adapters do not offer gives way to the nearest larger one.
void ChooseFullscreenMode(const D3DDISPLAYMODE& desktop) {
  // Keeps the stored choice only if size, refresh rate and adapter all match an entry. Otherwise
  // the variables, but not the registry, take the replacement, so a later refresh starts again
  // from the stored values.
  shownModeList = fullscreenModeList;
  const bool present = std::any_of(shownModeList.begin(), shownModeList.end(), [](const DisplayModeEntry& mode) {
    return SameSize(mode, static_cast<uint32_t>(ScreenWidth), static_cast<uint32_t>(ScreenHeight)) &&
           mode.RefreshRate == static_cast<uint32_t>(RefreshRate) &&
           mode.Adapter == static_cast<uint32_t>(DisplayAdapter);
  });
  if (present) return;
  // Walks the ascending list and moves on while the candidate is too small in one direction and
  // the entry is larger there. For a stored 1300x700 and the list 1280x720, 1366x768, 1920x1080 it
  // takes 1280x720, replaces it with 1366x768 because 1280 is below 1300, and then stays. If
  // nothing is large enough it ends on the last one that still grew. Entries of equal size do not
  // replace each other, so the lowest refresh rate is kept.
  DisplayModeEntry candidate;
  for (const DisplayModeEntry& mode : shownModeList) {
    if ((static_cast<int64_t>(candidate.Width) < ScreenWidth && mode.Width > candidate.Width) ||
        (static_cast<int64_t>(candidate.Height) < ScreenHeight && mode.Height > candidate.Height)) {
      candidate = mode;
    }
  }
  if (candidate.Width > 0 && candidate.Height > 0) {
    ScreenWidth = static_cast<int>(candidate.Width);
    ScreenHeight = static_cast<int>(candidate.Height);
    RefreshRate = static_cast<int>(candidate.RefreshRate);
    DisplayAdapter = static_cast<int>(candidate.Adapter);
  } else {
    // No full-screen mode at all: use the desktop's size, with 0 standing for the default refresh
    // rate.
    ScreenWidth = static_cast<int>(desktop.Width);
    ScreenHeight = static_cast<int>(desktop.Height);
    RefreshRate = 0;
    DisplayAdapter = 0;
  }
  UpdateScreenAspect();
}

// Adds one item per entry of shownModeList and selects the one matching the current settings. The
// matching entry also sets the back buffer size, refresh rate and adapter in the present
// parameters, so this step does more than fill the control. RefreshDisplayPage has to empty the
// box beforehand.
void FillResolutionBox(Dialog* window) {
  DialogControl* combo = GetDlgItem(window, kResolutionBox);
  const bool windowed = DisplayWindowed();
  const bool several = SeveralAdapters();
  for (size_t i = 0; i < shownModeList.size(); ++i) {
    const DisplayModeEntry& mode = shownModeList[i];
    const std::string text = DisplayModeItemText(mode, windowed, several);
    const LRESULT index = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const bool current = SameSize(mode, static_cast<uint32_t>(ScreenWidth), static_cast<uint32_t>(ScreenHeight)) &&
                         mode.Format == static_cast<uint32_t>(presentParameters.BackBufferFormat) &&
                         (windowed || (mode.RefreshRate == static_cast<uint32_t>(RefreshRate) &&
                                       mode.Adapter == static_cast<uint32_t>(DisplayAdapter)));
    if (!current) continue;
    if (combo) SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    presentParameters.BackBufferWidth = mode.Width;
    presentParameters.BackBufferHeight = mode.Height;
    // A windowed device takes the desktop's refresh rate, which Direct3D expresses as 0.
    presentParameters.FullScreen_RefreshRateInHz = windowed ? 0 : mode.RefreshRate;
    presentAdapter = windowed ? 0 : mode.Adapter;
  }
  if (!combo) return;
  FitComboDropWidth(combo);
  if (SendMessage(combo, CB_GETCOUNT, 0, 0) <= 0) {
    // This item has no entry in shownModeList; OnResolutionChosen ignores it through its range
    // check.
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("対応している解像度がありません。"));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
  }
}

// Shows the current settings in the boxes. Full screen and vertical sync are taken from the
// present parameters rather than the variables, so those must be set first. The full-screen box is
// disabled when the device cannot run in a window, which leaves it ticked.
void SetDisplayControls(Dialog* window, bool windowPossible) {
  const bool fullscreen = !DisplayWindowed();
  const bool fullcolourPossible = !g_D3DApplication || (g_D3DApplication->capFlags & kCapFullscreenX8R8G8B8);
  SetDisplayCheck(window, kFullscreenBox, fullscreen);
  DisplayEnable(window, kFullscreenBox, windowPossible);
  SetDisplayCheck(window, kFullcolorBox, kVistaOrLater || BitsPerPixel(presentParameters.BackBufferFormat) > 16);
  DisplayEnable(window, kFullcolorBox, fullscreen && fullcolourPossible);
  SetDisplayCheck(window, kVsyncBox, presentParameters.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
  SetDisplayCheck(window, kHwCursorBox, HWCursor != 0);
  SetDisplayCheck(window, kShaderBox, ShaderEnable != 0);
  SetDisplayCheck(window, kWheelBox, WheelEnable != 0);
  SetDisplayCheck(window, kMipMapBox, MipMap != 0);
  // This box is worded as switching composition off, so it is ticked when the value is 0.
  SetDisplayCheck(window, kDwmBox, kVistaOr7 && DwmComposition == 0);
  SetDisplayCheck(window, k9On12Box, k9On12Supported && D3D9On12 != 0);
  SetDisplayCheck(window, kMovieSkipBox, MovieSkip != 0);
  // An EvrMode2 of 0 means no choice was made and counts as on here. StoreCheckboxGroup writes 1
  // or -1, so an explicit "off" stays distinct from "not chosen".
  SetDisplayCheck(window, kEvrModeBox, EvrMode2 > 0 || (EvrMode2 == 0 && kVistaOrLater));
  Show(window, kDwmBox, kVistaOr7);
  Show(window, k9On12Box, k9On12Supported);
  Show(window, kMovieSkipBox, false);
  Show(window, kEvrModeBox, false);
  Show(window, kFullcolorBox, !kVistaOrLater);
}

void SetNetworkControls(Dialog* page) {
  SetDisplayCheck(page, kNetworkBox, ConnectNetwork != 0);
  SetDisplayCheck(page, kAutoUpdateBox, AutoUpdate != 0);
  // Automatic updates need the network, so the box is disabled without it; its tick and stored
  // value are kept.
  DisplayEnable(page, kAutoUpdateBox, ConnectNetwork != 0);
}

// ---- commands ------------------------------------------------------------------------------------

void StoreCheckboxGroup(Dialog* page) {
  // All boxes of the group are read and written together, whichever was clicked. The hidden movie
  // boxes are included, so an EvrMode2 of 0 becomes 1 as soon as one box of the group changes.
  Vsync = DisplayChecked(page, kVsyncBox) ? 1 : 0;
  HWCursor = DisplayChecked(page, kHwCursorBox) ? 1 : 0;
  ShaderEnable = DisplayChecked(page, kShaderBox) ? 1 : 0;
  WheelEnable = DisplayChecked(page, kWheelBox) ? 1 : 0;
  MipMap = DisplayChecked(page, kMipMapBox) ? 1 : 0;
  MovieSkip = DisplayChecked(page, kMovieSkipBox) ? 1 : 0;
  EvrMode2 = DisplayChecked(page, kEvrModeBox) ? 1 : -1;
  WriteSettingDword(Vsync, kDisplayKey, "Vsync");
  WriteSettingDword(HWCursor, kDisplayKey, "HWCursor");
  WriteSettingDword(ShaderEnable, kDisplayKey, "ShaderEnable");
  WriteSettingDword(WheelEnable, kDisplayKey, "WheelEnable");
  WriteSettingDword(MipMap, kDisplayKey, "MipMap");
  WriteSettingDword(MovieSkip, kDisplayKey, "MovieSkip");
  WriteSettingDword(EvrMode2, kDisplayKey, "EvrMode2");
  if (kVistaOr7) {
    DwmComposition = DisplayChecked(page, kDwmBox) ? 0 : 1;
    WriteSettingDword(DwmComposition, kDisplayKey, "DwmComposition");
  }
  if (k9On12Supported) {
    D3D9On12 = DisplayChecked(page, k9On12Box) ? 1 : 0;
    WriteSettingDword(D3D9On12, kDisplayKey, "D3D9On12");
  }
}

// Also the second half of each click in the checkbox group, where it supplies the refresh that
// redraws the page from the stored values.
void OnFullscreenBox(Dialog* page) {
  const bool fullscreen = DisplayChecked(page, kFullscreenBox);
  if (!fullscreen) {
    const D3DDISPLAYMODE desktop = DesktopMode(0);
    // Window sizes must stay below the desktop in both directions, so a full-screen size such as
    // 1920x1080 on a 1920x1080 desktop is replaced by the default. The variables are set before
    // the values are deleted because the refresh keeps a variable whose stored value is absent.
    if (static_cast<int64_t>(ScreenWidth) >= desktop.Width || static_cast<int64_t>(ScreenHeight) >= desktop.Height) {
      DefaultScreenSize();
      DeleteValue("ScreenWidth");
      DeleteValue("ScreenHeight");
      DeleteValue("DisplayAdapter");
    }
  }
  Fullscreen = fullscreen ? 1 : 0;
  WriteSettingDword(Fullscreen, kDisplayKey, "Fullscreen");
  RefreshDisplayPage(page);
}

void OnResolutionChosen(Dialog* page) {
  const LRESULT index = SendDlgItemMessageA(page, kResolutionBox, CB_GETCURSEL, 0, 0);
  // Covers both "nothing selected" (a negative index) and the placeholder item shown for an empty
  // list.
  if (index < 0 || static_cast<size_t>(index) >= shownModeList.size()) return;
  const DisplayModeEntry mode = shownModeList[static_cast<size_t>(index)];
  ScreenWidth = static_cast<int>(mode.Width);
  ScreenHeight = static_cast<int>(mode.Height);
  RefreshRate = static_cast<int>(mode.RefreshRate);
  DisplayAdapter = static_cast<int>(mode.Adapter);
  WriteSettingDword(ScreenWidth, kDisplayKey, "ScreenWidth");
  WriteSettingDword(ScreenHeight, kDisplayKey, "ScreenHeight");
  WriteSettingDword(RefreshRate, kDisplayKey, "RefreshRate");
  WriteSettingDword(DisplayAdapter, kDisplayKey, "DisplayAdapter");
  UpdateScreenAspect();
  RefreshDisplayPage(page);
}

// The default size goes into the variables first: once the stored values are gone, the refresh
// leaves ScreenWidth and ScreenHeight as they are. Refresh rate and adapter need no such step,
// since they are read with 0 as the fallback.
void OnResetResolution(Dialog* page) {
  DefaultScreenSize();
  DeleteValue("ScreenWidth");
  DeleteValue("ScreenHeight");
  DeleteValue("RefreshRate");
  DeleteValue("DisplayAdapter");
  RefreshDisplayPage(page);
}

// Switches to full screen with the best mode of one adapter. There is no early exit from the loop:
// the list is sorted ascending, so the last entry of the adapter is its largest, at its highest
// refresh rate.
void SetBestMode(Dialog* page, uint32_t adapter) {
  DisplayModeEntry best;
  bool found = false;
  for (const DisplayModeEntry& mode : fullscreenModeList) {
    if (mode.Adapter == adapter) {
      best = mode;
      found = true;
    }
  }
  if (!found) {
    const D3DDISPLAYMODE desktop = DesktopMode(adapter);
    // An adapter without listed modes gets its current desktop mode.
    best = {desktop.Width, desktop.Height, desktop.RefreshRate, static_cast<uint32_t>(desktop.Format), adapter};
  }
  Fullscreen = 1;
  ScreenWidth = static_cast<int>(best.Width);
  ScreenHeight = static_cast<int>(best.Height);
  RefreshRate = static_cast<int>(best.RefreshRate);
  DisplayAdapter = static_cast<int>(best.Adapter);
  WriteSettingDword(Fullscreen, kDisplayKey, "Fullscreen");
  WriteSettingDword(ScreenWidth, kDisplayKey, "ScreenWidth");
  WriteSettingDword(ScreenHeight, kDisplayKey, "ScreenHeight");
  WriteSettingDword(RefreshRate, kDisplayKey, "RefreshRate");
  WriteSettingDword(DisplayAdapter, kDisplayKey, "DisplayAdapter");
  UpdateScreenAspect();
  RefreshDisplayPage(page);
}

// Offers one menu line per adapter that has full-screen modes. It opens from the arrow of the
// split button, while a click on the button itself takes bestAdapter without asking.
void OnBestModeMenu(Dialog* page) {
  std::vector<uint32_t> adapters;
  for (const DisplayModeEntry& mode : fullscreenModeList) adapters.push_back(mode.Adapter);
  std::sort(adapters.begin(), adapters.end());
  adapters.erase(std::unique(adapters.begin(), adapters.end()), adapters.end());
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (uint32_t adapter : adapters) {
    char text[96];
    std::snprintf(text, sizeof text, "#%d のディスプレイモニタで最高品質の解像度に設定する", static_cast<int>(adapter) + 1);
    // Ids start at 1 because TrackPopupMenu returns 0 when the menu is closed without a choice.
    // Adapter 0 therefore has id 1, and the chosen id minus 1 gives the adapter back.
    AppendMenuA(menu, MF_STRING, adapter + 1, text);
  }
  RECT rect{};
  GetWindowRect(GetDlgItem(page, kBestModeButton), &rect);
  const UINT chosen = TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RETURNCMD, rect.right, rect.bottom, nullptr);
  DestroyMenu(menu);
  if (chosen != 0) SetBestMode(page, chosen - 1);
}

void OnStandardMode(Dialog* page) {
  DefaultScreenSize();
  // An absent "Fullscreen" already reads as 0, so the value is overwritten only when one is
  // stored.
  if (SettingExists(kDisplayKey, "Fullscreen")) WriteSettingDword(0, kDisplayKey, "Fullscreen");
  Fullscreen = 0;
  RefreshRate = 0;
  DisplayAdapter = 0;
  WriteSettingDword(ScreenWidth, kDisplayKey, "ScreenWidth");
  WriteSettingDword(ScreenHeight, kDisplayKey, "ScreenHeight");
  WriteSettingDword(0, kDisplayKey, "RefreshRate");
  WriteSettingDword(0, kDisplayKey, "DisplayAdapter");
  RefreshDisplayPage(page);
}

void OnPadEnable(Dialog* page) {
  const bool on = DisplayChecked(page, kPadEnableBox);
  // Switching the pad on with nothing stored writes nothing; switching it off is always written.
  // RefreshPadList then reads the settings back and enables or disables the pad controls.
  if (!on || SettingExists(kDisplayKey, "PadEnable")) WriteSettingDword(on ? 1 : 0, kDisplayKey, "PadEnable");
  RefreshPadList(page);
}

void OnPadChoice(Dialog* page) {
  const LRESULT index = SendDlgItemMessageA(page, kPadChoiceBox, CB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const LRESULT data = SendDlgItemMessageA(page, kPadChoiceBox, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  // CB_GETITEMDATA reports an error as -1; the real items carry 0 (automatic) or 1 (choose).
  if (data == -1) return;
  WritePadState(static_cast<int>(data));
  RefreshPadList(page);
}

void OnPadChosen(Dialog* page) {
  // The list is disabled while the pad is switched off and when the page is destroyed, so a
  // selection message arriving then changes nothing.
  if (!IsWindowEnabled(GetDlgItem(page, kPadListBox))) return;
  const LRESULT index = SendDlgItemMessageA(page, kPadListBox, CB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const LRESULT data = SendDlgItemMessageA(page, kPadListBox, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  const std::vector<PadEntry>& pads = DisplayState().pads;
  // The placeholder "please choose" carries -1 and is rejected here, so the stored identity is
  // kept.
  if (data < 0 || static_cast<size_t>(data) >= pads.size()) return;
  const PadEntry& pad = pads[static_cast<size_t>(data)];
  if (pad.controller) {
    // The identity is stored in one of two forms: 4 bytes with the zero-based port for a
    // controller, or the 16 bytes of the GUID for a joystick.
    const uint32_t port = pad.port;
    WriteSettingBinary(&port, sizeof port, kDisplayKey, "PadIdentity");
  } else {
    WriteSettingBinary(pad.joystick.guid.bytes.data(), 16, kDisplayKey, "PadIdentity");
  }
}

// Both network values default to 1: switching one on when nothing is stored leaves it absent. That
// is why the callers look up the Stored flag again afterwards instead of setting it to true.
void StoreNetworkValue(int value, const char* name) { WriteSettingUnlessDefault(value, 1, kDisplayKey, name); }

void OnNetworkBox(Dialog* page) {
  ConnectNetwork = DisplayChecked(page, kNetworkBox) ? 1 : 0;
  StoreNetworkValue(ConnectNetwork, "ConnectNetwork");
  ConnectNetworkStored = SettingExists(kDisplayKey, "ConnectNetwork");
  SetNetworkControls(page);
}

void OnAutoUpdateBox(Dialog* page) {
  AutoUpdate = DisplayChecked(page, kAutoUpdateBox) ? 1 : 0;
  StoreNetworkValue(AutoUpdate, "AutoUpdate");
  AutoUpdateStored = SettingExists(kDisplayKey, "AutoUpdate");
  SetNetworkControls(page);
  // The update runs only with both switches on. If the runner returns true, the loop below climbs
  // to the outermost dialog and ends that one, since this page is only a child inside it.
  if (ConnectNetwork && AutoUpdate && update_runner(nullptr)) {
    Dialog* root = page;
    while (Dialog* parent = GetParentDialog(root)) root = parent;
    EndDialog(root, 2);
  }
}

void OnDrawMode(Dialog* page) {
  const LRESULT index = SendDlgItemMessageA(page, kDrawModeBox, CB_GETCURSEL, 0, 0);
  // Rejects a missing selection and guards the table access that follows.
  if (index < 0 || index >= static_cast<LRESULT>(std::size(kDrawPresets))) return;
  const DrawPreset& preset = kDrawPresets[index];
  // Only the registry is written here; the variables follow when RefreshDisplayPage reads the
  // values back.
  WriteSettingDword(static_cast<int>(index), kDisplayKey, "DrawMode");
  WriteSettingDword(preset.depth_format, kDisplayKey, "DepthFormat");
  WriteSettingDword(preset.field_reduce, kDisplayKey, "FieldReduce");
  WriteSettingDword(preset.char_reduce, kDisplayKey, "CharReduce");
  RefreshDisplayPage(page);
}

void OnResetPage(Dialog* page) {
  // "No" is the preselected button, so pressing Enter by accident resets nothing.
  if (MessageBoxA(nullptr, "このページの設定を全て初期設定に戻しますか？", "確認",
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  for (const char* name : {"Fullscreen", "Fullcolor", "DepthFormat", "FieldReduce", "CharReduce", "HWCursor", "Vsync",
                           "ShaderEnable", "WheelEnable", "MipMap", "DwmComposition", "D3D9On12", "MovieSkip",
                           "EvrMode2"}) {
    DeleteValue(name);
  }
  // The values are deleted, and the refresh below keeps a variable whose stored value is absent.
  // Without these assignments the old choices would stay on the page until the next start.
  ShaderEnable = WheelEnable = MipMap = DwmComposition = 1;
  D3D9On12 = MovieSkip = EvrMode2 = 0;
  // Absent values read as these.
  Fullscreen = 0;
  Vsync = 1;
  DefaultScreenSize();
  for (const char* name : {"ScreenWidth", "ScreenHeight", "RefreshRate", "DisplayAdapter"}) DeleteValue(name);
  RefreshRate = 0;
  DisplayAdapter = 0;
  // The cursor value is reset only while its box is enabled. Since the stored value was deleted
  // above, writing the default 1 normally leaves it absent.
  if (IsWindowEnabled(GetDlgItem(page, kHwCursorBox))) {
    SetDisplayCheck(page, kHwCursorBox, true);
    HWCursor = 1;
    WriteSettingUnlessDefault(HWCursor, 1, kDisplayKey, "HWCursor");
  }
  DrawMode = DepthFormat = FieldReduce = CharReduce = 0;
  WriteSettingDword(0, kDisplayKey, "DrawMode");
  WriteSettingDword(0, kDisplayKey, "DepthFormat");
  WriteSettingDword(0, kDisplayKey, "FieldReduce");
  WriteSettingDword(0, kDisplayKey, "CharReduce");
  RefreshDisplayPage(page);
  // The pad values are deleted before RefreshPadList so that it reads the defaults; the network
  // values, in contrast, are written out as 1, which is why both Stored flags can be set directly.
  for (const char* name : {"PadEnable", "PadState", "PadIdentity"}) DeleteValue(name);
  RefreshPadList(page);
  ConnectNetwork = AutoUpdate = 1;
  WriteSettingDword(1, kDisplayKey, "ConnectNetwork");
  WriteSettingDword(1, kDisplayKey, "AutoUpdate");
  ConnectNetworkStored = AutoUpdateStored = true;
  SetNetworkControls(page);
}

INT_PTR OnDisplayCommand(Dialog* page, WPARAM wparam) {
  const int id = LOWORD(wparam);
  const UINT code = HIWORD(wparam);
  switch (id) {
    case kFullcolorBox:
    case kVsyncBox:
    case kShaderBox:
    case kHwCursorBox:
    case kMipMapBox:
    case kDwmBox:
    case kWheelBox:
    case kMovieSkipBox:
    case kEvrModeBox:
    case k9On12Box:
      // The boxes are stored first, because OnFullscreenBox ends in a refresh that reads several
      // of them back from the registry and would otherwise undo the click.
      StoreCheckboxGroup(page);
      OnFullscreenBox(page);
      return 1;
    case kFullscreenBox:
      OnFullscreenBox(page);
      return 1;
    case kResolutionBox:
      if (code == CBN_SELCHANGE) OnResolutionChosen(page);
      return 1;
    case kResetResolutionButton:
      if (code == BN_CLICKED) OnResetResolution(page);
      return 1;
    case kBestModeButton:
      if (code == BN_CLICKED) SetBestMode(page, bestAdapter);
      return 1;
    case kStandardModeButton:
      if (code == BN_CLICKED) OnStandardMode(page);
      return 1;
    case kPadEnableBox:
      if (code == BN_CLICKED) OnPadEnable(page);
      return 1;
    case kPadChoiceBox:
      if (code == CBN_SELCHANGE) OnPadChoice(page);
      return 1;
    case kPadListBox:
      if (code == CBN_SELCHANGE) OnPadChosen(page);
      return 1;
    case kNetworkBox:
      if (code == BN_CLICKED) OnNetworkBox(page);
      return 1;
    case kAutoUpdateBox:
      if (code == BN_CLICKED) OnAutoUpdateBox(page);
      return 1;
    case kDrawModeBox:
      if (code == CBN_SELCHANGE) OnDrawMode(page);
      return 1;
    case kResetPageButton:
      if (code == BN_CLICKED) OnResetPage(page);
      return 1;
    default:
      return 0;
  }
}

// Shared by every opening of the page: attached in OnDisplayInit and released in OnDisplayDestroy,
// so the two have to stay paired. The fixed-width font keeps the padded numbers of the items in
// columns.
CDialogFont& ResolutionFont() {
  static CDialogFont font;
  return font;
}

void OnDisplayInit(Dialog* page) {
  ReparentToGrandparent(page);
  ResolutionFont().Attach(GetDlgItem(page, kResolutionBox), "ＭＳ ゴシック", 12);
  AttachHints(page, kDisplayHints);
  RefreshDisplayPage(page);
  {
    DisplayPageState& state = DisplayState();
    // While the counter is raised RefreshPadList returns at once, so it cannot work on a
    // half-filled choice box.
    ++state.pad_busy;
    SendDlgItemMessageA(page, kPadChoiceBox, CB_RESETCONTENT, 0, 0);
    LRESULT index = SendDlgItemMessageA(page, kPadChoiceBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("自動"));
    // The item data is the value that is stored as "PadState", so the box position itself carries
    // no meaning.
    SendDlgItemMessageA(page, kPadChoiceBox, CB_SETITEMDATA, static_cast<WPARAM>(index), 0);
    index = SendDlgItemMessageA(page, kPadChoiceBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("選ぶ"));
    SendDlgItemMessageA(page, kPadChoiceBox, CB_SETITEMDATA, static_cast<WPARAM>(index), 1);
    FitComboDropWidth(GetDlgItem(page, kPadChoiceBox));
    --state.pad_busy;
  }
  // Has to follow the filling above, because it selects the choice item by comparing item data.
  RefreshPadList(page);
  SetNetworkControls(page);
}

void OnDisplayDestroy(Dialog* page) {
  // Disabling the list makes OnPadChosen ignore selection messages that still arrive during
  // destruction.
  DisplayEnable(page, kPadListBox, false);
  ResolutionFont().Release();
}

}  // namespace

int DisplayModeRank(const DisplayModeEntry& mode) {
  // The rank is how far a 1280x720 picture can be enlarged inside the mode, times 10000. 1920x1080
  // gives 15000 and 1024x768 gives 8000, limited by its width. 1280x1024 gives 10000, the same as
  // 1280x720, as the extra height does not help.
  const double scale = std::min(mode.Width / 1280.0, mode.Height / 720.0);
  return static_cast<int>(scale * 10000.0);
}

// Equal-rank modes are ordered by height, then width: this keeps "no wider and no taller comes
// first" while every pair of modes stays comparable, so the order is a strict weak order.
bool CompareDisplayModes(const DisplayModeEntry& a, const DisplayModeEntry& b) {
  // Colour depth comes first, so 16-bit modes sort before all 32-bit ones whatever their size.
  // Within a depth the best mode comes last, which SetBestMode uses.
  return std::make_tuple(BitsPerPixel(a.Format), DisplayModeRank(a), a.Height, a.Width, a.RefreshRate, a.Adapter) <
         std::make_tuple(BitsPerPixel(b.Format), DisplayModeRank(b), b.Height, b.Width, b.RefreshRate, b.Adapter);
}

// Replaces the list with the unsorted modes of at least 800x600 whose format equals the back
// buffer format, so that format has to be set beforehand. Windowed mode looks at the first adapter
// only and keeps one entry per size; full screen keeps every refresh rate of every adapter.
// Without Direct3D the list ends up empty.
void EnumDisplayModes(DisplayModeList* list, bool windowed) {
  list->clear();
  IDirect3D9Ex* d3d = Direct3D();
  if (!d3d) return;
  // Windowed is changed for the duration of the enumeration and restored at the end, so an early
  // return added to the loops would leave the wrong mode behind.
  const int32_t savedWindowed = presentParameters.Windowed;
  presentParameters.Windowed = windowed ? 1 : 0;
  const uint32_t adapters = windowed ? std::min<uint32_t>(1, d3d->GetAdapterCount()) : d3d->GetAdapterCount();
  const D3DDISPLAYMODE desktop = DesktopMode(0);
  for (uint32_t adapter = 0; adapter < adapters; ++adapter) {
    // The first adapter has no upper limit; the others are held to the size of their own desktop.
    uint32_t maxWidth = UINT32_MAX;
    uint32_t maxHeight = UINT32_MAX;
    if (!windowed && adapter != 0) {
      // Each adapter is one display; its desktop is its monitor's rectangle.
      const D3DDISPLAYMODE own = DesktopMode(adapter);
      maxWidth = own.Width;
      maxHeight = own.Height;
    }
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
      const uint32_t count = d3d->GetAdapterModeCount(adapter, format);
      for (uint32_t i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        if (d3d->EnumAdapterModes(adapter, format, i, &mode) != D3D_OK) break;
        if (mode.Width < 800 || mode.Height < 600 || mode.Format != presentParameters.BackBufferFormat) continue;
        if (windowed) {
          // A window must be smaller than the desktop in both directions: on a 1920x1080 desktop
          // 1600x900 stays, while 1920x1080 and 1600x1200 are dropped.
          if (mode.Width >= desktop.Width || mode.Height >= desktop.Height) continue;
          if (std::any_of(list->begin(), list->end(),
                          [&](const DisplayModeEntry& kept) { return SameSize(kept, mode.Width, mode.Height); })) {
            continue;
          }
        } else if (mode.Width > maxWidth || mode.Height > maxHeight) {
          continue;
        }
        list->push_back({mode.Width, mode.Height, mode.RefreshRate, static_cast<uint32_t>(mode.Format), adapter});
      }
    }
  }
  presentParameters.Windowed = savedWindowed;
}

// Builds one item text: the size, for full screen also the refresh rate, and the one-based monitor
// number when there are several. Notes may follow for a window size that the first adapter lacks
// in full screen and for an aspect ratio other than 16:9. The first note looks at
// fullscreenModeList, so that list must already be filled.
std::string DisplayModeItemText(const DisplayModeEntry& mode, bool windowed, bool severalAdapters) {
  const int width = static_cast<int>(mode.Width);
  const int height = static_cast<int>(mode.Height);
  char text[128];
  if (windowed) {
    std::snprintf(text, sizeof text, "%4d x %4d", width, height);
  } else if (severalAdapters) {
    std::snprintf(text, sizeof text, "#%d  %4d x %4d %dHz", static_cast<int>(mode.Adapter) + 1, width, height,
                  static_cast<int>(mode.RefreshRate));
  } else {
    std::snprintf(text, sizeof text, "%4d x %4d %dHz", width, height, static_cast<int>(mode.RefreshRate));
  }
  std::string result = text;
  if (windowed && std::none_of(fullscreenModeList.begin(), fullscreenModeList.end(), [&](const DisplayModeEntry& f) {
        return f.Adapter == 0 && SameSize(f, mode.Width, mode.Height);
      })) {
    result += "（フルスクリーン不可）";
  }
  if (mode.Height != 0) {
    const float ratio = static_cast<float>(mode.Width) / static_cast<float>(mode.Height);
    // The tolerance of 0.01 lets near 16:9 sizes pass: 1366x768 is about 1.7786 and gets no note.
    // 1920x1200 is 1.6 and is marked as taller than standard, 2560x1080 at about 2.37 as wider.
    if (ratio - 1.7777778f > 0.01f) {
      result += "（標準より横に長い）";
    } else if (ratio - 1.7777778f < -0.01f) {
      result += "（標準より縦に長い）";
    }
  }
  return result;
}

void RefreshDisplayPage(Dialog* window) {
  DisplayPageState& state = DisplayState();
  // Step 1: no 9-on-12 here, so the Direct3D object never needs replacing.
  D3D9On12 = 0;

  DevType = ReadOr("DevType", 1);
  bool known = false;
  if (g_D3DApplication && g_D3DApplication->d3d) {
    // The flags are cleared before the check so that the tests below do not see those of an
    // earlier one. The device counts as known once its capabilities carry a device type.
    g_D3DApplication->capFlags = 0;
    D3DApp::CheckDevice(g_D3DApplication->adapter, static_cast<D3DDEVTYPE>(DevType));
    known = g_D3DApplication->caps.DeviceType != D3DDEVTYPE{};
  }
  state.device_known = known;
  // An unknown device is assumed to support windows, so the full-screen box stays usable.
  const bool windowPossible = !known || (g_D3DApplication->capFlags & kCapWindowed) != 0;

  Fullscreen = ReadOr("Fullscreen", 0);
  // Forces full screen for this run only; the stored value is not changed.
  if (!windowPossible) Fullscreen = 1;
  presentParameters.Windowed = Fullscreen ? 0 : 1;
  Vsync = ReadOr("Vsync", 1);
  presentParameters.PresentationInterval = Vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  ReadSettingDword(kDisplayKey, "HWCursor", &HWCursor);
  ReadSettingDword(kDisplayKey, "ShaderEnable", &ShaderEnable);
  ReadSettingDword(kDisplayKey, "WheelEnable", &WheelEnable);

  // SetDisplayControls reads the present parameters, so it has to come after this call.
  LoadPresentSettings();

  DrawMode = ReadOr("DrawMode", 0);
  if (DialogControl* drawBox = GetDlgItem(window, kDrawModeBox)) {
    SendMessage(drawBox, CB_RESETCONTENT, 0, 0);
    for (const DrawPreset& preset : kDrawPresets) SendMessage(drawBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(preset.text));
    SendMessage(drawBox, CB_SETCURSEL, static_cast<WPARAM>(DrawMode), 0);
  }

  if (window) SetDisplayControls(window, windowPossible);

  const D3DDISPLAYMODE desktop = DesktopMode(0);
  RefreshRate = ReadOr("RefreshRate", 0);
  DisplayAdapter = ReadOr("DisplayAdapter", 0);
  ReadSettingDword(kDisplayKey, "ScreenWidth", &ScreenWidth);
  ReadSettingDword(kDisplayKey, "ScreenHeight", &ScreenHeight);
  // Catches a stored adapter that no longer exists, for example after a monitor was removed. Its
  // refresh rate is dropped with it.
  if (DisplayAdapter < 0 || static_cast<uint32_t>(DisplayAdapter) >= AdapterCount()) {
    DisplayAdapter = 0;
    RefreshRate = 0;
  }
  if (DisplayWindowed()) {
    // A window always uses the first adapter and the desktop's refresh rate. In full screen a rate
    // of 0 becomes the desktop's rate as well, because ChooseFullscreenMode looks for an exact
    // match.
    DisplayAdapter = 0;
    RefreshRate = static_cast<int>(desktop.RefreshRate);
  } else if (RefreshRate == 0) {
    RefreshRate = static_cast<int>(desktop.RefreshRate);
  }
  UpdateScreenAspect();

  SendDlgItemMessageA(window, kResolutionBox, CB_RESETCONTENT, 0, 0);
  // Built in windowed mode too: the item texts, the best-mode button and its menu need the
  // full-screen modes either way.
  EnumDisplayModes(&fullscreenModeList, false);
  std::sort(fullscreenModeList.begin(), fullscreenModeList.end(), &CompareDisplayModes);
  if (!fullscreenModeList.empty()) {
    bestAdapter = std::max_element(fullscreenModeList.begin(), fullscreenModeList.end(), &RanksBelow)->Adapter;
  }

  if (DisplayWindowed()) {
    BuildWindowList(known, desktop);
  } else {
    ChooseFullscreenMode(desktop);
  }
  FillResolutionBox(window);

  if (DialogControl* button = GetDlgItem(window, kBestModeButton)) {
    // The button type bits are cleared first, which leaves a plain push button. The drop-down
    // arrow is added only if the modes span several adapters, since a menu with one line would
    // offer no choice.
    const UINT style = GetControlStyle(button) & ~BS_TYPEMASK;
    SetControlStyle(button, SeveralAdapters() ? style | BS_SPLITBUTTON : style);
  }

  FieldReduce = ReadOr("FieldReduce", FieldReduce);
  CharReduce = ReadOr("CharReduce", CharReduce);
  // The depth format is read only when Direct3D manages the depth buffer itself; otherwise the
  // variable keeps its value.
  if (presentParameters.EnableAutoDepthStencil) DepthFormat = ReadOr("DepthFormat", DepthFormat);
}

// Describes the list of the last refresh, and is true before the first one.
bool DisplayModeListEmpty() { return shownModeList.empty(); }

// With nothing stored, 0 (automatic) is not written and the value stays absent.
void WritePadState(int value) { WriteSettingUnlessDefault(value, 0, kDisplayKey, "PadState"); }

// Reads the pad settings and refills the pad controls. The device list is filled only when the pad
// is enabled, "choose" is set and an identity kind above 0 is reported; otherwise it ends up
// empty. The counter keeps a nested call from clearing the vector while it is in use.
void RefreshPadList(Dialog* window) {
  DisplayPageState& state = DisplayState();
  if (state.pad_busy != 0) return;
  ++state.pad_busy;
  const PadSettingsPair settings = ReadPadSettings();
  SetDisplayCheck(window, kPadEnableBox, settings.enabled);
  DisplayEnable(window, kPadChoiceBox, settings.enabled);
  DialogControl* choice = GetDlgItem(window, kPadChoiceBox);
  const LRESULT choices = SendMessage(choice, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < choices; ++i) {
    if (SendMessage(choice, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == settings.choose) {
      SendMessage(choice, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
  }
  DialogControl* list = GetDlgItem(window, kPadListBox);
  SendMessage(list, CB_RESETCONTENT, 0, 0);
  state.pads.clear();
  EnableWindow(list, settings.enabled);
  const InputPadSettings identity = ReadPadIdentity();
  if (settings.enabled && settings.choose > 0 && identity.identity_kind > 0) {
    // An existing "PadState" is 0 while the devices are queried and becomes 1 again only after the
    // list is complete. If the program ends in between, the next start finds the automatic choice.
    if (SettingExists(kDisplayKey, "PadState")) WriteSettingDword(0, kDisplayKey, "PadState");
    for (uint32_t port = 0; port < platform::input::kMaxControllerUsers; ++port) {
      const uint32_t result = platform::input::GetControllerCapabilities(port);
      // A port without a controller is still listed, only without the "connected" mark, so it can
      // be chosen before the pad is plugged in. Other errors skip the port.
      if (result != platform::input::kErrorSuccess && result != platform::input::kErrorDeviceNotConnected) continue;
      PadEntry entry;
      entry.controller = true;
      entry.port = port;
      entry.connected = result == platform::input::kErrorSuccess;
      state.pads.push_back(std::move(entry));
    }
    std::vector<platform::input::JoystickInstance> joysticks = platform::input::EnumerateJoysticks();
    std::stable_sort(joysticks.begin(), joysticks.end(),
                     [](const auto& a, const auto& b) { return a.joystick_id < b.joystick_id; });
    for (auto& joystick : joysticks) {
      PadEntry entry;
      entry.joystick = std::move(joystick);
      state.pads.push_back(std::move(entry));
    }
    bool selected = false;
    for (size_t i = 0; i < state.pads.size(); ++i) {
      const PadEntry& pad = state.pads[i];
      std::string text;
      if (pad.controller) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "XInput: Port %d　%s", static_cast<int>(pad.port) + 1,
                      pad.connected ? "接続中" : "");
        text = buffer;
      } else {
        // The joystick's name arrives as UTF-8; the box shows code page 932.
        platform::codepage::from_wide(platform::codepage::utf8_to_wide(pad.joystick.product_name), 932, text);
      }
      const LRESULT index = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      // The item data is the position in pads, which OnPadChosen uses to find the entry again.
      SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(i));
      // Kind 2 identifies a controller by its port, kind 3 a joystick by its GUID.
      const bool chosen = pad.controller ? identity.identity_kind == 2 && pad.port == static_cast<uint32_t>(identity.user_index)
                                         : identity.identity_kind == 3 && pad.joystick.guid == identity.guid;
      if (chosen) {
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        selected = true;
      }
    }
    // The stored pad is not among the devices: an extra item asks for a choice, and its -1 keeps
    // it from being taken for an entry of pads.
    if (!selected) {
      const LRESULT index = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("選択してください"));
      SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(index), -1);
      SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    FitComboDropWidth(list);
    EnableWindow(list, true);
    WriteSettingDword(1, kDisplayKey, "PadState");
  }
  --state.pad_busy;
}

INT_PTR LauncherSettingsPageProc(Dialog* page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnDisplayInit(page);
      return 1;
    case WM_COMMAND:
      return OnDisplayCommand(page, wparam);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // The arrow of the split button arrives as a notification, whereas a click on the button
      // itself comes in as WM_COMMAND.
      if (header && header->idFrom == kBestModeButton && header->code == BCN_DROPDOWN) {
        OnBestModeMenu(page);
        return 1;
      }
      return 0;
    }
    case WM_DESTROY:
      OnDisplayDestroy(page);
      return 0;
    default:
      return 0;
  }
}

// Hands the page to the launcher as a set of pointers. It has to run before the launcher needs the
// page.
void InstallLauncherSettingsPage() {
  SetLauncherSettingsPage(LauncherSettingsPage{
      .layout = &kLauncherSettingsPageLayout,
      .procedure = &LauncherSettingsPageProc,
      .refresh_display_page = &RefreshDisplayPage,
      .mode_list_empty = &DisplayModeListEmpty,
  });
}

// Passing null restores the built-in update run, so update_runner is never null.
void SetDisplayPageUpdateRunner(UpdateRunner runner) { update_runner = runner ? runner : &RunUpdate; }
