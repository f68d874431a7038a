// Where the battle keeps its generators in the dungeon state: no two of them share a seed word,
// or one stream's draws would move another's.
#include "data/sections/dungeon_values.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

namespace data = velkor::data;

TEST(DungeonValues, EveryGeneratorHasSeedWordsOfItsOwn) {
  data::dungeon_state_t state(velkor::random_seed128_t{1, 2, 3, 4});
  state.seeds.fill(0);
  std::map<size_t, std::string> owner;
  // Writes through one accessor and claims the words it changed.
  const auto claim = [&](const std::string& name, auto&& write) {
    const auto before = state.seeds;
    write();
    int changed = 0;
    for (size_t word = 0; word < state.seeds.size(); ++word) {
      if (state.seeds[word] == before[word]) continue;
      ++changed;
      EXPECT_TRUE(owner.emplace(word, name).second) << name << " writes word " << word << " of " << owner[word];
    }
    EXPECT_GT(changed, 0) << name;
  };
  const velkor::Xorshift::xorshift_t<64> pattern(0xA5A5A5A55A5A5A5Aull);
  claim("chance", [&] { data::store_chance_generator(state, pattern); });
  claim("kotodama", [&] { data::store_seed_pair_generator(state, data::kKotodamaSeeds, pattern); });
  claim("youkon", [&] { data::store_seed_pair_generator(state, data::kYoukonSeeds, pattern); });
  claim("youriki", [&] { data::store_seed_pair_generator(state, data::kYourikiSeeds, pattern); });
  for (int stream = 0; stream <= static_cast<int>(data::rule_stream_t::target_side_1); ++stream) {
    const auto kind = static_cast<data::rule_stream_t>(stream);
    claim("rule stream " + std::to_string(stream),
          [&] { data::rule_stream_word(state, kind) = 0x100u + static_cast<uint32_t>(stream); });
  }
  // Words 4 and 5 start the two 32-bit generators the record keeps apart.
  EXPECT_EQ(owner.count(4) + owner.count(5), 0u);
}

}  // namespace
