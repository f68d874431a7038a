#pragma once
// The operation guide: the table of controls that scripts show over the battle, fading in and
// out. Guides live in the process-wide overlay widget queue, which the frame steps and draws
// (StepSceneOverlays): by the process clock, five times as fast while the skip binding is held.
// The battle's set-up and release and the game-data reset hide every guide at once through the
// game data's reset steps.

namespace velkor::Interface {

// Every shown guide fades out over `time`; with `show` a new guide at vertical place
// `placement` (NaN: 0.55) fades in over the same time. One frame (1/60 s) or less: at once.
void set_operation_guide(bool show, float placement, double time);
// A guide is shown or fading in.
bool is_operation_guide_shown();

}  // namespace velkor::Interface
