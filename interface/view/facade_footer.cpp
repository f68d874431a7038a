// The footer commands: a unit's or floor object's own label or hit points, a given label, and
// a computer-controlled unit's status: its hit points (the alternate bar while it shows its
// sense aura) and the sense aura's end when it shows none.
#include <optional>

#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "interface/aura/aura_switch.h"
#include "interface/command/callback.h"
#include "interface/footer/actor_footer.h"
#include "interface/view/view_facade.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {
namespace {

// Requests arrive from battle code and become commands that touch the actor only when they are
// reached. Commands given a label or hit points carry copies of those arguments in their lambdas.
// The overload of footer_text without a label is different: it reads the battle through
// footer_source while the command is being built and carries that snapshot. Where that lookup
// finds nothing, the caller still gets a command to chain on.
constexpr std::int32_t kStatusAuraKind = 2;

struct footer_source_t {
  basic_string_t<char> text;
  double max_hp = 0.0;
  double hp = 0.0;
};

// Units are looked up by key first, then the floor objects are scanned one by one, so a serial
// present in both yields the unit. A null pointer under a matching key counts as no unit and the
// scan goes on. Floor objects fill in the text only, which leaves both hit point fields at 0.0.
std::optional<footer_source_t> footer_source(const battle::system_t* system, std::int32_t serial) {
  if (system == nullptr) return std::nullopt;
  if (const auto unit = system->units.find(serial); unit != system->units.end() && unit->second) {
    return footer_source_t{unit->second->get_display_name(), unit->second->get_max_hp(), unit->second->get_hp()};
  }
  for (const auto& entry : system->lowers.entries) {
    if (entry.object && entry.object->serial == serial) return footer_source_t{entry.object->get_display_name()};
  }
  return std::nullopt;
}

}  // namespace

interface_t::command_t view_facade_t::footer_text(where_t& where, std::int32_t serial) {
  // Name and hit points are read here, not in the lambda, so damage dealt between this call and
  // the command's turn does not change what it shows.
  std::optional<footer_source_t> source = footer_source(view->display, serial);
  if (!source) return finished_dummy(where);
  return where.push(make_actor_moment(view, serial, [shown = std::move(*source)](actor_t& actor) {
    Interface::footer(actor, shown.text, 0, shown.max_hp, shown.hp);
  }));
}

interface_t::command_t view_facade_t::footer_text(where_t& where, std::int32_t serial, const std::string& text) {
  return actor_moment(where, serial, [label = basic_string_t<char>(text.c_str())](actor_t& actor) {
    Interface::footer_text(actor, label);
  });
}

interface_t::command_t view_facade_t::footer_hp(where_t& where, std::int32_t serial, std::int32_t mode, double max_hp,
                                                double hp) {
  return actor_moment(where, serial,
                      [mode, max_hp, hp](actor_t& actor) { Interface::footer_hp(actor, mode, max_hp, hp); });
}

interface_t::command_t view_facade_t::footer(where_t& where, std::int32_t serial, const std::string& text,
                                             std::int32_t mode, double max_hp, double hp) {
  return actor_moment(where, serial, [label = basic_string_t<char>(text.c_str()), mode, max_hp, hp](actor_t& actor) {
    Interface::footer(actor, label, mode, max_hp, hp);
  });
}

interface_t::command_t view_facade_t::npc_status_command(where_t& where, std::int32_t serial, bool aura, double hp,
                                                         double max_hp) {
  return where.push(
      make_actor_moment(view, serial, [core = view->core, aura, hp, max_hp](actor_t& actor) {
        // Hit points come before the maximum in this command, but footer_hp takes the maximum
        // first. With aura false, hp 12 and max_hp 40, the aura of kind 2 is switched off and
        // footer_hp gets mode 0, 40, 12; with aura true, the aura is left alone and the mode is 1.
        if (!aura) set_aura(actor, core, {kStatusAuraKind, 1.0f, 1.0f}, false);
        Interface::footer_hp(actor, aura ? 1 : 0, max_hp, hp);
      }));
}

}  // namespace velkor::Interface
