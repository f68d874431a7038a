/*
 * Turns an animation's part list into part states and, at a frame, into vertices, colours and a
 * draw list. BuildPartStates puts parents first, so EvaluatePose needs one forward pass in which
 * EvaluatePart reads the parent's finished state and pose. Poses are borrowed from PosePool for
 * one evaluation, while the states stay, which lets UpdateColors recolour the drawn parts without
 * evaluating them again.
 */
#include "model/articulated/figure_pose.h"

#include <cmath>
#include <unordered_map>

#include "model/articulated/part_geometry.h"
#include "model/articulated/pose_attributes.h"
#include "model/articulated/pose_pool.h"

namespace articulated {

namespace {

constexpr float kPriorityRounding = 0.001f;

}  // namespace

void CFigurePose::BuildPartStates(const SsAnimePack* pack, const SsAnimation* animation) {
  poseDirty = true;
  states_.clear();
  draw_list_.clear();
  if (!pack || !animation) return;
  const std::vector<SsPartAnime>& part_animes = animation->partAnimes;
  states_.reserve(part_animes.size());
  std::unordered_map<const SsPartAnime*, int> state_of;
  std::vector<bool> placed(part_animes.size());
  // Ancestor links follow the part tree, which has no loops, so every pass places one more
  // generation; the bound only guards that.
  for (size_t pass = 0; pass <= part_animes.size(); ++pass) {
    bool deferred = false;
    for (size_t i = 0; i < part_animes.size(); ++i) {
      if (placed[i]) continue;
      const SsPartAnime& part_anime = part_animes[i];
      int parent = -1;
      if (part_anime.parentAnime) {
        const auto found = state_of.find(part_anime.parentAnime);
        // The parent may come later in the list, so this entry waits for another pass. Entries
        // without a part are not in the map, so their children get no state.
        if (found == state_of.end()) {
          deferred = true;
          continue;
        }
        parent = found->second;
      }
      if (part_anime.part) {
        SPartState& state = states_.emplace_back();
        state.part = part_anime.part;
        // Points into the animation's own vector, so the states must not be used after that vector
        // is changed or destroyed.
        state.partAnime = &part_anime;
        state.parent = parent;
        state.index = static_cast<int>(states_.size() - 1);
        state_of.emplace(&part_anime, state.index);
      }
      placed[i] = true;
    }
    if (!deferred) break;
  }
}

void CFigurePose::EvaluatePose(const SsAnimePack& pack, const SsAnimation& animation, int frame,
                               uint32_t base_color) {
  poseDirty = false;
  draw_list_.clear();
  verticesDirty = !states_.empty();
  if (states_.empty()) return;
  std::vector<SPartPose> poses = detail::PosePool::Take();
  // One pose per state at the same index, which is how EvaluatePart and SortDrawList find it.
  poses.resize(states_.size());
  for (SPartState& state : states_) EvaluatePart(pack, frame, base_color, poses, state);
  if (draw_list_.size() >= 2)
    SortDrawList(animation.overrideSettings ? animation.settings.sortMode : pack.settings.sortMode, poses);
  detail::PosePool::GiveBack(std::move(poses));
}

void CFigurePose::EvaluatePart(const SsAnimePack& pack, int frame, uint32_t base_color,
                               std::vector<SPartPose>& poses, SPartState& state) {
  SPartPose& pose = poses[static_cast<size_t>(state.index)];
  const SPartState* parent = state.parent >= 0 ? &states_[static_cast<size_t>(state.parent)] : nullptr;
  const SPartPose* parent_pose = parent ? &poses[static_cast<size_t>(parent->index)] : nullptr;
  // The parent's pointer may itself come from further up, so the rates are those of the nearest
  // part in the chain that does not inherit.
  state.inheritRates = (parent && state.part->inheritType == kSsInheritParent) ? parent->inheritRates
                                                                               : &state.part->ineheritRates;
  ApplyAttributes(pack, frame, state, pose);
  const PartSize size = SizeOf(pose, state.cell);
  ComposePoseMatrix(pose, parent_pose);
  ComposeVertexMatrix(pose, size, state.cell, state.vertexMatrix);
  state.blendMode = BlendModeOf(*state.part);
  // The parent's alpha already includes its own ancestors: 0.5 above and 0.8 here give 0.4.
  state.alpha = parent ? pose.alpha * parent->alpha : pose.alpha;

  // The rate acts as a switch at 0.5, and the parent's flag then replaces this part's own instead
  // of being combined with it.
  const bool inherits_hide = parent && (*state.inheritRates)[static_cast<size_t>(SsTag::HIDE)] > 0.5f;
  const bool hidden = inherits_hide ? parent_pose->hidden : pose.hidden;
  // Leaves only after the matrices and alpha are set, because children of an undrawn part still
  // build on them.
  if (!state.part->show || !state.cellMap || hidden) return;

  state.colorBlend = std::move(pose.colorBlend);
  state.hasCentre = pose.deform != nullptr;
  UpdatePartColors(state, base_color);
  PlaceTextureCoordinates(state);
  PlacePositions(state, pose, size);
  draw_list_.push_back(state.index);
}

void CFigurePose::SortDrawList(int sort_mode, std::vector<SPartPose>& poses) {
  // Any other mode keeps the order in which the parts were evaluated.
  if (sort_mode != kSsSortPrio && sort_mode != kSsSortZ) return;
  sort_entries_.clear();
  for (int index : draw_list_) {
    SPartPose& pose = poses[static_cast<size_t>(index)];
    if (sort_mode == kSsSortZ) {
      const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
      D3DXVECTOR3 placed;
      // A part's depth is the z at which its vertex matrix places the local origin; smaller values
      // come first in the list.
      D3DXVec3TransformCoord(&placed, &origin, &states_[static_cast<size_t>(index)].vertexMatrix);
      pose.priority = placed.z;
      sort_entries_.push_back({pose.priority, index});
    } else {
      sort_entries_.push_back({std::floor(pose.priority + kPriorityRounding), index});
    }
  }
  SortDrawEntries(sort_entries_);
  for (size_t i = 0; i < sort_entries_.size(); ++i) draw_list_[i] = sort_entries_[i].state;
}

void CFigurePose::UpdateColors(uint32_t base_color) {
  for (int index : draw_list_) UpdatePartColors(states_[static_cast<size_t>(index)], base_color);
}

}  // namespace articulated
