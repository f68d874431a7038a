/*
 * Keeps the one process-wide set of callbacks through which battle code reaches the shell and the
 * save engine. Start-up passes them in, each is installed together with a fallback, and battle
 * code reads the set through a const reference.
 */
#include "battle_records/battle_links.h"

#include <utility>

#include "vlib/links_record.h"
namespace velkor::battle {

namespace {

// Until the install has run the members are empty, and calling an empty std::function throws.
battle_links_t& installed_links() {
  static battle_links_t links;
  return links;
}

}  // namespace

void install_battle_links(battle_links_t links) {
  links_record::Installer install("battle_links_t");
  battle_links_t& to = installed_links();
  install("skip_always", to.skip_always, links.skip_always, std::function<bool()>([] { return false; }));
  install("exclamation", to.exclamation, links.exclamation, std::function<bool()>([] { return false; }));
  install("text_visible", to.text_visible, links.text_visible, std::function<bool()>([] { return true; }));
  install("save_game", to.save_game, links.save_game,
          std::function<int(const char*, const char*, bool, bool, int)>(
              [](const char*, const char*, bool, bool, int) { return 0; }));
  install("request_save_snapshot", to.request_save_snapshot, links.request_save_snapshot,
          std::function<void()>([] {}));
  install("saved_label", to.saved_label, links.saved_label, std::function<std::string()>([] { return std::string(); }));
  install("visible_rect", to.visible_rect, links.visible_rect,
          std::function<window_rect_t()>([] { return window_rect_t{}; }));
}
// An eighth member breaks the build here until it gets its own install line and the count is
// raised.
static_assert(sizeof(battle_links_t) == 7 * sizeof(std::function<void()>), "every member is installed above");

const battle_links_t& battle_links() { return installed_links(); }

}  // namespace velkor::battle
