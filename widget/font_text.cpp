/*
 * Draws text with a font made for its on-screen pixel size instead of stretching glyphs. prepare()
 * derives the effective scale from the transform, picks a font of that size and measures the text
 * again only if something it depends on changed. draw() catches up on a missed layout, moves the
 * position through the transform and draws the outline pass before the text itself. Live texts
 * share the last decomposed matrix and a table of weak font references, so texts of equal size and
 * style use one font.
 */
#include "widget/font_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <mutex>

#include "device/graphics/drawing/graphic_device.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "device/graphics/drawing/graphic_state_guards.h"
#include "device/text/d3d_font.h"
#include "device/text/user_icon.h"
#include "menu2/menu_font.h"
#include "scene/node/matrix_decompose.h"
#include "vlib/math/rounding.h"
#include "widget/outline_tables.h"
#include "widget/widget_draw.h"

namespace velkor::widget {

namespace {

constexpr uint32_t kFontFlagMask = ~uint32_t{7};
constexpr uint32_t kOutlinePassFlags = 0x300;
constexpr size_t kFormatBuffer = 4096;

// One shared state while any font text lives.
std::shared_ptr<font_text_t::data_t> shared_data() {
  static std::mutex lock;
  // Weak, so the state goes away with its last owner; the lock keeps two first callers from each
  // making their own.
  static std::weak_ptr<font_text_t::data_t> current;
  std::lock_guard<std::mutex> guard(lock);
  std::shared_ptr<font_text_t::data_t> data = current.lock();
  if (!data) {
    data = std::make_shared<font_text_t::data_t>();
    current = data;
  }
  return data;
}

// Choice 1 stays 1, 2 becomes 3, and anything else, the default 0 included, becomes 2.
int family_of_choice(int choice) {
  if (choice == 1) return 1;
  if (choice == 2) return 3;
  return 2;
}

// The vertex format in force, put back at the end of the scope.
class saved_fvf_t {
 public:
  saved_fvf_t() {
    // Without a device or after a failed read, saved_ stays false and the destructor leaves the
    // format alone.
    if (IDirect3DDevice9Ex* device = graphic::current_device()) saved_ = SUCCEEDED(device->GetFVF(&fvf_));
  }
  ~saved_fvf_t() {
    IDirect3DDevice9Ex* device = graphic::current_device();
    if (saved_ && device != nullptr) device->SetFVF(fvf_);
  }
  saved_fvf_t(const saved_fvf_t&) = delete;
  saved_fvf_t& operator=(const saved_fvf_t&) = delete;

 private:
  uint32_t fvf_ = 0;
  bool saved_ = false;
};

// The font's icon sheet replaced for the scope.
class icon_sheet_scope_t {
 public:
  // The old sheet is copied in the initializer list, before the body replaces it. Only a reference
  // to the font is kept, so the font must outlive the scope.
  icon_sheet_scope_t(D3DFont& font, const std::shared_ptr<D3DFont_UserIcon>& sheet)
      : font_(font), saved_(font.iconSheet) {
    font.iconSheet = sheet;
  }
  ~icon_sheet_scope_t() { font_.iconSheet = std::move(saved_); }
  icon_sheet_scope_t(const icon_sheet_scope_t&) = delete;
  icon_sheet_scope_t& operator=(const icon_sheet_scope_t&) = delete;

 private:
  D3DFont& font_;
  std::shared_ptr<D3DFont_UserIcon> saved_;
};

}  // namespace

// The identity matrix agrees with the default scale, rotation and effective scale, so the cache is
// consistent before its first use.
font_text_t::data_t::data_t() { D3DXMatrixIdentity(&matrix); }

// The cached revisions start one behind the current ones, so the first prepare() has to lay out.
font_text_t::font_text_t(unsigned size, const D3DXVECTOR2& position, D3DCOLOR colour, double alpha)
    : nominal_size(size),
      data_(shared_data()),
      cached_geometry_(geometry_revision - 1),
      cached_value_(value_revision - 1) {
  position_ = position;
  color_ = colour;
  alpha_ = alpha;
}

font_text_t::~font_text_t() = default;

font_text_t* font_text_t::set_text(const basic_string_t<char>& text) {
  // Compares views because the string's own equality stops at a zero byte. Equal text leaves the
  // revision, and so the layout, untouched.
  if (text_.view() != text.view()) {
    text_ = text;
    ++value_revision;
  }
  return this;
}

font_text_t* font_text_t::set_text(basic_string_t<char>&& text) {
  if (text_.view() != text.view()) {
    text_ = std::move(text);
    ++value_revision;
  }
  return this;
}

font_text_t* font_text_t::set_text_format(const char* format, ...) {
  char buffer[kFormatBuffer];
  va_list args;
  va_start(args, format);
  // Longer output is cut to 4095 bytes plus the terminating zero.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return set_text(basic_string_t<char>(buffer));
}

bool font_text_t::needs_layout() const {
  return force_ || cached_geometry_ != geometry_revision || cached_value_ != value_revision;
}

void font_text_t::update_effective_scale(const draw::bone_t& context) {
  const graphic::matrix_handle_t matrix = context.matrix ? context.matrix : graphic::identity_matrix();
  data_t& data = *data_;
  // The cache is shared: texts under one matrix decompose it once, while a text under a different
  // matrix overwrites it for all.
  if (!force_ && *matrix == data.matrix) return;
  data.matrix = *matrix;
  force_ = false;
  data.effective_scale = 1.0f;
  // On failure the scale stays 1, and the matrix is already stored, so the same matrix is not
  // tried again unless forced.
  if (!graphic::decompose(matrix, &data.scale, &data.rotation, &data.translation)) return;
  D3DXQuaternionNormalize(&data.rotation, &data.rotation);
  const D3DXQUATERNION& q = data.rotation;
  if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f) {
    data.effective_scale = data.scale.y;
    return;
  }
  // Under rotation the scale vector is turned by the inverse rotation, and its y part becomes the
  // vertical scale.
  D3DXQUATERNION inverse;
  D3DXQuaternionInverse(&inverse, &q);
  D3DXMATRIX rotation;
  D3DXMatrixRotationQuaternion(&rotation, &inverse);
  D3DXVECTOR3 turned;
  D3DXVec3TransformCoord(&turned, &data.scale, &rotation);
  data.effective_scale = turned.y;
}

bool font_text_t::choose_font() {
  // Nominal size 15 at scale 1.5 wants 22.5, which rounds to the even 22. A NaN fails both
  // comparisons below and leaves size 1.
  const double wanted = round_half_even(static_cast<double>(nominal_size) * data_->effective_scale);
  unsigned size = 1;
  // A flipped, vanishing or absurd scale still asks for a font of a size that exists.
  if (wanted >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    size = std::numeric_limits<int32_t>::max();
  } else if (wanted >= 1.0) {
    size = static_cast<unsigned>(wanted);
  }
  // Only the size is compared, so a later change of family or bold goes unnoticed until the size
  // changes too. A missing font is tried again on each call.
  if (font_ && font_size_ == size) return false;
  font_.reset();
  font_size_ = size;
  auto& slots = data_->fonts[size][family];
  std::weak_ptr<D3DFont>& slot = bold ? slots.second : slots.first;
  // The table does not keep fonts alive; an expired or new slot is filled with a fresh font below.
  font_ = slot.lock();
  if (!font_) {
    menu2::SFontRequest request{};
    request.height = static_cast<int>(size);
    request.family = family_of_choice(family);
    request.bold = bold;
    request.first_set = 1;
    request.texture_size = graphic::content_scale() < 1.35 ? 512 : 1024;
    request.vertical_adjust = std::numeric_limits<float>::quiet_NaN();
    request.extra_flags = 0;
    font_ = menu2::CreateMenuFont(request);
    slot = font_;
  }
  return true;
}

void font_text_t::lay_out() {
  // Recorded even without a font, so draw() does not keep calling prepare() for that reason alone.
  cached_geometry_ = geometry_revision;
  cached_value_ = value_revision;
  offset_ = D3DXVECTOR2(0.0f, 0.0f);
  if (!font_) return;
  TextSize size;
  {
    // Measures with the same sheet that draw() puts in place, so icons count alike in both.
    const icon_sheet_scope_t sheet(*font_, icons);
    font_->GetTextExtent(&size, text_.c_str(), text_.c_str() + text_.length(), flags & kFontFlagMask,
                         nullptr, icons.get());
  }
  const float w = static_cast<float>(size.cx);
  const float h = static_cast<float>(size.cy);
  float x = 0.0f;
  // For a width of 100, alignment 0 shifts by -50, -1 by nothing and other values by -100.
  if (align_.horizontal == 0) {
    x = -w / 2;
  } else if (align_.horizontal != -1) {
    x = -w;
  }
  const float s = static_cast<float>(font_size_) * 0.25f;
  float y;
  // With font size 20 and height 40, s is 5 and the shifts are -5, -16.25, -25 and -30 in case
  // order, before rounding.
  switch (align_.vertical) {
    case -1: y = -s; break;
    case 0: y = -(s + h * 0.625f * 0.45f); break;
    case 1: y = -(h * 0.625f * 0.8f + s); break;
    default: y = -(h * 0.625f + s); break;
  }
  offset_ = D3DXVECTOR2(round_half_even(x), round_half_even(y));
}

void font_text_t::prepare(const draw::bone_t& context) {
  // Read first, because update_effective_scale clears force_.
  const bool forced = force_;
  update_effective_scale(context);
  const bool changed = choose_font();
  if (forced || changed || cached_geometry_ != geometry_revision || cached_value_ != value_revision) lay_out();
}

void font_text_t::draw(const draw::bone_t& context) {
  // A changed transform alone is not noticed here; the font size follows it only through a
  // prepare() call.
  if (needs_layout()) prepare(context);
  const D3DCOLOR colour = detail::drawn_colour(color_, alpha_ * context.alpha);
  if (!detail::shows(colour) || !font_) return;
  const graphic::texture_guard_t texture;
  const saved_fvf_t format;
  const icon_sheet_scope_t sheet(*font_, icons);
  D3DXVECTOR2 at = position_;
  if (!detail::has_no_transform(context)) D3DXVec2TransformCoord(&at, &position_, context.matrix.get());
  // The offset is added after the transform because it was measured with the already scaled font.
  // Rounding puts the text on whole pixels.
  draw_text(round_half_even(at.x + offset_.x), round_half_even(at.y + offset_.y), colour);
}

void font_text_t::draw_text(float x, float y, D3DCOLOR colour) {
  const uint32_t a = colour >> 24;
  if (text_.length() == 0 || a == 0) return;
  D3DFont& font = *font_;
  // The font may be shared with other texts, so the state that drawing can alter is put back at
  // the end.
  const uint32_t saved_flags = font.flags;
  const D3DCOLOR saved_default = font.defaultColor;
  const D3DCOLOR saved_pending = font.pendingColor;
  const D3DCOLOR saved_current = font.currentColor;
  const char* begin = text_.c_str();
  const char* end = begin + text_.length();
  const uint32_t text_flags = flags & kFontFlagMask;
  D3DCOLOR pending = 0;
  D3DCOLOR current = 0;
  if (outline != 0 && (outline_color >> 24) != 0) {
    if (const outline_set_t* set = outline_set(outline, font_size_)) {
      const int o = outline_alpha(static_cast<int>(a), *set);
      if (o > 0) {
        const std::vector<D3DXVECTOR2>& offsets = scaled_outline_offsets(*set, font_size_);
        // The alpha of outline_color only switches the pass on; the drawn alpha comes from the
        // text's. With o = 128, 0xFF000000 becomes 0x80000000.
        const D3DCOLOR shade = (outline_color & 0x00FFFFFFu) | (static_cast<uint32_t>(o) << 24);
        pending = 0;
        // The points are passed as a flat run of floats with the count in points, so offsets must
        // not be empty.
        font.Draw(x, y, &offsets.front().x, static_cast<int>(offsets.size()), begin, end, nullptr,
                  text_flags | kOutlinePassFlags, shade, &pending, &current, icons.get());
      }
    }
  }
  const float origin[2] = {0.0f, 0.0f};
  // Cleared again so that nothing pending from the outline pass carries into the text, which is
  // drawn last and lies on top.
  pending = 0;
  font.Draw(x, y, origin, 1, begin, end, nullptr, text_flags, colour, &pending, &current, icons.get());
  font.flags = saved_flags;
  font.defaultColor = saved_default;
  font.pendingColor = saved_pending;
  font.currentColor = saved_current;
}

}  // namespace velkor::widget
