/*
 * Keeps one set of replaceable functions through which the effect test asks for the cursor and the
 * input devices. The set is built from the defaults on first use and shared by all callers.
 * set_eff_test_links exchanges single members, restore_default_eff_test_links the whole set, and
 * eff_test_links hands out a reference that sees later changes.
 */
#include "scene3d/brannit/eff_test_links.h"

#include <utility>

#include "device/input/input_application.h"
#include "platform/win/cursor.h"
#include "vlib/links_record.h"

namespace brannit {
namespace {

eff_test_links_t eff_test_default_links() {
  eff_test_links_t links;
  links.requested_cursor = [] { return 0; };
  links.screen_cursor = [](platform::win::POINT* point) { return platform::win::GetCursorPos(point); };
  links.has_keyboard = [] {
    // The input object is looked up at each call, so it may be created later; without one the
    // answer is no.
    const DIApplication* input = DIApplication::Instance();
    return input != nullptr && input->has_keyboard();
  };
  links.has_mouse = [] {
    const DIApplication* input = DIApplication::Instance();
    return input != nullptr && input->has_mouse();
  };
  links.has_pad = [] {
    const DIApplication* input = DIApplication::Instance();
    return input != nullptr && input->has_pad_device();
  };
  return links;
}

eff_test_links_t& installed_eff_test_links() {
  static eff_test_links_t links = eff_test_default_links();
  return links;
}

}  // namespace

void set_eff_test_links(eff_test_links_t replacement) {
  eff_test_links_t& current = installed_eff_test_links();
  // Copied before anything is replaced, so that each old function is at hand when its replacement
  // is empty.
  eff_test_links_t kept = current;
  links_record::Installer install("eff_test_links_t");
  install("requested_cursor", current.requested_cursor, replacement.requested_cursor,
          std::move(kept.requested_cursor));
  install("screen_cursor", current.screen_cursor, replacement.screen_cursor, std::move(kept.screen_cursor));
  install("has_keyboard", current.has_keyboard, replacement.has_keyboard, std::move(kept.has_keyboard));
  install("has_mouse", current.has_mouse, replacement.has_mouse, std::move(kept.has_mouse));
  install("has_pad", current.has_pad, replacement.has_pad, std::move(kept.has_pad));
}
// A sixth function in the struct stops the build until the count here is raised, a reminder to
// install it too.
static_assert(sizeof(eff_test_links_t) == 5 * sizeof(std::function<void()>), "every member is installed above");

void restore_default_eff_test_links() { installed_eff_test_links() = eff_test_default_links(); }

eff_test_links_t device_eff_test_links() { return eff_test_default_links(); }

const eff_test_links_t& eff_test_links() { return installed_eff_test_links(); }

}  // namespace brannit
