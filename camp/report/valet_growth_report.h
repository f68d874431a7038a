#pragma once
// The notice that lists what a companion gained since a snapshot: youriki rank, youkon, level,
// the youkon milestones passed and the skills newly mastered.
#include <memory>

#include "camp/menu/notice_opener.h"
#include "camp/report/valet_snapshot.h"

namespace velkor::camp {

class system_t;

// Where the youriki and build-up menus place the report.
inline constexpr double kGrowthReportPlacement = -0.075;

// The notice box, or an empty handle when nothing grew (the keep-alive handles are then released
// and the options' on_close runs before the answer). Otherwise the handles live until the box's
// callback goes.
std::shared_ptr<void> report_valet_changes(valet_snapshot_t& snapshot, system_t* system, notice_options_t options,
                                           double placement);

}  // namespace velkor::camp
