/*
 * Routes an actor's name text and hit points to its footer and lets a handle suspend the gauges of
 * certain kinds. Requests go through ensure_footer, which reuses the footer if its kind still fits
 * and otherwise builds a new one, so a change of marker kind takes effect at the next request.
 * Without a view or core there is no footer and the request is dropped.
 */
#include "interface/footer/actor_footer.h"

#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/footer/footer.h"
#include "interface/footer/footer_lists.h"
#include "interface/view/implement.h"

namespace velkor::Interface {
namespace {

// An actor without an information record counts as having no flags, so footer gives it hit points.
std::uint32_t actor_info_flags(const actor_t& actor) { return actor.info_record ? actor.info_record->flags : 0; }

footer_t* ensure_footer(actor_t& actor) {
  const std::int32_t kind = actor.marker.effective_kind;
  if (actor.footer && actor.footer->kind == kind) return actor.footer.get();
  // The old footer goes first, even if no new one can be made; its text and gauge are not carried
  // over.
  actor.footer.reset();
  if (actor.view == nullptr || actor.view->core == nullptr) return nullptr;
  actor.footer = make_footer(*actor.view->core, actor.weak_from_this().lock(), kind);
  return actor.footer.get();
}

}  // namespace

void footer_text(actor_t& actor, const basic_string_t<char>& text) {
  if (footer_t* bar = ensure_footer(actor)) bar->set_name_text(text);
}

void footer_hp(actor_t& actor, std::int32_t mode, double max_hp, double hp) {
  if (footer_t* bar = ensure_footer(actor)) bar->set_hp(actor_info_flags(actor), mode, max_hp, hp);
}

void footer(actor_t& actor, const basic_string_t<char>& text, std::int32_t mode, double max_hp, double hp) {
  footer_t* bar = ensure_footer(actor);
  if (bar == nullptr) return;
  if ((actor_info_flags(actor) & actor_flag_marker_3) != 0) {
    bar->set_name_text(text);
  } else {
    bar->set_hp(actor_info_flags(actor), mode, max_hp, hp);
  }
}

void hold_footers(implement_t& view, const std::shared_ptr<const void>& handle) {
  // An empty handle would hold nothing, so it marks no footer.
  if (!handle) return;
  footer_handle_list_t& holds = footer_hold_list();
  holds_live_handle(holds);
  holds.push_back(handle);
  for (const auto& [unit, actor] : view.actors) {
    // Marks the footers that exist now; each one finds out by itself, in prepare_content, that the
    // handles are gone.
    if (!actor || !actor->footer || actor->footer->held) continue;
    const std::int32_t kind = actor->marker.effective_kind;
    if (kind == 12 || kind == 13) actor->footer->hold();
  }
}

}  // namespace velkor::Interface
