#pragma once
// What the script bindings that reset or test the player's and the companions' state around a
// dungeon run do once their arguments are fetched.
#include <cstdint>

class packed_node_t;

namespace velkor::data {

// After a run: best experience kept, growing companions gone, the status record dropped; full
// resets every level to 1, otherwise levels follow the best experience.
bool BTL_ResetStatus(bool full);
// Four new dungeon seeds into integer variables 8 to 11; the dungeon and reserve records go.
bool BTL_ResetGameData();
// Test values: player level a1, HP factor a2, gauge limit a3, DP a4, TP a7, companion level a8
// and HP factor a9 (below 1.0 a share of the maximum, else full).
void BTL_TestStatus(int32_t a1, double a2, int32_t a3, double a4, int32_t a7, int32_t a8, double a9);
bool BTL_IsExistPlayer(int32_t race);

struct added_valet_t {
  int32_t race = 0;
  bool added = false;
};
added_valet_t BTL_AddValet(int32_t race);
void BTL_ResetActiveValets();

// The 16 bytes of the battle document's "seeds" member; false unless exactly 16 are there.
bool read_seed_block(std::uint8_t* destination, const packed_node_t& document);
// The member under key, or null.
const packed_node_t* read_member(const packed_node_t& document, const char* key);

}  // namespace velkor::data
