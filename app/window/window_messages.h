#pragma once
// The main window's own messages and the command ids of its menus and accelerators (the ids
// are part of the saved menu layout and keep their values).
#include <cstdint>

// Private messages (WM_USER + n).
inline constexpr uint32_t kCloseNowMessage = 0x40A;          // close at once
inline constexpr uint32_t kWaitBeforeCloseMessage = 0x40C;   // wParam ms; lParam 0 sleeps
inline constexpr uint32_t kFitWindowSizeMessage = 0x410;     // windowed size back to the screen size
inline constexpr uint32_t kShowMessageBoxMessage = 0x411;    // lParam: MessageBoxRequest*
inline constexpr uint32_t kActivationMessage = 0x412;        // wParam: active
inline constexpr uint32_t kDisplaySwitchFailedMsg = 0x413;   // lParam: the fallback mode
inline constexpr uint32_t kReacquireInputMessage = 0x414;
inline constexpr uint32_t kCloseImeMessage = 0x415;
inline constexpr uint32_t kSettingsChangedMessage = 0x416;   // for the top process's hook
inline constexpr uint32_t kTextInputMessage = 0x417;         // lParam: INPUTTEXTINFO*

// WM_COMMAND high words of the slot commands that choose the slot mode.
inline constexpr uint16_t kSlotModeLoadCode = 0x7F00;
inline constexpr uint16_t kSlotModeSaveCode = 0x7F01;

// Command ids.
namespace command {
inline constexpr uint32_t kLoadSlotFirst = 40200;  // "00".."99"
inline constexpr uint32_t kLoadSlotLast = 40299;
inline constexpr uint32_t kLoadAutoFirst = 40300;  // "100".."109"
inline constexpr uint32_t kLoadAutoLast = 40309;
inline constexpr uint32_t kLoadSuspended = 40310;  // "中断"
inline constexpr uint32_t kSaveSlotFirst = 40400;
inline constexpr uint32_t kSaveSlotLast = 40499;
inline constexpr uint32_t kQuickLoad = 41000;
inline constexpr uint32_t kQuickSave = 41001;
inline constexpr uint32_t kReturnToTitle = 41002;
inline constexpr uint32_t kQuit = 41003;
inline constexpr uint32_t kToggleScreenMode = 41004;
inline constexpr uint32_t kSaveScreenshot = 41005;
inline constexpr uint32_t kSaveAndPostScreenshot = 41006;
inline constexpr uint32_t kCaptureJpeg = 41007;
inline constexpr uint32_t kCapturePng = 41008;
inline constexpr uint32_t kCaptureBmp = 41009;
inline constexpr uint32_t kOpenScreenshotFolder = 41010;
inline constexpr uint32_t kSettingsF7 = 41011;  // F7 .. F11 are 41011 .. 41015
inline constexpr uint32_t kSettingsF8 = 41012;
inline constexpr uint32_t kSettingsF9 = 41013;
inline constexpr uint32_t kSettingsF10 = 41014;
inline constexpr uint32_t kSettingsF11 = 41015;
inline constexpr uint32_t kToggleFrameRate = 41016;
inline constexpr uint32_t kToggleSkip = 41017;
inline constexpr uint32_t kToggleAuto = 41018;
inline constexpr uint32_t kBacklog = 41019;
inline constexpr uint32_t kSystemMenu = 41020;
inline constexpr uint32_t kMakerSite = 41021;
inline constexpr uint32_t kProductPage = 41022;
inline constexpr uint32_t kAppendPage = 41023;
inline constexpr uint32_t kShopS = 41025;
inline constexpr uint32_t kSupportMail = 41026;
inline constexpr uint32_t kDisguise = 41027;
inline constexpr uint32_t kManual = 41028;
inline constexpr uint32_t kAbout = 41029;
inline constexpr uint32_t kTrayRestore = 41030;
inline constexpr uint32_t kTrayQuit = 41031;
inline constexpr uint32_t kDisguiseRestore = 41032;
inline constexpr uint32_t kRestartScript = 41036;
inline constexpr uint32_t kDownloadShop = 41037;
inline constexpr uint32_t kShop1 = 41038;
inline constexpr uint32_t kShop2 = 41039;
inline constexpr uint32_t kShopB = 41040;
inline constexpr uint32_t kShowPopupMenu = 41041;
inline constexpr uint32_t kPopupBack = 41042;
inline constexpr uint32_t kSettings = 41050;
inline constexpr uint32_t kSettingsPage2 = 41051;
inline constexpr uint32_t kToggleBattleText = 1337;
}  // namespace command
