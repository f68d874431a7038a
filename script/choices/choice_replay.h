#pragma once
// The answers given at choices and link choices since the save point, and the fast-forward
// words the choice commands read: a load replays the answers in order, a skip to the next
// choice stops at the first choice it meets.
#include <cstdint>
#include <vector>

struct ChoiceAnswer {
  int32_t result;  // the item (or link) index, -1 for a cancel
  int32_t code;
};

// Saved and loaded with the game.
extern std::vector<ChoiceAnswer> ChoiceRecord;
// The next answer a fast-forward gives back; shared by the choice menu and the link choice.
extern uint32_t ChoiceReplayIndex;
// Set only while a skip runs to the next choice.
extern uint8_t UntilNextStop;
// Set by a choice, a link choice or InterruptSkip met while UntilNextStop is set.
extern uint8_t StopReached;

// The next recorded answer, or null when the record is used up; the index advances either way.
const ChoiceAnswer* TakeReplayedAnswer();
