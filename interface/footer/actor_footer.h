#pragma once
// The footer requests of an actor: each makes sure the actor has a footer for its present
// effective kind (a footer of another kind is replaced) and then sets its text or hit points.
#include <cstdint>
#include <memory>

#include "vlib/text/basic_string.h"

namespace velkor::Interface {

class actor_t;
class implement_t;

void footer_text(actor_t& actor, const basic_string_t<char>& text);
void footer_hp(actor_t& actor, std::int32_t mode, double max_hp, double hp);
// The text for units whose information has bit 4 set, the hit points otherwise.
void footer(actor_t& actor, const basic_string_t<char>& text, std::int32_t mode, double max_hp, double hp);

// While the handle lives, the footers of kinds 12 and 13 show no gauge.
void hold_footers(implement_t& view, const std::shared_ptr<const void>& handle);

}  // namespace velkor::Interface
