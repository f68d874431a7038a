/*
 * Draws the backlog in layers: a dark screen-sized quad, the entries' text, the selection bar,
 * then the controls and voice marks. The text is normally rendered once into the texture of
 * text_plane and that picture is reused while it stays valid; if this fails, the entries are drawn
 * straight to the screen in each frame. One fade factor, computed in DrawBacklog, scales the alpha
 * of every layer. Text drawn directly gets its alpha through g_ScenarioTextAlpha, which is changed
 * for the duration of the drawing and then put back.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/planes/d3d_plane.h"
#include "device/graphics/resources/d3d_render_target.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/sprite/sprite.h"
#include "device/text/d3d_font.h"
#include "script/backlog/backlog_controls.h"
#include "script/backlog/backlog_host.h"
#include "script/backlog/backlog_row_layout.h"
#include "script/backlog/backlog_window.h"
#include "script/message/layer_fonts.h"
#include "script/message/message_layers.h"
#include "script/message/speaker_names.h"
#include "script/message_window/shadow_text.h"
#include "script/scenario_state.h"
#include "vlib/text/cp932_lead_byte.h"

namespace {

constexpr uint32_t kBackColour = 0x80000000u;
constexpr uint32_t kHilightColour = 0xC00000A0u;
constexpr uint32_t kVoiceMarkColour = 0xFFFF00u;
constexpr int kTextColumns = 28;
constexpr const char* kIndent = "　";
// Characters that open a quotation or a bracket: such a row starts at the column's edge.
constexpr const char* kOpeners[] = {"　", "‘", "“", "〈", "《", "「", "『", "【", "〔", "（", "［", "｛"};

using velkor::graphic::restore;
using velkor::graphic::save_and_set;

// Sets a state of texture stage 0 for a scope and restores the earlier value at its end. Copying
// is disabled because a copy would restore the same state a second time.
struct StageGuard {
  StageGuard(D3DTEXTURESTAGESTATETYPE type, uint32_t value) : saved(save_and_set(0, type, value)) {}
  ~StageGuard() { restore(saved); }
  StageGuard(const StageGuard&) = delete;
  StageGuard& operator=(const StageGuard&) = delete;
  velkor::graphic::SavedStageState saved;
};

using RenderGuard = velkor::graphic::render_state_guard_t;

// Truncates, then limits the result to a byte: 0.5 * 255.0 gives 127, and a fade factor outside 0
// to 1 cannot wrap round when cast to uint8_t.
int Clamp255(double value) { return std::clamp(static_cast<int>(value), 0, 255); }

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool StartsWithOpener(const char* text) {
  for (const char* opener : kOpeners) {
    if (StartsWith(text, opener)) return true;
  }
  return false;
}

// A lead byte directly before the terminator counts as one byte, so the end pointer built from
// this length does not pass the end of the string.
size_t FirstCharacterLength(const char* text) {
  return IsCp932LeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0' ? 2 : 1;
}

void DrawEntryLines(const CMessageEntry& entry, D3DFont* font, int x, int y, const BacklogMetrics& m) {
  const backlog_host_links_t& host = BacklogHost();
  const bool proportional = font && font->shared && (font->shared->description.flags & D3DFont::kProportional);
  for (const std::string& line : entry.lines) {
    const char* rest = line.c_str();
    // An empty line still takes up one row, which keeps blank lines in the message visible.
    if (*rest == '\0') {
      y += m.line_pitch;
      continue;
    }
    bool first_row = true;
    while (*rest != '\0') {
      int row_x = x;
      const char* indent = "";
      // kIndent is itself in kOpeners, so the first test matters: a line's first row that begins
      // with the full-width space still gets the indent, while a wrapped row that begins with one
      // does not.
      if ((first_row && StartsWith(rest, kIndent)) || !StartsWithOpener(rest)) {
        indent = kIndent;
      } else if (proportional) {
        // Moves the row right by the indent's width less the opener's, so that the text after the
        // opener lines up with indented rows. With an indent 24 wide and a bracket 10 wide, the
        // row starts at x + 14 and the character after the bracket at x + 24.
        const char* first_end = rest + FirstCharacterLength(rest);
        row_x += MeasureBacklogText(font, kIndent, kIndent + std::strlen(kIndent)) -
                 MeasureBacklogText(font, rest, first_end);
      }
      const int taken = host.layout_row(row_x, y, rest, indent, font, DrawShadowText);
      // A layout that consumes nothing would loop for ever, so the rest of the line is given up.
      // The min below keeps rest from passing the terminator if the layout reports more bytes than
      // remain.
      if (taken <= 0) break;
      rest += std::min(static_cast<size_t>(taken), std::strlen(rest));
      y += m.line_pitch;
      first_row = false;
    }
  }
}

// The four slots' names and lines with the area's top-left at (left, top).
void DrawEntries(const CBacklogView& view, int left, int top) {
  const ScenarioMessageArea& area = g_MessageArea;
  const BacklogMetrics m = GetBacklogMetrics();
  // Centres a column of kTextColumns characters in the area: 800 wide with a char_pitch of 26
  // leaves 800 - 728 = 72, so the column starts 36 from the left. DrawVoiceMarks repeats this sum
  // and must stay in step.
  const int column = left + (area.right - area.left - kTextColumns * m.char_pitch) / 2;
  for (int slot = 0; slot < CBacklogWindow::kViewSlots; ++slot) {
    const CMessageEntry* entry = view.SlotEntry(slot);
    if (!entry) continue;
    // Centres a block of four line pitches in the slot: a slot_height of 160 and a line_pitch of
    // 36 leave 16, so the block starts 8 down. Its first row is kept for the name even when the
    // entry has none, since the lines start one pitch lower.
    const int y = top + slot * m.slot_height + (m.slot_height - 4 * m.line_pitch) / 2;
    D3DFont* font = BacklogEntryFont(*entry);
    if (!font) continue;
    if (!entry->name.empty()) {
      const SpeakerNameRecord& record = FindSpeakerName(entry->name.c_str());
      const std::string plate = FormatSpeakerName(record, entry->name.c_str());
      DrawShadowText(column + m.char_pitch * record.indent, y, font, record.colour, nullptr, plate.c_str());
    }
    DrawEntryLines(*entry, font, column, y + m.line_pitch, m);
  }
}

D3DPlane* MakeColourQuad(const char* name, int width, int height, uint32_t colour) {
  auto quad = MakePlaneQuad(static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f, 0.0f, 1.0f);
  for (PlaneVertex& vertex : quad) vertex.color = colour;
  auto* plane = new D3DPlane();
  plane->SetName(name);
  if (FAILED(plane->CreateVB(D3DPT_TRIANGLESTRIP, kPlaneFvf1, quad.data(), 4, 0, D3DPOOL_SYSTEMMEM))) {
    plane->Release();
    return nullptr;
  }
  plane->colour = colour;
  return plane;
}

// Renders the entries into the picture; false when the picture could not be the target. The
// target and viewport in force before are put back.
bool RenderPicture(CBacklogView& view) {
  IDirect3DDevice9Ex* device = g_D3DApplication->device.get();
  if (!view.text_plane || !view.text_plane->texture) return false;
  ComPtr<IDirect3DSurface9> previous;
  // The target is fetched before the switch and held by the ComPtr, so it stays alive until it is
  // set again below. Should the switch fail, the function leaves before anything needs restoring.
  device->GetRenderTarget(0, previous.put());
  D3DVIEWPORT9 viewport{};
  const bool viewport_read = SUCCEEDED(device->GetViewport(&viewport));
  if (FAILED(D3D_SetRenderTarget(view.text_plane->texture))) return false;
  // Clears to zero alpha, so that places without text stay transparent when the picture is laid
  // over the screen.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
  {
    // The glyph textures carry their coverage in alpha: the text's alpha is the texture's times
    // the vertex colour's, as on every other text plane, or each glyph fills its whole cell.
    StageGuard alpha_op(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    StageGuard alpha_arg1(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    StageGuard alpha_arg2(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    RenderGuard blend(D3DRS_ALPHABLENDENABLE, 1);
    RenderGuard source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RenderGuard destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RenderGuard separate(D3DRS_SEPARATEALPHABLENDENABLE, 0);
    RenderGuard alpha_test(D3DRS_ALPHATESTENABLE, 0);
    RenderGuard z_write(D3DRS_ZWRITEENABLE, 0);
    RenderGuard z_test(D3DRS_ZENABLE, D3DZB_FALSE);
    // The picture is rendered at full strength and DrawBacklog fades it through the plane's alpha.
    // A picture made during the fade therefore remains usable afterwards without being rendered
    // again.
    const int32_t saved_alpha = g_ScenarioTextAlpha;
    g_ScenarioTextAlpha = 255;
    // The picture's origin stands for the area's top-left corner, hence (0, 0) here and
    // (area.left, area.top) when drawing directly.
    DrawEntries(view, 0, 0);
    g_ScenarioTextAlpha = saved_alpha;
  }
  if (previous) {
    device->SetRenderTarget(0, previous.get());
  } else {
    D3D_SetRenderTarget(nullptr);
  }
  // Setting a render target resets the Direct3D 9 viewport to the whole target, so the saved
  // viewport has to be written back after it.
  if (viewport_read) D3D_SetViewport(&viewport);
  return true;
}

void DrawVoiceMarks(CBacklogView& view, int alpha) {
  const ScenarioMessageArea& area = g_MessageArea;
  const BacklogMetrics m = GetBacklogMetrics();
  const int column = area.left + (area.right - area.left - kTextColumns * m.char_pitch) / 2;
  for (int slot = 0; slot < CBacklogWindow::kViewSlots; ++slot) {
    SpriteHandle& mark = view.voice_marks[static_cast<size_t>(slot)];
    if (!CanReplayVoice(slot)) {
      mark.reset();
      continue;
    }
    const int y = area.top + slot * m.slot_height + (m.slot_height - 4 * m.line_pitch) / 2 + m.line_pitch;
    // One failed creation sets voice_sprite_state to -1, which stops further attempts for all
    // slots; slots without a sprite then show the text note instead.
    if (!mark && view.voice_sprite_state >= 0) {
      mark.reset(ISprite::Create("voice", 1));
      view.voice_sprite_state = mark ? 1 : -1;
      if (mark) {
        mark->SetAnimation("VOICE", ISprite::kPlaying, 0.0);
        mark->scaleX = mark->scaleY = static_cast<float>(area.scale);
        mark->textureFilter = area.scale == 1.0 ? 1 : 2;
      }
    }
    if (mark) {
      mark->x = static_cast<float>(column - m.char_pitch);
      mark->y = static_cast<float>(y);
      // The fade goes into the top byte over white, so an alpha of 128 gives 0x80FFFFFF and leaves
      // the sprite's own colours alone.
      mark->colour = (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
      mark->Draw(true);
    } else {
      D3DFont* font = CurrentMessageLayer().layer_font.get();
      DrawShadowText(column - 3 * m.char_pitch, y, font, kVoiceMarkColour, nullptr, "♪");
    }
  }
}

}  // namespace

void DrawBacklog() {
  CMessageWindow& window = GetMessageWindow();
  CBacklogView* view = BacklogView();
  if (!view) return;
  EnsureLayerFont();
  const double fade_time = 0.2;
  // The same timer serves both directions: a fade of 0.05 gives 0.75 while the backlog is open and
  // 0.25 while it is closing.
  const double f = view->open ? 1.0 - view->fade / fade_time : view->fade / fade_time;
  // The closing fade has run out, so the backlog is released and nothing below may run. This comes
  // before the device check, so a closed backlog ends even when there is no device.
  if (!view->open && f <= 0.0) {
    window.backlog.reset();
    return;
  }
  if (g_D3DApplication == nullptr || !g_D3DApplication->device) return;
  const ScenarioMessageArea& area = g_MessageArea;
  const auto screen_w = static_cast<int>(g_D3DApplication->present.BackBufferWidth);
  const auto screen_h = static_cast<int>(g_D3DApplication->present.BackBufferHeight);

  if (!view->back_plane) view->back_plane.reset(MakeColourQuad("BACK MSG BACK", screen_w, screen_h, kBackColour));
  if (f != view->back_alpha) {
    view->back_alpha = f;
    // 128 matches the alpha byte 0x80 of kBackColour, so a half-done fade gives 64. The plane is
    // touched only when the factor has changed.
    SetPlaneAlpha(view->back_plane.get(), static_cast<uint8_t>(Clamp255(f * 128.0)));
  }

  const int text_alpha = Clamp255(f * 255.0);
  // text_valid records which plane already holds a rendered picture, so a replaced text_plane no
  // longer matches and is rendered anew. The second test rules out the match of two null pointers.
  bool picture = view->text_valid == view->text_plane.get() && view->text_plane;
  if (!picture && view->text_plane) {
    picture = RenderPicture(*view);
    view->text_valid = picture ? view->text_plane.get() : nullptr;
    if (!picture) view->text_plane.reset();
  }
  if (!picture && !view->text_plane) {
    // No picture could be made: start from black so the entries drawn below stay readable.
    g_D3DApplication->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  }

  RenderGuard blend(D3DRS_ALPHABLENDENABLE, 1);
  RenderGuard z_write(D3DRS_ZWRITEENABLE, 0);
  RenderGuard z_test(D3DRS_ZENABLE, D3DZB_FALSE);
  RenderGuard alpha_test(D3DRS_ALPHATESTENABLE, 0);
  {
    // Untextured quads take the vertex colour alone.
    StageGuard colour_op(D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    StageGuard colour_arg(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    StageGuard alpha_op(D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    StageGuard alpha_arg(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    if (view->back_plane) view->back_plane->Draw(true);
  }
  {
    StageGuard colour_op(D3DTSS_COLOROP, D3DTOP_MODULATE);
    StageGuard colour_arg1(D3DTSS_COLORARG1, D3DTA_TEXTURE);
    StageGuard colour_arg2(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    StageGuard alpha_op(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    StageGuard alpha_arg1(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    StageGuard alpha_arg2(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    if (picture) {
      SetPlaneAlpha(view->text_plane.get(), static_cast<uint8_t>(text_alpha));
      view->text_plane->Draw(true);
    }
  }
  const int32_t saved_alpha = g_ScenarioTextAlpha;
  // Reaches the entries drawn directly and the text voice marks. There is no return between here
  // and the restore at the end; one added in between would have to put the old value back.
  g_ScenarioTextAlpha = text_alpha;
  if (!picture) DrawEntries(*view, area.left, area.top);

  if (view->selected >= 0) {
    const BacklogMetrics m = GetBacklogMetrics();
    if (!view->hilight_plane || view->hilight_dirty) {
      view->hilight_plane.reset(
          MakeColourQuad("BACK MSG HILIGHT", area.right - area.left, m.slot_height, kHilightColour));
      if (view->hilight_plane) {
        view->hilight_plane->position.x = static_cast<float>(area.left);
        // The bar covers one whole slot: with area.top 100, slot 2 and a slot_height of 150 it
        // starts at 400.
        view->hilight_plane->position.y = static_cast<float>(area.top + view->selected * m.slot_height);
        view->hilight_plane->flags |= D3DPlane::kMoved;
      }
      view->hilight_dirty = false;
      // A rebuilt quad has the full alpha of kHilightColour, so a value that the fade factor
      // cannot equal forces the alpha to be set again just below.
      view->hilight_alpha = DBL_MAX;
    }
    if (view->hilight_plane) {
      if (f != view->hilight_alpha) {
        view->hilight_alpha = f;
        SetPlaneAlpha(view->hilight_plane.get(), static_cast<uint8_t>(Clamp255(f * 192.0)));
      }
      StageGuard colour_op(D3DTSS_COLOROP, D3DTOP_SELECTARG2);
      StageGuard colour_arg(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      StageGuard alpha_op(D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
      StageGuard alpha_arg(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      view->hilight_plane->Draw(true);
    }
  }
  {
    StageGuard colour_op(D3DTSS_COLOROP, D3DTOP_MODULATE);
    StageGuard alpha_op(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    DrawBacklogControls(*view, text_alpha);
    DrawVoiceMarks(*view, text_alpha);
  }
  g_ScenarioTextAlpha = saved_alpha;
}
