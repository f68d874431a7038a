#pragma once
// One frame of the whole program: frame time, device check, input, 2D animation, the process
// stack's update, the draw of the top process and the overlays, and presentation. The message
// pump runs it whenever no message waits; the window's repaint runs it with zero time.
#include <cstdint>
#include <string>

#include "app/frame/frame_clock.h"

// Frame state (main thread); the frame-time state is in frame_clock.h.
extern int dialogBoxDepth;       // nesting count of EnableDialogBox
extern int displayModeRequest;   // -1, 0 or +1, left by a failed display-mode switch
extern int skipDrawOnce;         // ends the next frame without drawing
extern int extraFrameRequested;  // one more frame at once, asked by the script side
extern double fpsStamp;          // start of the current frame-rate interval; 0 until the first frame
extern int fpsCount;             // frames counted in the current interval
extern int fpsShown;             // frames of the last finished interval
extern double fpsInterval;       // length of the last finished interval, seconds

// Private message posted after a failed display switch; lParam is the fallback mode.
inline constexpr uint32_t kDisplaySwitchFailedMessage = 0x413;
// WM_COMMAND id of the system menu, posted by pad button 10.
inline constexpr int kSystemMenuCommand = 41020;

// What the frame needs of the graphics device: by default the process-wide Direct3D
// application; tests install their own (null restores the default).
class FrameDevice {
 public:
  virtual ~FrameDevice() = default;
  // The Direct3D application and its device exist.
  virtual bool exists() = 0;
  virtual int32_t test_cooperative_level() = 0;
  virtual int32_t begin_scene() = 0;
  virtual int32_t end_scene() = 0;
  // Target to opaque black, depth 1.0, stencil 0.
  virtual void clear_to_black() = 0;
  // Sampler 0 point-filtered, depth writes and test off, fog off, alpha blending with source
  // alpha and inverse source alpha.
  virtual void set_overlay_states() = 0;
  // PresentEx with no rectangles, no window override, no dirty region, flags 0.
  virtual int32_t present() = 0;
  // Resets the device with the current display settings.
  virtual void reset() = 0;
  virtual int32_t set_dialog_box_mode(bool on) = 0;
  // The device lock (recursive for its owner).
  virtual void lock() = 0;
  virtual void unlock() = 0;
};
void SetFrameDevice(FrameDevice* device);
FrameDevice* GetFrameDevice();

// `withInput` is true from the message pump, false for repaints.
void RunFrame(bool withInput);
// The update step of a frame: the system menu (when there is one) and the process it lets run,
// or the top process; repeated with zero time while the top process's name changes.
// `nameBefore` is the top's name before the frame and ends as the top's name after it.
void UpdateProcessStack(double dt, std::string& nameBefore);
// The name of the top process, empty for an empty stack.
std::string TopProcessName();

// Runs RunFrame (twice when extraFrameRequested is set, clearing it) between two settings of
// the floating-point precision to 53 bits.
void RunFrameNow(bool withInput);

// Dialog box mode around every dialog or message box shown over the running game: pauses the
// game and switches the device's dialog-box support. Nested calls only count. Returns the
// device's HRESULT, or S_FALSE (1) for a nested call.
int32_t EnableDialogBox(bool on);
// The same, logging "EnableDialogBox(%s): %s: %s" on an error or S_FALSE.
int32_t EnableDialogBoxLogged(bool on);

// Sets the floating-point precision control to 53 bits. The x87 unit is not used for doubles on
// x86-64 (SSE2 always rounds to 53 bits), so this only reports success.
bool SetFloatPrecision53();
