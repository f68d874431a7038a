/*
 * Holds the one set of service pointers that the main window works through. The start-up fills it
 * with `SetWindowServices`, in one call or several, and `Services` hands it out only when
 * complete, ending the program otherwise.
 */
#include "app/window/window_services.h"

#include <cstdlib>
#include <string>

#include "vlib/log.h"

namespace {

// Built on the first call with every pointer null, so it does not depend on the order in which
// static objects are created.
WindowServices& Installed() {
  static WindowServices services{};
  return services;
}

template <typename Service>
void Take(Service*& into, Service* given) {
  if (given != nullptr) into = given;
}

}  // namespace

std::vector<std::string> MissingWindowServices() {
  const WindowServices& now = Installed();
  std::vector<std::string> missing;
  const auto note = [&missing](const void* service, const char* name) {
    if (service == nullptr) missing.push_back(name);
  };
  note(now.disguise, "disguise");
  note(now.input, "input");
  note(now.display, "display");
  note(now.cursor, "cursor");
  note(now.sound, "sound");
  note(now.scenario, "scenario");
  note(now.menus, "menus");
  note(now.shell, "shell");
  return missing;
}

const WindowServices& Services() {
  const WindowServices& now = Installed();
  if (now.disguise && now.input && now.display && now.cursor && now.sound && now.scenario && now.menus && now.shell)
    return now;
  // Only a start-up that skipped an installation gets here (the start-up checks them all before
  // the main window runs): a null service would be called next.
  std::string names;
  for (const std::string& name : MissingWindowServices()) names += ' ' + name;
  LogPrintf("Window services: error. Used before the start-up installed these services:%s.", names.c_str());
  std::abort();
}

// The previous set is copied before anything is overwritten. Passing it back restores its
// services, but a member that was null then cannot be emptied again, since `Take` skips null.
WindowServices SetWindowServices(const WindowServices& services) {
  const WindowServices previous = Installed();
  WindowServices& now = Installed();
  Take(now.disguise, services.disguise);
  Take(now.input, services.input);
  Take(now.display, services.display);
  Take(now.cursor, services.cursor);
  Take(now.sound, services.sound);
  Take(now.scenario, services.scenario);
  Take(now.menus, services.menus);
  Take(now.shell, services.shell);
  return previous;
}
