#pragma once
// A picture layer of the scenario screen: a plane whose own texture is the layer's picture,
// with what the scenario player keeps on it (its animation pages, frame-animation sets, shake
// and scroll state) and a system-memory working copy of the picture that the player draws into
// and that restores the picture after a device reset. The player gives these fields their
// meaning; this class fixes their defaults and ownership.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/graphics/planes/d3d_plane.h"

class D3DTexture;

// One timed command of a layer's page list (a layer command); a value type copied and moved
// with the list. Constructing a command adds its duration to the requested time total.
struct AnimePage {
  AnimePage() = default;
  // The two-float form; a duration of 0 or less gives state 1 and its absolute value.
  AnimePage(int32_t operation, int32_t easing, double duration, float x, float y);
  // The one-int form, linear.
  AnimePage(int32_t operation, int32_t value, double duration);

  // The command's progress 0..1 after `dt` more seconds; a negative dt resets the clock, and
  // the first step after a reset only starts it.
  float Progress(double dt);

  int32_t flags = 0;  // state: bit 0 active, bit 1 barrier
  int32_t type = 0;
  uint32_t value1 = 0;  // float, integer or ARGB colour by type
  uint32_t value2 = 0;
  double duration = 0;
  int32_t ease = 0;
  std::string text;  // label, file or animation name by type
  uint32_t start1 = 0;
  uint32_t start2 = 0;
  int32_t started = 0;
  double elapsed = 0;

 private:
  void Start(double requested);
};
using LayerCommand = AnimePage;

// The durations of every command made since the scenario player last cleared it.
extern double g_RequestedTimeTotal;
// While this answers true every command is finished at once (the scenario's skip flag); the
// scenario side installs it.
extern bool (*g_LayerCommandsSkipping)();

// One step of a frame-animation set: a page switch, a wait or a random pick of animations.
struct FrameAnimeStep {
  int32_t kind = 0;
  int32_t patch = 0;
  double minimum = 0;
  double maximum = 0;
  double duration = 0;
  std::vector<std::string> names;
};
using FrameAnimeSet = std::vector<FrameAnimeStep>;

// A shared handle that owns one counted reference of a texture and releases it with the last
// holder; null stays empty.
std::shared_ptr<D3DTexture> ShareTexture(D3DTexture* texture);

class CLayer : public D3DPlane {
 public:
  // Enters the plane list with a count of 1, as every plane does.
  CLayer() = default;
  ~CLayer() override;

  int32_t captured = 0;  // the picture is a capture of the screen
  std::vector<AnimePage> pages;
  float repeatX = 1.0f, repeatY = 1.0f;  // times the picture repeats across the quad
  float shakeX = 0.0f, shakeY = 0.0f;
  float scrollU = 0.0f, scrollV = 0.0f;  // texture coordinates per second
  double shakeClock = 0.0;
  float basePositionX = 0.0f, basePositionY = 0.0f;  // the position without shake
  bool positionDirty = false;
  int32_t mosaicSize = 0;
  int32_t ruleCoordinates = 0;
  float quadWidth = 0.0f, quadHeight = 0.0f;
  bool pendingCopy = false;
  // A shared picture (one counted reference) copied into the layer's own texture at the next
  // draw; patches paint into it while it is set.
  std::shared_ptr<D3DTexture> copySource;
  std::shared_ptr<D3DTexture> workTexture;  // system memory; the player draws into it
  bool uploadFailed = false;
  std::map<std::string, FrameAnimeSet> animeSets;
  std::string animeName;  // the frame-animation set that plays
  int32_t animeIndex = -1;
  double animeElapsed = 0.0;
  int32_t standSlot = 0;
  float baseScale = 1.0f;
};
