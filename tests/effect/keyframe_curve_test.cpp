// The effect camera's keyframe curve: which key or blend each time gives, and the curves too
// short to blend.
#include <gtest/gtest.h>

#include "effect/keyframe_curve.h"

namespace {

using namespace efEffect;

// Sets only values 0 and 13, so with keys such as (0, 10) and (4, 20) a blend is checked on two
// channels with different slopes.
SKeyframeKey Key(float first, float last) {
  SKeyframeKey key;
  key.values[0] = first;
  key.values[13] = last;
  return key;
}

}  // namespace

TEST(KeyframeCurve, EachTimeGivesItsKeyOrBlend) {
  // At 0.75 the segment from 0.5 to 1.0 is half done, so 4 and 8 give 6 while 20 and -20 give 0.
  const SKeyframeCurve three{{Key(0, 10), Key(4, 20), Key(8, -20)}, 2.0, {0.0, 0.5, 1.0}};
  // With two keys t is the blend itself: 0.25 gives (1, 12.5), where dividing by the time 0.9
  // would give about 1.11 for the first value.
  const SKeyframeCurve two{{Key(0, 10), Key(4, 20)}, 2.0, {0.0, 0.9}};
  const SKeyframeCurve one{{Key(3, 3)}, 2.0, {0.0}};
  const SKeyframeCurve still{{Key(0, 10), Key(4, 20)}, 0.0, {0.0, 1.0}};
  const SKeyframeCurve gap{{Key(0, 0), Key(4, 4), Key(8, 8)}, 1.0, {0.0, 0.2, 0.3}};
  struct Case {
    const char* name;
    const SKeyframeCurve* curve;
    double t;
    SKeyframeKey expected;
  };
  const Case cases[] = {
      {"midpoint of the second segment", &three, 0.75, Key(6, 0)},
      {"inside the first segment", &three, 0.25, Key(2, 15)},
      {"a key's own time starts its segment", &three, 0.5, Key(4, 20)},
      {"exactly 1 is the last key", &three, 1.0, Key(8, -20)},
      {"past the end", &three, 3.0, Key(8, -20)},
      {"0 is the first key", &three, 0.0, Key(0, 10)},
      {"before the start", &three, -1.0, Key(0, 10)},
      {"two keys blend by t, not by their times", &two, 0.25, Key(1, 12.5f)},
      {"one key", &one, 0.5, Key(3, 3)},
      {"a curve of length 0 shows its last key", &still, 0.25, Key(4, 20)},
      {"no segment holds t: the last key", &gap, 0.5, Key(8, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a key that no case expects, so an evaluation that writes nothing fails.
    SKeyframeKey key = Key(-1, -1);
    EvaluateKeyframeCurve(*c.curve, c.t, &key);
    EXPECT_EQ(key, c.expected);
  }
}

TEST(KeyframeCurve, NoKeysLeaveTheCallersKeyAlone) {
  SKeyframeKey key = Key(5, 6);
  EvaluateKeyframeCurve(SKeyframeCurve{}, 0.5, &key);
  EXPECT_EQ(key, Key(5, 6));
}

TEST(KeyframeCurve, FewerTimesThanKeysNeverReadPastTheTimes) {
  // Three keys share two times. 0.3 is halfway to 0.6 and gives 2; 0.7 lies past the last time and
  // gives the last key, 8, although that key has no time.
  const SKeyframeCurve short_times{{Key(0, 0), Key(4, 4), Key(8, 8)}, 1.0, {0.0, 0.6}};
  SKeyframeKey key;
  EvaluateKeyframeCurve(short_times, 0.3, &key);
  EXPECT_EQ(key, Key(2, 2));
  EvaluateKeyframeCurve(short_times, 0.7, &key);
  EXPECT_EQ(key, Key(8, 8));
}
