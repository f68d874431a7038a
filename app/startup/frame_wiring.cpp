/*
 * Fills one record of callbacks and installs it in the frame driver, which can then query and
 * drive the window, disguise and cursor without including their headers. The lambdas capture
 * nothing and read the globals when called, so linking can come before the main window exists.
 */
#include "app/startup/frame_wiring.h"

#include "app/disguise/screen_disguise.h"
#include "app/frame/frame_services.h"
#include "app/overlay/cursor.h"
#include "app/overlay/cursor_glide.h"
#include "app/overlay/frame_rate_overlay.h"
#include "app/window/main_window.h"
#include "app/window/window_services.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"

void LinkFrameServices() {
  frame_service::ShellLinks links;
  links.main_window_shows_frames = [] {
    // A device without the main window only exists headless (tests), which draws all the same.
    if (mainWindow == nullptr) return true;
    // A minimised window can still count as visible in Win32, so the iconic state is asked
    // separately.
    return platform::win::IsWindowVisible(mainWindow) && !platform::win::IsIconic(mainWindow);
  };
  links.main_window_is_windowed = [] { return isWindowed != 0; };
  links.post_main_window_message = [](uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // Posting only queues the message; its handler runs later, from the message loop.
    platform::win::PostMessage(mainWindow, message, wparam, lparam);
  };
  links.switch_display_mode = [](int fullscreen) { SwitchDisplayMode(fullscreen); };
  links.disguise_active = [] { return Services().disguise->active(); };
  links.disguise_cover = [] {
    TDISGUISE* disguise = CurrentDisguise();
    // With no current disguise the answer is true, so the caller needs no null case of its own.
    return disguise != nullptr ? disguise->Cover() : true;
  };
  links.set_cursor_type = [](int type) { SetCursorType(type); };
  links.draw_frame_rate_overlay = [] { DrawFrameRateOverlay(); };
  links.update_cursor = [](double dt) { UpdateCursor(dt); };
  links.update_cursor_glide = [](double dt) { UpdateCursorGlide(dt); };
  links.draw_software_cursor = [] { DrawSoftwareCursor(); };
  frame_service::SetShellLinks(links);
}
