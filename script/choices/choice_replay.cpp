/*
 * Hands out the recorded answers by position; a returned pointer holds only until the vector next
 * changes.
 */
#include "script/choices/choice_replay.h"

std::vector<ChoiceAnswer> ChoiceRecord;
uint32_t ChoiceReplayIndex = 0;
uint8_t UntilNextStop = 0;
uint8_t StopReached = 0;

const ChoiceAnswer* TakeReplayedAnswer() {
  const uint32_t index = ChoiceReplayIndex++;
  return index < ChoiceRecord.size() ? &ChoiceRecord[index] : nullptr;
}
