/*
 * Hands out the input tables through two replaceable functions kept in one static object.
 * set_capture_links fills both, taking the device layer's version for each empty member, and
 * capture_links does this itself when nothing was installed before its first use.
 */
#include "camp/options/capture_tables.h"

#include <algorithm>

#include "device/input/input_application.h"

namespace velkor::camp {
namespace {

capture_tables_t read_device_tables() {
  capture_tables_t tables;
  const DIApplication* input = DIApplication::Instance();
  // Without an input application the tables stay zero, so nothing reads as held.
  if (input == nullptr) return tables;
  const InputSnapshot& snapshot = input->snapshot();
  tables.keys = snapshot.keys;
  tables.previous_keys = snapshot.previous_keys;
  std::copy_n(snapshot.pad.joystick.buttons.begin(), tables.buttons.size(), tables.buttons.begin());
  std::copy_n(snapshot.previous_pad.joystick.buttons.begin(), tables.previous_buttons.size(),
              tables.previous_buttons.begin());
  return tables;
}

capture_links_t& installed_capture_links() {
  static capture_links_t installed;
  return installed;
}

}  // namespace

void set_capture_links(capture_links_t given) {
  installed_capture_links().read = given.read ? std::move(given.read) : read_device_tables;
  installed_capture_links().sync = given.sync ? std::move(given.sync) : [] { DIApplication::SyncKeyState(false); };
}

const capture_links_t& capture_links() {
  // set_capture_links always leaves read filled, so this default installation happens once at
  // most.
  if (!installed_capture_links().read) set_capture_links({});
  return installed_capture_links();
}

}  // namespace velkor::camp
