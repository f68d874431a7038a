/*
 * Passes start-up and shutdown calls on to the cursor, font, text rasteriser and reset-callback
 * services; the remaining calls only hand a name to NotYetAvailable. The glyph cache callback is
 * removed with the same function and null argument it was registered with.
 */
#include "app/startup_services.h"

#include "app/cursor.h"
#include "app/cursor_set.h"
#include "app/not_yet_available.h"
#include "device/d3d_font.h"
#include "device/d3d_reset_callbacks.h"
#include "device/gdiplus_layer.h"
#include "device/scenario_layer_list.h"

namespace startup_service {

const wchar_t* FindLatestSave(const wchar_t*) {
  NotYetAvailable("FindLatestSave");
  return nullptr;
}
void LoadMessageFont() { NotYetAvailable("LoadMessageFont"); }
// The leading :: picks the global function; without it the call would recurse into itself.
void LoadCursorSet() { ::LoadCursorSet(); }
bool StartTextRasteriser() { return GDIPLUS::Initialize(); }
void RegisterGlyphCacheResetCallback() { D3D_AddResetCallback(&RestoreFontTextures, nullptr); }
void LoadMenuFrame() { NotYetAvailable("LoadMenuFrame"); }
void RegisterLayerResetCallback() { D3D_AddResetCallback(&RestoreLayerTextures, nullptr); }
void RemoveTemporarySaveFiles() { NotYetAvailable("RemoveTemporarySaveFiles"); }
void ResetScriptVariables(bool) { NotYetAvailable("ResetScriptVariables"); }
// The name passed on is InitScript, not this function's own.
void StartScript(const char*, const char*) { NotYetAvailable("InitScript"); }

void ResetScenarioState() { NotYetAvailable("ResetScenarioState"); }
void ReleaseScript() { NotYetAvailable("ReleaseScript"); }
void ReleaseCursor() { ::ReleaseCursor(); }
void DestroyAllFonts() { ::DestroyAllFonts(); }
void RemoveGlyphCacheResetCallback() { D3D_RemoveResetCallback(&RestoreFontTextures, nullptr); }
void StopTextRasteriser() { GDIPLUS::Terminate(); }

}  // namespace startup_service
