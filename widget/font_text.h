#pragma once
// A text drawn with a glyph-cache font whose pixel size follows the vertical scale of the
// current transform, aligned around its position, optionally over a shadow or an outline.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/draw.h"
#include "vlib/text/basic_string.h"
#include "widget/widget_base.h"

class D3DFont;
class D3DFont_UserIcon;

namespace velkor::widget {

class font_text_t : public draw::node_t,
                    public writable_position_t<font_text_t>,
                    public writable_align_t<font_text_t>,
                    public writable_color_t<font_text_t> {
 public:
  // What all font texts share: the last transform seen with its decomposition and effective
  // scale, and weak references to the fonts in use by pixel size and family choice.
  struct data_t {
    D3DXMATRIX matrix;
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 translation{0.0f, 0.0f, 0.0f};
    float effective_scale = 1.0f;
    // Pixel size, then family choice, to the regular and bold fonts.
    std::unordered_map<unsigned, std::unordered_map<int, std::pair<std::weak_ptr<D3DFont>, std::weak_ptr<D3DFont>>>>
        fonts;

    data_t();
  };

  font_text_t(unsigned size, const D3DXVECTOR2& position, D3DCOLOR colour, double alpha);
  ~font_text_t() override;

  font_text_t* set_text(const basic_string_t<char>& text);
  font_text_t* set_text(basic_string_t<char>&& text);
  font_text_t* set_text_format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void prepare(const draw::bone_t& context) override;
  void draw(const draw::bone_t& context) override;

  const basic_string_t<char>& text() const { return text_; }
  const std::shared_ptr<D3DFont>& font() const { return font_; }
  unsigned pixel_size() const { return font_size_; }
  const D3DXVECTOR2& offset() const { return offset_; }
  const std::shared_ptr<data_t>& shared() const { return data_; }

  // Set by the owner before the first draw.
  unsigned nominal_size;
  int family = 0;            // 1 Japanese Gothic, 2 display face, else Meiryo
  bool bold = false;
  int outline = 0;           // 0 none, 1 shadow, 2 outline, 3 thick outline
  D3DCOLOR outline_color = 0xFF000000;
  uint32_t flags = 0x10C00;  // the lowest three bits never reach the font
  std::shared_ptr<D3DFont_UserIcon> icons;

 private:
  bool needs_layout() const;
  void update_effective_scale(const draw::bone_t& context);
  bool choose_font();
  void lay_out();
  void draw_text(float x, float y, D3DCOLOR colour);

  basic_string_t<char> text_;
  std::shared_ptr<D3DFont> font_;
  unsigned font_size_ = 0;
  D3DXVECTOR2 offset_{0.0f, 0.0f};
  std::shared_ptr<data_t> data_;
  bool force_ = true;
  uint32_t cached_geometry_;
  uint32_t cached_value_;
};

}  // namespace velkor::widget
