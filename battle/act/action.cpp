#include "battle/act/action.h"

namespace velkor::battle::act {

std::vector<std::int32_t> action_t::serials() const {
  std::vector<std::int32_t> out{user.serial};
  for (const subject_t& subject : subjects) out.push_back(subject.serial);
  return out;
}

}  // namespace velkor::battle::act
