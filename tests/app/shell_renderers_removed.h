#pragma once
// The start-up installs the menu and dialog renderers and the frame's links to the shell
// process-wide; a test that runs it takes them out again at its end, so that later tests find
// menus and dialogs without a renderer and frames without a (destroyed) main window.
#include "app/frame/frame_services.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/menu_bar.h"
#include "platform/win/pump_hooks.h"
#include "platform/win/window_frame.h"

namespace test_support {

struct ShellRenderersRemovedAtEnd {
  ~ShellRenderersRemovedAtEnd() {
    platform::win::SetPopupMenuPresenter(nullptr);
    platform::win::SetMenuBarPresenter(nullptr);
    platform::win::SetMenuBarHeight(0);
    platform::win::SetWindowOverlayPainter(nullptr);
    platform::win::SetMessagePumpHook(nullptr);
    platform::win::SetModalDialogLoop(nullptr);
    frame_service::SetShellLinks({});
  }
};

}  // namespace test_support
