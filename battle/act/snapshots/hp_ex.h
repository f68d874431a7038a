#pragma once
// The HP change a snapshot shows: the HP before the first recorded change, the last HP after,
// the maximum and the summed change.
#include <cstdint>
#include <limits>
#include <memory>

namespace velkor::battle::act {

struct hp_ex {
  hp_ex(double before, double after, double max, double change, std::int32_t tag = 0)
      : before(before), after(after), max(max), change(change), tag(tag) {}

  // `before` is kept once known; after, max and the tag are the last recorder's; changes add up.
  void record(double before_hp, double after_hp, double max_hp, double delta, std::int32_t recorder);

  // The amount the HP presentation shows, in whole points: an overkill shows the whole damage
  // and an overheal the whole heal rather than the HP that changed.
  std::int32_t displayed() const;

  double before = std::numeric_limits<double>::quiet_NaN();
  double after = 0.0;
  double max = 0.0;
  double change = 0.0;
  std::uint8_t whole = 0;  // show the whole change whatever the HP after
  std::int32_t tag = 0;
};

// Makes the record on the first change, else records into it.
void record_hp_change(std::shared_ptr<hp_ex>& hp, double before, double after, double max, double change,
                      std::int32_t tag);

}  // namespace velkor::battle::act
