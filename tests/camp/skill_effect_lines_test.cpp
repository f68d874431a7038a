// Modifier lines of skill descriptions: percentages and factors, the addend, the second
// multiplier, hidden values and the effect table's choice of name and colour.
#include <gtest/gtest.h>

#include <string>

#include "camp/describe/skill_effect_lines.h"
#include "vlib/records/fld_table_records.h"

namespace {

using velkor::camp::format_modifier_line;
using velkor::camp::modifier_context_t;

TEST(CampDescribeModifier, LinesByMultiplierAddendAndSecondMultiplier) {
  struct Case {
    bool hidden;
    float addend;
    float multiplier;
    float second;
    bool force_factor;
    bool as_fraction;
    const char* text;
  };
  // A multiplier of 1 is left out beside an addend unless the factor is forced, but stays as x100%
  // when there is no addend. A multiplier of 0 leaves the bare addend. A second multiplier other
  // than 1 puts brackets round the rest. Hidden lines show a neutral 1 and drop both addend and
  // second multiplier. Halves go to the even number: 112.5 gives 112 and 37.5 gives 38.
  for (const Case& c : {
           Case{false, 5.0f, 1.2f, 1.0f, false, false, "[ff4020]Atk[]x120%+5"},
           Case{false, 5.0f, 1.2f, 1.5f, false, false, "([ff4020]Atk[]x120%+5)x150%"},
           Case{false, 5.0f, 1.2f, 1.5f, false, true, "([ff4020]Atk[]x1.2+5)x1.5"},
           Case{false, 5.0f, 1.0f, 1.0f, false, false, "[ff4020]Atk[]+5"},
           Case{false, 5.0f, 1.0f, 1.0f, true, false, "[ff4020]Atk[]x100%+5"},
           Case{false, 0.0f, 1.0f, 1.0f, false, false, "[ff4020]Atk[]x100%"},
           Case{false, -3.0f, 0.0f, 1.0f, false, false, "-3"},
           Case{false, 2.5f, 1.125f, 1.0f, false, false, "[ff4020]Atk[]x112%+2.5"},
           Case{false, 0.0f, 0.375f, 1.0f, false, false, "[ff4020]Atk[]x38%"},
           Case{true, 5.0f, 1.2f, 1.5f, false, false, "[ff4020]Atk[]x100%"},
           Case{true, 5.0f, 1.2f, 1.5f, false, true, "[ff4020]Atk[]x1"},
       }) {
    const modifier_context_t context{c.hidden, nullptr};
    EXPECT_EQ(std::string(format_modifier_line(context, "Atk", 0xff4020, c.addend, c.multiplier, c.second,
                                               c.force_factor, c.as_fraction)
                              .c_str()),
              c.text)
        << c.text;
  }
}

TEST(CampDescribeModifier, EffectTableChoosesNameColourAndFactor) {
  struct Case {
    int32_t kind;
    int32_t flags;  // first, second and third flag bytes, lowest first
    int32_t type;
    const char* prefix;  // "" for no line
  };
  // For kind 2 the flags decide: 0x08 in the second byte or 0x10 in the first suppresses the line,
  // 0x04 in the first gives 3f7f3f and 0x02 gives 4020ff. For kind 3 the type decides.
  for (const Case& c : {
           Case{2, 0x000800, 0, ""},
           Case{2, 0x000010, 0, ""},
           Case{2, 0x001004, 0, "[3f7f3f]"},
           Case{2, 0x000004, 0, "[3f7f3f]"},
           Case{2, 0x000002, 0, "[4020ff]"},
           Case{2, 0x000000, 0, "[ff4020]"},
           Case{3, 0, 2, "[ff4020]"},
           Case{3, 0, 4, "[4020ff]"},
           Case{3, 0, 5, ""},
           Case{84, 0, 1, ""},
       }) {
    velkor::info::skillinf_t effect{};
    effect.effect_kind = c.kind;
    effect.params[0] = c.flags;
    effect.params[1] = c.type;
    // Both multipliers are neutral; factors[1], the addend, stays 0.
    effect.factors[0] = 1.0f;
    effect.factors[2] = 1.0f;
    // The string is copied before the temporary behind c_str() is destroyed at the end of the
    // statement.
    const std::string text = velkor::camp::format_effect_modifier({false, &effect}, effect).c_str();
    // A colour tag such as "[ff4020]" is exactly 8 characters long, so the name after it is not
    // compared. An empty text yields "", which stands for no line.
    EXPECT_EQ(text.substr(0, 8), c.prefix) << c.kind << " " << c.flags << " " << c.type;
  }
  velkor::info::skillinf_t factor{};
  factor.effect_kind = 3;
  // This is 0x80 in the third flag byte, which turns x100% into x1.
  factor.params[0] = 0x800000;
  factor.params[1] = 4;
  factor.factors[0] = 1.0f;
  factor.factors[1] = 3.0f;
  factor.factors[2] = 1.0f;
  const std::string text = velkor::camp::format_effect_modifier({false, &factor}, factor).c_str();
  // The tail is 5 characters long; a shorter text would make the start position wrap round and
  // substr throw.
  EXPECT_EQ(text.substr(text.size() - 5), "]x1+3") << "type 4 forces the factor; the top bit shows it as one";
}

}  // namespace
