/*
 * Turns laid-out menu bars and panels into ImGui draw lists and renders them with OpenGL into an
 * SDL window's back buffer. Measuring and painting share one Painter: each measured text is noted
 * with the fonts, a rebuild marks the texture stale, and the next paint uploads it. A paint
 * ensures the ImGui context, makes the one GL context current on the window, then draws the bar
 * and after it the panels. Both contexts are made on demand, and measuring needs only the ImGui
 * one, so layouts can be computed before any window has been painted.
 */
#include "platform/imgui/menu_painter.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/imgui/dialog_font.h"
#include "platform/imgui/imgui_gl_context.h"
#include "platform/win/gl_current_context.h"

namespace platform::imgui {
namespace {

// The one height asked of the fonts and also given to MenuMetricsFor, so text and item boxes stay
// in step.
constexpr int kMenuFontHeight = 14;

// The menus' shared drawing state, made on first use and kept for the process. Every menu text
// is measured, and so noted, before it is drawn: the font holds only what the menus show, a few
// hundred characters built in a few milliseconds instead of the thousands of the common Japanese
// set, which took a second of every start-up under the sanitizers.
struct Painter {
  // Null until EnsureImGui has run, which uses it as its "already done" test.
  ImGuiContext* imgui = nullptr;
  DialogFonts fonts{BaseGlyphs::kAscii};
  // Goes back to null when setting up fails, so the next paint tries again.
  SDL_GLContext gl = nullptr;
  bool backend_ready = false;
  // Set when the atlas is rebuilt, possibly while measuring, and cleared by Render once the
  // texture matches again.
  bool texture_stale = false;
};

Painter& ThePainter() {
  static Painter painter;
  return painter;
}

// The menu font, built again when new characters or the first use ask for it. The caller has
// made the menus' ImGui context current.
ImFont* CurrentFont() {
  Painter& painter = ThePainter();
  if (painter.fonts.NeedsRebuild()) {
    // Only the atlas in memory changes here. The upload is left to Render, because a measuring
    // call may come with no GL context current.
    painter.fonts.Rebuild(ImGui::GetIO().Fonts);
    painter.texture_stale = true;
  }
  return painter.fonts.Get(kMenuFontHeight);
}

// Runs its body once. The keeper is built before CreateContext because that call makes the new
// context current when there was none.
void EnsureImGui() {
  Painter& painter = ThePainter();
  if (painter.imgui) return;
  ContextKeeper keeper;
  painter.imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(painter.imgui);
  ImGuiIO& io = ImGui::GetIO();
  // Null names keep ImGui from writing its settings and log files into the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  painter.fonts.Require(kMenuFontHeight);
}

// Unwrapped width, rounded up so that a box of whole pixels holds the text: 37.2 becomes 38. A
// null font or an empty text gives 0.
int TextWidth(ImFont* font, const std::string& text) {
  if (!font || text.empty()) return 0;
  const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  return static_cast<int>(std::ceil(size.x));
}

// Windows 10's light menus.
constexpr ImU32 kBarBackground = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kPanelBackground = IM_COL32(242, 242, 242, 255);
constexpr ImU32 kPanelBorder = IM_COL32(204, 204, 204, 255);
constexpr ImU32 kHighlight = IM_COL32(145, 201, 247, 255);
constexpr ImU32 kHotTitle = IM_COL32(229, 243, 255, 255);
constexpr ImU32 kHotTitleBorder = IM_COL32(204, 232, 255, 255);
constexpr ImU32 kOpenTitle = IM_COL32(204, 232, 255, 255);
constexpr ImU32 kOpenTitleBorder = IM_COL32(153, 209, 255, 255);
constexpr ImU32 kMenuText = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kGreyText = IM_COL32(109, 109, 109, 255);
constexpr ImU32 kSeparator = IM_COL32(215, 215, 215, 255);

ImVec2 Point(int x, int y) { return ImVec2(static_cast<float>(x), static_cast<float>(y)); }

// The menu face has no bold cut, so bold text is struck twice, `bold` pixels apart.
void DrawMenuText(ImDrawList* list, ImFont* font, ImVec2 at, ImU32 colour, const std::string& text, int bold) {
  list->AddText(font, font->FontSize, at, colour, text.c_str());
  if (bold > 0) list->AddText(font, font->FontSize, ImVec2(at.x + static_cast<float>(bold), at.y), colour, text.c_str());
}

// The label with its access character underlined.
void DrawLabel(ImDrawList* list, ImFont* font, ImVec2 at, ImU32 colour, const MenuItemText& text, int bold = 0) {
  DrawMenuText(list, font, at, colour, text.label, bold);
  // No underline without an access character, or when its byte range runs past the label's end.
  if (text.access_at == std::string::npos || text.access_at + text.access_length > text.label.size()) return;
  // The line starts after the measured text before the access character. For "Save As" with
  // access_at 5 and access_length 1 it starts past "Save " and is as wide as "A", plus the bold
  // offset to cover the second strike.
  const float left = at.x + static_cast<float>(TextWidth(font, text.label.substr(0, text.access_at)));
  const float width = static_cast<float>(TextWidth(font, text.label.substr(text.access_at, text.access_length)) + bold);
  const float y = at.y + font->FontSize + 0.5f;
  list->AddLine(ImVec2(left, y), ImVec2(left + width, y), colour);
}

// The pop-up close picture: a cross filling a `size` square.
void DrawCloseMark(ImDrawList* list, ImVec2 at, float size, ImU32 colour) {
  // For a size of 11.2 the inset is 2, so both strokes run between 2 and 9.2 inside the square.
  const float inset = std::floor(size / 5);
  const ImVec2 a(at.x + inset, at.y + inset);
  const ImVec2 b(at.x + size - inset, at.y + size - inset);
  list->AddLine(a, b, colour, 1.5f);
  list->AddLine(ImVec2(a.x, b.y), ImVec2(b.x, a.y), colour, 1.5f);
}

// `highlighted` is an index into layout.items; -1 matches no item. Fills go into the list before
// the text that lies on them, since a draw list paints in the order it was filled.
void DrawPanel(ImDrawList* list, ImFont* font, const MenuPanelLayout& layout, int highlighted) {
  const MenuMetrics& metrics = MenuPaintMetrics();
  const win::RECT& panel = layout.rect;
  const ImVec2 corner = Point(panel.left, panel.top);
  // This is the bottom-right corner, not an extent: AddRectFilled and AddRect take two corners.
  const ImVec2 size = Point(panel.right, panel.bottom);
  list->AddRectFilled(corner, size, kPanelBackground);
  list->AddRect(corner, size, kPanelBorder);
  for (size_t i = 0; i < layout.items.size(); ++i) {
    const MenuItemBox& item = layout.items[i];
    const ImVec2 top_left = Point(item.rect.left, item.rect.top);
    const ImVec2 bottom_right = Point(item.rect.right, item.rect.bottom);
    // A separator is one line from the label's left edge to 2 pixels short of the right. The
    // `continue` keeps it from being highlighted or given text and marks.
    if (item.separator) {
      const float y = std::floor((top_left.y + bottom_right.y) / 2) + 0.5f;
      list->AddLine(ImVec2(top_left.x + static_cast<float>(metrics.check_column), y), ImVec2(bottom_right.x - 2, y),
                    kSeparator);
      continue;
    }
    if (static_cast<int>(i) == highlighted) list->AddRectFilled(top_left, bottom_right, kHighlight);
    const ImU32 colour = item.greyed ? kGreyText : kMenuText;
    // Centres the text in its item: 22 pixels of item and 14 of font leave 4 above. Rounding down
    // keeps an odd remainder from putting glyphs on half pixels, which would blur them.
    const float text_y = top_left.y + std::floor((bottom_right.y - top_left.y - font->FontSize) / 2);
    const int bold = item.bold ? metrics.bold_offset : 0;
    DrawLabel(list, font, ImVec2(top_left.x + static_cast<float>(metrics.check_column), text_y), colour, item.text,
              bold);
    const float mark = font->FontSize * 0.8f;
    const ImVec2 mark_at(top_left.x + 6, top_left.y + (bottom_right.y - top_left.y - mark) / 2);
    // Check mark and close picture share one place in the check column, so a checked item shows
    // only the check mark.
    if (item.checked) {
      ImGui::RenderCheckMark(list, mark_at, colour, mark);
    } else if (item.bitmap == win::MenuItemBitmap::kPopupClose) {
      DrawCloseMark(list, mark_at, mark, colour);
    }
    if (!item.text.shortcut.empty()) {
      // Shortcuts are right-aligned against the arrow column. With the item's right edge at 200, a
      // column of 22 and a text of 40, x is 138; a bold item starts further left by the offset, so
      // its second strike still ends at 178.
      const float right = bottom_right.x - static_cast<float>(metrics.arrow_column);
      const float x = right - static_cast<float>(TextWidth(font, item.text.shortcut) + bold);
      DrawMenuText(list, font, ImVec2(x, text_y), colour, item.text.shortcut, bold);
    }
    if (item.popup) {
      const float cx = bottom_right.x - static_cast<float>(metrics.arrow_column) / 2;
      const float cy = (top_left.y + bottom_right.y) / 2;
      list->AddTriangleFilled(ImVec2(cx - 2, cy - 4), ImVec2(cx + 2, cy), ImVec2(cx - 2, cy + 4), colour);
    }
  }
}

// `open` changes only the colours of the highlighted title; the other titles look the same either
// way.
void DrawBar(ImDrawList* list, ImFont* font, const MenuPanelLayout& layout, int highlighted, bool open) {
  const MenuMetrics& metrics = MenuPaintMetrics();
  const win::RECT& strip = layout.rect;
  list->AddRectFilled(Point(strip.left, strip.top), Point(strip.right, strip.bottom), kBarBackground);
  for (size_t i = 0; i < layout.items.size(); ++i) {
    const MenuItemBox& item = layout.items[i];
    const ImVec2 top_left = Point(item.rect.left, item.rect.top);
    const ImVec2 bottom_right = Point(item.rect.right, item.rect.bottom);
    if (static_cast<int>(i) == highlighted) {
      list->AddRectFilled(top_left, bottom_right, open ? kOpenTitle : kHotTitle);
      list->AddRect(top_left, bottom_right, open ? kOpenTitleBorder : kHotTitleBorder);
    }
    const float text_y = top_left.y + std::floor((bottom_right.y - top_left.y - font->FontSize) / 2);
    DrawLabel(list, font, ImVec2(top_left.x + static_cast<float>(metrics.bar_padding), text_y),
              item.greyed ? kGreyText : kMenuText, item.text);
  }
}

}  // namespace

const MenuMetrics& MenuPaintMetrics() {
  // Computed once, and the reference stays good for the life of the process. Layout and painting
  // must both use these values, or text would be drawn off the boxes made for it.
  static const MenuMetrics metrics = MenuMetricsFor(kMenuFontHeight);
  return metrics;
}

MenuTextMeasure MenuMeasure() {
  return [](const std::string& text) {
    EnsureImGui();
    Painter& painter = ThePainter();
    // Noted before CurrentFont is called, so a character not seen before can bring the rebuild
    // first and the width is taken with its real glyph.
    painter.fonts.NoteText(text);
    ContextKeeper keeper;
    ImGui::SetCurrentContext(painter.imgui);
    return TextWidth(CurrentFont(), text);
  };
}

namespace {

// The context is made on the first window painted on and serves every window after it.
bool PrepareContext(SDL_Window* window) {
  Painter& painter = ThePainter();
  if (!painter.gl) {
    // SDL reads the GL attributes when a context is created, so they have to be set before that.
    SetGlAttributes();
    painter.gl = win::CreateGlContext(window);
    if (!painter.gl) return false;
    if (!Gl().ok()) {
      // The context is dropped and the field cleared; otherwise later paints would skip this check
      // and go on with a context that failed it.
      win::DeleteGlContext(painter.gl);
      painter.gl = nullptr;
      return false;
    }
  }
  return win::MakeGlContextCurrent(window, painter.gl) == 0;
}

// Copies the drawable out of the back buffer, so it has to run before the buffers are swapped. A
// width or height that is not positive leaves `pixels` untouched.
void ReadBack(int width, int height, std::vector<uint8_t>* pixels) {
  if (width <= 0 || height <= 0) return;
  // Four bytes a pixel make each row a multiple of four, so OpenGL's default pack alignment adds
  // no padding.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> flipped(row * static_cast<size_t>(height));
  Gl().ReadBuffer(GL_BACK);
  Gl().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  pixels->resize(flipped.size());
  for (int y = 0; y < height; ++y) {
    // OpenGL gives the bottom row first, so rows are copied in reverse: with a height of 3, row 0
    // comes from row 2.
    std::memcpy(pixels->data() + row * static_cast<size_t>(y),
                flipped.data() + row * static_cast<size_t>(height - 1 - y), row);
  }
}

// With the painter's context current on `window`: draws the scene over the drawable.
void Render(SDL_Window* window, const MenuScene& scene, bool clear, std::vector<uint8_t>* pixels) {
  Painter& painter = ThePainter();
  ImGui::SetCurrentContext(painter.imgui);
  // Fetched before NewFrame, because ImGui's atlas must not be rebuilt inside a frame.
  ImFont* font = CurrentFont();
  if (!font) return;
  if (!painter.backend_ready) {
    // On the first paint the backend makes the font texture itself in its NewFrame, so a stale
    // mark needs no upload of its own here.
    ImGui_ImplOpenGL3_Init("#version 330 core");
    painter.backend_ready = true;
  } else if (painter.texture_stale) {
    // The old texture is destroyed first, as creating a new one would overwrite its handle and
    // leak it.
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  painter.texture_stale = false;

  int width = 1;
  int height = 1;
  SDL_GetWindowSize(window, &width, &height);
  int drawable_width = width;
  int drawable_height = height;
  SDL_GL_GetDrawableSize(window, &drawable_width, &drawable_height);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
  // The scene is in window coordinates, while the framebuffer may be finer: an 800 x 600 window
  // with a 1600 x 1200 drawable gets a scale of 2.
  io.DisplayFramebufferScale = ImVec2(static_cast<float>(drawable_width) / io.DisplaySize.x,
                                      static_cast<float>(drawable_height) / io.DisplaySize.y);
  io.DeltaTime = 1.0f / 60.0f;
  // ImGui's value for "no mouse". Highlights come from the scene, not from ImGui's own input.
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  if (scene.bar) DrawBar(list, font, *scene.bar, scene.bar_highlighted, scene.bar_open);
  for (size_t i = 0; i < scene.panels.size(); ++i) {
    // Later panels cover earlier ones. A panel without an entry in `highlighted` gets -1.
    DrawPanel(list, font, *scene.panels[i], i < scene.highlighted.size() ? scene.highlighted[i] : -1);
  }
  ImGui::Render();

  const GlCalls& gl = Gl();
  gl.Viewport(0, 0, drawable_width, drawable_height);
  // Without `clear` the picture already in the back buffer stays under the menus.
  if (clear) {
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
  }
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (pixels) ReadBack(drawable_width, drawable_height, pixels);
}

}  // namespace

bool PaintMenus(SDL_Window* window, const MenuScene& scene, std::vector<uint8_t>* pixels) {
  if (!window) return false;
  EnsureImGui();
  ContextKeeper keeper;
  if (!PrepareContext(window)) return false;
  Render(window, scene, false, pixels);
  return true;
}

bool PaintMenusAlone(SDL_Window* window, const MenuScene& scene, std::vector<uint8_t>* pixels) {
  if (!window) return false;
  EnsureImGui();
  ContextKeeper keeper;
  if (!PrepareContext(window)) return false;
  Render(window, scene, true, pixels);
  // Swapped after Render, whose read-back needs the back buffer still intact, and before the
  // keeper goes out of scope at the return.
  SDL_GL_SwapWindow(window);
  return true;
}

}  // namespace platform::imgui
