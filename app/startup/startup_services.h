#pragma once
// The start-up's and shutdown's calls into services whose subsystems do not exist yet. Each
// does nothing, answers as an absent service would, and says so in the log once. When a
// subsystem arrives, its call replaces the body here.

namespace startup_service {

// Save/load: the folder of an earlier title's saves for a title key ("" = none yet).
void LoadMessageFont();
void LoadCursorSet();
bool StartTextRasteriser();
void RegisterGlyphCacheResetCallback();
void LoadMenuFrame();
void RegisterLayerResetCallback();
void RemoveTemporarySaveFiles();
void ResetScriptVariables(bool firstStart);

void ResetScenarioState();
void ReleaseCursor();
void DestroyAllFonts();
void RemoveGlyphCacheResetCallback();
void StopTextRasteriser();

}  // namespace startup_service
