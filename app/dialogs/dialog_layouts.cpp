/*
 * Describes the program's dialogs and pages as constant data: each template joins a size, a font
 * and window styles to an array of control entries. Code that shows a dialog passes a template to
 * ShowModalDialog or looks one up by number with FindDialogLayout. Dialog procedures reach
 * controls by the ids written here, so an id can't change in one place alone; about_dialog.cpp,
 * for example, relies on 1200, 1201, 1272, 1311, 1312 and 7. Positions and sizes of a dialog and
 * its controls depend on each other and have to be changed together.
 */
#include "app/dialogs/dialog_layouts.h"

#include "platform/win/dialog_messages.h"
#include "platform/win/window.h"

using namespace platform::win;

namespace {

// Many entries share this value, so a lookup by id can't tell them apart. A label that code must
// change, hide or destroy needs an id of its own, as 1311 and 1272 have in the display switch box.
constexpr int kNoId = -1;  // labels and group boxes nobody asks for
// The face of each template here except the voice volume popup, which names "Meiryo UI" itself.
constexpr const char* kMeiryo = "メイリオ";
// A title bar without a system menu, and so without a close box. The display switch box is built
// on this alone, which leaves its buttons and the keyboard as the ways out.
constexpr UINT kPopup = WS_POPUP | WS_CAPTION;
// DS_CENTER places the dialog, so the templates with this style give no x or y.
constexpr UINT kModal = kPopup | WS_SYSMENU | DS_CENTER;
// A page is a child window without a title bar, visible once created. It has no centring style, so
// its template must state x and y.
constexpr UINT kPage = WS_CHILD | WS_VISIBLE;
// The Tab key visits controls in the order of their entries, so moving an entry within an array
// also changes the keyboard order.
constexpr UINT kTab = WS_TABSTOP;
// ES_AUTOHSCROLL lets a text longer than the field be scrolled into view. Entries with this style
// leave out kTab, so the Tab key passes over them.
constexpr UINT kReadOnlyField = ES_READONLY | ES_AUTOHSCROLL;
// Five pages show this label, each on a button with an id of its own: 1216, 1248, 1265, 1295 and
// 1310. Code that handles the reset must use the id of its page.
constexpr const char* kResetPage = "このページを初期設定に戻す";

// Short names keep the table entries to a line or two; rarer kinds such as Icon, Link and Host are
// written out in place.
constexpr ControlKind kButton = ControlKind::PushButton;
// The Enter key presses the default button. Each one in these tables has id 1, the value of IDOK,
// so a procedure sees the key and a click as the same command.
constexpr ControlKind kDefault = ControlKind::DefPushButton;
// With BS_PUSHLIKE the same kind looks like a button that stays down while checked, as the mute
// toggles and the detail switch 1228 do.
constexpr ControlKind kCheck = ControlKind::CheckBox;
// The frame is only drawn around its controls; they are not its children, so moving a frame means
// moving each control inside it as well.
constexpr ControlKind kGroup = ControlKind::GroupBox;
// The style decides what a static control shows: centred or right-aligned text, an etched line
// (1386), or a surface the dialog's procedure paints (1345).
constexpr ControlKind kText = ControlKind::Static;
// One kind serves for number entry, one-line read-only values and long scrolling reports; the
// style tells them apart.
constexpr ControlKind kEdit = ControlKind::Edit;
// The height of a combo box entry includes its dropped list. That is why cy runs from 60 to 120
// while the next control may start only 15 units lower.
constexpr ControlKind kCombo = ControlKind::ComboBox;
// The entries hold no range or position for a trackbar, so code has to set both once the dialog
// exists.
constexpr ControlKind kTrackbar = ControlKind::Trackbar;

// Pages of the settings dialog sit at the same place of its tab control.
constexpr int16_t kSettingsPageX = 2;
// Measured from the top of tab control 1270, which leaves the first 14 units for the row of tabs.
constexpr int16_t kSettingsPageY = 14;
// 2 + 329 = 331 of the tab control's 333 units, so the right margin equals the left one.
constexpr int16_t kSettingsPageWidth = 329;
// 14 + 190 = 204 of the tab control's 206 units. Page content has to end above 190: the reset
// buttons start at 174, are 14 high and end at 188.
constexpr int16_t kSettingsPageHeight = 190;

// ---- 110: about ------------------------------------------------------------------------------
constexpr DialogItemTemplate kAboutItems[] = {
    {.id = 1200, .kind = kText, .x = 120, .y = 30, .cx = 198, .cy = 36, .style = SS_CENTER},
    {.id = 1201, .kind = ControlKind::Icon, .x = 6, .y = 6, .cx = 108, .cy = 89, .image = 100},
    {.id = 1, .kind = kDefault, .text = "OK", .x = 186, .y = 72, .cx = 66, .cy = 18, .style = kTab},
};

// ---- 112: display switch failed ----------------------------------------------------------------
constexpr DialogItemTemplate kDisplaySwitchFailedItems[] = {
    {.id = 1311, .kind = kText, .text = "ウィンドウモードへの切り替えに失敗しました。", .x = 12, .y = 12,
     .cx = 336, .cy = 8},
    {.id = 1272, .kind = kText, .text = "フルスクリーンモードへの切り替えに失敗しました。", .x = 12, .y = 12,
     .cx = 336, .cy = 8},
    {.id = kNoId, .kind = kText, .text = "未対応の解像度である可能性があります。", .x = 12, .y = 24, .cx = 336,
     .cy = 8},
    {.id = 1312, .kind = kText,
     .text = "起動時の環境設定で、「フルスクリーン不可」と　” 表示されていない ”　解像度で試してみてください。",
     .x = 12, .y = 42, .cx = 336, .cy = 16},
    {.id = 1, .kind = kDefault, .text = "解像度を切り替えずに、ゲームを再開", .x = 12, .y = 60, .cx = 336,
     .cy = 36, .style = kTab},
    {.id = 7, .kind = kButton, .text = "ゲームを終了", .x = 12, .y = 108, .cx = 336, .cy = 18, .style = kTab},
    // Below the visible area: only the Escape key reaches it.
    {.id = 2, .kind = kButton, .text = "解像度を切り替えずにゲームを再開", .x = 12, .y = 200, .cx = 336, .cy = 18,
     .style = kTab},
};

// ---- 113: in-game settings -----------------------------------------------------------------------
constexpr DialogItemTemplate kSettingsItems[] = {
    {.id = 1270, .kind = ControlKind::TabControl, .x = 6, .y = 6, .cx = 333, .cy = 206, .style = kTab},
    {.id = 1, .kind = kDefault, .text = "閉じる", .x = 282, .y = 216, .cx = 57, .cy = 14, .style = kTab},
};

// ---- 115: other settings page --------------------------------------------------------------------
constexpr DialogItemTemplate kOtherSettingsItems[] = {
    {.id = kNoId, .kind = kGroup, .text = "その他", .x = 6, .y = 2, .cx = 150, .cy = 134},
    {.id = 1203, .kind = kCheck, .text = "マウスカーソル自動移動", .x = 12, .y = 14, .cx = 96, .cy = 10, .style = kTab},
    {.id = 1204, .kind = kText, .text = "速度(?\?\?)", .x = 110, .y = 15, .cx = 42, .cy = 8},
    {.id = 1205, .kind = kTrackbar, .x = 12, .y = 26, .cx = 140, .cy = 14, .style = TBS_AUTOTICKS | kTab},
    {.id = 1206, .kind = kCheck, .text = "説明ウィンドウ", .x = 12, .y = 42, .cx = 96, .cy = 10, .style = kTab},
    {.id = 1207, .kind = kText, .text = "表示まで ?秒", .x = 104, .y = 43, .cx = 48, .cy = 8},
    {.id = 1208, .kind = kTrackbar, .x = 12, .y = 54, .cx = 140, .cy = 14, .style = TBS_AUTOTICKS | kTab},
    {.id = kNoId, .kind = kText, .text = "マウスカーソル", .x = 12, .y = 72, .cx = 52, .cy = 8},
    {.id = 1211, .kind = kCombo, .x = 66, .y = 70, .cx = 86, .cy = 80, .style = WS_VSCROLL | kTab},
    {.id = 1352, .kind = kCheck, .text = "画像を再利用し高速化する", .x = 12, .y = 86, .cx = 140, .cy = 10, .style = kTab},
    {.id = 1212, .kind = kCheck, .text = "非アクティブ時に一時停止する", .x = 12, .y = 97, .cx = 140, .cy = 10,
     .style = kTab},
    {.id = 1213, .kind = kCheck, .text = "シナリオパートのエフェクトを有効化", .x = 12, .y = 108, .cx = 140, .cy = 10,
     .style = kTab},
    {.id = 1318, .kind = kCheck, .text = "シナリオパートでキャラを脱がせる", .x = 12, .y = 119, .cx = 140, .cy = 10,
     .style = kTab},
    {.id = kNoId, .kind = kGroup, .text = "画面偽装      ゲーム中にF1を押すと偽装します", .x = 160, .y = 2, .cx = 163,
     .cy = 46},
    {.id = kNoId, .kind = kText, .text = "ウィンドウ", .x = 166, .y = 16, .cx = 56, .cy = 8},
    {.id = 1209, .kind = kCombo, .x = 224, .y = 14, .cx = 93, .cy = 80, .style = kTab},
    {.id = kNoId, .kind = kText, .text = "フルスクリーン", .x = 166, .y = 31, .cx = 56, .cy = 8},
    {.id = 1210, .kind = kCombo, .x = 224, .y = 29, .cx = 93, .cy = 80, .style = kTab},
    {.id = kNoId, .kind = kGroup, .text = "3D処理", .x = 160, .y = 50, .cx = 163, .cy = 46},
    {.id = kNoId, .kind = kText, .text = "フィルタ(min)", .x = 166, .y = 64, .cx = 56, .cy = 8},
    {.id = 1214, .kind = kCombo, .x = 224, .y = 62, .cx = 93, .cy = 80, .style = kTab},
    {.id = kNoId, .kind = kText, .text = "フィルタ(max)", .x = 166, .y = 79, .cx = 56, .cy = 8},
    {.id = 1215, .kind = kCombo, .x = 224, .y = 77, .cx = 93, .cy = 80, .style = kTab},
    {.id = kNoId, .kind = kGroup, .text = "戦闘", .x = 160, .y = 98, .cx = 163, .cy = 72},
    {.id = 1336, .kind = kCheck, .text = "バトル中のスキップを常時有効", .x = 166, .y = 110, .cx = 151, .cy = 10,
     .style = kTab},
    {.id = 1337, .kind = kCheck, .text = "ユニット情報の表示を常時有効", .x = 166, .y = 121, .cx = 151, .cy = 10,
     .style = kTab},
    {.id = 1358, .kind = kCheck, .text = "遭遇時にびっくりして立ち止まる", .x = 166, .y = 132, .cx = 151, .cy = 10,
     .style = kTab},
    {.id = kNoId, .kind = kText, .text = "整頓", .x = 166, .y = 149, .cx = 30, .cy = 8},
    {.id = 1359, .kind = kCombo, .x = 200, .y = 147, .cx = 117, .cy = 80, .style = kTab},
    {.id = 1216, .kind = kButton, .text = kResetPage, .x = 202, .y = 174, .cx = 121, .cy = 14, .style = kTab},
};

// ---- 116: emergency ----------------------------------------------------------------------------
constexpr DialogItemTemplate kEmergencyItems[] = {
    {.id = 1267, .kind = kEdit, .x = 6, .y = 6, .cx = 288, .cy = 168, .style = ES_MULTILINE | ES_READONLY | WS_VSCROLL},
    {.id = 1, .kind = kDefault, .text = "ゲームを起動する(&G)", .x = 300, .y = 6, .cx = 102, .cy = 36, .style = kTab},
    {.id = 2, .kind = kButton, .text = "Windowsに戻る(&X)", .x = 300, .y = 48, .cx = 102, .cy = 24, .style = kTab},
    {.id = 41028, .kind = kButton, .text = "マニュアルの表示(&M)", .x = 300, .y = 108, .cx = 102, .cy = 24,
     .style = kTab},
    {.id = 1266, .kind = kButton, .text = "サポートにメールを送る(&S)", .x = 300, .y = 138, .cx = 102, .cy = 36,
     .style = kTab},
};

// ---- 117: system information page ------------------------------------------------------------------
constexpr DialogItemTemplate kSystemInfoItems[] = {
    {.id = kNoId, .kind = kGroup, .text = "CPU", .x = 6, .y = 2, .cx = 206, .cy = 26},
    {.id = 1217, .kind = kEdit, .x = 12, .y = 12, .cx = 194, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kGroup, .text = "周波数", .x = 216, .y = 2, .cx = 107, .cy = 26},
    {.id = 1218, .kind = kEdit, .x = 222, .y = 12, .cx = 95, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kGroup, .text = "メモリ", .x = 6, .y = 30, .cx = 100, .cy = 26},
    {.id = 1219, .kind = kEdit, .x = 12, .y = 40, .cx = 88, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kGroup, .text = "OS", .x = 110, .y = 30, .cx = 213, .cy = 26},
    {.id = 1220, .kind = kEdit, .x = 116, .y = 40, .cx = 201, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kGroup, .text = "ドライブ", .x = 6, .y = 58, .cx = 317, .cy = 26},
    {.id = 1356, .kind = kCombo, .x = 12, .y = 68, .cx = 40, .cy = 100, .style = WS_VSCROLL | kTab},
    {.id = 1221, .kind = kEdit, .x = 56, .y = 68, .cx = 80, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kText, .text = "空き容量", .x = 140, .y = 70, .cx = 34, .cy = 8},
    {.id = 1222, .kind = kEdit, .x = 176, .y = 68, .cx = 56, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kText, .text = "/ 総容量", .x = 236, .y = 70, .cx = 32, .cy = 8},
    {.id = 1223, .kind = kEdit, .x = 270, .y = 68, .cx = 47, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kGroup, .text = "ビデオカード", .x = 6, .y = 86, .cx = 206, .cy = 26},
    {.id = 1224, .kind = kEdit, .x = 12, .y = 96, .cx = 194, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kGroup, .text = "バージョン", .x = 216, .y = 86, .cx = 107, .cy = 26},
    {.id = 1225, .kind = kEdit, .x = 222, .y = 96, .cx = 95, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kGroup, .text = "サウンドカード", .x = 6, .y = 114, .cx = 206, .cy = 26},
    {.id = 1226, .kind = kEdit, .x = 12, .y = 124, .cx = 194, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kGroup, .text = "バージョン", .x = 216, .y = 114, .cx = 107, .cy = 26},
    {.id = 1227, .kind = kEdit, .x = 222, .y = 124, .cx = 95, .cy = 12, .style = kReadOnlyField},
    // The detailed view covers the simple one.
    {.id = 1230, .kind = kEdit, .x = 6, .y = 2, .cx = 317, .cy = 166,
     .style = ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL},
    {.id = 1228, .kind = kCheck, .text = "詳細表示(&V)", .x = 6, .y = 174, .cx = 70, .cy = 14,
     .style = BS_PUSHLIKE | kTab},
    {.id = 1229, .kind = kButton, .text = "コピー(&C)", .x = 80, .y = 174, .cx = 70, .cy = 14, .style = kTab},
};

// ---- 119: message window page ------------------------------------------------------------------------
constexpr DialogItemTemplate kMessagePageItems[] = {
    {.id = kNoId, .kind = kGroup, .text = "メッセージウィンドウ", .x = 6, .y = 2, .cx = 317, .cy = 46},
    {.id = kNoId, .kind = kText, .text = "背景の濃さ", .x = 12, .y = 15, .cx = 44, .cy = 8},
    {.id = 1325, .kind = kTrackbar, .x = 58, .y = 12, .cx = 200, .cy = 14, .style = TBS_NOTICKS | kTab},
    {.id = 1251, .kind = kEdit, .x = 262, .y = 12, .cx = 24, .cy = 12, .style = ES_NUMBER | kTab},
    {.id = 1360, .kind = ControlKind::Picture, .x = 58, .y = 27, .cx = 200, .cy = 6, .image = 108},
    {.id = 1264, .kind = kCheck, .text = "ボタンを自動的に隠す", .x = 12, .y = 35, .cx = 150, .cy = 10, .style = kTab},
    {.id = kNoId, .kind = kGroup, .text = "文字", .x = 6, .y = 50, .cx = 317, .cy = 68},
    {.id = kNoId, .kind = kText, .text = "表示速度", .x = 12, .y = 63, .cx = 40, .cy = 8},
    {.id = 1253, .kind = kTrackbar, .x = 54, .y = 60, .cx = 150, .cy = 14, .style = TBS_AUTOTICKS | kTab},
    {.id = 1255, .kind = kEdit, .x = 208, .y = 61, .cx = 109, .cy = 12, .style = kReadOnlyField},
    {.id = kNoId, .kind = kText, .text = "フォント", .x = 12, .y = 81, .cx = 40, .cy = 8},
    {.id = 1340, .kind = kEdit, .x = 54, .y = 79, .cx = 150, .cy = 12, .style = kReadOnlyField},
    {.id = 1339, .kind = kButton, .text = "変更", .x = 208, .y = 78, .cx = 40, .cy = 14, .style = kTab},
    {.id = 1347, .kind = kButton, .text = "調整", .x = 252, .y = 78, .cx = 40, .cy = 14, .style = kTab},
    {.id = 1348, .kind = kText, .x = 294, .y = 81, .cx = 23, .cy = 8, .style = SS_RIGHT},
    {.id = 1262, .kind = kCheck, .text = "ルビを表示する", .x = 12, .y = 96, .cx = 140, .cy = 10, .style = kTab},
    {.id = 1263, .kind = kCheck, .text = "既読メッセージは色を変えて表示する", .x = 12, .y = 106, .cx = 200, .cy = 10,
     .style = kTab},
    {.id = kNoId, .kind = kGroup, .text = "早送り・自動送り", .x = 6, .y = 120, .cx = 317, .cy = 50},
    {.id = 1257, .kind = kCheck, .text = "未読メッセージも早送りする", .x = 12, .y = 132, .cx = 150, .cy = 10,
     .style = kTab},
    {.id = 1258, .kind = kCheck, .text = "早送りをできるだけ解除しない", .x = 166, .y = 132, .cx = 151, .cy = 10,
     .style = kTab},
    {.id = 1259, .kind = kText, .text = "速さ", .x = 12, .y = 149, .cx = 50, .cy = 8},
    {.id = 1260, .kind = kTrackbar, .x = 64, .y = 146, .cx = 98, .cy = 14, .style = TBS_AUTOTICKS | kTab},
    {.id = 1261, .kind = kCheck, .text = "台詞以外を読み飛ばす", .x = 166, .y = 148, .cx = 151, .cy = 10, .style = kTab},
    {.id = 1265, .kind = kButton, .text = kResetPage, .x = 202, .y = 174, .cx = 121, .cy = 14, .style = kTab},
};

// ---- 126: sound volume page ------------------------------------------------------------------------------
// Rows of label, mute toggle, trackbar, number field and percent sign, 18 units apart.
constexpr int16_t kRowMaster = 22;
constexpr int16_t kRowMusic = 46;
// 46 + 18. The tallest controls of a row are 14 high, which leaves 4 units free between rows.
constexpr int16_t kRowSound = 64;
// Trackbar 1244 and number field 1245 of this row have the same ids as their counterparts in the
// voice volume popup.
constexpr int16_t kRowVoice = 82;
// The ids of this row break the pattern. The rows above run on in fours (1231, 1235, 1239, 1243),
// but this one uses 1250, 1252, 1254 and 1256, and 1247 is a separate check box. Code that works
// out an id from a row number must treat it apart.
constexpr int16_t kRowBack = 100;
// The toggle stays pressed while its check state is set, so mute is read like any check box.
constexpr UINT kMute = BS_PUSHLIKE | kTab;
// ES_NUMBER refuses typed characters other than digits, but it sets no upper limit. Code that
// reads the field still has to check the range and handle an empty text.
constexpr UINT kNumber = ES_NUMBER | kTab;
// Offsets from the row centre the lower controls in its 14 units: a label 8 high starts 3 down,
// leaving 3 below, and a field 12 high starts 1 down, leaving 1. "Min" starts at 108 and "Max"
// ends at 258 + 20 = 278, the two ends of the trackbars (108 + 170).
constexpr DialogItemTemplate kSoundPageItems[] = {
    {.id = kNoId, .kind = kGroup, .text = "ボリューム", .x = 6, .y = 2, .cx = 317, .cy = 150},
    {.id = kNoId, .kind = kText, .text = "Min", .x = 108, .y = 12, .cx = 20, .cy = 8},
    {.id = kNoId, .kind = kText, .text = "Max", .x = 258, .y = 12, .cx = 20, .cy = 8, .style = SS_RIGHT},
    {.id = kNoId, .kind = kText, .text = "マスター", .x = 12, .y = kRowMaster + 3, .cx = 56, .cy = 8},
    {.id = 1231, .kind = kCheck, .text = "ミュート", .x = 70, .y = kRowMaster, .cx = 36, .cy = 14, .style = kMute},
    {.id = 1232, .kind = kTrackbar, .x = 108, .y = kRowMaster, .cx = 170, .cy = 14, .style = TBS_NOTICKS | kTab},
    {.id = 1233, .kind = kEdit, .x = 280, .y = kRowMaster + 1, .cx = 26, .cy = 12, .style = kNumber},
    {.id = 1234, .kind = kText, .text = "％", .x = 308, .y = kRowMaster + 3, .cx = 10, .cy = 8},
    {.id = 1386, .kind = kText, .x = 12, .y = 40, .cx = 305, .cy = 1, .style = SS_ETCHEDHORZ},
    {.id = 1385, .kind = kText, .text = "音楽", .x = 12, .y = kRowMusic + 3, .cx = 56, .cy = 8},
    {.id = 1235, .kind = kCheck, .text = "ミュート", .x = 70, .y = kRowMusic, .cx = 36, .cy = 14, .style = kMute},
    {.id = 1236, .kind = kTrackbar, .x = 108, .y = kRowMusic, .cx = 170, .cy = 14, .style = TBS_NOTICKS | kTab},
    {.id = 1237, .kind = kEdit, .x = 280, .y = kRowMusic + 1, .cx = 26, .cy = 12, .style = kNumber},
    {.id = 1238, .kind = kText, .text = "％", .x = 308, .y = kRowMusic + 3, .cx = 10, .cy = 8},
    {.id = 1384, .kind = kText, .text = "効果音", .x = 12, .y = kRowSound + 3, .cx = 56, .cy = 8},
    {.id = 1239, .kind = kCheck, .text = "ミュート", .x = 70, .y = kRowSound, .cx = 36, .cy = 14, .style = kMute},
    {.id = 1240, .kind = kTrackbar, .x = 108, .y = kRowSound, .cx = 170, .cy = 14, .style = TBS_NOTICKS | kTab},
    {.id = 1241, .kind = kEdit, .x = 280, .y = kRowSound + 1, .cx = 26, .cy = 12, .style = kNumber},
    {.id = 1242, .kind = kText, .text = "％", .x = 308, .y = kRowSound + 3, .cx = 10, .cy = 8},
    {.id = 1383, .kind = kText, .text = "音声", .x = 12, .y = kRowVoice + 3, .cx = 56, .cy = 8},
    {.id = 1243, .kind = kCheck, .text = "ミュート", .x = 70, .y = kRowVoice, .cx = 36, .cy = 14, .style = kMute},
    {.id = 1244, .kind = kTrackbar, .x = 108, .y = kRowVoice, .cx = 170, .cy = 14, .style = TBS_NOTICKS | kTab},
    {.id = 1245, .kind = kEdit, .x = 280, .y = kRowVoice + 1, .cx = 26, .cy = 12, .style = kNumber},
    {.id = 1246, .kind = kText, .text = "％", .x = 308, .y = kRowVoice + 3, .cx = 10, .cy = 8},
    {.id = 1382, .kind = kText, .text = "バックボイス", .x = 12, .y = kRowBack + 3, .cx = 56, .cy = 8},
    {.id = 1250, .kind = kCheck, .text = "ミュート", .x = 70, .y = kRowBack, .cx = 36, .cy = 14, .style = kMute},
    {.id = 1252, .kind = kTrackbar, .x = 108, .y = kRowBack, .cx = 170, .cy = 14, .style = TBS_NOTICKS | kTab},
    {.id = 1254, .kind = kEdit, .x = 280, .y = kRowBack + 1, .cx = 26, .cy = 12, .style = kNumber},
    {.id = 1256, .kind = kText, .text = "％", .x = 308, .y = kRowBack + 3, .cx = 10, .cy = 8},
    {.id = 1247, .kind = kCheck, .text = "音声をさらに大きくする", .x = 12, .y = 136, .cx = 150, .cy = 10, .style = kTab},
    {.id = 1248, .kind = kButton, .text = kResetPage, .x = 202, .y = 174, .cx = 121, .cy = 14, .style = kTab},
};

// ---- 127: launcher -----------------------------------------------------------------------------
constexpr DialogItemTemplate kLauncherItems[] = {
    {.id = 1270, .kind = ControlKind::TabControl, .x = 6, .y = 7, .cx = 368, .cy = 194, .style = kTab},
    {.id = 1, .kind = kDefault, .x = 262, .y = 208, .cx = 112, .cy = 20, .style = kTab},
    {.id = 41028, .kind = ControlKind::Link, .text = "<a>マニュアルの表示</a>", .x = 8, .y = 213, .cx = 100, .cy = 10,
     .style = kTab},
    {.id = 1271, .kind = kButton, .text = "キーカスタマイズ", .x = 150, .y = 208, .cx = 100, .cy = 20,
     .style = WS_DISABLED | kTab, .hidden = true},
};

// ---- 128: information page ---------------------------------------------------------------------
constexpr DialogItemTemplate kInfoPageItems[] = {
    {.id = 1297, .kind = ControlKind::Host, .text = "{8856F961-340A-11D0-A96B-00C04FD705A2}", .x = 0, .y = 0, .cx = 366,
     .cy = 178},
};

// ---- 129: start-up settings page (display, network, game pad) ------------------------------------
// Full colour (before Vista), desktop composition (Vista and 7), the 9-on-12 preference and the
// movie options are choices this system does not have: their controls stay hidden.
constexpr DialogItemTemplate kLauncherSettingsItems[] = {
    {.id = kNoId, .kind = kGroup, .text = "画面モード", .x = 6, .y = 2, .cx = 176, .cy = 94},
    {.id = 1272, .kind = kCheck, .text = "フルスクリーンで表示(&F)", .x = 12, .y = 14, .cx = 164, .cy = 10, .style = kTab},
    {.id = 1273, .kind = kCheck, .text = "フルカラーで表示(&C)", .x = 12, .y = 25, .cx = 164, .cy = 10, .style = kTab,
     .hidden = true},
    {.id = 1274, .kind = kCombo, .x = 12, .y = 37, .cx = 164, .cy = 120, .style = WS_VSCROLL | kTab},
    {.id = 1275, .kind = kButton, .text = "解像度を戻す", .x = 12, .y = 55, .cx = 52, .cy = 14, .style = kTab},
    {.id = 1276, .kind = kButton, .text = "最高品質の解像度に設定する", .x = 66, .y = 55, .cx = 110, .cy = 14,
     .style = kTab},
    {.id = 1277, .kind = kButton, .text = "標準的な設定にする", .x = 12, .y = 74, .cx = 164, .cy = 14, .style = kTab},
    {.id = kNoId, .kind = kGroup, .text = "描画", .x = 6, .y = 98, .cx = 176, .cy = 72},
    {.id = 1278, .kind = kCheck, .text = "垂直同期を行う(&V)", .x = 12, .y = 110, .cx = 164, .cy = 10, .style = kTab},
    {.id = 1280, .kind = kCheck, .text = "ハードウェアカーソルを使用する(&H)", .x = 12, .y = 121, .cx = 164, .cy = 10,
     .style = kTab},
    {.id = 1279, .kind = kCheck, .text = "シェーダを使用する(&S)", .x = 12, .y = 132, .cx = 164, .cy = 10, .style = kTab},
    {.id = 1281, .kind = kCheck, .text = "ミップマップを使用する(&M)", .x = 12, .y = 143, .cx = 164, .cy = 10,
     .style = kTab},
    {.id = 1284, .kind = kCheck, .text = "マウスホイールを使用する(&W)", .x = 12, .y = 154, .cx = 164, .cy = 10,
     .style = kTab},
    {.id = kNoId, .kind = kGroup, .text = "ネットワーク", .x = 188, .y = 2, .cx = 172, .cy = 36},
    {.id = 1287, .kind = kCheck, .text = "インターネットに接続する(&N)", .x = 194, .y = 14, .cx = 160, .cy = 10,
     .style = kTab},
    {.id = 1288, .kind = kCheck, .text = "起動時にアップデートをチェックする(&U)", .x = 194, .y = 25, .cx = 160, .cy = 10,
     .style = kTab},
    {.id = kNoId, .kind = kGroup, .text = "ゲームパッド", .x = 188, .y = 40, .cx = 172, .cy = 50},
    {.id = 1283, .kind = kCheck, .text = "ゲームパッドを使用する(&P)", .x = 194, .y = 52, .cx = 160, .cy = 10,
     .style = kTab},
    {.id = 1349, .kind = kCombo, .x = 194, .y = 66, .cx = 44, .cy = 60, .style = kTab},
    {.id = 1343, .kind = kCombo, .x = 242, .y = 66, .cx = 112, .cy = 100, .style = WS_VSCROLL | kTab},
    {.id = 1282, .kind = kCheck, .text = "DWMコンポジションを無効にする(&D)", .x = 194, .y = 96, .cx = 160, .cy = 10,
     .style = kTab, .hidden = true},
    {.id = 1296, .kind = kCheck, .text = "D3D9On12を優先する(&T)", .x = 194, .y = 107, .cx = 160, .cy = 10,
     .style = kTab, .hidden = true},
    {.id = 1285, .kind = kCheck, .text = "ムービーを再生しない(&O)", .x = 194, .y = 118, .cx = 160, .cy = 10,
     .style = kTab, .hidden = true},
    {.id = 1286, .kind = kCheck, .text = "ムービーを新しい方式で再生する(&E)", .x = 194, .y = 129, .cx = 160, .cy = 10,
     .style = kTab, .hidden = true},
    {.id = 1295, .kind = kButton, .text = kResetPage, .x = 238, .y = 158, .cx = 122, .cy = 14, .style = kTab},
};

// ---- 131: character voice page ------------------------------------------------------------------------
constexpr DialogItemTemplate kVoicePageItems[] = {
    {.id = kNoId, .kind = kGroup, .x = 6, .y = 2, .cx = 156, .cy = 70},
    {.id = 1308, .kind = kCheck, .text = "女性", .x = 12, .y = 1, .cx = 40, .cy = 10, .style = kTab},
    {.id = 1036, .kind = kCheck, .text = " ルヴァーネ", .x = 14, .y = 16, .cx = 140, .cy = 12, .style = kTab},
    {.id = 1192, .kind = kCheck, .text = " その他（女性）", .x = 14, .y = 30, .cx = 140, .cy = 12, .style = kTab},
    {.id = 1000, .kind = kCheck, .x = 14, .y = 44, .cx = 140, .cy = 12, .style = WS_DISABLED, .hidden = true},
    {.id = kNoId, .kind = kGroup, .x = 167, .y = 2, .cx = 156, .cy = 70},
    {.id = 1307, .kind = kCheck, .text = "男性", .x = 173, .y = 1, .cx = 40, .cy = 10, .style = kTab},
    {.id = 1191, .kind = kCheck, .text = " その他（男性）", .x = 175, .y = 16, .cx = 140, .cy = 12, .style = kTab},
    {.id = 1001, .kind = kCheck, .x = 175, .y = 30, .cx = 140, .cy = 12, .style = WS_DISABLED, .hidden = true},
    {.id = 1309, .kind = kCheck, .text = "メッセージを進めるとき、音声を止める", .x = 6, .y = 80, .cx = 250, .cy = 10,
     .style = kTab},
    {.id = 1310, .kind = kButton, .text = kResetPage, .x = 202, .y = 174, .cx = 121, .cy = 14, .style = kTab},
};

// ---- 132: voice volume popup ---------------------------------------------------------------------------
constexpr DialogItemTemplate kVoiceVolumeItems[] = {
    {.id = 1244, .kind = kTrackbar, .x = 2, .y = 2, .cx = 110, .cy = 14, .style = TBS_AUTOTICKS | kTab},
    {.id = 1245, .kind = kEdit, .x = 114, .y = 3, .cx = 24, .cy = 12, .style = ES_NUMBER | kTab},
    {.id = kNoId, .kind = kText, .text = "%", .x = 140, .y = 5, .cx = 8, .cy = 8},
    {.id = 1, .kind = kDefault, .text = "OK", .x = 152, .y = 2, .cx = 38, .cy = 14, .style = kTab},
};

// ---- 133: message text position --------------------------------------------------------------------------
constexpr DialogItemTemplate kFontPositionItems[] = {
    {.id = 1268, .kind = kEdit, .x = 6, .y = 6, .cx = 140, .cy = 12, .style = kReadOnlyField},
    {.id = 1346, .kind = kText, .x = 154, .y = 8, .cx = 140, .cy = 8},
    {.id = 1345, .kind = kText, .x = 6, .y = 24, .cx = 288, .cy = 60, .style = SS_OWNERDRAW},
    {.id = kNoId, .kind = kText, .text = "縦方向の位置", .x = 6, .y = 94, .cx = 50, .cy = 8},
    {.id = 1341, .kind = kEdit, .x = 58, .y = 92, .cx = 30, .cy = 12, .style = ES_AUTOHSCROLL | kTab},
    {.id = 1342, .kind = ControlKind::UpDown, .x = 88, .y = 92, .cx = 10, .cy = 12,
     .style = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS},
    {.id = 1344, .kind = kButton, .text = "標準に戻す", .x = 104, .y = 91, .cx = 60, .cy = 14, .style = kTab},
    {.id = 1, .kind = kDefault, .text = "OK", .x = 186, .y = 110, .cx = 50, .cy = 14, .style = kTab},
    {.id = 2, .kind = kButton, .text = "キャンセル", .x = 244, .y = 110, .cx = 50, .cy = 14, .style = kTab},
};

// Gives the pages of the settings dialog one font, place, size and style, so that switching tabs
// swaps pages without anything moving. Only the number and the controls differ. The callers pass
// arrays with static storage, so the entries last as long as the templates that use them; a local
// array would not.
constexpr DialogTemplate SettingsPage(int id, std::span<const DialogItemTemplate> items) {
  // Designated initialisers have to follow the order in which the fields are declared. Fields left
  // out, such as the caption, take their default.
  return {.id = id, .font_face = kMeiryo, .font_points = 8, .x = kSettingsPageX, .y = kSettingsPageY,
          .cx = kSettingsPageWidth, .cy = kSettingsPageHeight, .style = kPage, .items = items};
}

}  // namespace

// The icon starts at 6 and is 89 high, so 6 units remain below it in 101; FitIconToDialog counts
// on these equal margins. The OK button is centred under the text: 186 + 33 and 120 + 99 both give
// 219. Text 1200 is empty here because AboutDialogProc fills it in, and the same procedure
// replaces the caption.
const DialogTemplate kAboutDialogLayout{.id = 110, .caption = "バージョン情報", .font_face = kMeiryo,
                                        .font_points = 11, .cx = 324, .cy = 101, .style = kModal,
                                        .items = kAboutItems};

// Texts 1311 and 1272 share one position because DisplaySwitchFailedDialogProc destroys one of
// them. The line about an unsupported resolution has no id and stays in both cases. A height of
// 138 ends below the quit button (108 + 18 = 126) and above the button with id 2 at 200. Making
// the dialog taller than 200 would bring that button into view.
const DialogTemplate kDisplaySwitchFailedLayout{.id = 112, .caption = "エラー", .font_face = kMeiryo,
                                                .font_points = 8, .cx = 361, .cy = 138,
                                                .style = kPopup | DS_CENTER, .items = kDisplaySwitchFailedItems};

// Holds just the tab control and the close button; the pages are separate templates placed on the
// tab control. The button's right edge, 282 + 57 = 339, lines up with that of the tab control, 6 +
// 333, and leaves 6 units to the dialog's edge at 345.
const DialogTemplate kSettingsDialogLayout{.id = 113, .caption = "環境設定", .font_face = kMeiryo, .font_points = 8,
                                           .cx = 345, .cy = 236, .style = kModal, .items = kSettingsItems};

// The backslashes in the text of label 1204 keep two question marks and a bracket from being read
// as a trigraph, which language standards before C++17 turn into "]"; the text shown has plain
// question marks. Labels 1204 and 1207 have ids, unlike the fixed labels around them, so code can
// rewrite them.
const DialogTemplate kOtherSettingsPageLayout = SettingsPage(115, kOtherSettingsItems);

// Ids 1 and 2 are IDOK and IDCANCEL, so Enter starts the game and Escape chooses the return to
// Windows. The letters after & have to differ within a dialog, here G, X, M and S, for Alt and a
// letter to reach one button. Id 41028 also stands for the manual in the launcher. The report
// field and the last button both end at 174.
const DialogTemplate kEmergencyDialogLayout{.id = 116, .caption = "お知らせ", .font_face = kMeiryo,
                                            .font_points = 9, .cx = 407, .cy = 179, .style = kModal,
                                            .items = kEmergencyItems};

// Field 1230 spans 6 to 323 across and 2 to 168 down, over all the group boxes, the lowest of
// which ends at 140. Both views exist from the start, so code has to show one and hide the other.
// The switch 1228 and the copy button 1229 start at 174, below the covered area, and stay
// reachable in either view. WS_HSCROLL lets long report lines scroll sideways instead of wrapping.
const DialogTemplate kSystemInfoPageLayout = SettingsPage(117, kSystemInfoItems);

// Picture 1360 lies right under trackbar 1325 with the same x and width, so the two read as one
// scale: the trackbar ends at 26, the picture fills 27 to 33 and the next check box starts at 35.
// Moving or resizing one means doing the same to the other. The frames end at 48, 118 and 170,
// which leaves the reset button at 174 clear.
const DialogTemplate kMessagePageLayout = SettingsPage(119, kMessagePageItems);

// Row labels, percent signs and the dividing line have ids here, although they are plain statics,
// so code can reach each part of a row. The rows end at 100 + 14 = 114, and check box 1247 at 136
// is still inside the frame, which ends at 152.
const DialogTemplate kSoundPageLayout = SettingsPage(126, kSoundPageItems);

// The template has no caption and button 1 has no text, so code has to supply both. WS_MINIMIZEBOX
// needs the system menu that kModal brings. In the manual link, only the part between the a tags
// can be clicked. Button 1271 is hidden as well as disabled, so showing it is not enough to make
// it usable.
const DialogTemplate kLauncherDialogLayout{.id = 127, .font_face = kMeiryo, .font_points = 9, .cx = 380,
                                           .cy = 234, .style = kModal | WS_MINIMIZEBOX, .items = kLauncherItems};

// One control fills the whole page, so its 366 by 178 must follow any change to the page size. On
// the launcher's tab control the page takes 1 + 366 = 367 of 368 units across and 12 + 178 = 190
// of 194 down.
const DialogTemplate kInfoPageLayout{.id = 128, .font_face = kMeiryo, .font_points = 9, .x = 1, .y = 12,
                                     .cx = 366, .cy = 178, .style = kPage, .items = kInfoPageItems};

// Has the same place and size as the information page, since both sit on the launcher's tab
// control. SettingsPage doesn't fit here: it gives 329 by 190 units and 8 points, not 366 by 178
// and 9. Hidden controls keep their ids and positions, hence the gap between 1272 at y 14 and the
// combo box at y 37. Id 1272 is a check box here but a text in the display switch box, as ids need
// to differ only within one dialog.
const DialogTemplate kLauncherSettingsPageLayout{.id = 129, .font_face = kMeiryo, .font_points = 9, .x = 1,
                                                 .y = 12, .cx = 366, .cy = 178, .style = kPage,
                                                 .items = kLauncherSettingsItems};

// The two frames have no text. Check boxes 1308 and 1307 take its place: they start at y 1, across
// the frames' top edge at y 2, and so act as headings for the boxes below. Entries 1000 and 1001
// are hidden, disabled and left out of the Tab order.
const DialogTemplate kVoicePageLayout = SettingsPage(131, kVoicePageItems);

// Has neither DS_CENTER nor a position, so the code that opens it has to place it. The controls
// are 14 units high or less, with 2 above and below in a height of 18, which makes the popup a
// single row. Because its trackbar and field share the ids 1244 and 1245 with the sound page, code
// written for those ids fits both.
const DialogTemplate kVoiceVolumePopupLayout{.id = 132, .font_face = "Meiryo UI", .font_points = 8, .cx = 193,
                                             .cy = 18, .style = kPopup | WS_SYSMENU, .items = kVoiceVolumeItems};

// UDS_AUTOBUDDY ties the up-down control 1342 to the control created just before it, so its entry
// must directly follow edit field 1341; an entry put between them would take the number instead.
// UDS_SETBUDDYINT writes the position into that field, and UDS_NOTHOUSANDS keeps separators out of
// it. The field has no ES_NUMBER, so a minus sign can be typed. Text 1345 is owner-drawn and stays
// blank unless the dialog's procedure paints it.
const DialogTemplate kFontPositionDialogLayout{.id = 133, .caption = "メッセージ文字の縦方向の位置の調整",
                                               .font_face = kMeiryo, .font_points = 9, .cx = 300, .cy = 130,
                                               .style = kModal, .items = kFontPositionItems};

// Compares the number with each layout in turn: 117 matches at the sixth entry, after 110, 112,
// 113, 115 and 116. The result points at the same static object as the named constant, so the
// caller must not free it.
const DialogTemplate* FindDialogLayout(int id) {
  // A template defined above is found by number only if it is also listed here.
  static const DialogTemplate* const kLayouts[] = {
      &kAboutDialogLayout,    &kDisplaySwitchFailedLayout, &kSettingsDialogLayout, &kOtherSettingsPageLayout,
      &kEmergencyDialogLayout, &kSystemInfoPageLayout,      &kMessagePageLayout,    &kSoundPageLayout,
      &kLauncherDialogLayout, &kInfoPageLayout,            &kLauncherSettingsPageLayout,
      &kVoicePageLayout,      &kVoiceVolumePopupLayout,    &kFontPositionDialogLayout,
  };
  // The first match wins. The ids all differ now; a second layout with a number already in use
  // would never be returned.
  for (const DialogTemplate* layout : kLayouts) {
    if (layout->id == id) return layout;
  }
  // Numbers in the gaps, such as 111 or 114, end here, so callers have to test the result before
  // using it.
  return nullptr;
}
