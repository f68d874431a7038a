#pragma once
// The battle screen's head-up display: the battle log and its history, the player's drawers,
// the companion column, the captions, the radar and the screen overlays. The battle view owns it
// and the HUD commands reach the widgets only through it. Permanent drawers are held strongly;
// widgets that end themselves are only watched.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "battle/core/hud_records.h"
#include "battle_records/grid_point.h"
#include "interface/hud/log_text_table.h"
#include "interface/view/cockpit_links.h"
#include "vlib/text/basic_string.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

class implement_t;
class dynamic_log_t;
class stable_log_t;
class manual_t;
class pc_drawer_t;
class vl_drawer_t;
class dp_drawer_t;
class mp_drawer_t;
class tp_drawer_t;
class floor_drawer_t;
class caption_drawer_t;
class loss_t;
class valet_relocater_t;
class radar_t;
class scope_t;
class alert_t;
class anacoustic_t;
class dark_t;
class miasma_t;

struct log_entry_t {
  std::uint64_t key = 0;
  basic_string_t<char> text;
};

class cockpit_t : public std::enable_shared_from_this<cockpit_t> {
 public:
  explicit cockpit_t(implement_t* owner);
  ~cockpit_t();
  cockpit_t(const cockpit_t&) = delete;
  cockpit_t& operator=(const cockpit_t&) = delete;

  // The permanent drawers from the player's unit id and level, the current and maximum gauges
  // and the floor number; a second call replaces them all.
  void build(std::int32_t first, std::int32_t second, const status_record_t& record_a,
             const status_record_t& record_b, std::uint16_t floor);

  // The battle log.
  void add_log_line(std::int32_t key_low, std::int32_t key_high, const basic_string_t<char>& text,
                    std::weak_ptr<const void> pin);
  // The running log stays narrow while a copy of the token lives.
  std::shared_ptr<const void> squeeze_log();
  // Empty when the history is empty.
  std::weak_ptr<stable_log_t> open_log_history(std::int32_t initial, std::function<void()> on_closed);

  std::weak_ptr<manual_t> open_manual(std::function<void()> on_finish);

  // The radar in a mode (0 means 2), made on first use; its mode, 1 while there is none.
  void show_radar(std::int32_t mode);
  std::int32_t radar_mode() const;
  // The kind's radar pings start again; nothing without a radar.
  void reset_radar_pings(std::int32_t kind);

  // The player's drawers; each does nothing while its drawer is missing.
  void show_pc_hp(double hp, double max_hp, bool immediate);
  void show_pc_level(std::int32_t level);
  void show_pc_face(std::int32_t unit);
  void show_mp(std::int32_t mp, std::int32_t max_mp, bool immediate);
  void flash_mp(std::int32_t pip);
  // Sets the TP drawer's number; the hunger mark is the command's.
  void show_tp(std::int32_t tp, std::int32_t max_tp);
  // The value is kept even without a DP drawer; a drawer made later starts from it.
  void show_dp(std::int32_t dp, bool immediate);

  // The companion column.
  void show_valet_hp(std::int32_t valet, std::int32_t level, bool immediate, double hp, double max_hp);
  void set_valet_turn(std::int32_t serial, valet_turn_t turn, std::int32_t& valet, bool immediate);
  void remove_valet(std::int32_t serial, bool immediate);
  std::shared_ptr<vl_drawer_t> find_valet(std::int32_t valet) const;
  std::shared_ptr<vl_drawer_t> find_valet_by_serial(std::int32_t serial) const;
  void request_relocation(bool immediate);
  // Ends the pending relocation at once, so the column is laid out now.
  void finish_relocation();
  void show_valet_hp_by_serial(std::int32_t serial, double hp, double max_hp);
  void show_valet_level(std::int32_t serial, std::int32_t level);
  void show_valet_level_by_key(std::int32_t valet, std::int32_t level);

  // HUD opacity.
  void show_loss(bool hide, bool immediate);
  double current_hud_opacity() const;

  // Captions: channel 0 the narrow band, 1 the wide band.
  void caption(const basic_string_t<char>& first, const basic_string_t<char>& second,
               std::shared_ptr<const void> holder, std::int32_t channel);

  // Screen overlays.
  void scope(std::int32_t size, std::weak_ptr<const void> holder, bool show_now);
  void show_dark(std::int32_t key, float level);
  spotlight_state_t dark_state() const;
  void show_alert(bool on);
  void show_anacoustic(bool on);
  void set_miasma(std::int32_t level, bool immediate);

  // Pop-ups over the field.
  void pop_item(std::int32_t item, horizontal_t<int> cell, std::int32_t kind);
  void pop_exclamation(horizontal_t<int> cell);
  void pop_image(std::int32_t image, horizontal_t<int> cell);
  // A monster's or a sprite's figure; other races pop nothing.
  void pop_shape(std::int32_t race, horizontal_t<int> cell);

  implement_t* owner;
  core::core_t* core;
  std::weak_ptr<void> spare;
  std::vector<std::shared_ptr<const void>> hold_tokens;
  bool logs_free = true;
  log_text_table_t text_table{8};
  std::vector<log_entry_t> history;
  bool history_unsorted = false;
  std::weak_ptr<dynamic_log_t> running_log;
  std::shared_ptr<radar_t> radar;
  std::shared_ptr<pc_drawer_t> pc_drawer;
  std::shared_ptr<mp_drawer_t> mp_drawer;
  std::shared_ptr<tp_drawer_t> tp_drawer;
  std::weak_ptr<dp_drawer_t> dp_drawer;
  std::map<std::int32_t, std::weak_ptr<vl_drawer_t>> valets;
  std::map<std::int32_t, std::weak_ptr<vl_drawer_t>> turns;
  std::weak_ptr<valet_relocater_t> relocater;
  std::int32_t dp_value = 0;
  std::shared_ptr<floor_drawer_t> floor_drawer;
  std::shared_ptr<caption_drawer_t> caption_drawers[2];
  std::weak_ptr<scope_t> scope_overlay;
  std::weak_ptr<alert_t> alert;
  std::weak_ptr<anacoustic_t> anacoustic;
  std::weak_ptr<loss_t> loss;
  std::weak_ptr<dark_t> dark;
  std::unique_ptr<std::unordered_map<std::int32_t, float>> dark_requests;
  std::weak_ptr<miasma_t> miasma;
};

}  // namespace velkor::Interface
