/*
 * Holds a single process-wide hook, null until one is set; running it while null does nothing.
 */
#include "device/graphics/application/d3d_shutdown_hook.h"

#include <utility>

namespace {

D3DShutdownHook& Hook() {
  static D3DShutdownHook hook = nullptr;
  return hook;
}

}  // namespace

D3DShutdownHook SetD3DShutdownHook(D3DShutdownHook hook) { return std::exchange(Hook(), hook); }

void RunD3DShutdownHook() {
  if (D3DShutdownHook hook = Hook()) hook();
}
