/*
 * Steps one button's timer each poll; the next repeat counts from the current clock, so missed
 * repeats don't pile up.
 */
#include "device/input/input_repeat_timer.h"

#include <cmath>

void AdvanceRepeatTimer(double* timer, bool down, bool newly_down, double clock, double delay,
                        double interval) {
  if (!down) {
    *timer = 0.0;
  } else if (newly_down) {
    *timer = -(clock + delay);
  } else {
    // Dropping the sign clears last poll's fired mark: -10.5 becomes 10.5 and fires once the clock
    // reaches 10.5.
    const double next = std::fabs(*timer);
    *timer = next <= clock ? -(clock + interval) : next;
  }
}
