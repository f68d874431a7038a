/*
 * Sets and reads the system flags for scripts and writes debug output to the log. SetSystemFlag
 * sorts by id: some ids first change play modes or windows, some are refused, and the rest are
 * simply stored. GetSystemFlag reads the words back, except that kStrictWaitSkipped is derived
 * from the strict wait id. LogDebugStatus lists the flags through GetSystemFlag, so the derived
 * one is included.
 */
#include "script/message_window/system_flag_commands.h"

#include <cstring>
#include <string>

#include "menu2/callback_menu.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/message/message_log.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/play_modes.h"
#include "script/scenario_reset.h"
#include "script/script_music.h"
#include "script/script_stack.h"
#include "script/system_flags.h"
#include "platform/clock/elapsed_time.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/log.h"

int (*g_StrictWaitIdReader)() = nullptr;
double g_RealtimeScenePrevious[2] = {0.0, 0.0};

namespace {

// In bytes, before the two of the line end are added, which makes 32767 at most.
constexpr size_t kDebugMessageLimit = 32765;

// An installed reader takes the place of the word in g_PageWait.
int32_t StrictWaitId() { return g_StrictWaitIdReader ? g_StrictWaitIdReader() : g_PageWait.StrictWaitId; }

// Returns whether the word was exactly 1 before; another nonzero value counts as not set. What is
// stored is 0 or 1.
bool Store(int id, bool value) {
  int32_t& word = SystemFlagWord(id);
  const bool was = word == 1;
  word = value ? 1 : 0;
  return was;
}

const char* const kHyphens = "--------------------------------------------";

// The file name part of a script path: no folder, no extension.
std::string FileTitle(const char* path) {
  std::string name = path ? path : "";
  // The folder goes first, so a dot in a folder name is not taken for the extension:
  // "a.b/start.txt" becomes "start".
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace

// The result is the earlier state for ids that are stored, and plain false for those that are
// refused or toggled.
bool SetSystemFlag(int id, bool value) {
  switch (id) {
    case kDisableSkip:
      g_SystemFlags[kMsgSkipMode] = 0;
      return Store(id, value);
    case kDisableLog:
      if (g_SystemFlags[kDisableLog] != 0 && IsBacklogOpen()) CloseBacklogView();
      return Store(id, value);
    case kDisableSystemMenu:
    case kMsgSkipLowCancelFlag:
    case kStrictWaitSkipped:
      return false;
    case kDisableInput:
      // Both modes end whether input is being disabled or enabled again.
      g_SystemFlags[kMsgAutoMode] = 0;
      g_SystemFlags[kMsgSkipMode] = 0;
      return Store(id, value);
    case kMsgSkipFlag:
    case kMsgSkipMode: {
      // Goes through ToggleSkip so that its conditions hold and mode, flag and cursor change
      // together; a request to turn skip on can therefore have no effect.
      const bool on = g_SystemFlags[id] != 0;
      if (on != value) ToggleSkip();
      return false;
    }
    case kSkipRender:
      MessageWindowLinks().set_skip_render(value ? 1 : 0);
      return Store(id, value);
    case kMultiMsg:
      // Only a real change resets and closes both windows; storing the same value again leaves
      // their text alone.
      if ((g_SystemFlags[kMultiMsg] == 1) != value) {
        for (int i = 0; i < 2; ++i) {
          ResetMessageWindow(i);
          g_MessageWindows[i].state = kWindowClosed;
          g_MessageWindows[i].line_counter = -1;
        }
      }
      return Store(id, value);
    case kEnableRealtimeScene:
      if (value) {
        const double now = GetElapsedTime();
        // Both stamps start at the present, so time that passed before the scene was enabled is
        // not counted.
        g_RealtimeScenePrevious[0] = g_RealtimeScenePrevious[1] = now;
      }
      return Store(id, value);
    default:
      // The id indexes the flag words, so one outside the table is ignored.
      if (id < 0 || id >= kSystemFlagCount) return false;
      return Store(id, value);
  }
}

bool GetSystemFlag(int id) {
  // CommitPage writes -1 when a page is committed over a pending strict wait.
  if (id == kStrictWaitSkipped) return StrictWaitId() == -1;
  return IsSystemFlagSet(id);
}

void LogDebugStatus() {
  const SavedHeaderText header = CurrentSavedHeader();
  LogPrintf("%s", "");
  LogPrintf("AutoSave   : %s", header.caption.c_str());
  LogPrintf("%s", kHyphens);
  LogPrintf("size       : %u", header.size);
  LogPrintf("version    : %u", header.version);
  // Packed as 8, 8 and 16 bits: 0x01020003 prints as 1.2.3.
  LogPrintf("ProductVer : %u.%u.%u", header.product_version >> 24, (header.product_version >> 16) & 0xFF,
            header.product_version & 0xFFFF);
  LogPrintf("ProductName: %s", header.product_name.c_str());
  LogPrintf("filename   : %s", header.filename.c_str());
  LogPrintf("label      : %s", header.label.c_str());
  if (g_SystemFlags[kDebugMsgFlag] != 0) {
    LogPrintf("Flags      :");
    const SystemFlagInfo* table = SystemFlagTable();
    for (int id = 0; id < kSystemFlagCount; ++id) {
      if (table[id].name && GetSystemFlag(id)) LogPrintf("%s", table[id].name);
    }
    if (FastForwarding()) LogPrintf(" Loading");
  }
  LogPrintf("%s", "");
  LogPrintf("%s", "");
  const ProcessStackType& stack = ProcessStack();
  int frames = 0;
  while (GetScriptStackFile(frames)) ++frames;
  LogPrintf("ProcessStack: %d", static_cast<int>(stack.size()));
  LogPrintf("ScriptStack: %d", frames);
  LogPrintf("%s", kHyphens);
  std::string indent;
  int script_index = 0;
  for (CProcess* process : stack) {
    if (!process) continue;
    const char* name = process->get_name().c_str();
    if (process->is_named("Script")) {
      // Pairs Script processes with script frames from the far end: with three frames, the first
      // process gets depth 2, the next 1, then 0. Processes beyond the frames get a negative depth
      // and print an empty name and label.
      const int depth = frames - 1 - script_index++;
      const char* file = depth >= 0 ? GetScriptStackFile(depth) : nullptr;
      const char* label = depth >= 0 ? GetScriptStackLabel(depth) : nullptr;
      LogPrintf("%s|- %s \"%s\" [%s]", indent.c_str(), name, FileTitle(file).c_str(), label ? label : "");
    } else {
      LogPrintf("%s|- %s", indent.c_str(), name);
    }
    indent += "  ";
  }
  LogPrintf("%s", "");
  LogPrintf("ScreenInfo");
  LogPrintf("%s", kHyphens);
  DumpMessageWindowState();
  DumpMessageWindow();
  if (CMenu* menu = CMenu::Current()) {
    LogPrintf("<select>");
    for (const auto& item : menu->items) LogPrintf("%s", item ? item->text.c_str() : "");
  }
  LogPrintf("%s", "");
}

void WriteDebugMessage(const char* text) {
  if (g_SystemFlags[kDebugMsgFlag] == 0) return;
  std::string line = text ? text : "";
  if (line.size() > kDebugMessageLimit) {
    // Cut at a character boundary.
    size_t keep = 0;
    while (keep < line.size()) {
      // The walk starts at the front because a trail byte can look like a lead byte when seen
      // alone. A two-byte character starting at offset 32764 would end at 32766, past the limit,
      // so the text is cut to 32764 bytes.
      const size_t n = IsCp932LeadByte(static_cast<unsigned char>(line[keep])) && keep + 1 < line.size() ? 2 : 1;
      if (keep + n > kDebugMessageLimit) break;
      keep += n;
    }
    line.resize(keep);
  }
  line += "\r\n";
  LogWriteA(line.c_str());
}
