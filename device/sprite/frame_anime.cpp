/*
 * Plays picture-switching animations on a layer and paints their difference pictures.
 * PlayLayerAnime chooses a set and rewinds its clock; StepFrameAnime advances that clock, finds
 * the step under it and passes a patch step to ApplyPreloadedPatch, or a random step back to
 * PlayLayerAnime. A paint runs under the device lock with a marker file on disk.
 */
#include "device/sprite/frame_anime.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/application/device_lock.h"
#include "device/sprite/texture_patches.h"
#include "platform/codepage/codepage.h"
#include "vlib/random/random_between.h"
#include "vlib/random/random_engine.h"
#include "vlib/files/resource_names.h"

bool (*g_LimitDifferenceCG)() = nullptr;

namespace {

std::string MarkerPath() { return platform::codepage::wide_to_utf8(GetResourcePathW(0, L"LimitDifferenceCGCheck.dat")); }

}  // namespace

bool LimitDifferenceCGOn() { return g_LimitDifferenceCG && g_LimitDifferenceCG(); }

bool DifferenceCGLimited(int32_t x, int32_t y) { return LimitDifferenceCGOn() && (x >= 512 || y >= 512); }

DifferenceCGMarker::DifferenceCGMarker() {
  const std::string path = MarkerPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  const unsigned char one[4] = {1, 0, 0, 0};
  std::fwrite(one, 1, sizeof one, file);
  std::fflush(file);
  // Forces the marker to disk before the paint starts, so that it outlasts a crash during it.
  fsync(fileno(file));
  std::fclose(file);
}

DifferenceCGMarker::~DifferenceCGMarker() {
  sched_yield();
  std::remove(MarkerPath().c_str());
}

D3DTexture* LayerPatchTarget(CLayer& plane) { return plane.copySource ? plane.copySource.get() : plane.texture; }

void ApplyPreloadedPatch(CLayer& plane, int32_t number) {
  D3DTexture* target = LayerPatchTarget(plane);
  if (!target || number < 0) return;
  platform::win::RECT rect{};
  {
    // Held only to check the number and copy the corner, so the limit can turn a patch down before
    // a marker is written.
    DeviceLockGuard lock(g_DeviceLock);
    if (static_cast<size_t>(number) >= target->pieces.size()) return;
    rect = target->pieces[static_cast<size_t>(number)].rect;
  }
  if (DifferenceCGLimited(rect.left, rect.top)) return;
  // Declared before the lock, so destroyed after it: the file goes once the paint has ended and
  // the lock is released.
  DifferenceCGMarker marker;
  EvictManagedResources();
  DeviceLockGuard lock(g_DeviceLock);
  const D3DTexturePiece& piece = target->pieces[static_cast<size_t>(number)];
  if (SUCCEEDED(ApplyTexturePatch(target, piece.bytes.data(), piece.bytes.size, piece.rect)) &&
      target == plane.copySource.get()) {
    plane.pendingCopy = true;
  }
}

void PlayLayerAnime(CLayer& plane, const char* name) {
  plane.animeName = name ? name : "";
  // -1 matches no step, so the first patch is painted even when the new set starts on the same
  // index.
  plane.animeIndex = -1;
  plane.animeElapsed = 0.0;
  for (FrameAnimeStep& step : plane.animeSets[plane.animeName]) {
    if (step.kind == 1) step.duration = velkor::RandomBetween(step.minimum, step.maximum);
  }
}

void StepFrameAnime(CLayer& plane, double dt) {
  if (plane.animeName.empty()) return;
  const FrameAnimeSet& set = plane.animeSets[plane.animeName];
  double total = 0.0;
  for (const FrameAnimeStep& step : set) total += step.duration;
  plane.animeElapsed = std::min(total, plane.animeElapsed + dt);
  double end = 0.0;
  for (size_t i = 0; i < set.size(); ++i) {
    end += set[i].duration;
    // With steps of 0.1, 0.1 and 0.5 s, a clock at 0.3 is past the ends 0.1 and 0.2 and lands on
    // index 2; steps jumped over by a long frame are not painted.
    if (plane.animeElapsed > end) continue;
    const FrameAnimeStep& step = set[i];
    if (step.kind == 0) {
      if (plane.animeIndex != static_cast<int32_t>(i)) {
        plane.animeIndex = static_cast<int32_t>(i);
        ApplyPreloadedPatch(plane, step.patch);
      }
    } else if (step.kind == 2) {
      if (step.names.empty()) return;
      const int32_t r = velkor::draw_uniform_int({0, 2147483647});
      const std::string next = step.names[static_cast<size_t>(r) % step.names.size()];
      // The picked set only starts here; the next call shows its first step.
      PlayLayerAnime(plane, next.c_str());
    } else {
      plane.animeIndex = static_cast<int32_t>(i);
    }
    return;
  }
}
