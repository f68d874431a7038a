#pragma once
// One step of a button's repeat timer (the encoding is described in input_snapshot.h).
void AdvanceRepeatTimer(double* timer, bool down, bool newly_down, double clock, double delay,
                        double interval);
