/*
 * Builds the floor block as two children of a drawer whose origin is the screen point (1280, 50),
 * so the number's anchor at (-38, 24) falls at (1242, 74).
 */
#include "interface/hud/floor_drawer.h"

#include "widget/image_box.h"
#include "widget/image_text.h"

namespace velkor::Interface {

floor_drawer_t::floor_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, std::int32_t floor_number,
                               bool show_now)
    : widgets_drawer_t(std::move(self), core, kStatusDrawOrder),
      frame(std::make_shared<widget::image_box_t>(1105, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 0.0)),
      number(std::make_shared<widget::image_text_t>(6, D3DXVECTOR2(-38.0f, 24.0f), 1.0f, 0.0)),
      floor(floor_number) {
  bone.matrix = graphic::translation_matrix(1280.0f, 50.0f);
  number->set_align(1, 1);
  add_child(frame);
  add_child(number);
  // Both widgets start with opacity 0, so leaving here keeps them invisible and the number unset.
  if (!show_now) return;
  frame->set_alpha(1.0);
  number->set_number(static_cast<std::uint32_t>(floor))->set_alpha(1.0);
}

floor_drawer_t::~floor_drawer_t() = default;

}  // namespace velkor::Interface
