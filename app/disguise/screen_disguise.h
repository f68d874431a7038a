#pragma once
// The boss key: F1 hides what the game shows behind a black screen, a memo pad, or a hidden
// window standing in for the tray. While a disguise is current every sound is silenced and the
// frame driver keeps the game paused; ending it asks "戻しますか？" and brings both back.
//
// One disguise at most is current. All on the main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/dialog.h"
#include "platform/win/types.h"

// Modes of WindowDisguiseType and FullScreenDisguiseType; any other value behaves as black.
inline constexpr int kDisguiseNone = 0;
inline constexpr int kDisguiseBlack = 1;
inline constexpr int kDisguiseNotepad = 2;
inline constexpr int kDisguiseTray = 3;

inline constexpr int kNotepadIcon = 101;
inline constexpr int kDisguiseDefaultIcon = 102;
inline constexpr uint32_t kTrayCallbackMessage = 0x40B;

class _TDISGUISE {
 public:
  virtual ~_TDISGUISE() = default;
};

// The common behaviour: sound silenced and the main window's title replaced while it lives.
class TDISGUISE : public _TDISGUISE {
 public:
  // `caption` null leaves the main window's title alone; `icon` 0 means the default icon.
  TDISGUISE(const char* caption, int icon);
  ~TDISGUISE() override;
  TDISGUISE(const TDISGUISE&) = delete;
  TDISGUISE& operator=(const TDISGUISE&) = delete;

  virtual bool AskFirst();
  // Deletes the current disguise (possibly this one) and clears it.
  virtual bool Remove();
  // 1 when the answer is No (refused), else 0. A null owner is the main window.
  virtual int AskRestore(platform::win::Dialog* owner, const char* caption, int icon, bool taskbar);
  virtual int AskQuit(platform::win::Dialog* owner, const char* caption, int icon, bool taskbar);
  virtual int HiddenShowCommand(int command);
  virtual void OnMainWindowSized();
  // Whether the frame is presented.
  virtual bool Cover();
  // False drops the message.
  virtual bool FilterMessage(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam);

  // Null when the title is left alone.
  const char* caption() const { return hasCaption_ ? caption_.c_str() : nullptr; }
  int savedMasterCeiling() const { return savedMasterCeiling_; }
  int savedMusicCeiling() const { return savedMusicCeiling_; }

 private:
  int savedMasterCeiling_ = 0;
  int savedMusicCeiling_ = 0;
  bool hasCaption_ = false;
  std::string caption_;
  HWND titleWindow_ = nullptr;  // the window whose title was replaced
  std::string oldTitle_;
};

class TDISGUISE_BLACK : public TDISGUISE {
 public:
  TDISGUISE_BLACK() : TDISGUISE("", 0) {}
};

class TDISGUISE_HIDE : public TDISGUISE {
 public:
  explicit TDISGUISE_HIDE(bool madeInFullScreen);
  ~TDISGUISE_HIDE() override;
  bool AskFirst() override;
  int HiddenShowCommand(int command) override;
  bool FilterMessage(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  // Hides the main window and adds the tray icon; false when the icon cannot be added.
  bool Start();
  bool showAgain() const { return showAgain_; }

 private:
  void RemoveTrayIcon();
  // Handles one tray callback; returns what FilterMessage returns.
  bool OnTrayMessage(intptr_t mouseMessage);

  bool started_ = false;
  int nesting_ = 0;
  bool trayIconPresent_ = false;
  bool showAgain_ = true;
  bool madeInFullScreen_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TDISGUISE_NOTEPAD : public TDISGUISE {
 public:
  TDISGUISE_NOTEPAD() : TDISGUISE("無題 - メモ帳", kNotepadIcon) {}
};

class TDISGUISE_NOTEPAD_WINDOW : public TDISGUISE_NOTEPAD {
 public:
  TDISGUISE_NOTEPAD_WINDOW() = default;
  ~TDISGUISE_NOTEPAD_WINDOW() override;
  int AskRestore(platform::win::Dialog* owner, const char* caption, int icon, bool taskbar) override;
  int AskQuit(platform::win::Dialog* owner, const char* caption, int icon, bool taskbar) override;
  void OnMainWindowSized() override;
  bool Cover() override;

  // Makes the memo dialog over the main window and gives the main window the memo menu.
  bool Start();
  platform::win::Dialog* dialog() const { return dialog_; }

  // Kept by the dialog procedure.
  void forgetDialog() { dialog_ = nullptr; }
  void setDialogBoxMode(bool on) { dialogBoxModeOn_ = on; }
  bool dialogBoxMode() const { return dialogBoxModeOn_; }

 private:
  platform::win::Dialog* dialog_ = nullptr;
  bool dialogBoxModeOn_ = false;
  HWND menuOwner_ = nullptr;
  platform::win::HMENU savedMenu_ = nullptr;
  platform::win::HMENU notepadMenu_ = nullptr;
};

class TDISGUISE_NOTEPAD_FULLSCREEN : public TDISGUISE_NOTEPAD {
 public:
  TDISGUISE_NOTEPAD_FULLSCREEN() = default;
  int AskRestore(platform::win::Dialog* owner, const char* caption, int icon, bool taskbar) override;
  int AskQuit(platform::win::Dialog* owner, const char* caption, int icon, bool taskbar) override;
  bool FilterMessage(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  // While its dialog is open, ends the dialog; the memo pad's loop then deletes the disguise.
  bool Remove() override;

  platform::win::Dialog* dialog() const { return dialog_; }
  void setDialog(platform::win::Dialog* dialog) { dialog_ = dialog; }
  bool closed() const { return closed_; }
  void setClosed() { closed_ = true; }
  platform::win::RECT keptRect;  // the main window's rectangle when the dialog opened

 private:
  platform::win::Dialog* dialog_ = nullptr;
  bool closed_ = false;
};

// The current disguise (null without one) and the one under construction.
TDISGUISE* CurrentDisguise();
TDISGUISE* DisguiseUnderConstruction();
// Makes `disguise` current (replacing none: the caller checks there is none) and ends its
// construction.
void MakeDisguiseCurrent(std::unique_ptr<TDISGUISE> disguise);
// Takes the current disguise out of its place without deleting it.
std::unique_ptr<TDISGUISE> TakeCurrentDisguise();

// F1: ends the current disguise after the restore question, or starts the configured one.
bool ToggleDisguise();
// The yes/no question of the restore and quit questions: 6 (Yes) or 7 (No).
int AskDisguiseQuestion(TDISGUISE* disguise, const char* text, platform::win::Dialog* owner,
                        const char* caption, int icon, bool taskbar);
// Builds the full-screen memo pad and runs it until it closes.
bool RunFullScreenNotepad();

// Installs the disguise as the window's DisguiseService (start-up).
void InstallScreenDisguise();
