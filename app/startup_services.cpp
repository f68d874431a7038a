#include "app/startup_services.h"

#include <mutex>
#include <set>
#include <string>

#include "vlib/log.h"

namespace startup_service {
namespace {

void NotYetAvailable(const char* service) {
  static std::mutex mutex;
  static std::set<std::string> said;
  std::lock_guard lock(mutex);
  if (said.insert(service).second) LogPrintf("%s: not available yet", service);
}

}  // namespace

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
