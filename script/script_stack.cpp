/*
 * Runs scenario scripts as a stack of entries, each driven by Lua functions whose names are built
 * from the script's ident. PushScript loads a file, adds an entry and calls its jump function;
 * ExecScript replaces the top entry through PushScript, and JumpScript enters the top file at
 * another label through ExecScript. RunScript calls the top entry's loop function and acts on the
 * code it answers until it answers nil, the stack empties or an error stops it. Events report the
 * changes to the host, and a compound operation pauses the inner CALL, EXEC and JUMP events so
 * that one is sent for the whole.
 */
#include "script/script_stack.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "lua/fpu_precision.h"
#include "vlib/text/cp932_case.h"
#include "vlib/text/cp932_cut.h"
#include "vlib/text/cp932_file_part.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace {

// The lists of a label check's call, kept for the next check: a battle asks at each death. A
// check made from inside the call finds them taken and makes its own; the longer are kept.
struct LabelCallLists {
  std::vector<ScriptValue> arguments;
  std::vector<ScriptValue> results;
};

class LentLabelCallLists {
 public:
  LentLabelCallLists() : lists_(std::move(Kept())) {}
  ~LentLabelCallLists() {
    // Only the capacity of the results decides. Equal capacity also goes back, so lists that never
    // grew are still returned.
    if (lists_.results.capacity() >= Kept().results.capacity()) Kept() = std::move(lists_);
  }
  LentLabelCallLists(const LentLabelCallLists&) = delete;
  LentLabelCallLists& operator=(const LentLabelCallLists&) = delete;

  LabelCallLists* operator->() { return &lists_; }

 private:
  static LabelCallLists& Kept() {
    thread_local LabelCallLists kept;
    return kept;
  }

  LabelCallLists lists_;
};

std::string ProtocolName(const char* format, const std::string& ident) {
  char buffer[256];
  // The name is cut at 255 bytes; with "_%s_jump_" an ident of up to 248 bytes fits whole.
  std::snprintf(buffer, sizeof buffer, format, ident.c_str());
  return buffer;
}

void LogScriptCallStack() {
  LogPrintf("-- Script call stack");
  if (LuaScript) {
    const auto& stack = LuaScript->stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      LogPrintf("%s[%s]:", GetResourcePathA(6, it->file_title.c_str()), it->label.c_str());
    }
  }
  LogPrintf("--");
}

// Clears events_enabled for the duration of one nested operation.
class EventsPaused {
 public:
  EventsPaused() : was_(LuaScript->events_enabled) { LuaScript->events_enabled = false; }
  ~EventsPaused() { LuaScript->events_enabled = true; }
  bool was() const { return was_; }

 private:
  bool was_;
};

// Depth 0 is the top entry: in a stack of three, depth 0 reads index 2 and depth 2 reads index 0.
// The pointer belongs to the entry and ends with it. A depth outside the stack gives null.
const char* EntryField(int depth, std::string ScriptStackEntry::*field) {
  if (!LuaScript || depth < 0 || depth >= static_cast<int>(LuaScript->stack.size())) return nullptr;
  return (LuaScript->stack[LuaScript->stack.size() - 1 - depth].*field).c_str();
}

// One result of a loop call as text; false when it is neither nil nor a string.
bool ResultText(const ScriptValue& value, bool* present, std::string* text) {
  // Nil is readable but absent, which lets RunScript tell a missing name from an empty one.
  if (value.kind == kScriptNil) {
    *present = false;
    return true;
  }
  if (value.kind != kScriptString) return false;
  *present = true;
  *text = value.text;
  return true;
}

}  // namespace

std::string ScriptFileTitle(const char* name) {
  std::string title = FilePartCp932(name ? name : "");
  // The extension starts at the last '.' that is not a trail byte.
  size_t dot = std::string::npos;
  for (size_t i = 0; i < title.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(title[i])) && i + 1 < title.size()) {
      ++i;
    } else if (title[i] == '.') {
      dot = i;
    }
  }
  // Only the last dot cuts: "op.v2.txt" gives "op.v2", and a title without a dot stays whole.
  if (dot != std::string::npos) title.resize(dot);
  return CutCp932(title, 255);
}

// Writes one byte for each input byte, so the length stays the same. Different titles can share an
// ident: "a-b" and "a_b" both give "a_b", and so name the same Lua functions.
std::string ScriptIdent(const std::string& file_title) {
  std::string ident;
  for (size_t i = 0; i < file_title.size(); ++i) {
    const auto byte = static_cast<unsigned char>(file_title[i]);
    if (IsCp932LeadByte(byte) && i + 1 < file_title.size()) {
      ident += "__";
      ++i;
    } else if (std::isalnum(byte) || byte == '_') {
      ident += static_cast<char>(byte);
    } else {
      ident += '_';
    }
  }
  return ident;
}

// Needs a non-empty stack. It destroys the top entry, so any reference or pointer into that entry
// is dead afterwards.
void PopTop() {
  LuaScript->stack.pop_back();
  LuaScript->send_event(SCRIPT_EVENT_POP, 0);
}

bool PushScript(const char* name, const char* label, const char* where) {
  if (!LuaScript) return false;
  if (!LoadScript(name)) {
    LogPrintf("error%s script is not found. %s[%s]", where ? where : "", name ? name : "", label ? label : "");
    LogScriptCallStack();
    return false;
  }
  ScriptStackEntry entry;
  entry.name = name;
  entry.file_title = ScriptFileTitle(name);
  entry.label = label ? label : "";
  entry.ident = ScriptIdent(entry.file_title);
  // Built before the entry is moved onto the stack, because the move takes its strings.
  const std::string jump = ProtocolName("_%s_jump_", entry.ident);
  std::vector<ScriptValue> arguments{ScriptValue::String(entry.label)};
  // The entry is on the stack before its jump function runs, so a query for the current file or
  // label from inside that call gets the new script.
  LuaScript->stack.push_back(std::move(entry));
  ScriptCallRequest request;
  request.name = jump.c_str();
  request.arguments = &arguments;
  const bool called = CallLuaFunction(request);
  // The call into Lua may have ended the host, so the pointer is tested again before events are
  // sent.
  if (!LuaScript) return false;
  // Sent even when the jump call failed, because the entry stays on the stack and a later PopTop
  // will send the matching POP.
  LuaScript->send_event(SCRIPT_EVENT_PUSH, called);
  if (LuaScript->events_enabled) LuaScript->send_event(SCRIPT_EVENT_CALL, called);
  return called;
}

bool ExecScript(const char* name, const char* label) {
  if (!LuaScript) return false;
  // The old top goes before the new file is loaded, so a failed load leaves the stack one entry
  // shorter.
  if (!LuaScript->stack.empty()) PopTop();
  // Events are already off when an outer jump or return runs this. A second EventsPaused would
  // switch them on at its end, before the outer operation has finished.
  if (!LuaScript->events_enabled) return PushScript(name, label, ": ExecScript:");
  bool pushed;
  {
    EventsPaused paused;
    pushed = PushScript(name, label, ": ExecScript:");
  }
  if (LuaScript) LuaScript->send_event(SCRIPT_EVENT_EXEC, pushed);
  return pushed;
}

bool JumpScript(const char* label) {
  if (!LuaScript || LuaScript->stack.empty()) {
    LogPrintf("error: JumpScript: script is not found. [%s]", label ? label : "");
    return false;
  }
  // Copied because ExecScript pops the entry that owns this string before it uses the name.
  const std::string name = LuaScript->stack.back().name;
  if (!LuaScript->events_enabled) return ExecScript(name.c_str(), label);
  bool result;
  {
    EventsPaused paused;
    result = ExecScript(name.c_str(), label);
  }
  if (LuaScript) LuaScript->send_event(SCRIPT_EVENT_JUMP, result);
  return result;
}

// Returns true when the top script waits or the stack is empty, and false on an error. Each error
// raises ScriptErrorCount, and a count other than zero makes later calls return at once.
bool RunScript() {
  if (ScriptErrorCount != 0 || !LuaScript) return false;
  FpuPrecision53 precision;
  while (LuaScript && !LuaScript->stack.empty()) {
    const ScriptStackEntry& top = LuaScript->stack.back();
    const std::string loop = ProtocolName("_%s_loop_", top.ident);
    // The title and label are copied because the loop call may change the stack and leave the
    // reference to the top entry dangling.
    const std::string current_title = top.file_title;
    const std::string current_label = top.label;
    std::vector<ScriptValue> arguments{ScriptValue::String(current_label)};
    std::vector<ScriptValue> results;
    ScriptCallRequest request;
    request.name = loop.c_str();
    request.arguments = &arguments;
    request.results = &results;
    request.result_count = 3;
    if (!CallLuaFunction(request)) {
      ++ScriptErrorCount;
      return false;
    }
    if (results.size() < 3) {
      LogPrintf("error: RunScript: result size error. %d", static_cast<int>(results.size()));
      ++ScriptErrorCount;
      return false;
    }
    if (results[0].kind == kScriptNil) return true;

    bool name_present = false, label_present = false, code_present = false;
    std::string code, name, label;
    const bool readable = ResultText(results[0], &code_present, &code) &&
                          ResultText(results[1], &name_present, &name) &&
                          ResultText(results[2], &label_present, &label);
    char kind = readable && !code.empty() ? code[0] : '\0';
    // Kept for the log, since the check below clears the code when its name or label is missing.
    const char shown = kind;
    // A call, exec or jump without the name or label it needs is as unusable as an unknown code.
    if (((kind == 'c' || kind == 'e') && (!name_present || !label_present)) || (kind == 'j' && !label_present)) {
      kind = '\0';
    }
    // An empty text stands for the current script or label: code "j" with an empty label enters
    // the current label again.
    if (!name_present || name.empty()) name = current_title;
    if (!label_present || label.empty()) label = current_label;

    bool ok = false;
    switch (kind) {
      case 'c': {
        const std::string path = GetResourcePathA(6, name.c_str());
        ok = PushScript(path.c_str(), label.c_str(), ": CallScript:");
        break;
      }
      case 'e': {
        const std::string path = GetResourcePathA(6, name.c_str());
        ok = ExecScript(path.c_str(), label.c_str());
        break;
      }
      case 'j':
        ok = JumpScript(label.c_str());
        break;
      case 'r': {
        PopTop();
        if (!LuaScript) return false;
        // An answer of 0 ends the run with the script already popped and the caller not
        // re-entered. OnScriptEvent answers 0 when the top process is not a "Script".
        if (LuaScript->event_callback && LuaScript->send_event(SCRIPT_EVENT_RETURN, 0) == 0) return true;
        ok = true;
        if (!LuaScript->stack.empty()) {
          // The caller continues by jumping to its own label again. The label is copied because
          // that jump pops the entry holding it.
          const std::string caller_label = LuaScript->stack.back().label;
          EventsPaused paused;
          ok = JumpScript(caller_label.c_str());
        }
        break;
      }
      default:
        LogPrintf("error: RunScript: result code error. %c", shown != '\0' ? shown : ' ');
        if (results[0].kind == kScriptString) LogPrintf("%s", results[0].text.c_str());
        LogScriptCallStack();
        ok = false;
        break;
    }
    if (!ok) {
      ++ScriptErrorCount;
      return false;
    }
  }
  return true;
}

// A null name asks about the top script. Another name is looked for on the stack, ignoring case,
// and loaded when it is not there; an unloadable script has no labels.
bool IsScriptLabel(const char* name, const char* label) {
  if (!LuaScript || LuaScript->stack.empty()) return false;
  // Asked before every step of a scene: a script on the stack is named without copies.
  const std::string* ident = nullptr;
  // Declared outside the branch so that the ident pointer stays valid until the function name is
  // built.
  std::string loaded_ident;
  if (!name) {
    ident = &LuaScript->stack.back().ident;
  } else {
    for (const ScriptStackEntry& entry : LuaScript->stack) {
      if (SameIgnoringCaseCp932(entry.name, name)) {
        ident = &entry.ident;
        break;
      }
    }
    if (!ident) {
      if (!LoadScript(name)) return false;
      loaded_ident = ScriptIdent(ScriptFileTitle(name));
      ident = &loaded_ident;
    }
  }
  char exist[256];
  std::snprintf(exist, sizeof exist, "_%s_exist_", ident->c_str());
  LentLabelCallLists lists;
  lists->arguments.resize(1);
  ScriptValue& argument = lists->arguments[0];
  argument.kind = kScriptString;
  argument.payload = {};
  // Assigning into the kept string reuses its memory when the label fits.
  argument.text.assign(label ? label : "");
  lists->results.clear();
  ScriptCallRequest request;
  request.name = exist;
  request.arguments = &lists->arguments;
  request.results = &lists->results;
  request.result_count = 1;
  if (!CallLuaFunction(request)) return false;
  const std::vector<ScriptValue>& results = lists->results;
  // Only a boolean true counts as yes; a number or a string is taken as no.
  return !results.empty() && results[0].kind == kScriptBoolean && results[0].payload.boolean;
}

const char* GetScriptStackFile(int depth) { return EntryField(depth, &ScriptStackEntry::file_title); }
const char* GetScriptStackLabel(int depth) { return EntryField(depth, &ScriptStackEntry::label); }
const char* GetCurrentScriptLabel() { return GetScriptStackLabel(0); }
