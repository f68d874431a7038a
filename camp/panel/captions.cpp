/*
 * Shows the newest caption group whose owner still lives and puts an earlier one back when that
 * owner goes. Registration and advance() drop expired entries from the end of entries_ and lead to
 * rebuild(), which remakes the band if the line count changed and lays the last group out from
 * right to left. While drawing is prepared, caption_root_t moves the same texts again using their
 * measured widths. With no entry left the panel marks itself as removing and retires, and
 * shared_captions() makes another one on the next request.
 */
#include "camp/panel/captions.h"

#include <algorithm>

#include "camp/panel/base_viewer.h"
#include "camp/panel/panel_constants.h"
#include "camp/system/camp_system.h"
#include "device/graphics/drawing/graphic_matrix.h"
#include "device/text/d3d_font.h"
#include "vlib/math/rounding.h"
#include "widget/font_text.h"
#include "widget/gradation_box.h"
#include "widget/user_icon_sheet.h"

namespace velkor::camp {

namespace {

constexpr float kRootX = 1280.0f;
constexpr float kRootY = 60.0f;
constexpr float kFirstCursorX = -55.0f;
constexpr float kBandLeft = -448.0f;
constexpr D3DCOLOR kBandColour = 0xa0000000;
constexpr D3DCOLOR kBandFade = 0x00000000;
constexpr float kBandLength = 179.2f;
// About a blank of the panel's font: what a widened field keeps free beside its text.
constexpr float kWidenedFieldGap = 6.0f;

// Weak, so this static does not keep a panel alive after its camp lets go of it.
std::weak_ptr<captions_t>& current_captions() {
  static std::weak_ptr<captions_t> current;
  return current;
}

// The text's drawn width in layout units, or none while it has no font.
float drawn_width(const widget::font_text_t& text) {
  const std::shared_ptr<D3DFont>& font = text.font();
  if (!font || text.pixel_size() == 0 || text.nominal_size == 0) return 0.0f;
  const char* begin = text.text().c_str();
  TextSize size;
  font->GetTextExtent(&size, begin, begin + text.text().length(), text.flags & ~7u, nullptr, text.icons.get());
  // Pixels go back to layout units: 120 pixels at pixel size 40 and nominal size 20 make 60.
  return static_cast<float>(size.cx) * static_cast<float>(text.nominal_size) / static_cast<float>(text.pixel_size());
}

}  // namespace

// The captions' root. A text wider than its field would run into its neighbour (a long number
// into its label, a label of a wide font into its number), so once the texts have their fonts
// each line is laid out again with every field at least as wide as its text.
class caption_root_t final : public draw::has_children_t {
 public:
  struct placed_t {
    std::shared_ptr<widget::font_text_t> text;
    float width = 0.0f;
    int32_t alignment = 1;
  };

  caption_root_t() : has_children_t(kCaptionsOrder, 0.0f) { bone.matrix = graphic::translation_matrix(kRootX, kRootY); }

  void prepare_content(const draw::bone_t& own, const draw::bone_t& parent) override {
    has_children_t::prepare_content(own, parent);
    // Runs at each preparation, since drawn_width() gives 0 until a text has its font; until then
    // the fields keep their given widths.
    for (const line_t& line : lines_) fit(line);
  }

  void clear() { lines_.clear(); }
  // Items right to left, as the line lays them out.
  std::vector<placed_t>& new_line(float y) {
    // The returned reference holds until the next new_line(), which may move the vector's storage.
    lines_.push_back(line_t{y, {}});
    return lines_.back().items;
  }

 private:
  struct line_t {
    float y = 0.0f;
    std::vector<placed_t> items;
  };

  static void fit(const line_t& line) {
    float cursor = kFirstCursorX;
    for (const placed_t& item : line.items) {
      const float drawn = drawn_width(*item.text);
      // A first field of 100 with 120 drawn grows to 126, so the next item starts at -181 instead
      // of -155; with 90 drawn it stays 100.
      const float field = drawn > item.width ? drawn + kWidenedFieldGap : item.width;
      float x = cursor;
      if (item.alignment < 0) {
        x = cursor - field;
      } else if (item.alignment == 0) {
        x = cursor - field / 2.0f;
      }
      cursor -= field;
      item.text->set_position(D3DXVECTOR2(x, line.y));
    }
  }

  std::vector<line_t> lines_;
};

std::shared_ptr<captions_t> captions_t::make(system_t& system) {
  auto made = std::make_shared<captions_t>(system);
  system.advancers->insert(made);
  system.owned->attach(made);
  return made;
}

captions_t::captions_t(system_t& system)
    : root_(std::make_shared<caption_root_t>()), icons_(widget::MakeUserIcon(kPanelIconImage)) {
  system.draws->insert(root_);
}

captions_t::~captions_t() = default;

void captions_t::show_text(const string_t& text, std::weak_ptr<void> owner, bool replace) {
  caption_group_t group;
  // Width 1 is enough to keep the item from being skipped as width 0; fit() widens the field
  // later.
  group[0].push_back(caption_item_t{text, 1, 1});
  show_counted(std::move(group), std::move(owner), replace);
}

void captions_t::show_lines(const caption_group_t& group, std::weak_ptr<void> owner, bool replace) {
  show_counted(group, std::move(owner), replace);
}

void captions_t::show_counted(caption_group_t group, std::weak_ptr<void> owner, bool replace) {
  if (replace)
    entries_.clear();
  else
    pop_dead_entries();
  entries_.push_back(entry_t{std::move(group), std::move(owner)});
  rebuild();
}

void captions_t::advance(const inputter::state_t&) {
  const size_t before = entries_.size();
  pop_dead_entries();
  if (entries_.size() != before) rebuild();
}

void captions_t::on_suicide(bool) { removing_ = true; }

// Stops at the first live entry from the end. An expired one beneath it stays, unseen, until it
// becomes the last.
void captions_t::pop_dead_entries() {
  while (!entries_.empty() && entries_.back().owner.expired()) entries_.pop_back();
}

void captions_t::rebuild() {
  texts_.clear();
  root_->clear();
  pop_dead_entries();
  if (entries_.empty()) {
    band_.reset();
    shown_lines_ = 0;
    // Set before suicide() so that shared_captions() no longer hands out this panel, even while
    // something still holds it.
    removing_ = true;
    suicide();
    return;
  }
  const caption_group_t& group = entries_.back().group;
  const int32_t lines = group.empty() ? 1 : group.rbegin()->first + 1;
  if (lines != shown_lines_) remake_band(lines);
  for (const auto& [line, items] : group) lay_out_line(items, first_line_y_ + static_cast<float>(line) * kLineHeight);
}

void captions_t::remake_band(int32_t lines) {
  shown_lines_ = lines;
  // Three lines give h 40, the first line at -20 and a band from -42 to 27; a single line sits at
  // 0 with a band from -22 to 7.
  const float h = static_cast<float>(lines - 1) * kLineHeight;
  first_line_y_ = -h / 2.0f;
  const widget::rect_t rect{kBandLeft, static_cast<float>(round_half_even(-22.1 - h / 2.0)), 0.0f,
                            static_cast<float>(round_half_even(h / 2.0 + 6.8))};
  band_ = std::make_shared<widget::gradation_box_t>(rect, widget::directional_t::left, kBandColour, kBandFade, 1.0,
                                                    kBandLength);
  root_->children.insert(band_);
}

void captions_t::lay_out_line(const std::vector<caption_item_t>& items, float y) {
  std::vector<caption_root_t::placed_t>& placed = root_->new_line(y);
  float cursor = kFirstCursorX;
  // The last item takes the rightmost field. With a label 100 wide at alignment -1 and then a
  // value 100 wide at alignment 1, the value is placed at -55 and the label at -255.
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if (item->width == 0) continue;
    const float width = static_cast<float>(item->width);
    float x = cursor;
    if (item->alignment < 0) {
      x = cursor - width;
      cursor = x;
    } else if (item->alignment == 0) {
      x = cursor - width / 2.0f;
      cursor -= width;
    } else {
      cursor -= width;
    }
    auto text = std::make_shared<widget::font_text_t>(kPanelFontSize, D3DXVECTOR2(x, y), 0xffffffffu, 1.0);
    text->set_align(item->alignment, 1);
    text->outline = kPanelOutline;
    text->icons = icons_;
    text->set_text(item->text);
    root_->children.insert(text);
    placed.push_back(caption_root_t::placed_t{text, width, item->alignment});
    texts_.push_back(std::move(text));
  }
}

std::shared_ptr<captions_i> shared_captions() {
  std::shared_ptr<captions_t> live = current_captions().lock();
  if (live && !live->removing()) return live;
  std::shared_ptr<system_t> system = current_system.lock();
  if (!system) return nullptr;
  live = captions_t::make(*system);
  current_captions() = live;
  return live;
}

}  // namespace velkor::camp
