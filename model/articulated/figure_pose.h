#pragma once
// A figure's parts for its current animation, and their evaluation at a frame into drawable
// geometry in figure space, listed in drawing order.
#include <cstdint>
#include <vector>

#include "model/articulated/draw_order.h"
#include "model/articulated/part_pose.h"
#include "model/articulated/part_state.h"
#include "model/articulated/ss_project.h"

namespace articulated {

class CFigurePose {
 public:
  // One state per animated part, parents before children; marks the pose dirty.
  void BuildPartStates(const SsAnimePack* pack, const SsAnimation* animation);
  // Evaluates every part at `frame`; clears the pose-dirty flag, and sets the vertices-dirty
  // flag when there is a part.
  void EvaluatePose(const SsAnimePack& pack, const SsAnimation& animation, int frame, uint32_t base_color);
  // The vertex colours of every drawn part from a new base colour.
  void UpdateColors(uint32_t base_color);

  const std::vector<SPartState>& States() const { return states_; }
  std::vector<SPartState>& States() { return states_; }
  // State indexes in drawing order.
  const std::vector<int>& DrawList() const { return draw_list_; }

  bool poseDirty = false;
  bool verticesDirty = false;

 private:
  void EvaluatePart(const SsAnimePack& pack, int frame, uint32_t base_color, std::vector<SPartPose>& poses,
                    SPartState& state);
  void SortDrawList(int sort_mode, std::vector<SPartPose>& poses);

  std::vector<SPartState> states_;
  std::vector<int> draw_list_;
  std::vector<DrawEntry> sort_entries_;
};

}  // namespace articulated
