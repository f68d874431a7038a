#pragma once
// articulated::CArticulated: one 2D figure played from SpriteStudio project data. Figures are
// always owned through std::shared_ptr; they hand themselves to their handlers.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "model/articulated/blend_mode_filter.h"
#include "model/articulated/camera_state.h"
#include "model/articulated/figure_placement.h"
#include "model/articulated/figure_pose.h"
#include "model/articulated/ss_project.h"

namespace articulated {

class CRenderPreprocess;

struct SAnimeRef {
  const SsAnimePack* pack = nullptr;
  const SsAnimation* animation = nullptr;
};

class CArticulated : public std::enable_shared_from_this<CArticulated> {
  struct Key {};

 public:
  // (the figure, the frame time) for the update handler; (the figure, the time past the end)
  // for the end handler.
  using Handler = std::function<void(const std::shared_ptr<CArticulated>&, double)>;

  // Empty, after a log line, for an empty path or a project that does not load.
  static std::shared_ptr<CArticulated> Create(const char* path);

  explicit CArticulated(Key) {}
  virtual ~CArticulated() = default;
  CArticulated(const CArticulated&) = delete;
  CArticulated& operator=(const CArticulated&) = delete;

  // "pack:animation", or a bare animation name looked for in the current pack first.
  SAnimeRef FindAnimation(const std::string& name) const;
  SAnimeRef FindPackAnimation(const std::string& pack_name, const std::string& animation_name) const;

  bool SetAnimation(SAnimeRef ref, bool loop, double start);
  void Update(double dt);
  void Stop() { playing_ = false; }

  double Time() const { return time_; }
  bool IsLooping() const { return looping_; }
  bool IsPlaying() const { return playing_; }
  SAnimeRef CurrentAnimation() const { return current_; }
  int CurrentFrame() const { return currentFrame_; }

  void SetUpdateHandler(Handler handler) { updateHandler_ = std::move(handler); }
  void SetEndHandler(Handler handler) { endHandler_ = std::move(handler); }

  void SetVisible(bool visible);
  bool SetWorldPosition(float x, float y, float z);
  bool SetWorldSize(float x, float y);
  void SetRotation(float radians);
  void SetRotationPivot(float factor);
  void SetFlip(bool horizontal);
  void SetColor(uint32_t argb);
  void SetGroundHeight(float height);

  // The pose, the figure matrix and the screen vertices, each when it is out of date. The
  // camera (or none, for a figure placed on the screen) is the one the figure is placed with.
  void Prepare(const SCameraState* camera);
  // The screen rectangle of the normal parts that pass the filter; the figure's screen position
  // when it is hidden or lies outside the depth range. Without a camera, a figure in world
  // placement is placed with the device's camera as it is now.
  SFigureBounds GetBounds(const SCameraState* camera, BlendModeFilter filter);
  // The normal parts that pass the filter, in two passes: depth and stencil from the last part
  // to the first, then colour where the stencil holds the figure's reference.
  void Draw(CRenderPreprocess& preprocess, BlendModeFilter filter);

  // The parts at the current frame.
  void EvaluatePose();
  const CFigurePose& Pose() const { return pose_; }
  const SFigurePlacement& Placement() const { return placement_; }
  uint32_t BaseColor() const { return baseColor_; }
  bool IsVisible() const { return visible_; }

 private:
  bool Load(const std::string& canonical_path);
  // True when stepping must stop (the animation ended, or the figure is gone).
  bool Advance(double step);
  // Calls a handler with the figure; true when the handler let go of the figure's last owner
  // (the figure is gone on return).
  bool RunHandler(const Handler& installed, double value);
  void SeekEnd();
  void SyncFrame();
  void SetFrame(int frame);

  // The screen position, scale and depth plane of a figure anchored at a world point.
  void PlaceInView(const SCameraState& camera);
  void UpdateTransform(const SCameraState* camera);
  void ProjectVertices();
  void DrawPart(CRenderPreprocess& preprocess, BlendModeFilter filter, SPartState& state, int pass);

  Handler updateHandler_;
  Handler endHandler_;
  std::shared_ptr<const SsProject> project_;
  SFigurePlacement placement_;
  SAnimeRef current_;
  double length_ = 0.0;
  double time_ = 0.0;
  int lastFrame_ = 0;
  int currentFrame_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  bool restartPending_ = false;
  CFigurePose pose_;
  uint32_t baseColor_ = 0xFFFFFFFF;
  float groundHeight_ = std::numeric_limits<float>::quiet_NaN();  // NaN: no ground
  int cameraCounterSeen_ = 0;
  bool visible_ = true;
};

}  // namespace articulated
