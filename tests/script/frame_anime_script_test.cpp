// The `_setanime` language: page switches, ranges, speeds, waits and random picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/frame_anime_commands.h"

namespace {

// A step written compactly: "p3@0.2" page 3 for 0.2 s, "w1-3" a wait of 1 to 3 s,
// "a[x,y]" a pick of x or y.
std::string Describe(const FrameAnimeStep& step) {
  char text[64];
  if (step.kind == 0) {
    std::snprintf(text, sizeof text, "p%d@%g", step.patch, step.duration);
    return text;
  }
  if (step.kind == 1) {
    std::snprintf(text, sizeof text, "w%g-%g@%g", step.minimum, step.maximum, step.duration);
    return text;
  }
  std::string names = "a[";
  for (size_t i = 0; i < step.names.size(); ++i) names += (i ? "," : "") + step.names[i];
  std::snprintf(text, sizeof text, "]@%g", step.duration);
  return names + text;
}

std::vector<std::string> Parse(const char* script) {
  FrameAnimeSet set;
  AppendFrameAnimeScript(set, script);
  std::vector<std::string> steps;
  for (const FrameAnimeStep& step : set) steps.push_back(Describe(step));
  return steps;
}

TEST(FrameAnimeScript, ReadsTheLanguageAsTheTableSays) {
  struct Case {
    const char* script;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"s200p0-3w1000-3000a[blink,look]",
       {"p0@0.2", "p1@0.2", "p2@0.2", "p3@0.2", "w1-3@2", "a[blink,look]@0.1"}},
      {"p3-6", {"p3@0.1", "p4@0.1", "p5@0.1", "p6@0.1"}},
      {"p6-3", {"p6@0.1", "p5@0.1", "p4@0.1", "p3@0.1"}},
      {"p2-2", {"p2@0.1"}},                                     // the previous page is not repeated
      {"P1,4,s50p2", {"p1@0.1", "p4@0.1", "p2@0.05"}},          // either case; items after commas
      {"p-2", {"p0@0.1", "p1@0.1", "p2@0.1"}},                  // no first number: from 0
      {"p1,-3", {"p1@0.1", "p2@0.1", "p3@0.1"}},                // a bare range continues
      {"w500w-900w", {"w0.5-0.5@0.5", "w0.5-0.9@0.7", "w0.5-0.9@0.7"}},  // bounds carry over
      {"w", {"w0-0@0"}},
      {"a[x,y]a[z]", {"a[x,y,z]@0.1"}},                         // lists in a row join one step
      {"a[x]p1a[y]", {"a[x]@0.1", "p1@0.1", "a[y]@0.1"}},
      {"a[,]", {"a[,]@0.1"}},                                   // empty names count
      {"a[open", {"a[open]@0.1"}},                              // ended by the text's end
      {"ax?! p1", {"p1@0.1"}},                                  // others are passed over
      {"s", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.script), c.steps) << c.script;
}

TEST(FrameAnimeScript, EachTextStartsAgainFromItsDefaultsAndAppends) {
  FrameAnimeSet set;
  AppendFrameAnimeScript(set, "s300p1w2000");
  AppendFrameAnimeScript(set, "p2w");
  ASSERT_EQ(set.size(), 4u);
  EXPECT_EQ(set[2].duration, 0.1);  // the speed is the text's own
  EXPECT_EQ(set[3].maximum, 0.0);   // and so are the wait bounds
}

TEST(FrameAnimeScript, AHugeRangeStopsAtABoundInsteadOfExhaustingMemory) {
  FrameAnimeSet set;
  AppendFrameAnimeScript(set, "p0-99999999999");
  EXPECT_EQ(set.size(), 65536u);
  EXPECT_EQ(set.back().patch, 65535);
}

}  // namespace
