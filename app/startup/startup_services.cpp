#include "app/startup/startup_services.h"

#include "app/overlay/cursor.h"
#include "app/overlay/cursor_set.h"
#include "app/settings/settings.h"
#include "app/startup/script_start.h"
#include "device/text/d3d_font.h"
#include "device/graphics/application/d3d_reset_callbacks.h"
#include "device/text/gdiplus_layer.h"
#include "device/text/message_font.h"
#include "device/sprite/scenario_layer_list.h"
#include "app/settings_dialog/message_settings_page.h"
#include "save/slot_maintenance.h"
#include "script/scenario_reset.h"
#include "script/message_window/scenario_status.h"
#include "script/variable_reset.h"
#include "app/window/content_rect.h"
#include "menu2/callback_menu.h"
#include "menu2/frame_images.h"
#include "vlib/files/resource_names.h"

namespace startup_service {

void LoadMessageFont() { ::LoadMessageFont(); }
void LoadCursorSet() { ::LoadCursorSet(); }
bool StartTextRasteriser() { return GDIPLUS::Initialize(); }
void RegisterGlyphCacheResetCallback() { D3D_AddResetCallback(&RestoreFontTextures, nullptr); }
// The old-style menus' frame, and their font: the default text font at the base text height.
void LoadMenuFrame() {
  menu2::LoadMenuFrame(GetResourcePathA(17, "frame.png"));
  D3DFont::SDescription font = DefaultMessageFont;
  font.logFont.lfHeight = baseFontHeight;
  MenuFontDesc() = font;
}
void RegisterLayerResetCallback() { D3D_AddResetCallback(&RestoreLayerTextures, nullptr); }
// The only leftover a save can leave is a consumed interrupt save, which comes back.
void RemoveTemporarySaveFiles() { velkor::save::RestoreInterruptSave(); }
void ResetScriptVariables(bool firstStart) {
  // The host this creates must already know the bindings and the scenario's event callback.
  InstallScenarioScriptLinks();
  ::ResetScriptVariables(firstStart, false);
}

void ResetScenarioState() { ::ResetScenarioState(); }
void ReleaseCursor() { ::ReleaseCursor(); }
void DestroyAllFonts() { ::DestroyAllFonts(); }
void RemoveGlyphCacheResetCallback() { D3D_RemoveResetCallback(&RestoreFontTextures, nullptr); }
void StopTextRasteriser() { GDIPLUS::Terminate(); }

}  // namespace startup_service
