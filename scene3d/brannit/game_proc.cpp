#include "scene3d/brannit/game_proc.h"

namespace brannit {
namespace {

// Drawn with the host hidden, so that a process drawing its neighbours passes it over.
void draw_hiding(CProcess* process, CProcess* host) {
  const bool was_visible = host->visible != 0;
  if (was_visible) host->visible = 0;
  process->draw();
  if (was_visible) host->visible = 1;
}

}  // namespace

// Walking up from the bottom: the lowest "Script" is remembered until an ordinary process turns
// up; the process considered right after the ordinary one is drawn first, then the ordinary one.
// Without such a pair the ordinary process alone, else the remembered script.
void DrawBackgroundProcess(CProcess* host, const std::string& name) {
  // Read in place: every draw below is followed by the return, so the walk never goes on over a
  // stack a drawn process changed, and the frame makes no copy.
  const ProcessStackType& stack = ProcessStack();
  if (stack.empty() || stack.back() == nullptr || !stack.back()->is_named(name.c_str())) return;
  CProcess* script = nullptr;
  CProcess* ordinary = nullptr;
  for (CProcess* process : stack) {
    if (process == nullptr || process == host || process->visible == 0 || process->is_named("SystemMenu")) continue;
    if (ordinary != nullptr) {
      draw_hiding(process, host);
      draw_hiding(ordinary, host);
      return;
    }
    if (process->is_named("Script")) {
      if (script == nullptr) script = process;
    } else {
      ordinary = process;
    }
  }
  if (ordinary != nullptr) {
    draw_hiding(ordinary, host);
  } else if (script != nullptr) {
    draw_hiding(script, host);
  }
}

}  // namespace brannit
