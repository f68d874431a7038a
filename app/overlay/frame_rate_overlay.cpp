/*
 * Formats a four-line status text and draws it twice with a font made on demand. The draw path
 * checks the switch and the device, sets alpha blending, fetches the font and formats into a stack
 * buffer; FrameRateOverlayText runs the same formatter whether or not the overlay is on. The font
 * pointer is cached here while the shared font list also tracks it, so it is looked up in that
 * list before it is reused or released.
 */
#include "app/overlay/frame_rate_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/overlay/cursor.h"
#include "app/frame/frame_driver.h"
#include "app/window/main_window.h"
#include "app/settings/settings.h"
#include "app/window/content_rect.h"
#include "device/graphics/application/d3d_application.h"
#include "device/text/d3d_font.h"
#include "device/text/d3d_font_registry.h"
#include "device/text/message_font.h"
#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/win/cursor.h"
#include "platform/win/key_state.h"
#include "platform/win/virtual_keys.h"

bool frameRateOverlayOn = false;

namespace {

D3DFont* overlayFont = nullptr;

// The default message font's face, regular weight, antialiased.
D3DFont::SDescription OverlayFontDescription() {
  D3DFont::SDescription description{};
  LOGFONTA& font = description.logFont;
  // 13 units high up to a width of 1280, then growing with the square root of the width: 2560
  // gives 1.414 * 13, cut to 18. The size is fixed when the font is made, so a new ScreenWidth
  // shows only after the font is released.
  font.lfHeight = static_cast<int32_t>(std::max(std::sqrt(ScreenWidth / 1280.0), 1.0) * 13.0);
  font.lfWeight = 400;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  // The description starts zeroed and the copy leaves out the last byte, so the face name stays
  // terminated.
  std::strncpy(font.lfFaceName, DefaultMessageFontFace(), sizeof font.lfFaceName - 1);
  return description;
}

// The font list forgets fonts at shutdown (DestroyAllFonts); a pointer it no longer holds is gone.
bool OverlayFontAlive() {
  if (overlayFont == nullptr) return false;
  // The list is searched under its lock, and only pointer values are compared, so a font that is
  // already destroyed is not touched.
  platform::sync::LockGuard guard(FontLock());
  const std::vector<D3DFont*>& fonts = FontList();
  return std::find(fonts.begin(), fonts.end(), overlayFont) != fonts.end();
}

D3DFont* OverlayFont() {
  if (OverlayFontAlive()) return overlayFont;
  overlayFont = nullptr;
  const D3DFont::SDescription description = OverlayFontDescription();
  // After a failure the pointer is null again, and the next draw makes another attempt.
  if (FAILED(CreateD3DFont(&description, &overlayFont, 0))) overlayFont = nullptr;
  return overlayFont;
}

void DrawText(D3DFont* font, float x, float y, std::string_view text, D3DCOLOR colour) {
  const float origin[2] = {0.0f, 0.0f};
  D3DCOLOR pending = 0;
  D3DCOLOR current = colour;
  font->Draw(x, y, origin, 1, text.data(), text.data() + text.size(), nullptr, 0, colour, &pending, &current,
             nullptr);
}

// The overlay's text into `text` (cut to its size), drawn every frame without a string of its own.
void FormatFrameRateOverlay(char* text, std::size_t size) {
  D3DDISPLAYMODE mode{};
  D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
  bool fullscreen = false;
  if (g_D3DApplication != nullptr) {
    // Without a Direct3D object the mode stays zeroed and the text shows 0 Hz.
    if (g_D3DApplication->d3d) g_D3DApplication->d3d->GetAdapterDisplayMode(g_D3DApplication->adapter, &mode);
    depthFormat = g_D3DApplication->present.AutoDepthStencilFormat;
    fullscreen = g_D3DApplication->present.Windowed == 0;
  }
  platform::win::POINT mouse;
  platform::win::GetCursorPos(&mouse);
  platform::win::ScreenToClient(mainWindow, &mouse);
  // The low bit is the key's toggle state, not whether it is held down.
  const bool recording = (platform::win::GetKeyState(platform::win::VK_SCROLL) & 1) != 0;
  // The 0.01 floor keeps the division defined while the interval is still zero. 30 frames in 0.5 s
  // print as 60.00.
  std::snprintf(text, size, "FPS=%.02f%s\r\n%dx%d(%s:%dHz)\r\n%s(%s)\r\n(%ld,%ld)",
                fpsShown / std::max(0.01, fpsInterval), recording ? " REC" : "", ScreenWidth, ScreenHeight,
                fullscreen ? "Full" : "Win", static_cast<int>(mode.RefreshRate), D3DFormatName(mode.Format, nullptr),
                D3DFormatName(depthFormat, nullptr), static_cast<long>(mouse.x), static_cast<long>(mouse.y));
}

constexpr std::size_t kOverlayTextSize = 512;

}  // namespace

void ToggleFrameRateOverlay() { frameRateOverlayOn = !frameRateOverlayOn; }

std::string FrameRateOverlayText() {
  char text[kOverlayTextSize];
  FormatFrameRateOverlay(text, sizeof text);
  return text;
}

void DrawFrameRateOverlay() {
  if (!frameRateOverlayOn || g_D3DApplication == nullptr || !g_D3DApplication->device) return;
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  D3DFont* font = OverlayFont();
  if (font == nullptr) return;
  char buffer[kOverlayTextSize];
  FormatFrameRateOverlay(buffer, sizeof buffer);
  const std::string_view text(buffer);
  const auto left = static_cast<float>(contentRect.left);
  const auto top = static_cast<float>(contentRect.top);
  // The black copy, two pixels right and down, must come first so that the green text lies over
  // its shadow.
  DrawText(font, left + 2.0f, top + 2.0f, text, 0xFF000000);
  DrawText(font, left, top, text, 0xFF00FF00);
}

void ReleaseFrameRateOverlayFont() {
  // A font the list has dropped must not be released again; either way the pointer is cleared.
  if (OverlayFontAlive()) overlayFont->Release();
  overlayFont = nullptr;
}
