/*
 * Draws a dialog, its controls and its child dialogs with ImGui, each at its own pixel rectangle.
 * DrawTree walks the dialogs and DrawControl picks the drawing function by the control's kind;
 * these functions read the control's state and queue user input as actions instead of applying it
 * during the walk. Fonts, textures, the focus request and the hint timing live in the DrawState
 * passed along. NoteDialogText collects the font heights and texts that the drawing uses, and
 * DrawHint shows a tooltip once the pointer has stayed on a control.
 */
#include "platform/imgui/dialog_drawing.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "platform/codepage/codepage.h"
#include "platform/win/dialog_input.h"

namespace platform::imgui {
namespace {

using win::ControlKind;
using win::Dialog;
using win::DialogControl;

constexpr win::UINT SS_NOPREFIX = 0x0080;

// The colours of the system's classic light dialogs.
constexpr ImU32 kFace = IM_COL32(240, 240, 240, 255);
constexpr ImU32 kText = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kGrayText = IM_COL32(109, 109, 109, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kButtonFace = IM_COL32(225, 225, 225, 255);
constexpr ImU32 kButtonBorder = IM_COL32(173, 173, 173, 255);
constexpr ImU32 kHotFace = IM_COL32(229, 241, 251, 255);
constexpr ImU32 kHotBorder = IM_COL32(0, 120, 215, 255);
constexpr ImU32 kPressedFace = IM_COL32(204, 228, 247, 255);
constexpr ImU32 kPressedBorder = IM_COL32(0, 84, 153, 255);
constexpr ImU32 kFrame = IM_COL32(122, 122, 122, 255);
constexpr ImU32 kLightFrame = IM_COL32(217, 217, 217, 255);
constexpr ImU32 kLink = IM_COL32(0, 102, 204, 255);
constexpr ImU32 kAccent = IM_COL32(0, 120, 215, 255);

// Red is in the low byte and blue in the third, as in a Windows COLORREF: 0x00CC6600 gives red 0,
// green 102, blue 204. The fourth byte is ignored and the result is opaque.
ImU32 FromColorRef(uint32_t color) {
  return IM_COL32(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255);
}

// Wide dialog text as ImGui's UTF-8, without byte-order marks.
std::string ToUtf8(const std::wstring& text) {
  std::wstring shown;
  shown.reserve(text.size());
  for (wchar_t c : text) {
    if (c != 0xFEFF) shown += c;
  }
  return codepage::wide_to_utf8(shown);
}

// "&x" underlines x in the system's controls; here the marker is dropped ("&&" is one '&').
std::wstring WithoutMnemonic(const std::wstring& text) {
  std::wstring result;
  for (size_t i = 0; i < text.size(); ++i) {
    // The character after the marker is copied unexamined, which is how the second '&' of a pair
    // survives: "Save && E&xit" becomes "Save & Exit". A lone '&' at the very end marks nothing
    // and stays.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    result += text[i];
  }
  return result;
}

// The style bit is tested for statics alone, because Windows gives the same bit other meanings for
// other control classes.
std::string Label(const DialogControl& control) {
  if (control.kind == ControlKind::Static && (control.style & SS_NOPREFIX)) return ToUtf8(control.text);
  return ToUtf8(WithoutMnemonic(control.text));
}

struct Box {
  ImVec2 min;
  ImVec2 max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};

// Control rectangles are relative to their dialog; adding the dialog's screen origin gives the box
// that drawing and hit tests share.
Box ControlBox(const DialogControl& control, ImVec2 origin) {
  return {ImVec2(origin.x + control.rect.left, origin.y + control.rect.top),
          ImVec2(origin.x + control.rect.right, origin.y + control.rect.bottom)};
}

// Falls back to ImGui's current font when the wanted height has none, so callers can measure text
// in either case.
ImFont* FontOf(const DialogControl& control, DrawState& state) {
  ImFont* font = state.fonts->Get(win::EffectiveFontHeight(control));
  return font ? font : ImGui::GetFont();
}

// Lines of `text` that fit `width` (no wrapping for width <= 0), breaking at line ends too.
std::vector<std::string_view> WrapLines(ImFont* font, const std::string& text, float width) {
  // The views point into text, so the string must outlive the result. Blank lines are kept as
  // empty views, while a line end at the very end adds no extra line: "a\n\nb\n" gives a, an empty
  // line and b.
  std::vector<std::string_view> lines;
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (width <= 0 || line.empty()) {
      lines.push_back(line);
      continue;
    }
    while (!line.empty()) {
      const char* stop = font->CalcWordWrapPositionA(1.0f, line.data(), line.data() + line.size(), width);
      size_t taken = static_cast<size_t>(stop - line.data());
      if (taken == 0) {
        // Not even one character fits: take one anyway so the loop moves on.
        taken = 1;
        while (taken < line.size() && (static_cast<unsigned char>(line[taken]) & 0xC0) == 0x80) ++taken;
      }
      lines.push_back(line.substr(0, taken));
      line.remove_prefix(taken);
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
  }
  return lines;
}

enum class Align { Left, Center, Right };

// Places the lines one font height apart and clips them to the box. Each line is aligned by its
// own measured width, so a centred line wider than the box sticks out evenly on both sides and is
// cut there.
void DrawTextBlock(ImDrawList* list, ImFont* font, const std::string& text, const Box& box, ImU32 color,
                   Align align, bool wrap, bool center_vertically) {
  const std::vector<std::string_view> lines = WrapLines(font, text, wrap ? box.width() : 0);
  const float line_height = font->FontSize;
  float y = box.min.y;
  // Text taller than the box starts at its top instead of above it. Two lines of a 13-pixel font
  // in a box 40 high start (40 - 26) / 2 = 7 pixels down.
  if (center_vertically) y += std::max(0.0f, (box.height() - line_height * lines.size()) / 2);
  const ImVec4 clip(box.min.x, box.min.y, box.max.x, box.max.y);
  for (std::string_view line : lines) {
    const float width = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
    float x = box.min.x;
    if (align == Align::Center) x += (box.width() - width) / 2;
    if (align == Align::Right) x += box.width() - width;
    // Whole-pixel positions keep the glyphs sharp; y itself keeps its fraction, so rounding does
    // not add up over the lines.
    list->AddText(font, font->FontSize, ImVec2(std::floor(x), std::floor(y)), color, line.data(),
                  line.data() + line.size(), 0, &clip);
    y += line_height;
  }
}

// Input is stored as an action to run later, so its handlers cannot alter the controls while they
// are being iterated. When the state is not interactive the input is dropped. The actions refer to
// the control by reference, so it must still exist when they run.
void Queue(DrawState& state, std::function<void()> action) {
  if (state.interactive) state.actions->push_back(std::move(action));
}

// An invisible ImGui button over the box: true when clicked.
bool HitArea(const char* id, const Box& box, bool* hovered, bool* held) {
  ImGui::SetCursorScreenPos(box.min);
  // ImGui rejects an invisible button of zero size, hence the minimum of one pixel.
  const bool clicked = ImGui::InvisibleButton(id, ImVec2(std::max(1.0f, box.width()), std::max(1.0f, box.height())));
  if (hovered) *hovered = ImGui::IsItemHovered();
  if (held) *held = ImGui::IsItemActive();
  return clicked;
}

// Pressed wins over hovered, and pressed_look gives a checked push-like box the face of a held
// button. A default button has a thicker border, in the accent colour while at rest; both are lost
// when it is disabled.
void DrawButtonFace(ImDrawList* list, const Box& box, bool enabled, bool hovered, bool held, bool pressed_look,
                    bool is_default) {
  ImU32 face = kButtonFace;
  ImU32 border = is_default ? kAccent : kButtonBorder;
  if (enabled && (held || pressed_look)) {
    face = kPressedFace;
    border = kPressedBorder;
  } else if (enabled && hovered) {
    face = kHotFace;
    border = kHotBorder;
  } else if (!enabled) {
    face = IM_COL32(204, 204, 204, 255);
    border = IM_COL32(191, 191, 191, 255);
  }
  list->AddRectFilled(box.min, box.max, face);
  list->AddRect(box.min, box.max, border, 0, 0, is_default && enabled ? 2.0f : 1.0f);
}

// Colours a static or read-only edit asks its dialog for.
win::ControlColors AskColors(DialogControl& control) {
  // The handler fills colors through the pointer in WPARAM before SendMessage returns. A zero
  // result means it gave no answer, so whatever it wrote is dropped in favour of the defaults.
  win::ControlColors colors;
  if (win::SendMessage(control.dialog, win::WM_CTLCOLORSTATIC, reinterpret_cast<win::WPARAM>(&colors),
                       reinterpret_cast<win::LPARAM>(&control)) == 0) {
    return win::ControlColors{};
  }
  return colors;
}

// A split button is two hit areas side by side under one face, each queueing its own action. Their
// hover and press states are combined, so the whole button lights up whichever part the pointer is
// on, while the label is centred in the main part alone.
void DrawPushButton(DialogControl& control, const Box& box, DrawState& state) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const bool split = (control.style & win::BS_TYPEMASK) == win::BS_SPLITBUTTON;
  // At most half the button goes to the arrow: with a font height of 12 it takes 16 pixels of a
  // 75-pixel button but 10 of a 20-pixel one.
  const float arrow_width = split ? std::min(box.width() / 2, static_cast<float>(control.dialog->font_height + 4)) : 0;
  Box main = box;
  main.max.x -= arrow_width;
  bool hovered = false;
  bool held = false;
  if (HitArea("##button", main, &hovered, &held)) {
    Queue(state, [&control] { win::ClickButton(&control); });
  }
  bool arrow_hovered = false;
  bool arrow_held = false;
  Box arrow{ImVec2(main.max.x, box.min.y), box.max};
  if (split && HitArea("##arrow", arrow, &arrow_hovered, &arrow_held)) {
    Queue(state, [&control] { win::ClickSplitArrow(&control); });
  }
  DrawButtonFace(list, box, control.enabled, hovered || arrow_hovered, held || arrow_held, false,
                 control.kind == ControlKind::DefPushButton);
  ImFont* font = FontOf(control, state);
  DrawTextBlock(list, font, Label(control), main, control.enabled ? kText : kGrayText, Align::Center, true, true);
  if (split) {
    const float cx = (arrow.min.x + arrow.max.x) / 2;
    const float cy = (arrow.min.y + arrow.max.y) / 2;
    list->AddLine(ImVec2(arrow.min.x, box.min.y + 3), ImVec2(arrow.min.x, box.max.y - 3), kButtonBorder);
    list->AddTriangleFilled(ImVec2(cx - 4, cy - 2), ImVec2(cx + 4, cy - 2), ImVec2(cx, cy + 2),
                            control.enabled ? kText : kGrayText);
  }
}

// The whole box, label included, takes the click. The click is just queued; the mark shows
// control.check as it stands at the time of drawing.
void DrawCheckOrRadio(DialogControl& control, const Box& box, DrawState& state) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  bool hovered = false;
  bool held = false;
  if (HitArea("##check", box, &hovered, &held)) {
    Queue(state, [&control] { win::ClickButton(&control); });
  }
  ImFont* font = FontOf(control, state);
  const ImU32 text_color = control.enabled ? kText : kGrayText;
  const bool checked = control.check == win::BST_CHECKED;
  if (control.style & win::BS_PUSHLIKE) {
    DrawButtonFace(list, box, control.enabled, hovered, held, checked, false);
    DrawTextBlock(list, font, Label(control), box, text_color, Align::Center, true, true);
    return;
  }
  // The mark is 13 pixels square, or less in a low box, and centred in height: a box 17 high puts
  // it 2 pixels down.
  const float mark = std::min(13.0f, box.height());
  const ImVec2 mark_min(box.min.x, box.min.y + (box.height() - mark) / 2);
  const ImVec2 mark_max(mark_min.x + mark, mark_min.y + mark);
  const ImU32 border = control.enabled ? (hovered ? kHotBorder : IM_COL32(51, 51, 51, 255)) : kButtonBorder;
  const ImU32 fill = control.enabled ? (held ? kPressedFace : kWhite) : kFace;
  if (control.kind == ControlKind::RadioButton) {
    const ImVec2 centre((mark_min.x + mark_max.x) / 2, (mark_min.y + mark_max.y) / 2);
    list->AddCircleFilled(centre, mark / 2, fill);
    list->AddCircle(centre, mark / 2, border);
    if (checked) list->AddCircleFilled(centre, mark / 4, text_color);
  } else {
    list->AddRectFilled(mark_min, mark_max, fill);
    list->AddRect(mark_min, mark_max, border);
    if (checked) {
      const ImVec2 points[3] = {ImVec2(mark_min.x + 3, mark_min.y + mark / 2),
                                ImVec2(mark_min.x + mark * 0.42f, mark_max.y - 3),
                                ImVec2(mark_max.x - 2.5f, mark_min.y + 3)};
      list->AddPolyline(points, 3, text_color, 0, 2.0f);
    } else if (control.check == win::BST_INDETERMINATE) {
      list->AddRectFilled(ImVec2(mark_min.x + 3, mark_min.y + 3), ImVec2(mark_max.x - 3, mark_max.y - 3), text_color);
    }
  }
  Box text{ImVec2(mark_max.x + 4, box.min.y), box.max};
  DrawTextBlock(list, font, Label(control), text, text_color, Align::Left, true, true);
}

// The frame's top edge runs through the middle of the label; a patch in the dialog's colour then
// hides the edge behind the text, so the order frame, patch, text matters. There is no hit area,
// so the box takes no input away from the controls inside it.
void DrawGroupBox(DialogControl& control, const Box& box, DrawState& state) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* font = FontOf(control, state);
  const std::string label = Label(control);
  const float top = box.min.y + font->FontSize / 2;
  list->AddRect(ImVec2(box.min.x, top), box.max, kLightFrame);
  if (!label.empty()) {
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, label.c_str());
    const ImVec2 at(box.min.x + 8, box.min.y);
    list->AddRectFilled(ImVec2(at.x - 2, at.y), ImVec2(at.x + size.x + 2, at.y + size.y), kFace);
    list->AddText(font, font->FontSize, at, control.enabled ? kText : kGrayText, label.c_str());
  }
}

// The types without text return before the dialog is asked for colours, and an owner-drawn static
// is left empty. For text, the dialog's colours take precedence over the defaults, even over the
// grey of a disabled control.
void DrawStatic(DialogControl& control, const Box& box, DrawState& state) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const win::UINT type = control.style & win::SS_TYPEMASK;
  if (type == win::SS_WHITERECT) {
    list->AddRectFilled(box.min, box.max, kWhite);
    return;
  }
  if (type == win::SS_ETCHEDHORZ) {
    list->AddLine(ImVec2(box.min.x, box.min.y), ImVec2(box.max.x, box.min.y), kButtonBorder);
    list->AddLine(ImVec2(box.min.x, box.min.y + 1), ImVec2(box.max.x, box.min.y + 1), kWhite);
    return;
  }
  if (type == win::SS_OWNERDRAW) return;
  const win::ControlColors colors = AskColors(control);
  if (colors.set_background) list->AddRectFilled(box.min, box.max, FromColorRef(colors.background));
  ImU32 color = control.enabled ? kText : kGrayText;
  if (colors.set_text) color = FromColorRef(colors.text);
  const Align align = type == win::SS_CENTER ? Align::Center : type == win::SS_RIGHT ? Align::Right : Align::Left;
  const bool wrap = type != win::SS_LEFTNOWORDWRAP && type != win::SS_SIMPLE;
  DrawTextBlock(list, FontOf(control, state), Label(control), box, color, align, wrap, false);
}

// ImGui's character filter: 0 keeps the typed character, 1 discards it.
int OnlyDigits(ImGuiInputTextCallbackData* data) {
  return (data->EventChar >= '0' && data->EventChar <= '9') ? 0 : 1;
}

// The field works on a fresh copy of the control's text made for each frame; a change reaches the
// control when the queued EditText runs. Read-only multi-line text becomes a scrolling child
// window, the other forms are ImGui inputs. Font, colours and border size are popped at the end
// for all the branches, so a return from the middle would leave ImGui's stacks unbalanced.
void DrawEdit(DialogControl& control, const Box& box, DrawState& state) {
  ImFont* font = FontOf(control, state);
  ImGui::PushFont(font);
  const bool read_only = (control.style & win::ES_READONLY) != 0;
  const bool multi_line = (control.style & win::ES_MULTILINE) != 0;
  win::ControlColors colors;
  // Windows, too, sends the static colour message for edits that are read-only or disabled, and
  // not for editable ones.
  if (read_only || !control.enabled) colors = AskColors(control);
  const ImU32 background = colors.set_background ? FromColorRef(colors.background) : (read_only ? kFace : kWhite);
  const ImU32 text_color = colors.set_text ? FromColorRef(colors.text) : (control.enabled ? kText : kGrayText);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, background);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, background);
  ImGui::PushStyleColor(ImGuiCol_Text, text_color);
  ImGui::PushStyleColor(ImGuiCol_Border, kFrame);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  ImGui::SetCursorScreenPos(box.min);
  std::string text = ToUtf8(control.text);
  // The exchange clears the request even if this field cannot take the focus. The focus goes to
  // the next item submitted, so the call must come before the input; the read-only text window is
  // left out because it has no input to receive it.
  if (std::exchange(state.focus_next_edit, false) && !(multi_line && read_only)) {
    ImGui::SetKeyboardFocusHere();
  }
  if (multi_line && read_only) {
    // Read-only help and report texts wrap at the field's width, as the system's do.
    ImGui::BeginChild("##text", ImVec2(box.width(), box.height()), true);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
  } else if (multi_line) {
    if (ImGui::InputTextMultiline("##edit", &text, ImVec2(box.width(), box.height()))) {
      // The text is converted now and stored in the action, as the local copy is gone by the time
      // it runs.
      Queue(state, [&control, wide = codepage::utf8_to_wide(text)] { win::EditText(&control, wide); });
    }
    if (ImGui::IsItemActive() && (control.style & win::ES_WANTRETURN)) state.edit_takes_return = true;
  } else {
    // The padding centres the text: a box 23 high with a 13-pixel font gets (23 - 13) / 2 - 1 = 4.
    // It stays at 0 when the box is too low for the font.
    const float padding = std::max(0.0f, (box.height() - font->FontSize) / 2 - 1);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3.0f, padding));
    ImGui::SetNextItemWidth(box.width());
    ImGuiInputTextFlags flags = read_only ? ImGuiInputTextFlags_ReadOnly : 0;
    ImGuiInputTextCallback filter = nullptr;
    if (control.style & win::ES_NUMBER) {
      flags |= ImGuiInputTextFlags_CallbackCharFilter;
      filter = &OnlyDigits;
    }
    if (ImGui::InputText("##edit", &text, flags, filter) && !read_only) {
      Queue(state, [&control, wide = codepage::utf8_to_wide(text)] { win::EditText(&control, wide); });
    }
    ImGui::PopStyleVar();
  }
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(4);
  ImGui::PopFont();
}

// The closed box previews the selected item, and a choice in the open list is queued by index. The
// list is at least as wide as the box, and up to 20 rows high before it scrolls.
void DrawCombo(DialogControl& control, const Box& box, DrawState& state) {
  ImFont* font = FontOf(control, state);
  ImGui::PushFont(font);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, kButtonFace);
  ImGui::PushStyleColor(ImGuiCol_Border, kButtonBorder);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f, 3.0f));
  ImGui::SetCursorScreenPos(box.min);
  ImGui::SetNextItemWidth(box.width());
  const int count = static_cast<int>(control.items.size());
  // A selection of -1, or one past the end, leaves the preview empty instead of indexing outside
  // items.
  const bool has_selection = control.selection >= 0 && control.selection < count;
  const std::string preview = has_selection ? ToUtf8(control.items[control.selection].text) : std::string();
  const float list_width = static_cast<float>(
      std::max(control.dropped_width, static_cast<int>(control.rect.right - control.rect.left)));
  const float list_height = ImGui::GetTextLineHeightWithSpacing() * std::min(count, 20) + ImGui::GetStyle().WindowPadding.y * 2;
  ImGui::SetNextWindowSizeConstraints(ImVec2(list_width, 0), ImVec2(FLT_MAX, std::max(list_height, 1.0f)));
  if (ImGui::BeginCombo("##combo", preview.c_str())) {
    for (int i = 0; i < count; ++i) {
      ImGui::PushID(i);
      const std::string item = ToUtf8(control.items[i].text);
      // ImGui derives an item's id from its label, so an empty text is replaced by a space to give
      // the item an id of its own.
      if (ImGui::Selectable(item.empty() ? " " : item.c_str(), i == control.selection)) {
        Queue(state, [&control, i] { win::ChooseComboItem(&control, i); });
      }
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
  ImGui::PopFont();
}

// Draws the page first and then the tabs over its upper edge, in a single row from left to right.
// With a 13-pixel font the header is 21 high and the page starts at 20, so the two overlap by a
// pixel.
void DrawTabs(DialogControl& control, const Box& box, DrawState& state) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* font = FontOf(control, state);
  const float header = font->FontSize + 8;
  list->AddRectFilled(ImVec2(box.min.x, box.min.y + header - 1), box.max, kWhite);
  list->AddRect(ImVec2(box.min.x, box.min.y + header - 1), box.max, kLightFrame);
  float x = box.min.x;
  for (int i = 0; i < static_cast<int>(control.items.size()); ++i) {
    const std::string text = ToUtf8(WithoutMnemonic(control.items[i].text));
    const float width = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text.c_str()).x + 16;
    const bool selected = i == control.selection;
    // The selected tab starts 2 pixels higher and reaches 1 pixel lower than the others, over the
    // page's border; the white line below then wipes out the edge between them.
    Box tab{ImVec2(x, box.min.y + (selected ? 0 : 2)), ImVec2(x + width, box.min.y + header - (selected ? 0 : 1))};
    ImGui::PushID(i);
    bool hovered = false;
    if (HitArea("##tab", tab, &hovered, nullptr)) {
      Queue(state, [&control, i] { win::ChooseTab(&control, i); });
    }
    ImGui::PopID();
    list->AddRectFilled(tab.min, tab.max, selected ? kWhite : (hovered && control.enabled ? kHotFace : kFace));
    list->AddRect(tab.min, ImVec2(tab.max.x, tab.max.y + (selected ? 1 : 0)), kLightFrame);
    if (selected) list->AddLine(ImVec2(tab.min.x + 1, tab.max.y), ImVec2(tab.max.x - 1, tab.max.y), kWhite, 2.0f);
    DrawTextBlock(list, font, text, tab, control.enabled ? kText : kGrayText, Align::Center, false, true);
    x += width - 1;
  }
}

// The limits are sorted, so a range stored in reverse still gives ImGui low <= high. value is a
// copy loaded from the control for each frame. Moves are queued as thumb-track notices while
// dragging, then as a final position and an end of tracking on release.
void DrawTrackbar(DialogControl& control, const Box& box, DrawState& state) {
  const int low = std::min(control.range_min, control.range_max);
  const int high = std::max(control.range_min, control.range_max);
  int value = control.position;
  ImGui::PushStyleColor(ImGuiCol_FrameBg, kFace);
  ImGui::PushStyleColor(ImGuiCol_SliderGrab, kAccent);
  ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, kPressedBorder);
  bool changed = false;
  if (control.style & win::TBS_VERT) {
    ImGui::SetCursorScreenPos(box.min);
    changed = ImGui::VSliderInt("##track", ImVec2(box.width(), box.height()), &value, low, high, "");
  } else {
    const float height = std::min(box.height(), ImGui::GetFrameHeight());
    ImGui::SetCursorScreenPos(ImVec2(box.min.x, box.min.y + (box.height() - height) / 2));
    // ImGui makes a slider as high as its font plus twice the padding, so the padding follows from
    // the wanted height: 19 with a 13-pixel font gives 3.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, std::max(0.0f, (height - ImGui::GetFontSize()) / 2)));
    ImGui::SetNextItemWidth(box.width());
    changed = ImGui::SliderInt("##track", &value, low, high, "");
    ImGui::PopStyleVar();
  }
  if (changed) Queue(state, [&control, value] { win::MoveTrackbar(&control, value, win::TB_THUMBTRACK); });
  // This asks about the slider just submitted, so no other item may come in between. It holds for
  // the one frame in which the slider is let go after a change.
  if (ImGui::IsItemDeactivatedAfterEdit()) {
    Queue(state, [&control, value] {
      win::MoveTrackbar(&control, value, win::TB_THUMBPOSITION);
      win::MoveTrackbar(&control, value, win::TB_ENDTRACK);
    });
  }
  ImGui::PopStyleColor(3);
}

// One loop draws both halves; half is 0 for up and 1 for down. It also serves as the id, since
// both hit areas have the same name.
void DrawUpDown(DialogControl& control, const Box& box, DrawState& state) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float middle = (box.min.y + box.max.y) / 2;
  const Box up{box.min, ImVec2(box.max.x, middle)};
  const Box down{ImVec2(box.min.x, middle), box.max};
  for (int half = 0; half < 2; ++half) {
    const Box& part = half == 0 ? up : down;
    ImGui::PushID(half);
    bool hovered = false;
    bool held = false;
    if (HitArea("##step", part, &hovered, &held)) {
      Queue(state, [&control, half] { win::StepUpDown(&control, half == 0); });
    }
    ImGui::PopID();
    DrawButtonFace(list, part, control.enabled, hovered, held, false, false);
    const float cx = (part.min.x + part.max.x) / 2;
    const float cy = (part.min.y + part.max.y) / 2;
    const ImU32 color = control.enabled ? kText : kGrayText;
    if (half == 0) {
      list->AddTriangleFilled(ImVec2(cx - 3, cy + 2), ImVec2(cx + 3, cy + 2), ImVec2(cx, cy - 2), color);
    } else {
      list->AddTriangleFilled(ImVec2(cx - 3, cy - 2), ImVec2(cx + 3, cy - 2), ImVec2(cx, cy + 2), color);
    }
  }
}

// The filled part is the position's share of the range, held between 0 and 1: position 50 in 0 to
// 200 fills a quarter of the width.
void DrawProgress(DialogControl& control, const Box& box) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(box.min, box.max, IM_COL32(230, 230, 230, 255));
  const int low = std::min(control.range_min, control.range_max);
  const int high = std::max(control.range_min, control.range_max);
  // An empty range would divide by zero; it shows the bare trough instead.
  if (high > low) {
    const float fraction = static_cast<float>(control.position - low) / static_cast<float>(high - low);
    list->AddRectFilled(box.min, ImVec2(box.min.x + box.width() * std::clamp(fraction, 0.0f, 1.0f), box.max.y),
                        IM_COL32(6, 176, 37, 255));
  }
  list->AddRect(box.min, box.max, kButtonBorder);
}

// Sets the runs of text side by side on one line, without wrapping, each starting where the
// measured width of the one before ends. A negative link number marks plain text; other runs get a
// hit area that passes their number on.
void DrawLink(DialogControl& control, const Box& box, DrawState& state) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* font = FontOf(control, state);
  float x = box.min.x;
  const float y = box.min.y;
  const ImVec4 clip(box.min.x, box.min.y, box.max.x, box.max.y);
  int index = 0;
  for (const win::LinkRun& run : win::ParseLinkText(control.text)) {
    const std::string text = ToUtf8(run.text);
    const float width = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text.c_str()).x;
    if (run.link < 0) {
      list->AddText(font, font->FontSize, ImVec2(x, y), control.enabled ? kText : kGrayText, text.c_str(), nullptr, 0, &clip);
    } else {
      ImGui::PushID(index++);
      bool hovered = false;
      const Box area{ImVec2(x, y), ImVec2(x + std::max(width, 1.0f), y + font->FontSize)};
      if (HitArea("##link", area, &hovered, nullptr)) {
        Queue(state, [&control, link = run.link] { win::ClickLink(&control, link); });
      }
      ImGui::PopID();
      const ImU32 color = control.enabled ? kLink : kGrayText;
      list->AddText(font, font->FontSize, ImVec2(x, y), color, text.c_str(), nullptr, 0, &clip);
      if (hovered && control.enabled) {
        list->AddLine(ImVec2(x, y + font->FontSize), ImVec2(x + width, y + font->FontSize), color);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      }
    }
    x += width;
  }
}

void DrawListView(DialogControl& control, const Box& box, DrawState& state) {
  ImGui::PushFont(FontOf(control, state));
  ImGui::SetCursorScreenPos(box.min);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, kWhite);
  ImGui::BeginChild("##list", ImVec2(box.width(), box.height()), true);
  // Columns past the 64th are left out. BeginTable needs at least one column, so a list without
  // columns shows just its empty frame.
  const int columns = std::min(static_cast<int>(control.columns.size()), 64);
  if (columns > 0 && ImGui::BeginTable("##table", columns, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg)) {
    for (int c = 0; c < columns; ++c) {
      const std::string title = ToUtf8(control.columns[c].text);
      ImGui::TableSetupColumn(title.c_str(), ImGuiTableColumnFlags_WidthFixed,
                              static_cast<float>(std::max(control.columns[c].width, 1)));
    }
    ImGui::TableHeadersRow();
    for (const win::ListRow& row : control.rows) {
      ImGui::TableNextRow();
      for (int c = 0; c < columns; ++c) {
        ImGui::TableSetColumnIndex(c);
        // A row may have fewer cells than there are columns; the remaining ones are blank.
        const std::string cell = static_cast<size_t>(c) < row.cells.size() ? ToUtf8(row.cells[c]) : std::string();
        ImGui::TextUnformatted(cell.c_str());
      }
    }
    ImGui::EndTable();
  }
  ImGui::EndChild();
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

// No icon resources travel with the program: icons are drawn as a plain emblem.
void DrawIcon(const Box& box) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float side = std::min(box.width(), box.height());
  const ImVec2 min(box.min.x, box.min.y);
  const ImVec2 max(min.x + side, min.y + side);
  list->AddRectFilled(min, max, IM_COL32(58, 110, 165, 255), side * 0.18f);
  const ImVec2 c((min.x + max.x) / 2, (min.y + max.y) / 2);
  const float r = side * 0.3f;
  list->AddQuadFilled(ImVec2(c.x, c.y - r), ImVec2(c.x + r, c.y), ImVec2(c.x, c.y + r), ImVec2(c.x - r, c.y), kWhite);
}

// An image set on the control takes the place of its face.
bool DrawControlImage(DialogControl& control, const Box& box, DrawState& state) {
  if (control.picture.rgba.empty()) return false;
  if (!state.textures) state.textures = std::make_shared<ControlTextures>();
  const ImTextureID texture = state.textures->Get(control);
  if (texture) ImGui::GetWindowDrawList()->AddImage(texture, box.min, box.max);
  // Also true when there is no texture to draw, and then the control stays blank instead of
  // showing its usual face.
  return true;
}

// Hidden or empty controls and those with an image leave before anything is pushed, so PushID and
// BeginDisabled are always matched below. The control's address as id keeps fixed names such as
// "##button" apart between controls.
void DrawControl(DialogControl& control, ImVec2 origin, DrawState& state) {
  if (!control.visible) return;
  const Box box = ControlBox(control, origin);
  if (box.width() <= 0 || box.height() <= 0) return;
  if (DrawControlImage(control, box, state)) return;
  ImGui::PushID(&control);
  // Inside this pair ImGui reports no clicks or hovering, so a disabled control queues nothing.
  ImGui::BeginDisabled(!control.enabled);
  // Only an edit box shows the focus (its caret); a request for any other control is spent.
  state.focus_next_edit = state.interactive && control.dialog && control.dialog->focus_request == &control;
  // Cleared at once, so the focus is moved for one frame and the user can go elsewhere afterwards.
  if (state.focus_next_edit) control.dialog->focus_request = nullptr;
  switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: DrawPushButton(control, box, state); break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: DrawCheckOrRadio(control, box, state); break;
    case ControlKind::GroupBox: DrawGroupBox(control, box, state); break;
    case ControlKind::Static: DrawStatic(control, box, state); break;
    case ControlKind::Icon: DrawIcon(box); break;
    case ControlKind::Picture: break;
    case ControlKind::Edit: DrawEdit(control, box, state); break;
    case ControlKind::ComboBox: DrawCombo(control, box, state); break;
    case ControlKind::ListView: DrawListView(control, box, state); break;
    case ControlKind::TabControl: DrawTabs(control, box, state); break;
    case ControlKind::Trackbar: DrawTrackbar(control, box, state); break;
    case ControlKind::UpDown: DrawUpDown(control, box, state); break;
    case ControlKind::ProgressBar: DrawProgress(control, box); break;
    case ControlKind::Link: DrawLink(control, box, state); break;
    case ControlKind::Host:
      ImGui::GetWindowDrawList()->AddRectFilled(box.min, box.max, kWhite);
      break;
  }
  ImGui::EndDisabled();
  ImGui::PopID();
}

// Hidden controls and dialogs are visited too, so their text is noted before they appear. The
// heights must match those that FontOf and DrawTree ask for, and any new kind of text drawn above
// has to be noted here as well.
void NoteTree(Dialog* dialog, DialogFonts& fonts) {
  fonts.Require(dialog->font_height);
  fonts.NoteText(ToUtf8(dialog->title));
  for (const auto& control : dialog->controls) {
    fonts.Require(win::EffectiveFontHeight(*control));
    fonts.NoteText(ToUtf8(control->text));
    fonts.NoteText(ToUtf8(control->hint));
    for (const win::ListItem& item : control->items) fonts.NoteText(ToUtf8(item.text));
    for (const win::ListColumn& column : control->columns) fonts.NoteText(ToUtf8(column.text));
    for (const win::ListRow& row : control->rows) {
      for (const std::wstring& cell : row.cells) fonts.NoteText(ToUtf8(cell));
    }
  }
  for (Dialog* child : dialog->children) NoteTree(child, fonts);
}

// The control under the pointer that has a hint, searched from the top of the drawing order.
DialogControl* HintedControlAt(Dialog* dialog, ImVec2 origin, ImVec2 pointer) {
  // Child dialogs are drawn after their parent's controls, so they are searched first, and both
  // lists run backwards to meet the last drawn first.
  for (auto it = dialog->children.rbegin(); it != dialog->children.rend(); ++it) {
    Dialog* child = *it;
    if (!child->visible) continue;
    const ImVec2 child_origin(origin.x + child->rect.left, origin.y + child->rect.top);
    if (DialogControl* found = HintedControlAt(child, child_origin, pointer)) return found;
  }
  for (auto it = dialog->controls.rbegin(); it != dialog->controls.rend(); ++it) {
    DialogControl& control = **it;
    if (!control.visible || !control.enabled || control.hint.empty()) continue;
    const Box box = ControlBox(control, origin);
    // The right and bottom edges are excluded, so a point on the border of two touching boxes
    // belongs to one of them.
    if (pointer.x >= box.min.x && pointer.x < box.max.x && pointer.y >= box.min.y && pointer.y < box.max.y) {
      return &control;
    }
  }
  return nullptr;
}

// Controls come first, then the child dialogs on top of them. Origins add up on the way down: a
// dialog at x 100 with a child at 10 and a control in it at 5 puts the control at 115.
void DrawTree(Dialog* dialog, ImVec2 origin, DrawState& state) {
  ImFont* font = state.fonts->Get(dialog->font_height);
  if (font) ImGui::PushFont(font);
  for (const auto& control : dialog->controls) DrawControl(*control, origin, state);
  for (Dialog* child : dialog->children) {
    if (!child->visible) continue;
    const ImVec2 child_origin(origin.x + child->rect.left, origin.y + child->rect.top);
    ImGui::PushID(child);
    DrawTree(child, child_origin, state);
    ImGui::PopID();
  }
  if (font) ImGui::PopFont();
}

}  // namespace

void NoteDialogText(Dialog* dialog, DialogFonts& fonts) { NoteTree(dialog, fonts); }

// EndFrame has to wait until the whole tree is drawn; called from within DrawTree it would delete
// the textures of controls not reached yet.
void DrawDialogTree(Dialog* dialog, ImVec2 origin, DrawState& state) {
  DrawTree(dialog, origin, state);
  if (state.textures) state.textures->EndFrame();
}

// Finds the hinted control under the pointer, restarts the clock when that control changes, and
// shows the tooltip once the delay has passed. The search takes the dialog's origin as (0, 0), so
// the tree has to be drawn from there for the boxes to match.
void DrawHint(Dialog* dialog, DrawState& state) {
  const ImGuiIO& io = ImGui::GetIO();
  DialogControl* control = nullptr;
  // A pressed button or an active item counts as no control, which also restarts the delay: after
  // a click the pointer has to wait again.
  if (state.interactive && ImGui::IsMousePosValid() && !ImGui::IsAnyItemActive() && !ImGui::IsAnyMouseDown()) {
    control = HintedControlAt(dialog, ImVec2(0, 0), io.MousePos);
  }
  const auto now = std::chrono::steady_clock::now();
  if (control != state.hovered) {
    state.hovered = control;
    state.hovered_since = now;
  }
  if (!control) return;
  const win::HintSettings settings = win::CurrentHintSettings();
  if (!settings.enabled) return;
  // With a delay of 500 ms the tooltip appears in the first frame at least 500 ms after the
  // pointer reached the control. It is submitted anew in each frame until the control changes.
  if (now - state.hovered_since < std::chrono::milliseconds(settings.delay_ms)) return;
  const std::string hint = ToUtf8(control->hint);
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(1280.0f);
  ImGui::TextUnformatted(hint.c_str(), hint.c_str() + hint.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

}  // namespace platform::imgui
