#include "app/window/window_services.h"

#include "app/window/pending_services.h"

namespace {

WindowServices& Installed() {
  static WindowServices services = PendingServices();
  return services;
}

template <typename Service>
void Take(Service*& into, Service* given, Service* pending) {
  into = given ? given : pending;
}

}  // namespace

const WindowServices& Services() { return Installed(); }

WindowServices SetWindowServices(const WindowServices& services) {
  const WindowServices previous = Installed();
  const WindowServices pending = PendingServices();
  WindowServices& now = Installed();
  Take(now.disguise, services.disguise, pending.disguise);
  Take(now.input, services.input, pending.input);
  Take(now.display, services.display, pending.display);
  Take(now.cursor, services.cursor, pending.cursor);
  Take(now.sound, services.sound, pending.sound);
  Take(now.scenario, services.scenario, pending.scenario);
  Take(now.menus, services.menus, pending.menus);
  Take(now.shell, services.shell, pending.shell);
  return previous;
}
