/*
 * Ties a panel to the camp's draw tree: the constructor makes the root, enters it in system.draws
 * and stores it in children_ ahead of the widgets from keep().
 */
#include "camp/panel/base_viewer.h"

#include "camp/system/camp_system.h"
#include "device/graphics/drawing/graphic_matrix.h"

namespace velkor::camp {

void panel_root_t::place(float x, float y) { bone.matrix = graphic::translation_matrix(x, y); }

base_viewer_t::base_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system, int32_t order)
    : enable_pre_shared_from_this(std::move(self)), system_(&system), root_(std::make_shared<panel_root_t>(order)) {
  system.draws->insert(root_);
  children_.push_back(root_);
}

base_viewer_t::~base_viewer_t() {
  // children_ holds the root too, so both references must go.
  children_.clear();
  root_.reset();
}

}  // namespace velkor::camp
