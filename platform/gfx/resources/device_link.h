#pragma once
// What a device's textures and surfaces know of their device: whether it still exists, and where
// the OpenGL names of resources released on any thread wait until the device's own thread
// deletes them. The device forgets itself here when it goes; its resources then fail their calls.
#include <GL/glcorearb.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace platform::gfx {

class GlDevice;

struct DeviceLink {
  std::mutex mutex;
  // Set by the device when it is made, before any resource has the link, and cleared under the
  // mutex when it goes. A draw on the device reads it without the lock to tell its own resources
  // from others': while it draws, its own pointer cannot be cleared, and a link cleared once is
  // never set again.
  std::atomic<GlDevice*> device{nullptr};
  std::vector<GLuint> deadTextures;
  std::vector<GLuint> deadRenderbuffers;
  // Set with either list made non-empty, under the mutex; read without it by the device's
  // thread, which takes the lock only when something died. A death it misses is found next time.
  std::atomic<bool> namesDied{false};

  bool alive() {
    std::lock_guard<std::mutex> lock(mutex);
    return device != nullptr;
  }
};

}  // namespace platform::gfx
