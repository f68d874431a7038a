/*
 * Lets scripts drive a single effect test process, held in one file-level slot. EFFTEST_Create
 * replaces whatever the slot holds, and the other calls act on that process, doing nothing or
 * answering false when there is none. The usual order is create, add objects, begin, perhaps
 * capture, then release.
 */
#include "bindings/eff_test_bindings.h"

#include "bindings/argument_checks.h"
#include "bindings/resource_name_check.h"
#include "device/sprite/scene_layer_create.h"
#include "scene/process/process_stack.h"
#include "scene3d/brannit/eff_test_process.h"

namespace {

// The effect test process the scripts made, while it lives.
CProcess* g_EffTestProcess = nullptr;

// The slot is filled only through CreateEffTestProcess, which returns this type, so the downcast
// holds; a null slot gives null.
brannit::CEffTestProc* EffTestProcess() { return static_cast<brannit::CEffTestProc*>(g_EffTestProcess); }

// Empties the slot before calling Release, so code that runs during the release no longer finds
// the process there. Calling it with an empty slot does nothing.
void ReleaseEffTestProcess() {
  CProcess* process = g_EffTestProcess;
  g_EffTestProcess = nullptr;
  if (process != nullptr) process->Release();
}

}  // namespace

int tolua_EFFTEST_Create(lua_State* L) {
  CHECK_ARGS("EFFTEST_Create", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                   tolua_isnoobj(L, 3, &tolua_err));
  const char* field = TextArgument(L, 1);
  const char* character = TextArgument(L, 2);
  // Both names are checked before the old process is released, so a rejected name leaves the
  // current scene in place.
  if (!IsScriptResourceName("EFFTEST_Create", field) || !IsScriptResourceName("EFFTEST_Create", character)) {
    tolua_pushboolean(L, 0);
    return 1;
  }
  ReleaseEffTestProcess();
  brannit::CEffTestProc* process = brannit::CreateEffTestProcess(&g_EffTestProcess);
  // The result is false when the process has no main or its Create fails; the process is not
  // released here in that case.
  const bool made = process->main && process->main->Create(field, character);
  tolua_pushboolean(L, made);
  return 1;
}

int tolua__EFFTEST_AddObject(lua_State* L) {
  CHECK_ARGS("_EFFTEST_AddObject",
             tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                 tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                 tolua_isnumber(L, 5, 0, &tolua_err) && tolua_isnumber(L, 6, 0, &tolua_err) &&
                 tolua_isnumber(L, 7, 0, &tolua_err) && tolua_isnumber(L, 8, 0, &tolua_err) &&
                 tolua_isnumber(L, 9, 0, &tolua_err) && tolua_isnumber(L, 10, 0, &tolua_err) &&
                 tolua_isnoobj(L, 11, &tolua_err));
  const char* name = TextArgument(L, 1);
  brannit::CEffTestProc* process = EffTestProcess();
  bool added = false;
  // The name check comes last, so it runs only when there is a scene to add to.
  if (process != nullptr && process->main && IsScriptResourceName("_EFFTEST_AddObject", name)) {
    added = process->main->AddObject(name, SingleArgument(L, 2), SingleArgument(L, 3), SingleArgument(L, 4),
                                     SingleArgument(L, 5), SingleArgument(L, 6), SingleArgument(L, 7),
                                     SingleArgument(L, 8), SingleArgument(L, 9), SingleArgument(L, 10));
  }
  tolua_pushboolean(L, added);
  return 1;
}

int tolua_EFFTEST_SetEnable(lua_State* L) {
  CHECK_ARGS("EFFTEST_SetEnable", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  if (CProcess* process = g_EffTestProcess) {
    const uint8_t on = tolua_toboolean(L, 1, 0) != 0 ? 1 : 0;
    // Both flags change together, so a disabled scene is neither active nor visible.
    process->active = on;
    process->visible = on;
  }
  return 0;
}

int tolua_EFFTEST_Begin(lua_State* L) {
  NO_ARGS("EFFTEST_Begin");
  brannit::CEffTestProc* process = EffTestProcess();
  if (process == nullptr) {
    tolua_pushboolean(L, 0);
    return 1;
  }
  // The scene begins before its process is switched on and brought to the top.
  if (process->main) process->main->Begin();
  process->active = 1;
  process->visible = 1;
  BringProcessToTop(process);
  tolua_pushboolean(L, 1);
  return 1;
}

int tolua_EFFTEST_Capture(lua_State* L) {
  NO_ARGS("EFFTEST_Capture");
  if (CProcess* process = g_EffTestProcess) {
    // Updates and draws directly, without looking at the active and visible flags, so that the
    // capture that follows has a fresh picture even of a disabled scene.
    process->update(0.0);
    process->draw();
    CreateCaptureLayer(brannit::kEffTestName, nullptr, 1.0f, 0);
  }
  return 0;
}

int tolua_EFFTEST_Release(lua_State* L) {
  NO_ARGS("EFFTEST_Release");
  ReleaseEffTestProcess();
  return 0;
}
