#pragma once
// The money panel of the shop and the refinery: amount, pending change and result on three
// rows. A menu previews a change for as long as it holds the record `change` returns.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "camp/panel/captions.h"
#include "camp/panel/money_viewer.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "scene/node/advancer.h"

namespace velkor::camp {

// "[aarrggbb]n" in the colour of the change's sign, with |delta|.
string_t change_text(int32_t delta);
// "[ffffc060]n" of the value after the change.
string_t result_text(int32_t value);
// The amount a change would leave, never below 0.
int32_t previewed_amount(int32_t amount, int32_t delta);

class dynamic_money_viewer_t : public money_viewer_t, public advancer::node_t {
 public:
  struct money_t {
    int32_t serial = 0;
    int32_t delta = 0;
  };

  static constexpr D3DCOLOR kGainColour = 0xff6ab5ff;
  static constexpr D3DCOLOR kLossColour = 0xffff796a;
  static constexpr D3DCOLOR kNoChangeColour = 0xffffffff;
  static constexpr D3DCOLOR kResultColour = 0xffffc060;

  dynamic_money_viewer_t(std::weak_ptr<base_viewer_t> self, system_t& system, int32_t source, bool show_now);
  ~dynamic_money_viewer_t() override;

  void set_amount(int32_t value) override;
  std::shared_ptr<void> change(int32_t delta) override;
  void show() override;
  void advance(const inputter::state_t& state) override;

  const caption_group_t& rows() const { return rows_; }

 protected:
  virtual void build_rows();
  void advance_money(const inputter::state_t& state);

  caption_group_t rows_;
  std::vector<std::shared_ptr<void>> shown_keys_;
  int32_t shown_serial_ = 0;
  std::deque<std::weak_ptr<money_t>> changes_;
};

}  // namespace velkor::camp
