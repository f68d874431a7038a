#pragma once
// The money panels a facility shows in the caption area: an amount taken from the game data,
// formatted and handed to the caption panel. A caption stays up while its key in `holds` lives.
#include <cstdint>
#include <memory>
#include <vector>

#include "camp/panel/base_status_viewer.h"

namespace velkor::camp {

// Where a money amount comes from.
enum money_source_t : int32_t {
  money_from_ivalue = 0,  // integer variable #3
  money_from_items = 1,   // pieces of item 0x8000001 in the bag
  money_from_kotodama = 2,  // script variable "TMP_KOTODAMA"
};

// The amount of a source; 0 for an unknown source.
int32_t money_amount(int32_t source);
// Writes an amount back: source 1 only ever removes pieces, unknown sources change nothing.
void set_money_amount(int32_t source, int32_t value);

class money_viewer_t : public base_status_viewer_t {
 public:
  money_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system, int32_t source);
  ~money_viewer_t() override;

  int32_t amount() const { return money_amount(source); }
  virtual void set_amount(int32_t value);
  // Previews the change while the returned record is held.
  virtual std::shared_ptr<void> change(int32_t delta);
  virtual void show();

  int32_t source;

 protected:
  std::vector<std::shared_ptr<void>> holds;
};

}  // namespace velkor::camp
