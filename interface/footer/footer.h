#pragma once
// The footer bar: the small label on the floor under a battle actor, a health gauge in a frame
// with the hit points as a number, or a line of text such as a name. It follows the actor's
// figure on the screen, takes its opacity and hides while the figure is behind the camera.
// Whether its parts show at all is decided each frame by one input node per core (the
// "BtlTextVisible" setting, the skip binding and the show list) and by the hold list.
#include <cstdint>
#include <memory>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "scene/node/draw.h"
#include "vlib/text/basic_string.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

class actor_t;
class footer_drawer_t;
class footer_input_t;

class footer_t : public draw::has_children_t {
 public:
  struct slot_t {
    bool shown = false;
    // The input the slot follows; null for a slot that always shows.
    footer_input_t* input = nullptr;
    // Bit 5 of the display flags as last seen.
    bool blind = false;
    std::shared_ptr<footer_drawer_t> drawer;
  };

  footer_t(core::core_t& core, const std::shared_ptr<actor_t>& actor, std::int32_t kind);
  ~footer_t();

  void set_text(const basic_string_t<char>& text, bool small, D3DCOLOR colour);
  void set_name_text(const basic_string_t<char>& text);
  // `info_flags` are the unit information flags: with bit 4 the footer shows no hit points.
  void set_hp(std::uint32_t info_flags, std::int32_t mode, double max_hp, double hp);
  // The gauge goes until the hold list has no live handle.
  void hold();

  void prepare_content(const draw::bone_t& own, const draw::bone_t& parent) override;

  std::weak_ptr<actor_t> actor;
  const std::int32_t* flags_ref;
  std::int32_t kind;
  // Kinds 6 to 13 hang below the ground point and show both parts from the start.
  bool below;
  // Kinds 6 to 11 also write the hit points as a number.
  bool hp_text;
  // Kind 2 also follows bit 5 of the display flags.
  bool kind2;
  std::int32_t screen_x = 0;
  std::int32_t screen_y = 0;
  std::shared_ptr<footer_input_t> input;
  slot_t text_part;
  slot_t hp_part;
  bool held = false;
  core::core_t* core;

 private:
  // Brings the slot's drawer up to date; true when it has widgets.
  bool update_slot(slot_t& slot, bool hidden);
  // Follows the actor's figure; false when the footer has nothing to follow.
  void follow_actor();
};

// A new footer of `kind` for the actor, entered into the core's draw container.
std::shared_ptr<footer_t> make_footer(core::core_t& core, const std::shared_ptr<actor_t>& actor, std::int32_t kind);

}  // namespace velkor::Interface
