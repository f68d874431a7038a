/*
 * Holds the one program-wide camera direction callback, empty until a source is installed.
 */
#include "effect/model/billboard_camera.h"

#include <utility>

namespace efEffect {
namespace {

// Built on first use, so a static initializer elsewhere may already install a source.
camera_direction_source_t& InstalledCameraDirection() {
  static camera_direction_source_t source;
  return source;
}

}  // namespace

void set_billboard_camera_direction_source(camera_direction_source_t source) {
  InstalledCameraDirection() = std::move(source);
}

const camera_direction_source_t& billboard_camera_direction_source() { return InstalledCameraDirection(); }

}  // namespace efEffect
