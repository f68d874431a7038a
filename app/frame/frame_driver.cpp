/*
 * Drives one frame from clock to screen. RunFrame measures the time, checks the device, polls
 * input and steps the 2D animation, then opens a scene, lets UpdateProcessStack run the processes,
 * and finishes with Draw and Present. RunFrameNow wraps it and may add a second frame, while
 * EnableDialogBox pauses and resumes the game around dialogs. The globals below carry requests and
 * counters between frames and have no lock. Once begin_scene has been called, both normal ways out
 * of RunFrame go through EndScene.
 */
#include "app/frame/frame_driver.h"

#include "app/frame/frame_services.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/scene_draw.h"
#include "platform/gfx/d3d9/hresult.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

int dialogBoxDepth = 0;
int displayModeRequest = 0;
int skipDrawOnce = 0;
int extraFrameRequested = 0;
double fpsStamp = 0.0;
int fpsCount = 0;
int fpsShown = 0;
double fpsInterval = 0.0;

namespace {

// Not owned: whoever installs a device keeps it alive until another one, or null, is installed.
FrameDevice* frameDevice = nullptr;

constexpr const char* kSystemMenuName = "SystemMenu";
constexpr uint32_t kWmCommand = 0x0111;

std::string ResultText(HRESULT hr) { return GetErrorText(static_cast<uint32_t>(hr)); }

// Ties the device lock to a block, so each way out releases it. Copying is deleted because a copy
// would unlock a second time.
class DeviceLock {
 public:
  explicit DeviceLock(FrameDevice& device) : device_(device) { device_.lock(); }
  ~DeviceLock() { device_.unlock(); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  FrameDevice& device_;
};

void EndScene(FrameDevice& device) {
  const HRESULT hr = device.end_scene();
  if (FAILED(hr)) LogPrintf("D3D_EndScene %s", ResultText(hr).c_str());
}

// A failed device or a display-mode request switches the display mode; false when the device
// is lost and the frame must end.
bool CheckDevice(FrameDevice& device) {
  const HRESULT hr = device.test_cooperative_level();
  if (SUCCEEDED(hr) && displayModeRequest == 0) return true;
  // A lost device ends the frame before the request is looked at, so a pending request waits for a
  // later frame.
  if (hr == D3DERR_DEVICELOST) return false;
  int fullscreen;
  if (displayModeRequest == -1) {
    fullscreen = 1;
  } else if (displayModeRequest == 1) {
    fullscreen = 0;
  } else {
    // Without a request the device itself has failed, and the mode in use is applied again:
    // windowed gives 0, full screen gives 1.
    fullscreen = frame_service::MainWindowIsWindowed() ? 0 : 1;
  }
  frame_service::SwitchDisplayMode(fullscreen);
  frame_service::SetCursorType(4);
  // Tested after the switch, so a request set during the switch is caught as well.
  if (displayModeRequest != 0) {
    displayModeRequest = 0;
    frame_service::PostMainWindowMessage(kDisplaySwitchFailedMessage, 0, fullscreen);
  }
  return true;
}

// Input of all device kinds; the pad's button 10 pressed since the last poll opens the system menu.
void PollInput() {
  frame_service::PollInput();
  uint8_t now = 0, before = 0;
  frame_service::GetPadButton9(&now, &before);
  // Bit 0x80 means pressed. Comparing with the previous byte posts one command per press: 0x80
  // after 0x00 posts, 0x80 after 0x80 does not.
  if ((now & 0x80) != 0 && now != before) {
    frame_service::PostMainWindowMessage(kWmCommand, kSystemMenuCommand, 0);
  }
}

void CountFrame(double now) {
  if (fpsStamp == 0.0) fpsStamp = now;
  frame_service::DrawFrameRateOverlay();
  if (now - fpsStamp > kFrameRateInterval) {
    fpsShown = fpsCount;
    // The frame that closes an interval is the first of the next one, hence 1. If 60 frames were
    // counted before it, fpsShown becomes 60 and counting resumes at 1.
    fpsCount = 1;
    fpsInterval = now - fpsStamp;
    fpsStamp = now;
  } else {
    ++fpsCount;
  }
}

void Draw(FrameDevice& device, double dt, double now) {
  if (!frame_service::ScriptRunning()) {
    device.clear_to_black();
  } else if (CProcess* top = GetTopProcess(); top != nullptr && top->visible) {
    // A process may end itself while it draws.
    const bool scenario_on_top = top->is_named("Script");
    top->draw();
    if (!scenario_on_top) StepSceneOverlays();
  }
  // These states turn the depth test off, so from here on the order of the calls decides what
  // covers what, and the software cursor comes last.
  device.set_overlay_states();
  {
    DeviceLock guard(device);
    frame_service::DrawTopLevelPlanes();
  }
  frame_service::DrawUnownedSprites();
  frame_service::DrawOldMenus();
  frame_service::DrawMenuWidgets();
  frame_service::DrawBalloons();
  frame_service::RunToplevelDrawHooks();
  // Nothing in the scenario turns an overlay on, so there is none to draw here.
  singleStep = 0;
  CountFrame(now);
  frame_service::UpdateCursor(dt);
  frame_service::UpdateCursorGlide(dt);
  if (dialogBoxMode == 0) frame_service::DrawSoftwareCursor();
}

void Present(FrameDevice& device) {
  if (!device.exists()) {
    LogPrintf("D3D_Present %s", ResultText(E_FAIL).c_str());
    return;
  }
  const HRESULT hr = device.present();
  if (SUCCEEDED(hr)) return;
  const std::string text = ResultText(hr);
  LogPrintf("%s: %s", "D3DApplication::Present", text.c_str());
  if (hr == D3DERR_DRIVERINTERNALERROR) {
    device.reset();
  } else {
    LogPrintf("D3D_Present %s", text.c_str());
  }
}

}  // namespace

void SetFrameDevice(FrameDevice* device) { frameDevice = device; }
FrameDevice* GetFrameDevice() {
  return frameDevice != nullptr ? frameDevice : &frame_service::Direct3DFrameDevice();
}

std::string TopProcessName() {
  CProcess* top = GetTopProcess();
  return top ? top->name : std::string();
}

// Suppose "A" is on top, dt is 0.016 and A pushes "B". The first pass ends with "B" against "A",
// so B is updated with 0.0; if B is still on top afterwards, the loop ends.
void UpdateProcessStack(double dt, std::string& nameBefore) {
  double dtUpdate = dt;
  for (;;) {
    SetFloatPrecision53();
    auto& stack = ProcessStack();
    if (!stack.empty()) {
      CProcess* candidate = nullptr;
      if (CProcess* menu = FindProcessByName(kSystemMenuName)) {
        // The menu runs whatever its active byte; its answer lets the process below it run.
        const bool runBelow = menu->update(dtUpdate);
        // The stack is read after the menu's update, which may have changed it. The menu is
        // excluded as candidate, or it would be updated twice in one pass.
        if (runBelow && stack.size() > 1 && stack[stack.size() - 2] != menu) {
          candidate = stack[stack.size() - 2];
        }
      } else {
        candidate = stack.back();
      }
      if (candidate != nullptr && candidate->active) candidate->update(dtUpdate);
    }
    // A process that put a new top on the stack lets that top run in the same frame.
    std::string nameAfter = TopProcessName();
    // Names are compared, not pointers, so a new top with the same name as the old one gets no
    // extra pass.
    if (nameAfter == nameBefore) break;
    nameBefore = std::move(nameAfter);
    dtUpdate = 0.0;
  }
}

void RunFrame(bool withInput) {
  std::string nameBefore = TopProcessName();
  if (paused == 0 && frame_service::DisguiseActive()) paused = 1;

  const FrameTime measured = MeasureFrameTime();
  FrameDevice* device = GetFrameDevice();
  if (!device->exists() || !frame_service::MainWindowShowsFrames()) return;
  const double dt = AdjustFrameTime(measured.dt, withInput);

  if (!CheckDevice(*device)) return;

  frame_service::AddInputTime(dt);
  if (withInput) PollInput();
  frame_service::AdvanceAllSprites(dt);
  {
    DeviceLock guard(*device);
    frame_service::UpdatePlanes(dt);
  }
  frame_service::UpdateOldMenus(dt);
  frame_service::UpdateMenuWidgets(dt);
  frame_service::ClearBalloonDrawMarks();

  device->begin_scene();
  UpdateProcessStack(dt, nameBefore);

  // The processes have already had their update; drawing and presenting are left out, but the open
  // scene must still be ended.
  if (skipDrawOnce != 0) {
    skipDrawOnce = 0;
    EndScene(*device);
    return;
  }

  Draw(*device, dt, measured.now);

  const bool presentFrame = frame_service::DisguiseActive() ? frame_service::DisguiseCover() : true;
  EndScene(*device);
  if (presentFrame) Present(*device);
}

void RunFrameNow(bool withInput) {
  const bool precisionSet = SetFloatPrecision53();
  RunFrame(withInput);
  if (extraFrameRequested != 0) {
    // Cleared before the second run, so a request raised during that run waits for the next call
    // instead of looping here.
    extraFrameRequested = 0;
    RunFrame(withInput);
  }
  if (precisionSet) SetFloatPrecision53();
}

// On, on, off, off moves the depth through 1, 2, 1, 0, and only the first and last calls change
// the pause and reach the device.
int32_t EnableDialogBox(bool on) {
  if (on) {
    if (++dialogBoxDepth != 1) return S_FALSE;
    paused = 1;
  } else {
    // An unmatched "off" must not drive the count below zero, or every later "on" would be
    // taken for a nested one and never pause the game.
    if (dialogBoxDepth > 0 && --dialogBoxDepth != 0) return S_FALSE;
    // An active disguise needs the pause too, so closing the last dialog must not resume the game
    // beneath it.
    if (!frame_service::DisguiseActive()) paused = 0;
  }
  dialogBoxMode = on ? 1 : 0;
  HRESULT hr = S_OK;
  if (FrameDevice* device = GetFrameDevice(); device->exists()) hr = device->set_dialog_box_mode(on);
  frame_service::SetCursorType(4);
  return hr;
}

int32_t EnableDialogBoxLogged(bool on) {
  const HRESULT hr = EnableDialogBox(on);
  // S_FALSE is a success code that FAILED lets through, so nested calls need their own test to be
  // logged as warnings.
  if (FAILED(hr) || hr == S_FALSE) {
    LogPrintf("EnableDialogBox(%s): %s: %s", on ? "true" : "false", FAILED(hr) ? "error" : "warning",
              ResultText(hr).c_str());
  }
  return hr;
}

bool SetFloatPrecision53() { return true; }
