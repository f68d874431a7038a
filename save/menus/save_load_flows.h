#pragma once
// Saving, loading, returning to the title and quitting, each with its question, sounds, system
// voices and notice; and the queries over the toplevel stack that decide whether input may open
// something new. A flow that asks returns at once and completes in the box's callback.
#include <functional>
#include <memory>

#include "save/menus/toplevel_menu.h"

namespace velkor::save {

// -1 when the question was not answered Yes; else SaveGameData's or LoadGameData's result.
using saveload_completion_fn = std::function<void(int result)>;

inline constexpr uint32_t kWaitBeforeCloseMessage = 0x40C;
inline constexpr uint32_t kCloseNowMessage = 0x40A;
inline constexpr int kReturnToTitleCommand = 41036;

void SaveAndNotify(int slot, int command_id, bool from_system_menu, int ask, int notify, bool kept,
                   saveload_completion_fn completion);
void LoadAndNotify(int slot, int command_id, bool from_system_menu, int ask, int notify, bool kept,
                   saveload_completion_fn completion, bool unused);
// False for a save command (and for an unknown one, after "se003"), true for a load command.
bool HandleSaveLoadHotkey(int command_id, int ask, int notify);
bool ConfirmRestart();
void ConfirmQuit();
void CloseAllToplevelMenus();

// The first message box (the quit question included) from the front; the end when none.
toplevel_stack_t::iterator FindMessageBox();
bool IsQuitQuestionOpen();
bool IsSystemMenuGroupOpen();
bool IsToplevelInputFree();

// The save/load menus and the system menu are another subsystem's; until they exist they
// register how to recognise theirs here, so the queries stay whole.
struct toplevel_kinds_t {
  std::function<bool(const toplevel_menu_t&)> is_save_load_menu;
  std::function<bool(const toplevel_menu_t&)> is_save_menu;
  std::function<bool(const toplevel_menu_t&)> is_load_menu;
  std::function<bool(const toplevel_menu_t&)> is_system_menu;
};
void SetToplevelKinds(toplevel_kinds_t kinds);
// The kinds registered now, so that each kind's owner can add its own test to the others.
const toplevel_kinds_t& ToplevelKinds();

bool IsSaveLoadMenuOpen();
bool IsScriptSaveLoadMenuOpen();
std::shared_ptr<toplevel_menu_t> FindScriptSaveMenu();
std::shared_ptr<toplevel_menu_t> FindScriptLoadMenu();

}  // namespace velkor::save
