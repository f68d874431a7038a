#include "app/disguise/screen_disguise.h"

#include "app/frame/frame_clock.h"
#include "app/frame/frame_driver.h"
#include "app/window/main_window.h"
#include "app/settings/settings.h"
#include "app/window/window_services.h"
#include "device/graphics/application/d3d_application.h"
#include "device/sound/direct_sound.h"
#include "device/sound/music_player.h"
#include "platform/win/message_box.h"
#include "platform/win/window.h"

namespace {

using platform::win::Dialog;

constexpr int32_t kSilence = -10000;
constexpr size_t kTitleCapacity = 4096;

// Never destroyed at exit: exit() can come from anywhere (Xlib calls it when the display is
// lost), after the windows and painters a disguise takes down with it are gone. The disguise
// goes with the main window at shutdown instead.
std::unique_ptr<TDISGUISE>& Current() {
  static auto* current = new std::unique_ptr<TDISGUISE>();
  return *current;
}
TDISGUISE*& UnderConstruction() {
  static TDISGUISE* building = nullptr;
  return building;
}

// The music window's MUSIC_VOLUME with its own target level: the applied level becomes the
// smaller of target and ceiling.
void ApplyMusicLevel() {
  MusicPlayer& music = GetMusicPlayer();
  music.SetVolume(music.targetLevel());
}

class ScreenDisguiseService : public DisguiseService {
 public:
  bool active() override { return CurrentDisguise() != nullptr; }
  bool filter_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    TDISGUISE* disguise = CurrentDisguise();
    return disguise ? disguise->FilterMessage(window, message, wparam, lparam) : true;
  }
  int ask_quit() override {
    TDISGUISE* disguise = CurrentDisguise();
    // 2 tells the caller there was no disguise to ask; 1 is a refusal, and 0 is consent or no
    // question needed.
    return disguise ? disguise->AskQuit(nullptr, nullptr, 0, false) : 2;
  }
  int hidden_show_command(int command) override {
    if (TDISGUISE* disguise = CurrentDisguise()) return disguise->HiddenShowCommand(command);
    // A disguise that is still starting is asked too, since it becomes current after Start has
    // succeeded.
    if (TDISGUISE* building = DisguiseUnderConstruction()) return building->HiddenShowCommand(command);
    return command;
  }
  void on_main_window_sized() override {
    if (TDISGUISE* disguise = CurrentDisguise()) disguise->OnMainWindowSized();
  }
  bool toggle() override { return ToggleDisguise(); }
  void end_if_allowed() override {
    TDISGUISE* disguise = CurrentDisguise();
    // AskRestore gives 1 for No; 0 covers both Yes and a disguise that needs no question. Remove
    // may delete the disguise, so the pointer must not be used afterwards.
    if (disguise && disguise->AskRestore(nullptr, nullptr, 0, false) != 1) disguise->Remove();
  }
};

}  // namespace

TDISGUISE* CurrentDisguise() { return Current().get(); }
TDISGUISE* DisguiseUnderConstruction() { return UnderConstruction(); }

void MakeDisguiseCurrent(std::unique_ptr<TDISGUISE> disguise) {
  // The assignment deletes a disguise still held here, whose destructor would restore sound and
  // title under the new one, so the place must be empty.
  Current() = std::move(disguise);
  UnderConstruction() = nullptr;
}

// Moving leaves the place empty, so CurrentDisguise is already null while the taken disguise's
// destructor runs.
std::unique_ptr<TDISGUISE> TakeCurrentDisguise() { return std::move(Current()); }

// ---- the common behaviour --------------------------------------------------------------------

TDISGUISE::TDISGUISE(const char* caption, int icon) {
  UnderConstruction() = this;
  savedMasterCeiling_ = GetSoundMasterCeiling();
  MusicPlayer& music = GetMusicPlayer();
  savedMusicCeiling_ = music.ceilingLevel();
  if (caption != nullptr) {
    hasCaption_ = true;
    caption_ = caption;
    if (platform::win::IsWindow(mainWindow)) {
      titleWindow_ = mainWindow;
      oldTitle_ = platform::win::GetWindowTextA(mainWindow);
      if (oldTitle_.size() > kTitleCapacity) oldTitle_.resize(kTitleCapacity);
      platform::win::SetWindowTextA(mainWindow, caption_.c_str());
    }
  }
  // Window icons are the window manager's; the disguise's icon (or the default) is not shown.
  (void)icon;
  SetSoundMasterCeiling(kSilence);
  // The target level is untouched: with a target of 80 the applied level is min(80, 0) = 0, and
  // restoring the ceiling brings 80 back if the ceiling allows it.
  music.setCeilingLevel(0);
  ApplyMusicLevel();
  if (music.exists()) music.Pause(1);
}

TDISGUISE::~TDISGUISE() {
  // A disguise whose Start failed is destroyed without becoming current; this keeps the pointer
  // from dangling.
  if (UnderConstruction() == this) UnderConstruction() = nullptr;
  MusicPlayer& music = GetMusicPlayer();
  music.setCeilingLevel(savedMusicCeiling_);
  ApplyMusicLevel();
  SetSoundMasterCeiling(savedMasterCeiling_);
  if (music.exists()) music.Pause(0);
  if (titleWindow_ != nullptr && platform::win::IsWindow(titleWindow_)) {
    platform::win::SetWindowTextA(titleWindow_, oldTitle_.c_str());
  }
}

bool TDISGUISE::AskFirst() { return true; }

bool TDISGUISE::Remove() {
  // Deletes this object when it is the current one, so no member may be touched after this line.
  TakeCurrentDisguise().reset();
  return true;
}

int TDISGUISE::AskRestore(Dialog* owner, const char* caption, int icon, bool taskbar) {
  if (!AskFirst()) return 0;
  return AskDisguiseQuestion(this, "戻しますか？", owner, caption, icon, taskbar) == platform::win::IDNO ? 1 : 0;
}

int TDISGUISE::AskQuit(Dialog* owner, const char* caption, int icon, bool taskbar) {
  if (!AskFirst()) return 0;
  return AskDisguiseQuestion(this, "終了しますか？", owner, caption, icon, taskbar) == platform::win::IDNO ? 1 : 0;
}

int TDISGUISE::HiddenShowCommand(int command) { return command; }

void TDISGUISE::OnMainWindowSized() {}

bool TDISGUISE::Cover() {
  if (g_D3DApplication != nullptr && g_D3DApplication->device) {
    // Clears the colour target to opaque black and leaves depth and stencil alone; the frame is
    // still presented.
    g_D3DApplication->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  }
  return true;
}

bool TDISGUISE::FilterMessage(HWND, uint32_t, uintptr_t, intptr_t) { return true; }

// ---- F1 ------------------------------------------------------------------------------------------

bool ToggleDisguise() {
  if (TDISGUISE* disguise = CurrentDisguise()) {
    if (disguise->AskRestore(nullptr, nullptr, 0, false) == 1) return false;
    // Remove can leave the disguise in place: the full-screen memo pad ends its dialog first and
    // is deleted later by its own loop, so the pause is not lifted here in that case.
    disguise->Remove();
    // The frame driver holds the game paused while a disguise is current; nothing else lifts
    // that pause once the disguise has gone unless a dialog or an inactive window still holds it.
    if (CurrentDisguise() == nullptr && dialogBoxDepth == 0 && windowActive != 0) paused = 0;
    return true;
  }
  const bool windowed = isWindowed != 0;
  const int mode = windowed ? WindowDisguiseType : FullScreenDisguiseType;
  if (mode == kDisguiseNone) return false;
  if (mode == kDisguiseTray) {
    auto hide = std::make_unique<TDISGUISE_HIDE>(!windowed);
    // If Start fails, the object dies at the end of this block and restores sound and title, so
    // the black disguise below saves the real levels and not the silenced ones.
    if (hide->Start()) {
      MakeDisguiseCurrent(std::move(hide));
      return true;
    }
  } else if (mode == kDisguiseNotepad) {
    if (windowed) {
      auto notepad = std::make_unique<TDISGUISE_NOTEPAD_WINDOW>();
      if (notepad->Start()) {
        MakeDisguiseCurrent(std::move(notepad));
        return true;
      }
    } else if (RunFullScreenNotepad()) {
      return true;
    }
  }
  // Reached for black, for unknown modes and when the tray or memo pad could not start.
  if (CurrentDisguise() == nullptr) MakeDisguiseCurrent(std::make_unique<TDISGUISE_BLACK>());
  return true;
}

void InstallScreenDisguise() {
  static ScreenDisguiseService service;
  WindowServices services{};
  services.disguise = &service;
  SetWindowServices(services);
}
