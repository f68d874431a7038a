// The "Script" process's picture: the scene layers, the backlog, the two message windows (the
// one that is not current first) with their frames, buttons and text planes, and the enter
// cursor.
#include <algorithm>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/sprite/sprite.h"
#include "script/backlog/backlog_window.h"
#include "script/message/message_log.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/message_window.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/window_planes.h"
#include "script/periodic_capture.h"
#include "script/scene_draw.h"
#include "script/script_process.h"
#include "script/system_flags.h"

namespace {

IDirect3DDevice9Ex* Device() {
  return g_D3DApplication != nullptr && g_D3DApplication->device ? g_D3DApplication->device.get() : nullptr;
}

// The share of the open or close fade still to run, as the window sees it.
double FadeOf(const MessageWindowRecord& window) {
  const double f = WindowFadeTime / 0.2;
  return window.state == kWindowOpenCurrent ? f : 1.0 - f;
}

bool Shown(const MessageWindowRecord& window) { return g_SystemFlags[kMultiMsg] != 0 || window.line_counter > 0; }

void Set2DStates(IDirect3DDevice9Ex* device) {
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_FOGENABLE, 0);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
}

uint32_t AlphaByte(double value) { return static_cast<uint32_t>(std::clamp(static_cast<int>(value * 255.0), 0, 255)); }

void DrawSpriteWithAlpha(ISprite* sprite, uint32_t alpha) {
  if (!sprite || !sprite->data) return;
  sprite->colour = (sprite->colour & 0x00FFFFFFu) | (alpha << 24);
  sprite->Draw(true);
}

// Step 5 for one window; answers whether its frame was drawn.
bool DrawWindowBack(IDirect3DDevice9Ex* device, int index) {
  MessageWindowRecord& window = g_MessageWindows[index];
  PrepareWindowBackground(index);
  if (!Shown(window) || !window.texture) return false;
  DrawWindowPlane(device, window.background.get());
  const uint32_t a = AlphaByte(1.0 - FadeOf(window));
  if ((a == 0 && g_SystemFlags[kMultiMsg] != 0) || !window.frame_sprite) return false;
  DrawSpriteWithAlpha(window.frame_sprite.get(), a);
  return true;
}

// Step 8 for one window: SHADOW, MASK and WORD, the WORD colour halved for the window that is
// not current; a current window commits its page to the backlog.
void DrawWindowText(IDirect3DDevice9Ex* device, int index) {
  MessageWindowRecord& window = g_MessageWindows[index];
  if (!Shown(window) || !window.texture) return;
  const D3DTEXTUREFILTERTYPE filter = WindowFadeTime == 0.0f ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  D3DPlane* word = window.word.get();
  const D3DCOLOR word_colour = word ? word->colour : 0;
  if (word && index != CurrentMessageWindowIndex()) {
    word->colour = (word_colour & 0xFF000000u) | ((word_colour >> 1) & 0x007F7F7Fu);
    word->flags |= D3DPlane::kRecolour;
  }
  DrawWindowPlane(device, window.shadow.get());
  DrawWindowPlane(device, window.mask.get());
  DrawWindowPlane(device, word);
  if (word && word->colour != word_colour) {
    word->colour = word_colour;
    word->flags |= D3DPlane::kRecolour;
  }
  DrawWindowPlane(device, window.face_plane.get());
  if (window.state == kWindowOpenCurrent) CommitMessageEntry();
}

}  // namespace

bool CScriptProcess::draw() {
  IDirect3DDevice9Ex* device = Device();
  // 1. The scene. 2. The periodic capture of `_capture`.
  D3D_SetRenderTarget(nullptr);
  DrawSceneLayers(1.0f);
  RunPeriodicCapture();
  // 3. The backlog, the buttons' states and the mode indicator.
  DrawBacklog();
  RefreshButtonEnables();
  RefreshModeIndicator();
  if (!device) return true;
  // 4. Device state for 2D.
  Set2DStates(device);
  // 5. The windows' backs and frames, the window that is not current first.
  const int current = CurrentMessageWindowIndex();
  bool framed = DrawWindowBack(device, 1 - current);
  framed |= DrawWindowBack(device, current);
  // 7. The buttons, last to first.
  if (framed) {
    const double f = FadeOf(CurrentMessageWindow());
    const uint32_t alpha = AlphaByte((1.0 - f) * g_ButtonBar.shown);
    for (int i = kButtonCount; i-- > 0;) DrawSpriteWithAlpha(g_ButtonBar.sprite[i].get(), alpha);
  }
  // 8. The text planes of every shown window in index order.
  for (int index = 0; index < 2; ++index) DrawWindowText(device, index);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // 9. The enter cursor.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawEnterCursor();
  if (ISprite* cursor = EnterCursorSprite(); cursor && (cursor->flags & ISprite::kShown) != 0) {
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    cursor->Draw(true);
  }
  return true;
}
