#pragma once
// The command ids the facilities list; the command menu gives each its row text and menu.
#include <cstdint>

#include "camp/facility/facilitator.h"

namespace velkor::camp {

enum command_id : int32_t {
  kBelongingsCommand = 33,
  kFacilityBelongingsCommand = 34,
  kFloorItemsCommand = 35,
  kSkillsCommand = 36,
  kDevilSkillsCommand = 37,
  kLoadCommand = 38,
  kSaveCommand = 39,
  kReturnToTitleCommand = 40,
  kBackCommand = 41,
  kRefineCommand = 42,
  kSellCommand = 43,
  kBuyCommand = 44,
  kEntrustCommand = 45,
  kWithdrawCommand = 46,
  kDeliveryBoxCommand = 47,
  kExchangeCommand = 51,
  kBuildUpCommand = 52,
  kYoukonCommand = 54,
  kRepositioningCommand = 58,
  kYourikiCommand = 59,
  kOptionsCommand = 67,
  kRecordsCommand = 73,
};

inline constexpr uint32_t kGrey = 0xff808080u;

// The pair every facility list but the camp's and the barn's ends with.
inline void add_belongings_and_back(const command_adder_t& add) {
  add(kFacilityBelongingsCommand, true, kWhite);
  add(kBackCommand, true, kWhite);
}

}  // namespace velkor::camp
