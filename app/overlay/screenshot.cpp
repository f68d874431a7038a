/*
 * Saves the content rectangle of render target 0 as an image file. SaveScreenshot fetches the
 * target, takes the extension from CaptureFormat, settles the file name, creates the parent folder
 * and hands the native path to the D3DX saver. The caller's path is filled in only after a
 * successful save, so a failure leaves it as it was.
 */
#include "app/overlay/screenshot.h"

#include <cwchar>

#include "app/settings/settings.h"
#include "app/window/content_rect.h"
#include "device/graphics/application/d3d_application.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/create_folders.h"
#include "platform/fs/path_resolution.h"
#include "platform/gfx/d3dx/d3dx_image.h"
#include "platform/gfx/d3d9/surface.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace {

// More names than anyone takes in one second; past it the save gives up.
constexpr int kMaxNameCounter = 9999;

std::string NativePath(const std::wstring& path) {
  return platform::fs::resolve_path(platform::codepage::wide_to_file_name(path)).path;
}

bool FileExists(const std::wstring& path) {
  return platform::fs::resolve_path(platform::codepage::wide_to_file_name(path)).missing_parts == 0;
}

// Index just past the last separator of either kind: 3 for "ss\a.png", 0 for a bare name.
size_t FileNameStart(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? 0 : separator + 1;
}

// The search starts at the file name, so the dot in a folder such as "v1.2\shot" does not count as
// an extension.
bool HasExtension(const std::wstring& path) {
  return path.find(L'.', FileNameStart(path)) != std::wstring::npos;
}

void CreateParentFolder(const std::wstring& path) {
  const size_t start = FileNameStart(path);
  if (start == 0) return;
  uint32_t error = 0;
  // The separator itself is cut off. The result is not checked here; a folder that could not be
  // made shows up as a failed save.
  platform::fs::create_folder_chain(NativePath(path.substr(0, start - 1)), error);
}

}  // namespace

// SaveScreenshot casts the same number to D3DXIMAGE_FILEFORMAT, so these cases must agree with
// that enumeration.
const wchar_t* ScreenshotExtension(int captureFormat) {
  switch (captureFormat) {
    case 0: return L".bmp";
    case 1: return L".jpg";
    case 3: return L".png";
    case 4: return L".dds";
    case 6: return L".dib";
    default: return L".";
  }
}

std::wstring DatedScreenshotPath(const std::wstring& folder, const platform::clock::CalendarTime& time,
                                 const wchar_t* extension) {
  wchar_t name[64];
  std::swprintf(name, 64, L"\\%02d%02d%02d_%02d%02d%02d%ls", time.year % 100, time.month, time.day, time.hour,
                time.minute, time.second, extension);
  std::wstring path = folder + name;
  for (int counter = 1; FileExists(path); ++counter) {
    // Reached once the plain name and the numbered ones from (1) to (9999) are all taken.
    if (counter > kMaxNameCounter) return {};
    std::swprintf(name, 64, L"\\%02d%02d%02d_%02d%02d%02d(%d)%ls", time.year % 100, time.month, time.day,
                  time.hour, time.minute, time.second, counter, extension);
    path = folder + name;
  }
  return path;
}

bool SaveScreenshot(std::wstring& path) {
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return false;
  ComPtr<IDirect3DSurface9> target;
  HRESULT hr = g_D3DApplication->device->GetRenderTarget(0, target.put());
  if (FAILED(hr)) return false;
  const int format = CaptureFormat;
  const wchar_t* extension = ScreenshotExtension(format);

  std::wstring file;
  if (!path.empty()) {
    // A name that already has a dot is kept as given; the image format still comes from
    // CaptureFormat.
    file = HasExtension(path) ? path : path + extension;
  } else {
    file = DatedScreenshotPath(GetResourcePathW(0, L"ss"), platform::clock::LocalTime(), extension);
    // No free name was found, so nothing is written.
    if (file.empty()) return false;
  }
  CreateParentFolder(file);
  const std::wstring native = platform::codepage::file_name_to_wide(NativePath(file));
  hr = D3DXSaveSurfaceToFile(native.c_str(), static_cast<D3DXIMAGE_FILEFORMAT>(format), target.get(), nullptr,
                             &contentRect);
  if (FAILED(hr)) {
    LogPrintf("%s: %s %s", "SaveScreenshot", GetErrorText(static_cast<uint32_t>(hr)),
              platform::gfx::LastImageError().c_str());
    return false;
  }
  if (path.empty()) path = file;
  return true;
}
