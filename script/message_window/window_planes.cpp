/*
 * Builds, fades and draws the two message windows. Each window has one render target for its text,
 * which a shadow, a mask and a word plane put on the screen over a coloured band or a picture.
 * CloseMessageWindow and OpenMessageWindow set the window states and restart WindowFadeTime, which
 * both windows share; WindowHiddenness turns state and time into one number, from which the plane
 * callbacks take colours and offsets. EnsureMessageLayers has to succeed before
 * PrepareWindowBackground loads a picture, as that waits for the text texture. The kMsgUpper
 * system flag decides which window is current.
 */
#include "script/message_window/window_planes.h"

#include <array>
#include <cstring>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/sprite/scene_layers.h"
#include "device/sprite/sprite.h"
#include "platform/gfx/d3d9/hresult.h"
#include "script/choices/links.h"
#include "script/message/message_log.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/screen_metrics.h"
#include "script/scenario_state.h"
#include "script/stand_touches.h"
#include "script/system_flags.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

float WindowFadeTime = 0.0f;

namespace {

constexpr uint32_t kCapsPow2 = 0x2;
constexpr uint32_t kCapsSquareOnly = 0x20;
constexpr int kFaceResourceKind = 17;

bool caps_forced = false;
WindowTextureCaps forced_caps;

// With nothing forced and no application, both flags keep their false defaults and the texture
// gets its plain size.
WindowTextureCaps DeviceCaps() {
  if (caps_forced) return forced_caps;
  WindowTextureCaps caps;
  if (g_D3DApplication != nullptr) {
    caps.power_of_two = (g_D3DApplication->caps.TextureCaps & kCapsPow2) != 0;
    caps.square = (g_D3DApplication->caps.TextureCaps & kCapsSquareOnly) != 0;
  }
  return caps;
}

// The result is strictly above size: 1000 gives 1024, but 1024 gives 2048. The second test ends
// the loop at 0x80000000, since one more shift would turn p into 0 and the loop would never
// finish.
uint32_t NextPowerOfTwoAbove(uint32_t size) {
  uint32_t p = 1;
  while (p <= size && p < 0x80000000u) p <<= 1;
  return p;
}

bool AdvEffectEnabled() { return SystemFlagWord(kAdvEffectEnableFlag) != 0; }

// Scales the alpha byte alone and leaves the RGB as set. At h = 0.5, keep is 255 - 127 = 128, so
// an alpha of 200 becomes 200 * 128 / 255 = 100.
uint32_t FadedWindowColour(double h) {
  const uint32_t colour = MessageWindowLinks().wnd_color();
  const uint32_t alpha = colour >> 24;
  const uint32_t keep = 255 - static_cast<uint32_t>(static_cast<int>(h * 255));
  return (colour & 0x00FFFFFF) | ((alpha * keep / 255) << 24);
}

// The layers go together because EnsureMessageLayers looks at the texture alone to decide whether
// they have to be made.
void ReleaseLayers(MessageWindowRecord& window) {
  window.shadow.reset();
  window.mask.reset();
  window.word.reset();
  window.texture.reset();
}

// The callback data holds the window index above the type; the plane is updated as its own
// window, whichever is current, since the frame's plane walk reaches both windows' planes.
void* PlaneData(int window, int type) { return reinterpret_cast<void*>(static_cast<intptr_t>(window << 8 | type)); }

// Takes the word apart again: 0x102 is window 1, type 2. The flag is put back afterwards, or the
// window updated last would stay the current one.
int PlaneCallback(D3DPlane* plane, double, void* data) {
  const auto word = static_cast<int>(reinterpret_cast<intptr_t>(data));
  const int32_t current = g_SystemFlags[kMsgUpper];
  g_SystemFlags[kMsgUpper] = word >> 8;
  const int result = MessagePlaneCallback(plane, word & 0xFF);
  g_SystemFlags[kMsgUpper] = current;
  return result;
}

// Slides the face out past its edge of the message area while its alpha falls. A face 200 wide at
// scale 1 and h = 0.5 stands 100 pixels further out, to the right for a mirrored face and to the
// left otherwise.
int FaceCallback(D3DPlane* plane, double, void* data) {
  const MessageWindowRecord& window = *static_cast<MessageWindowRecord*>(data);
  const double h = WindowHiddenness();
  const double d = plane->width * h * g_MessageArea.scale;
  plane->colour = (plane->colour & 0x00FFFFFF) | (static_cast<uint32_t>(255 - static_cast<int>(h * 255)) << 24);
  plane->flags |= D3DPlane::kRealpha;
  plane->position.x = static_cast<float>(window.face_right ? g_MessageArea.right + d : g_MessageArea.left - d);
  plane->position.y = static_cast<float>(window.face_y);
  plane->flags |= D3DPlane::kMoved;
  return 1;
}

// The height comes from the character height in truncated integer steps. For a character height of
// 20, l is -22, l * 1.45 truncates to -31, c is 124 + 15 = 139, and the bottom lies 139 - 11 + 66
// = 194 below the area's top.
int UpperWindowBottom() {
  const int l = static_cast<int>(g_MessageArea.char_height * -1.1);
  const int c = static_cast<int>(l * 1.45) * -4 - static_cast<int>(l * 1.45) / 2;
  return c + l / 2 - 3 * l + g_MessageArea.top;
}

constexpr int kSpriteKind = 5;
const std::string kDefaultBackground = "MsgBack.png";

bool NoBackground(const MessageWindowRecord& window) {
  return !window.background_name.empty() && window.background_name[0] == '*';
}

// Only moves the one plane it is given; visibility is not touched. The kMoved flag has to go with
// every change of position.
void ShowPlanes(D3DPlane* plane, float x, float y) {
  plane->position.x = x;
  plane->position.y = y;
  plane->flags |= D3DPlane::kMoved;
}

}  // namespace

// The caps are copied, so the caller's struct may go away afterwards. Null returns to the caps of
// the device.
void OverrideWindowTextureCaps(const WindowTextureCaps* caps) {
  caps_forced = caps != nullptr;
  if (caps) forced_caps = *caps;
}

// The height is doubled because the upper half serves SHADOW and MASK and the lower half WORD. An
// area of 1000 x 200 needs 1000 x 400, which becomes 1024 x 512 under the power of two rule and
// 1024 x 1024 if it must be square too.
void WindowTextureSize(int width, int area_height, uint32_t* texture_width, uint32_t* texture_height) {
  uint32_t w = static_cast<uint32_t>(std::max(width, 1));
  uint32_t h = static_cast<uint32_t>(std::max(area_height, 1)) * 2;
  const WindowTextureCaps caps = DeviceCaps();
  if (caps.power_of_two) {
    w = NextPowerOfTwoAbove(w);
    h = NextPowerOfTwoAbove(h);
  }
  if (caps.square && h < w) h = w;
  *texture_width = w;
  *texture_height = h;
}

// Opening runs from 1 to 0 and closing from 0 to 1 as the time falls to 0. With 0.05 seconds left,
// f is 0.25: an opening window is a quarter hidden, a closing one three quarters. At rest the time
// is 0, which gives 0 for an open window and 1 for the other states.
double WindowHiddenness() {
  const double f = WindowFadeTime / 0.2;
  return CurrentMessageWindow().state == kWindowOpenCurrent ? f : 1.0 - f;
}

int MessageTextAreaTop() {
  const MessageWindowRecord& window = CurrentMessageWindow();
  return std::min(window.window_top, window.text_top);
}

// Makes the current window's texture and planes on the first call; later calls only select them
// for drawing. False means there is no device or something could not be made, and then no text may
// be drawn.
bool EnsureMessageLayers() {
  MessageWindowRecord& window = CurrentMessageWindow();
  // A text_top of 0 stands for a window that has not been laid out yet; the sizes below depend on
  // the layout.
  if (window.text_top == 0) LayoutMessageWindow();
  IDirect3DDevice9Ex* device = g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  if (!device) return false;
  const ScreenSize screen = ScreenMetrics();
  const int top = MessageTextAreaTop();
  if (!window.texture) {
    const bool upper = CurrentMessageWindowIndex() == 1;
    const char* base = upper ? "UpperMSG" : "MSG";
    uint32_t width = 0, height = 0;
    WindowTextureSize(g_MessageArea.right - g_MessageArea.left, screen.height - top, &width, &height);
    D3DTexture* texture = nullptr;
    if (FAILED(CreateTexture(width, height, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture)) &&
        FAILED(CreateTexture(width, height, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, &texture))) {
      return false;
    }
    window.texture.reset(texture);
    // Black is the empty state of this texture: under the blends set below, a black texel leaves
    // the screen as it is.
    texture->ColorFill(nullptr, 0xFF000000);
    texture->SetName(base);
    const int area_height = screen.height - top;
    // On a screen 720 high with top at 500, the area is 220 high: the upper half covers rows 0 to
    // 220 and the lower half rows 220 to 440.
    const platform::win::RECT upper_half{0, 0, screen.width, area_height};
    const platform::win::RECT lower_half{0, area_height, screen.width, 2 * area_height};
    const std::array<std::pair<PlaneHandle*, const platform::win::RECT*>, 3> planes = {
        std::pair{&window.shadow, &upper_half}, std::pair{&window.mask, &upper_half},
        std::pair{&window.word, &lower_half}};
    static const char* const kSuffix[3] = {" SHADOW", " MASK", " WORD"};
    for (int type = 0; type < 3; ++type) {
      D3DPlane* plane = nullptr;
      const HRESULT made = CreatePlane(texture, planes[type].second, &plane);
      planes[type].first->reset(plane);
      if (FAILED(made) || !plane) {
        // Dropping the texture as well makes the next call start from the beginning instead of
        // taking a half-built set for a complete one.
        ReleaseLayers(window);
        return false;
      }
      plane->updateCallback = PlaneCallback;
      plane->updateData = PlaneData(CurrentMessageWindowIndex(), type);
      plane->SetName((std::string(base) + kSuffix[type]).c_str());
      plane->scale = {1.0f, 1.0f};
      plane->angle = 0.0f;
      plane->pivot = {0.0f, 0.0f};
      if (type == 0) {
        ShowPlanes(plane, static_cast<float>(g_MessageArea.left + 2), static_cast<float>(top + 2));
        // Multiplies the screen by one minus the texel, so white texels darken it to black. SHADOW
        // reads the same half as MASK but lies 2 pixels further right and down.
        plane->srcBlend = D3DBLEND_ZERO;
        plane->destBlend = D3DBLEND_INVSRCCOLOR;
      } else {
        ShowPlanes(plane, static_cast<float>(g_MessageArea.left), static_cast<float>(top));
        // MASK first blackens the letter shapes on the screen, then WORD adds its colours to them.
        // Without MASK the scene would shine through the letters.
        plane->srcBlend = type == 1 ? D3DBLEND_ZERO : D3DBLEND_ONE;
        plane->destBlend = type == 1 ? D3DBLEND_INVSRCCOLOR : D3DBLEND_ONE;
      }
    }
  }
  if (!window.background) BuildWindowBackground(FadedWindowColour(WindowHiddenness()), 3);
  // Done on every call, not just the first: on return the window's texture is the render target
  // and the blend states are ready for text.
  D3D_SetRenderTarget(window.texture.get());
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  return true;
}

void BuildWindowBackground(uint32_t colour, int type) {
  if (type != 3) return;
  MessageWindowRecord& window = CurrentMessageWindow();
  if (NoBackground(window)) {
    window.background.reset();
    return;
  }
  if (window.text_top == 0) LayoutMessageWindow();
  const float top = static_cast<float>(MessageTextAreaTop());
  // Direct3D 9 puts pixel centres on whole coordinates, so the corners are moved by half a pixel
  // to cover whole pixels.
  const float left = g_MessageArea.left - 0.5f;
  const float right = g_MessageArea.right - 0.5f;
  const float bottom =
      static_cast<float>(CurrentMessageWindowIndex() == 0 ? g_MessageArea.bottom : UpperWindowBottom());
  const uint32_t clear = colour & 0x00FFFFFF;
  // A strip of three rows. With top at 500 the alpha rises from 0 at 468 to that of the colour at
  // 500 and then stays level down to the bottom.
  const PlaneVertex vertices[6] = {
      {left, top - 32 - 0.5f, 0, 1, clear, 0, 0},  {right, top - 32 - 0.5f, 0, 1, clear, 0, 0},
      {left, top - 0.5f, 0, 1, colour, 0, 0},      {right, top - 0.5f, 0, 1, colour, 0, 0},
      {left, bottom - 0.5f, 0, 1, colour, 0, 0},   {right, bottom - 0.5f, 0, 1, colour, 0, 0},
  };
  if (!window.background) {
    window.background.reset(new D3DPlane());
    window.background->SetName(CurrentMessageWindowIndex() == 0 ? "MSG BACK" : "UpperMSG BACK");
    window.background->updateCallback = PlaneCallback;
    window.background->updateData = PlaneData(CurrentMessageWindowIndex(), 3);
  }
  D3DPlane* plane = window.background.get();
  // The band is rebuilt every frame (its colour follows the fade): the vertices are written over
  // the ones the plane holds.
  if (plane->vertexBuffer && plane->fvf == kPlaneFvf1 && plane->vertexCount == 6 &&
      plane->vertices.size() == sizeof vertices) {
    std::memcpy(plane->vertices.data(), vertices, sizeof vertices);
    plane->Transform(true);
    return;
  }
  plane->ReleaseVB();
  plane->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, vertices, 6, 0, D3DPOOL_SYSTEMMEM);
}

// Works on the window at index, whichever is current. A picture plane replaces the band and gets
// type 5, so its callback recolours it and does not build band vertices.
void PrepareWindowBackground(int index) {
  MessageWindowRecord& window = g_MessageWindows[index];
  if (NoBackground(window)) {
    window.background.reset();
    return;
  }
  if (!window.texture) return;  // loaded once the window is laid out
  const std::string& picture = window.background_name.empty() ? kDefaultBackground : window.background_name;
  const bool shown = window.background && window.background->texture != nullptr;
  // Remembering the name that was tried keeps a missing picture from being looked for on every
  // draw. A picture that was found but is no longer held by the window is loaded again.
  if (window.background_tried != picture || (window.background_found && !shown)) {
    window.background_tried = picture;
    D3DPlane* plane = new D3DPlane();
    window.background_found =
        SUCCEEDED(plane->LoadTexture(GetResourcePathA(kSpriteKind, picture.c_str()), 0, 0, D3DFMT_UNKNOWN,
                                     D3DPOOL_MANAGED));
    if (window.background_found) {
      plane->SetName(index == 0 ? "MSG BACK" : "UpperMSG BACK");
      plane->updateCallback = PlaneCallback;
      plane->updateData = PlaneData(index, 5);
      window.background.reset(plane);
    } else {
      // The window never took this plane over, so it is released here; the background the window
      // already has stays.
      plane->Release();
    }
  }
  D3DPlane* plane = window.background.get();
  // A background without a texture is the band, which BuildWindowBackground places and colours.
  if (!plane || !plane->texture) return;
  const double scale = g_MessageArea.scale;
  const double f = WindowFadeTime / 0.2;
  // WindowHiddenness reads the current window, so the fade is worked out here from this window's
  // own state.
  plane->colour = FadedWindowColour(window.state == kWindowOpenCurrent ? f : 1.0 - f);
  const int bottom = index == 0 ? g_MessageArea.bottom : UpperWindowBottom();
  plane->position.x = static_cast<float>(g_MessageArea.left);
  plane->position.y = static_cast<float>(bottom - static_cast<int>(plane->height * scale));
  plane->scale = {static_cast<float>(scale), static_cast<float>(scale)};
  plane->filter = scale == 1.0 ? D3DTEXF_NONE : D3DTEXF_LINEAR;
  plane->flags |= D3DPlane::kMoved | D3DPlane::kRecolour;
}

int MessagePlaneCallback(D3DPlane* plane, int type) {
  const double h = WindowHiddenness();
  const uint8_t grey = static_cast<uint8_t>(255 - static_cast<int>(h * 255));
  switch (type) {
    case 0:
    case 1:
    case 2: {
      // The pivots of SHADOW and of the other two move in opposite directions, so the layers drift
      // apart as the window hides: at h = 0.5 they are -2 and 2.
      const float shift = static_cast<float>(type == 0 ? -4 * h : 4 * h);
      plane->pivot = {shift, shift};
      // These planes' blends ignore alpha, so they fade by darkening. At h = 0.5 the grey is 128,
      // and at h = 1 it is black, which changes nothing on the screen.
      plane->colour = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
      plane->flags |= D3DPlane::kMoved | D3DPlane::kRecolour;
      break;
    }
    case 3:
      // This can drop the very plane being updated, when the window's background name now starts
      // with "*", so plane must not be used after it.
      BuildWindowBackground(FadedWindowColour(h), 3);
      break;
    case 5:
      plane->colour = FadedWindowColour(h);
      plane->flags |= D3DPlane::kRecolour;
      break;
    default:
      break;
  }
  return 1;
}

// One failing callback is logged and makes the result false, but the remaining planes are still
// updated.
bool UpdateMessagePlanes() {
  bool ok = true;
  for (int i = 0; i < 2; ++i) {
    MessageWindowRecord& window = g_MessageWindows[i];
    for (D3DPlane* plane : {window.shadow.get(), window.mask.get(), window.word.get(), window.background.get()}) {
      if (!plane || !plane->updateCallback) continue;
      if (plane->updateCallback(plane, 0.0, plane->updateData) == 0) {
        LogPrintf("%s: %s \"%s\"", "D3DPlane::Update", "E_FAIL", plane->NameForLog());
        ok = false;
      }
    }
  }
  return ok;
}

// Both backgrounds get the colour at the current window's fade.
void ApplyWindowColor() {
  const uint32_t colour = FadedWindowColour(WindowHiddenness());
  for (int i = 0; i < 2; ++i) {
    if (D3DPlane* plane = g_MessageWindows[i].background.get()) {
      plane->colour = colour;
      plane->flags |= D3DPlane::kRecolour;
    }
  }
}

// With kMultiMsg set, windows that were open are kept as kWindowOpenOther, so that
// OpenMessageWindow can bring them back together. Without it, both windows are closed for good.
void CloseMessageWindow(bool instant) {
  if (g_SystemFlags[kMultiMsg] != 0) {
    if (CurrentMessageWindow().state == kWindowOpenCurrent) {
      // If window 0 is open and current while window 1 is kWindowOpenOther, window 0 becomes
      // kWindowOpenOther and window 1 closes.
      for (MessageWindowRecord& w : g_MessageWindows) w.state = w.state == kWindowOpenCurrent ? kWindowOpenOther : kWindowClosed;
    } else {
      for (MessageWindowRecord& w : g_MessageWindows) {
        if (w.state == kWindowOpenCurrent) w.state = kWindowOpenOther;
      }
    }
  } else {
    for (MessageWindowRecord& w : g_MessageWindows) w.state = kWindowClosed;
  }
  if (instant || !AdvEffectEnabled()) {
    WindowFadeTime = 0.0f;
    // Applies the hidden state at once instead of leaving it to the next plane update.
    if (instant) UpdateMessagePlanes();
  } else {
    WindowFadeTime = 0.2f;
  }
}

// Windows set aside by CloseMessageWindow reopen with the current one when kMultiMsg is set;
// otherwise they close, so only one window shows.
void OpenMessageWindow() {
  const bool multi = g_SystemFlags[kMultiMsg] != 0;
  for (MessageWindowRecord& w : g_MessageWindows) {
    if (w.state == kWindowOpenOther) w.state = multi ? kWindowOpenCurrent : kWindowClosed;
  }
  CurrentMessageWindow().state = kWindowOpenCurrent;
  WindowFadeTime = AdvEffectEnabled() ? 0.2f : 0.0f;
}

void OpenMessageWindowNow() {
  OpenMessageWindow();
  WindowFadeTime = 0.0f;
  UpdateMessagePlanes();
}

// The old face goes first, so a null or empty name, one starting with "*" or a failed load leaves
// the window without a face.
void ShowFace(const char* name) {
  MessageWindowRecord& window = CurrentMessageWindow();
  window.face_plane.reset();
  if (!name || name[0] == '*' || name[0] == '\0') return;
  D3DPlane* plane = nullptr;
  const uint32_t flags = g_SystemFlags[kFaceRight] == 1 ? D3DPlane::kMirrorU : 0;
  const std::string face = std::string("face\\") + name;
  const char* path = GetResourcePathA(kFaceResourceKind, face.c_str());
  const HRESULT made = CreatePlane(path, true, flags, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &plane);
  if (FAILED(made) || !plane) {
    if (plane) plane->Release();
    return;
  }
  window.face_plane.reset(plane);
  const double scale = g_MessageArea.scale;
  plane->scale = {static_cast<float>(scale), static_cast<float>(scale)};
  plane->filter = scale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  // Kept in the record because FaceCallback needs the side later, when the flag may have changed;
  // ClearScenarioScreen, for one, sets it to 0.
  window.face_right = g_SystemFlags[kFaceRight] == 1 ? 1 : 0;
  if (window.face_right) {
    // The pivot is the bottom outer corner, so a scaled face stays against the edge and bottom of
    // the message area.
    plane->pivot = {static_cast<float>(plane->width), static_cast<float>(plane->height)};
    plane->position.x = static_cast<float>(g_MessageArea.right);
  } else {
    plane->pivot = {0.0f, static_cast<float>(plane->height)};
    plane->position.x = static_cast<float>(g_MessageArea.left);
  }
  window.face_y = CurrentMessageWindowIndex() == 0 ? g_MessageArea.bottom : UpperWindowBottom();
  plane->position.y = static_cast<float>(window.face_y);
  plane->flags |= D3DPlane::kMoved;
  plane->updateCallback = FaceCallback;
  // The record itself holds the plane, so the pointer has to stay valid for as long as the face is
  // shown.
  plane->updateData = &window;
  // A face shown while the backlog is open must not replace the one noted for the current page.
  if (!IsBacklogOpen()) GetMessageWindow().current.face = name;
}

void ClearScenarioScreen(bool clear_layers) {
  bool layers_cleared = false;
  // keep_screen spares the layers once, even when clear_layers is true, and is used up here. The
  // rest of the screen state is reset in either case.
  if (g_SavePoint.keep_screen) {
    g_SavePoint.keep_screen = false;
  } else if (clear_layers) {
    ClearLayers(nullptr);
    layers_cleared = true;
  }
  ClearLinks();
  g_SystemFlags[kFaceRight] = 0;
  g_SystemFlags[kMultiMsg] = 0;
  g_SystemFlags[kMsgUpper] = 0;
  ResetMessageWindow(0);
  ResetMessageWindow(1);
  DropButtonSprites();
  ReleaseEnterCursor();
  g_MessagePage.frame_shown = false;
  // Stand touches are dropped only together with the layers; when the layers stay, so do the
  // touches.
  if (layers_cleared) ClearStandTouches();
}

void DrawWindowPlane(IDirect3DDevice9Ex* device, D3DPlane* plane) {
  if (!plane) return;
  // Without a texture, modulating would bring in a texel that does not belong to the plane, so the
  // vertex colour is taken alone. MODULATE is restored after the draw for whatever follows.
  const uint32_t op = plane->texture ? D3DTOP_MODULATE : D3DTOP_SELECTARG2;
  device->SetTextureStageState(0, D3DTSS_COLOROP, op);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
  plane->Draw(true);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

void DrawMessageWindowPlanes() {
  IDirect3DDevice9Ex* device = g_D3DApplication != nullptr ? g_D3DApplication->device.get() : nullptr;
  if (!device) return;
  const MessageWindowRecord& window = CurrentMessageWindow();
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  // The order matters: the shadow darkens the background, the mask cuts out the letters, the word
  // plane fills them, and the face lies on top.
  DrawWindowPlane(device, window.background.get());
  DrawWindowPlane(device, window.shadow.get());
  DrawWindowPlane(device, window.mask.get());
  DrawWindowPlane(device, window.word.get());
  DrawWindowPlane(device, window.face_plane.get());
}
