#pragma once
// The operation guide: the table of controls that scripts show over the battle, fading in and
// out. Guides live in the process-wide overlay widget queue, which the scenario's scene drawing
// steps every frame.

namespace velkor::Interface {

class manual_draw_t;

// Every shown guide fades out over `time`; with `show` a new guide at vertical place
// `placement` (NaN: 0.55) fades in over the same time. One frame (1/60 s) or less: at once.
void set_operation_guide(bool show, float placement, double time);
// Every guide goes at once.
void hide_operation_guide();
// One frame of a guide by the process clock, five times as fast while the skip binding is held;
// true once the guide has faded out.
bool operation_guide_step(manual_draw_t& guide);
// A guide is shown or fading in.
bool is_operation_guide_shown();

}  // namespace velkor::Interface
