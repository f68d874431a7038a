/*
 * Connects the script host and the scene to each other and to the shell, then starts and stops the
 * scenario scripts. A script's text request waits in one shared slot until a later call takes it
 * out. The links go in before the host starts, and at the end the host is released before the
 * process stack is swept.
 */
#include "app/startup/script_start.h"

#include <memory>
#include <string>

#include "app/frame/frame_clock.h"
#include "app/startup/binding_shell_wiring.h"
#include "app/window/text_input_request.h"
#include "bindings/named_bindings.h"
#include "bindings/register_script_bindings.h"
#include "device/graphics/application/d3d_application.h"
#include "device/input/input_application.h"
#include "platform/win/message_queue.h"
#include "scene/links/scene_links.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "lua/lua.h"
#include "lua/script_host.h"
#include "script/call_script.h"
#include "script/script_process.h"
#include "script/script_stack.h"
#include "vlib/files/resource_names.h"

namespace {

// The request the scripts read next with _inputed_text.
std::shared_ptr<INPUTTEXTINFO>& PendingScriptTextInput() {
  // Created on first use and returned by reference, so both functions below work on one slot; a
  // new request replaces one not yet taken.
  static std::shared_ptr<INPUTTEXTINFO> pending;
  return pending;
}

void RequestScriptTextInput(const char* prompt, const char* text) {
  // Keys pressed before the dialog must not act after it.
  platform::win::MSG message{};
  // The range covers the keyboard messages of any window of this thread; they are removed without
  // being dispatched until none is left.
  while (platform::win::PeekMessage(&message, nullptr, 256, 265, platform::win::PM_REMOVE)) {
  }
  if (DIApplication::Instance()) DIApplication::SyncKeyState(windowActive == 0);
  PendingScriptTextInput() = RequestTextInput(prompt, text);
}

// Each request can be taken once: the slot is emptied first, so a second call returns false and
// leaves both outputs untouched.
bool TakeScriptTextInput(bool* accepted, std::string* text) {
  std::shared_ptr<INPUTTEXTINFO> request = std::move(PendingScriptTextInput());
  PendingScriptTextInput().reset();
  if (!request) return false;
  *accepted = request->accepted != 0;
  *text = request->text;
  return true;
}

}  // namespace

void InstallScenarioScriptLinks() {
  script_host_links_t links;
  links.register_bindings = [](lua_State* state) { RegisterScriptBindings(state); };
  links.event_callback = OnScriptEvent;
  links.request_text_input = RequestScriptTextInput;
  links.take_text_input = TakeScriptTextInput;
  links.register_named_bindings = RegisterNamedBindings;
  SetScriptHostLinks(links);
  InstallBindingShellLinks();

  // The scene's step queue starts scripts and collects garbage through the host.
  velkor::scene_links::script_links_t scene;
  scene.call_script = [](const char* path, const char* label) { return CallScript(path, label); };
  scene.default_step_script = [] { return CurrentScriptName(); };
  scene.has_label = [](const char* path, const char* label) { return IsScriptLabel(path, label); };
  scene.lua_state = []() -> void* { return LuaScript ? LuaScript->state : nullptr; };
  scene.collect_garbage = [] {
    if (LuaScript && LuaScript->state) lua_gc(LuaScript->state, LUA_GCCOLLECT, 0);
  };
  velkor::scene_links::set_script_links(std::move(scene));
}

void StartScenarioScripts() {
  InstallScenarioScriptLinks();
  InitScript();
  ExecScript(GetResourcePathA(6, "start"), "top");
}

void StopScenarioScripts() {
  ReleaseScript();
  auto& stack = ProcessStack();
  // Counts down without wrapping the unsigned index: three entries give 2, 1, 0.
  for (size_t i = stack.size(); i-- > 0;) {
    // The size is checked again because a release may shrink the stack: if releasing entry 2
    // leaves one entry, index 1 is skipped and 0 still visited.
    if (i < stack.size() && stack[i]->is_named("Script")) stack[i]->Release();
  }
}
