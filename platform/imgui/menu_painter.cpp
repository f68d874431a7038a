#include "platform/imgui/menu_painter.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/imgui/dialog_font.h"
#include "platform/imgui/event_capture.h"
#include "platform/imgui/imgui_gl_context.h"
#include "platform/win/window_object.h"

namespace platform::imgui {
namespace {

constexpr int kMenuFontHeight = 14;

// The menus' shared drawing state, made on first use and kept for the process.
struct Painter {
  ImGuiContext* imgui = nullptr;
  DialogFonts fonts;
  SDL_GLContext gl = nullptr;
  bool backend_ready = false;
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
    painter.fonts.Rebuild(ImGui::GetIO().Fonts);
    painter.texture_stale = true;
  }
  return painter.fonts.Get(kMenuFontHeight);
}

void EnsureImGui() {
  Painter& painter = ThePainter();
  if (painter.imgui) return;
  ContextKeeper keeper;
  painter.imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(painter.imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  painter.fonts.Require(kMenuFontHeight);
}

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
constexpr ImU32 kText = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kGreyText = IM_COL32(109, 109, 109, 255);
constexpr ImU32 kSeparator = IM_COL32(215, 215, 215, 255);

ImVec2 Local(const win::RECT& panel, int x, int y) {
  return ImVec2(static_cast<float>(x - panel.left), static_cast<float>(y - panel.top));
}

// The label with its access character underlined.
void DrawLabel(ImDrawList* list, ImFont* font, ImVec2 at, ImU32 colour, const MenuItemText& text) {
  list->AddText(font, font->FontSize, at, colour, text.label.c_str());
  if (text.access_at == std::string::npos || text.access_at + text.access_length > text.label.size()) return;
  const float left = at.x + static_cast<float>(TextWidth(font, text.label.substr(0, text.access_at)));
  const float width = static_cast<float>(TextWidth(font, text.label.substr(text.access_at, text.access_length)));
  const float y = at.y + font->FontSize + 0.5f;
  list->AddLine(ImVec2(left, y), ImVec2(left + width, y), colour);
}

}  // namespace

const MenuMetrics& MenuPaintMetrics() {
  static const MenuMetrics metrics = MenuMetricsFor(kMenuFontHeight);
  return metrics;
}

MenuTextMeasure MenuMeasure() {
  return [](const std::string& text) {
    EnsureImGui();
    Painter& painter = ThePainter();
    painter.fonts.NoteText(text);
    ContextKeeper keeper;
    ImGui::SetCurrentContext(painter.imgui);
    return TextWidth(CurrentFont(), text);
  };
}

std::unique_ptr<MenuSurface> MenuSurface::Open(Kind kind, const win::RECT& rect, SDL_Window* parent) {
  std::string error;
  if (!win::EnsureVideo(&error)) return nullptr;
  EnsureImGui();
  Painter& painter = ThePainter();
  std::unique_ptr<MenuSurface> surface(new MenuSurface());
  surface->kind_ = kind;
  surface->rect_ = rect;
  const int width = std::max(1, static_cast<int>(rect.right - rect.left));
  const int height = std::max(1, static_cast<int>(rect.bottom - rect.top));
  // Pop-up menus stand above everything and take no focus; a bar is a plain window kept with
  // the window it belongs to.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN;
  if (kind == Kind::Panel) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP;
  ContextKeeper keeper;
  SetGlAttributes();
  surface->window_ = SDL_CreateWindow("", rect.left, rect.top, width, height, flags);
  if (!surface->window_) return nullptr;
  if (kind == Kind::Bar && parent) SDL_SetWindowModalFor(surface->window_, parent);
  if (!painter.gl) {
    painter.gl = SDL_GL_CreateContext(surface->window_);
    if (!painter.gl || !Gl().ok()) {
      if (painter.gl) SDL_GL_DeleteContext(painter.gl);
      painter.gl = nullptr;
      SDL_DestroyWindow(surface->window_);
      return nullptr;
    }
  }
  if (SDL_GL_MakeCurrent(surface->window_, painter.gl) != 0) {
    SDL_DestroyWindow(surface->window_);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(0);
  surface->window_id_ = SDL_GetWindowID(surface->window_);
  // The window layer would take the events of a window it does not know for its own windows'
  // (a menu shown or hidden is not the game's window shown or hidden): the window is shown only
  // once its events are captured, and let go only after it is gone.
  CaptureWindowEvents(surface->window_id_);
  SDL_ShowWindow(surface->window_);
  return surface;
}

MenuSurface::~MenuSurface() {
  SDL_DestroyWindow(window_);
  SDL_PumpEvents();
  ReleaseWindowEvents(window_id_);
}

void MenuSurface::MoveTo(const win::RECT& rect) {
  if (rect == rect_) return;
  const bool moved = rect.left != rect_.left || rect.top != rect_.top;
  const bool sized = rect.right - rect.left != rect_.right - rect_.left || rect.bottom - rect.top != rect_.bottom - rect_.top;
  rect_ = rect;
  if (sized) {
    SDL_SetWindowSize(window_, std::max(1, static_cast<int>(rect.right - rect.left)),
                      std::max(1, static_cast<int>(rect.bottom - rect.top)));
  }
  if (moved) SDL_SetWindowPosition(window_, rect.left, rect.top);
}

template <typename Draw>
void MenuSurface::Render(Draw draw, std::vector<uint8_t>* pixels) {
  Painter& painter = ThePainter();
  ContextKeeper keeper;
  if (!painter.gl || SDL_GL_MakeCurrent(window_, painter.gl) != 0) return;
  ImGui::SetCurrentContext(painter.imgui);
  ImFont* font = CurrentFont();
  if (!font) return;
  if (!painter.backend_ready) {
    ImGui_ImplOpenGL3_Init("#version 330 core");
    painter.backend_ready = true;
  } else if (painter.texture_stale) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  painter.texture_stale = false;

  const int width = std::max(1, static_cast<int>(rect_.right - rect_.left));
  const int height = std::max(1, static_cast<int>(rect_.bottom - rect_.top));
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DeltaTime = 1.0f / 60.0f;
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  draw(ImGui::GetBackgroundDrawList(), font);
  ImGui::Render();

  PresentImGuiFrame(window_, width, height, {1.0f, 1.0f, 1.0f}, pixels);
}

void MenuSurface::DrawPanel(const MenuPanelLayout& layout, int highlighted, std::vector<uint8_t>* pixels) {
  const MenuMetrics& metrics = MenuPaintMetrics();
  Render(
      [&](ImDrawList* list, ImFont* font) {
        const win::RECT& panel = layout.rect;
        const ImVec2 size(static_cast<float>(panel.right - panel.left), static_cast<float>(panel.bottom - panel.top));
        list->AddRectFilled(ImVec2(0, 0), size, kPanelBackground);
        list->AddRect(ImVec2(0, 0), size, kPanelBorder);
        for (size_t i = 0; i < layout.items.size(); ++i) {
          const MenuItemBox& item = layout.items[i];
          const ImVec2 top_left = Local(panel, item.rect.left, item.rect.top);
          const ImVec2 bottom_right = Local(panel, item.rect.right, item.rect.bottom);
          if (item.separator) {
            const float y = std::floor((top_left.y + bottom_right.y) / 2) + 0.5f;
            list->AddLine(ImVec2(top_left.x + static_cast<float>(metrics.check_column), y),
                          ImVec2(bottom_right.x - 2, y), kSeparator);
            continue;
          }
          if (static_cast<int>(i) == highlighted) list->AddRectFilled(top_left, bottom_right, kHighlight);
          const ImU32 colour = item.greyed ? kGreyText : kText;
          const float text_y = top_left.y + std::floor((bottom_right.y - top_left.y - font->FontSize) / 2);
          DrawLabel(list, font, ImVec2(top_left.x + static_cast<float>(metrics.check_column), text_y), colour,
                    item.text);
          if (item.checked) {
            const float mark = font->FontSize * 0.8f;
            ImGui::RenderCheckMark(list, ImVec2(top_left.x + 6, top_left.y + (bottom_right.y - top_left.y - mark) / 2),
                                   colour, mark);
          }
          if (!item.text.shortcut.empty()) {
            const float right = bottom_right.x - static_cast<float>(metrics.arrow_column);
            const float x = right - static_cast<float>(TextWidth(font, item.text.shortcut));
            list->AddText(font, font->FontSize, ImVec2(x, text_y), colour, item.text.shortcut.c_str());
          }
          if (item.popup) {
            const float cx = bottom_right.x - static_cast<float>(metrics.arrow_column) / 2;
            const float cy = (top_left.y + bottom_right.y) / 2;
            list->AddTriangleFilled(ImVec2(cx - 2, cy - 4), ImVec2(cx + 2, cy), ImVec2(cx - 2, cy + 4), colour);
          }
        }
      },
      pixels);
}

void MenuSurface::DrawBar(const MenuPanelLayout& layout, int highlighted, bool open, std::vector<uint8_t>* pixels) {
  const MenuMetrics& metrics = MenuPaintMetrics();
  Render(
      [&](ImDrawList* list, ImFont* font) {
        const win::RECT& strip = rect_;
        list->AddRectFilled(ImVec2(0, 0),
                            ImVec2(static_cast<float>(strip.right - strip.left), static_cast<float>(strip.bottom - strip.top)),
                            kBarBackground);
        for (size_t i = 0; i < layout.items.size(); ++i) {
          const MenuItemBox& item = layout.items[i];
          const ImVec2 top_left = Local(strip, item.rect.left, item.rect.top);
          const ImVec2 bottom_right = Local(strip, item.rect.right, item.rect.bottom);
          if (static_cast<int>(i) == highlighted) {
            list->AddRectFilled(top_left, bottom_right, open ? kOpenTitle : kHotTitle);
            list->AddRect(top_left, bottom_right, open ? kOpenTitleBorder : kHotTitleBorder);
          }
          const float text_y = top_left.y + std::floor((bottom_right.y - top_left.y - font->FontSize) / 2);
          DrawLabel(list, font, ImVec2(top_left.x + static_cast<float>(metrics.bar_padding), text_y),
                    item.greyed ? kGreyText : kText, item.text);
        }
      },
      pixels);
}

}  // namespace platform::imgui
