/*
 * Runs the questions and notices around saving, loading, returning to the title and quitting, and
 * answers what is open on the top-level menu stack. SaveAndNotify and LoadAndNotify pack the job
 * into a callable; a message box calls it with the answer, or it is called at once with "Yes" when
 * no question is needed, so both ways share one path. The job reports its result to the completion
 * before it shows a notice. Save, load and system menus are told apart by the tests given to
 * SetToplevelKinds.
 */
#include "save/menus/save_load_flows.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "save/format/save_slot_info.h"
#include "save/menus/message_box.h"
#include "save/menus/system_voice.h"
#include "save/menus/toplevel_links.h"
#include "save/save_engine.h"
#include "save/save_files.h"
#include "save/slot_cache.h"
#include "script/scenario_reset.h"
#include "script/system_flags.h"
#include "script/voice/voice_player.h"

namespace velkor::save {
namespace {

using platform::win::IDYES;
using platform::win::MB_OK;
using platform::win::MB_YESNO;

// Declined plays "se002" itself, so the box is told to stay silent; otherwise the sound would be
// requested twice.
constexpr uint32_t kQuestionType = kSilentCancel | MB_YESNO;
constexpr int kOrdinarySlots = 100;
constexpr int kLastSlot = kSaveSlotCount - 1;

// Copies at most `limit` - 1 bytes, never splitting a code page 932 pair.
std::string Formatted(size_t limit, const char* format, auto... args) {
  std::string text(limit, '\0');
  const int n = std::snprintf(text.data(), limit, format, args...);
  // snprintf returns the length the full text would have had, so it is capped at what fits; an
  // error gives an empty string.
  text.resize(n < 0 ? 0 : std::min(static_cast<size_t>(n), limit - 1));
  return text;
}

// A caption may fill all 64 bytes without a terminator, so the length is counted within the field.
std::string Caption(const char (&field)[64]) {
  size_t n = 0;
  while (n < sizeof(field) && field[n] != 0) ++n;
  return std::string(field, n);
}

void PushNotice(bool from_system_menu, const char* text, const char* title, messagebox_t::callback_fn cb = nullptr) {
  PushMessageBox(from_system_menu, text, title, MB_OK, std::move(cb));
}

// A question answered with anything but "Yes" completes with -1 and the cancel sound.
bool Declined(int answer, const saveload_completion_fn& completion) {
  if (answer == IDYES) return false;
  if (completion) completion(-1);
  PlaySystemSound("se002");
  return true;
}

// The given command, or the slot's own command counted from `first`.
int SlotCommand(int command_id, int slot, int first) {
  if (command_id != 0) return command_id;
  // With command 0, slot 5 becomes first + 5; a slot outside the range gives 0.
  return slot >= 0 && slot <= kLastSlot ? first + slot : 0;
}

// Keeps its own copies of everything it needs, because the answer can come long after
// SaveAndNotify has returned.
struct pending_save_t {
  int slot;
  int command_id;
  bool from_system_menu;
  int notify;
  saveload_completion_fn completion;

  void operator()(int answer) const {
    if (Declined(answer, completion)) return;
    const int r = SaveGameData(SlotCommand(command_id, slot, kFirstSaveCommand), true);
    if (completion) completion(r);
    if (r == 0) {
      SystemVoice("post_save", "se001");
      // A notify of 0 still shows the success notice here, whereas a load needs a value above 0.
      // The failure notice does not depend on notify.
      if (notify >= 0) PushNotice(from_system_menu, "ゲームデータを保存しました。", "お知らせ");
      return;
    }
    PlaySystemSound("se003");
    PushNotice(from_system_menu,
               "ゲームデータの保存に失敗しました。\r\n \r\nセーブが出来ない原因としてセキュリティソフトの影響が考えられます。\r\n"
               "お手数ですが、一時的に機能を停止するか除外指定してみてください。\r\n"
               "詳しくはお使いのセキュリティソフトのマニュアルをご覧ください。",
               "警告！");
  }
};

struct pending_load_t {
  int slot;
  int command_id;
  bool from_system_menu;
  int notify;
  saveload_completion_fn completion;

  void operator()(int answer) const {
    if (Declined(answer, completion)) return;
    const int r = LoadGameData(false, SlotCommand(command_id, slot, kFirstLoadCommand), false);
    // Marks the change before the completion runs, for result 3 as well as for success.
    if (r == 0 || r == 3) MarkToplevelGameChanged();
    if (completion) completion(r);
    if (r == 0) {
      SystemVoice("post_load", nullptr);
      if (notify > 0) PushNotice(from_system_menu, "ゲームデータをロードしました。", "お知らせ");
      return;
    }
    PlaySystemSound("se003");
    // The callback ignores the answer: however this notice is closed, the command to return to the
    // title is posted.
    PushNotice(from_system_menu, "ゲームデータのロードに失敗しました。", "警告！", [](int) {
      PostToMainWindow(platform::win::WM_COMMAND, kReturnToTitleCommand, 0);
    });
  }
};

bool SlotHoldsSave(int slot) {
  return slot >= 0 && slot < kSaveSlotCount && save_slot_info_table()[static_cast<size_t>(slot)].exists != 0;
}

toplevel_kinds_t& Kinds() {
  static toplevel_kinds_t kinds;
  return kinds;
}

// An unset test counts as no match, so the stack searches need no check of their own.
bool Is(const std::function<bool(const toplevel_menu_t&)>& test, const toplevel_menu_t& menu) {
  return test && test(menu);
}

}  // namespace

void SaveAndNotify(int slot, int command_id, bool from_system_menu, int ask, int notify, bool,
                   saveload_completion_fn completion) {
  pending_save_t pending{slot, command_id, from_system_menu, notify, std::move(completion)};
  // Asks just when an ordinary slot already holds a save and `ask` is not negative. SlotHoldsSave
  // also refuses a negative slot, so the table lookup below stays in range.
  if (!(ask >= 0 && slot < kOrdinarySlots && SlotHoldsSave(slot))) {
    SystemVoice("pre_save_no_ask", nullptr);
    pending(IDYES);
    return;
  }
  SystemVoice("pre_save", nullptr);
  PlaySystemSound("se001");
  // The number shown is offset by kSlotNumberBase and padded to three digits.
  const int number = slot < 112 ? slot + kSlotNumberBase : slot;
  const std::string text =
      Formatted(4096, "   『%s』を\r\n%03d『%s』に\r\n上書き保存します。よろしいですか？",
                Caption(OrdinarySaveBody().header.caption).c_str(), number,
                Caption(save_slot_info_table()[static_cast<size_t>(slot)].header.caption).c_str());
  PushMessageBox(from_system_menu, text.c_str(), ToplevelLinks().file_description(), kQuestionType, std::move(pending));
}

void LoadAndNotify(int slot, int command_id, bool from_system_menu, int ask, int notify, bool,
                   saveload_completion_fn completion, bool) {
  pending_load_t pending{slot, command_id, from_system_menu, notify, std::move(completion)};
  // Unlike a save, a load asks for an empty slot too; the question then shows an empty caption.
  if (!(ask >= 0 && slot < kOrdinarySlots)) {
    SystemVoice("pre_load_no_ask", nullptr);
    pending(IDYES);
    return;
  }
  SaveSlotInfo info;
  const bool read = slot >= 0 && ReadCurrentSlotInfo(1, slot, info);
  SystemVoice("pre_load", nullptr);
  PlaySystemSound("se001");
  const std::string caption = read && info.exists ? Caption(info.header.caption) : std::string();
  const std::string text = Formatted(1024, "『%s』を\r\nロードします。よろしいですか？", caption.c_str());
  PushMessageBox(from_system_menu, text.c_str(), ToplevelLinks().file_description(), kQuestionType, std::move(pending));
}

bool HandleSaveLoadHotkey(int command_id, int ask, int notify) {
  // Save commands are tried first. The result is true just for a load command, even if its
  // question is still waiting for an answer.
  if (const int slot = save_slot_for_command(command_id); slot >= 0) {
    SaveAndNotify(slot, command_id, false, ask, notify, true, nullptr);
    return false;
  }
  if (const int slot = load_slot_for_command(command_id); slot >= 0) {
    LoadAndNotify(slot, command_id, false, ask, notify, true, nullptr, false);
    return true;
  }
  PlaySystemSound("se003");
  return false;
}

bool ConfirmRestart() {
  SystemVoice("pre_restart", nullptr);
  PlaySystemSound("se001");
  PushMessageBox(IsSystemMenuGroupOpen(), "タイトルに戻ってもよろしいですか？", ToplevelLinks().file_description(),
                 MB_YESNO, [](int answer) {
                   // The type lacks kSilentCancel, so the box itself plays "se002" on "No" and
                   // nothing is left to do here.
                   if (answer != IDYES) return;
                   MarkToplevelGameChanged();
                   RestartGameScript();
                   SystemVoice("post_restart", "se001");
                 });
  return true;
}

void ConfirmQuit() {
  if (IsQuitQuestionOpen()) return;
  SystemVoice("pre_quit", "se001");
  // The window's own close command needs no greying: a second close request finds this box.
  auto box = std::make_shared<end_messagebox_t>(
      IsSystemMenuGroupOpen(), "本当に終了してもよろしいですか？", ToplevelLinks().file_description(), MB_YESNO,
      [](int answer) {
        if (answer != IDYES) return;
        if (SystemVoice("post_quit", "se001")) {
          const double t = GetVoiceTime(nullptr);
          // NaN, negative or beyond the wait's range count as no wait.
          const double ms = t * 1000.0;
          // The time is converted to whole milliseconds: 2.5 gives 2500, and anything under one
          // millisecond gives 0. The range check comes before the cast, since casting a double
          // that does not fit is undefined.
          const uintptr_t wait = ms >= 1.0 && ms < 4294967296.0 ? static_cast<uintptr_t>(ms) : 0;
          if (ToplevelLinks().is_windowed()) ToplevelLinks().hide_main_window();
          // Posted ahead of the close message, so the wait is handled first.
          PostToMainWindow(kWaitBeforeCloseMessage, wait, 1);
        }
        MarkToplevelGameChanged();
        PostToMainWindow(kCloseNowMessage, 0, 0);
      });
  // Built and pushed here because PushMessageBox makes a plain messagebox_t, which
  // IsQuitQuestionOpen would not recognise.
  PushToplevelMenu(box);
}

void CloseAllToplevelMenus() {
  auto& stack = toplevel_stack();
  while (!stack.empty()) {
    // This copy keeps the menu alive through its own close and keeps the comparison below valid.
    // The front is read anew each round, so a menu pushed during a close is closed as well.
    std::shared_ptr<toplevel_menu_t> front = stack.front();
    front->close(true);
    // A menu whose close leaves it on the stack would hold this loop for ever.
    if (!stack.empty() && stack.front() == front) stack.pop_front();
  }
}

toplevel_stack_t::iterator FindMessageBox() {
  auto& stack = toplevel_stack();
  for (auto it = stack.begin(); it != stack.end(); ++it) {
    // The cast also matches the quit question, whose class derives from messagebox_t.
    if (dynamic_cast<messagebox_t*>(it->get()) != nullptr) return it;
  }
  return stack.end();
}

bool IsQuitQuestionOpen() {
  for (const auto& menu : toplevel_stack()) {
    if (dynamic_cast<end_messagebox_t*>(menu.get()) != nullptr) return true;
  }
  return false;
}

bool IsSystemMenuGroupOpen() {
  for (const auto& menu : toplevel_stack()) {
    if (menu->from_system_menu) return true;
  }
  return false;
}

void SetToplevelKinds(toplevel_kinds_t kinds) { Kinds() = std::move(kinds); }
const toplevel_kinds_t& ToplevelKinds() { return Kinds(); }

bool IsSaveLoadMenuOpen() {
  for (const auto& menu : toplevel_stack()) {
    if (Is(Kinds().is_save_load_menu, *menu)) return true;
  }
  return false;
}

bool IsScriptSaveLoadMenuOpen() {
  for (const auto& menu : toplevel_stack()) {
    // Menus opened from the system menu are skipped, so a system save menu does not count as the
    // script's.
    if (!menu->from_system_menu && Is(Kinds().is_save_load_menu, *menu)) return true;
  }
  return false;
}

std::shared_ptr<toplevel_menu_t> FindScriptSaveMenu() {
  for (const auto& menu : toplevel_stack()) {
    if (!menu->from_system_menu && Is(Kinds().is_save_menu, *menu)) return menu;
  }
  return nullptr;
}

std::shared_ptr<toplevel_menu_t> FindScriptLoadMenu() {
  for (const auto& menu : toplevel_stack()) {
    if (!menu->from_system_menu && Is(Kinds().is_load_menu, *menu)) return menu;
  }
  return nullptr;
}

// An open save or load menu blocks input outright. With a system menu open, input is free until
// another menu of its group joins it: a box with from_system_menu set blocks, a script's box does
// not. Whether the program is closing matters just when no system menu is open.
bool IsToplevelInputFree() {
  if (IsSaveLoadMenuOpen()) return false;
  const toplevel_menu_t* system_menu = nullptr;
  for (const auto& menu : toplevel_stack()) {
    if (Is(Kinds().is_system_menu, *menu)) system_menu = menu.get();
  }
  if (system_menu != nullptr) {
    for (const auto& menu : toplevel_stack()) {
      if (menu.get() != system_menu && menu->from_system_menu) return false;
    }
    return true;
  }
  return !ToplevelLinks().program_closing();
}

}  // namespace velkor::save
