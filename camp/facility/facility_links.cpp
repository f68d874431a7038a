/*
 * Keeps one shared set of callbacks, built with defaults on first use, so that readers can call
 * all three before any are installed.
 */
#include "camp/facility/facility_links.h"

namespace velkor::camp {

namespace {

facility_links_t& links() {
  static facility_links_t installed{[] { return false; }, [] { return false; }, [] { return 2; }};
  return installed;
}

}  // namespace

void set_facility_links(facility_links_t links_given) {
  // Empty members are skipped, so a partial set leaves the other callbacks in place.
  if (links_given.save_allowed) links().save_allowed = std::move(links_given.save_allowed);
  if (links_given.load_allowed) links().load_allowed = std::move(links_given.load_allowed);
  if (links_given.sort_mode) links().sort_mode = std::move(links_given.sort_mode);
}

const facility_links_t& facility_links() { return links(); }

}  // namespace velkor::camp
