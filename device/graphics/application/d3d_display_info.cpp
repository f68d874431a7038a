#include <cstdio>
#include <iterator>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/application/device_lock.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

// A byte count in the largest unit that keeps it at 1 or more: whole bytes and kilobytes,
// larger units with hundredths ((remainder x 25) >> 8, the remainder of the last division).
std::string ByteSizeText(uint64_t value) {
  static constexpr const char* kUnits[] = {"byte", "KB", "MB", "GB", "TB", "PB", "EB"};
  size_t unit = 0;
  uint64_t remainder = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    remainder = value % 1024;
    value /= 1024;
    ++unit;
  }
  char text[32];
  if (unit <= 1) {
    std::snprintf(text, sizeof text, "%llu%s", static_cast<unsigned long long>(value),
                  kUnits[unit]);
  } else {
    std::snprintf(text, sizeof text, "%llu.%02llu%s", static_cast<unsigned long long>(value),
                  static_cast<unsigned long long>((remainder * 25) >> 8), kUnits[unit]);
  }
  return text;
}

// The library that reports video memory by kind is Windows' own; it is missing here as on any
// system without it, so the report ends with the module-not-found error.
constexpr uint32_t kModuleNotFound = 126;

}  // namespace

HRESULT D3D_DispInfo() {
  DeviceLockGuard lock(g_DeviceLock);
  D3DApplication* app = g_D3DApplication;
  if (app && app->device) {
    LogPrintf("\r\n%-24s: %s", "AvailableTextureMem",
              ByteSizeText(app->device->GetAvailableTextureMem()).c_str());
  }
  const HRESULT hr = HResultFromWin32(kModuleNotFound);
  LogPrintf("%s: %s", "D3D_DispInfo", GetErrorText(static_cast<uint32_t>(hr)));
  return hr;
}
