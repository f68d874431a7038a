#include "app/startup_services.h"

#include "app/not_yet_available.h"

namespace startup_service {

const wchar_t* FindLatestSave(const wchar_t*) {
  NotYetAvailable("FindLatestSave");
  return nullptr;
}
void LoadMessageFont() { NotYetAvailable("LoadMessageFont"); }
void LoadCursorSet() { NotYetAvailable("LoadCursorSet"); }
bool StartTextRasteriser() {
  NotYetAvailable("GDIPLUS::Initialize");
  return true;
}
void RegisterGlyphCacheResetCallback() { NotYetAvailable("RestoreFontTextures"); }
void LoadMenuFrame() { NotYetAvailable("LoadMenuFrame"); }
void RegisterLayerResetCallback() { NotYetAvailable("RestoreLayerTextures"); }
void RemoveTemporarySaveFiles() { NotYetAvailable("RemoveTemporarySaveFiles"); }
void ResetScriptVariables(bool) { NotYetAvailable("ResetScriptVariables"); }
void StartScript(const char*, const char*) { NotYetAvailable("InitScript"); }

void ResetScenarioState() { NotYetAvailable("ResetScenarioState"); }
void ReleaseScript() { NotYetAvailable("ReleaseScript"); }
void ReleaseCursor() { NotYetAvailable("ReleaseCursor"); }
void DestroyAllFonts() { NotYetAvailable("DestroyAllFonts"); }
void RemoveGlyphCacheResetCallback() { NotYetAvailable("D3D_RemoveResetCallback"); }
void StopTextRasteriser() { NotYetAvailable("GDIPLUS::Terminate"); }

}  // namespace startup_service
