#pragma once
// The script host: the one Lua state of the program, the stack of running scenario scripts and
// the set of script resources already run. Main thread only.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct lua_State;

// One running scenario script; its three protocol functions are named after `ident`.
struct ScriptStackEntry {
  std::string name;        // as given to PushScript, as a rule a script resource path
  std::string file_title;  // the name without folder and extension (at most 255 bytes)
  std::string label;       // the label the script was entered with
  std::string ident;       // the file title usable inside a global function name
};

class CScriptManager;

enum ScriptEventCode {
  SCRIPT_EVENT_EXEC = 0,
  SCRIPT_EVENT_CALL = 1,
  SCRIPT_EVENT_JUMP = 2,
  SCRIPT_EVENT_RETURN = 3,
  SCRIPT_EVENT_PUSH = 4,
  SCRIPT_EVENT_POP = 5,
};
using ScriptEventCallback = int (*)(CScriptManager* host, int code, int flag, uintptr_t user);

class CScriptManager {
 public:
  std::vector<ScriptStackEntry> stack;  // bottom first
  std::set<std::string> loaded;         // exact comparison
  lua_State* state = nullptr;
  int (*message_handler)(lua_State*) = nullptr;
  ScriptEventCallback event_callback = nullptr;
  uintptr_t event_user = 0;
  bool events_enabled = true;

  // Sends an event while a callback is installed; the callback's answer, or 1 without one.
  int send_event(int code, int flag);
};

// The host, null until InitScript creates it.
extern CScriptManager* LuaScript;
// Script errors reported since the last load or call; RunScript runs nothing while not 0.
extern int ScriptErrorCount;
// Set once "init" has been called; survives ReleaseScript.
extern bool ScriptInitDone;

// What the host needs of the layers above it; the start-up installs them.
struct script_host_links_t {
  void (*register_bindings)(lua_State*) = nullptr;  // every binding of the program
  ScriptEventCallback event_callback = nullptr;     // the scenario player's, installed by InitScript
  // The battle and camp bindings bound by name, once per state.
  void (*register_named_bindings)(lua_State*) = nullptr;
  // Discards waiting keyboard input and asks the main window for a line of text.
  void (*request_text_input)(const char* prompt, const char* text) = nullptr;
  // Takes the scripts' pending text request: false when there is none.
  bool (*take_text_input)(bool* accepted, std::string* text) = nullptr;
};
void SetScriptHostLinks(const script_host_links_t& links);
const script_host_links_t& ScriptHostLinks();

// Lua's own type codes.
enum ScriptValueKind { kScriptNil = 0, kScriptBoolean = 1, kScriptNumber = 3, kScriptString = 4 };

struct ScriptValue {
  int kind = kScriptNil;
  union {
    bool boolean;
    double number;
  } payload{};
  std::string text;

  static ScriptValue Boolean(bool value);
  static ScriptValue Number(double value);
  static ScriptValue String(std::string value);
};

struct ScriptCallRequest {
  const char* name = nullptr;
  std::vector<ScriptValue>* results = nullptr;
  int result_count = 0;
  const std::vector<ScriptValue>* arguments = nullptr;
};

// Creates the host on first use and runs the start-up scripts; later calls only answer true.
bool InitScript();
// (Re)creates the Lua state of the existing host.
bool CreateLuaState();
// Closes the state and empties the script stack and the loaded-script set.
void ResetScriptHost();
// Destroys the host and empties the script variables.
void ReleaseScript();
// Loads and runs a script resource once per state.
bool LoadScript(const char* name);
// Calls a global Lua function by name.
bool CallLuaFunction(const ScriptCallRequest& request);
// Logs one script error (the message on the top of the stack) and counts it.
void ReportScriptError(lua_State* state, int status, const char* where);
// Logs it as ReportScriptError does, without counting: for a failure the script is answered
// about and may handle.
void LogScriptError(lua_State* state, int status, const char* where);

// The source path every script error line names.
inline constexpr const char* kScriptSourcePath = "script\\LuaScript";
