#pragma once
// The holder of an X-file model: it turns smoothly towards its facing direction, cross-fades
// its animation sets and keeps the last ten motions for the fade rule.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/mesh/d3dx_frame.h"
#include "model/object/d3d_object.h"
#include "puppet/holder/holder.h"

class CModel;

namespace velkor::puppet {

struct motion_record_t {
  std::int32_t set = -1;
  double period = 0.0;
  // The top four bits become the object's play-mode bits (0 loop, 1 once).
  std::uint32_t flags = 0;
  double played = 0.0;
};

class model_t final : public holder_t {
 public:
  static constexpr std::size_t kHistoryLength = 10;
  static constexpr std::uint32_t kOnceFlags = 0x10000000;

  // Takes over the caller's reference to `model` (none is allowed).
  model_t(CModel* model, std::int32_t load_option, bool turn);
  ~model_t() override;

  void collect_resources(resource_list_t& list) override;
  void snap_direction() override;
  float direction() const override { return reported_angle_; }
  std::unique_ptr<locater_t> make_locater(std::weak_ptr<implement_t> owner, const char* name) override;
  void apply_opacity(CModel* drawn) override;
  double motion_length(const velkor::string_t& key) override;
  double animation_length(const velkor::string_t& name) override { return motion_length(name); }
  bool play(const velkor::string_t& key, bool random_start) override;
  bool play_at(const velkor::string_t& key, double start) override;
  bool play_repeat(const velkor::string_t& key, double start, std::int32_t passes) override;
  void stop() override;
  std::uint32_t update_rate() const override { return 60; }
  void update(double dt) override;
  void place(const placement_t& placement) override;
  void render(const render_pass_t& pass, std::uint32_t alpha, const render_param_t& params) override;

  // { set, period } of the key; { -1, 0.0 } without a model or such a set.
  motion_record_t find_motion(const velkor::string_t& key) const;
  // The fade into `next`; a motion replaced within its first tenth of a second is dropped for
  // the oldest one of the history that had run a quarter of a second.
  double blend_time(const motion_record_t& next);
  bool start_motion(const motion_record_t& record, std::uint32_t flags, D3DObject::EventCallback callback, double fade,
                    double start);

  CModel* model() const { return model_; }
  float turn_rate() const { return turn_rate_; }
  float turned_angle() const { return turned_angle_; }
  std::uint32_t opacity() const { return opacity_; }
  const std::vector<motion_record_t>& history() const { return history_; }
  std::int32_t passes_left() const { return passes_left_; }

 private:
  struct last_placement_t {
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR2 size{0.0f, 0.0f};
    float angle = 0.0f;
    float rotation = 0.0f;
    float pivot = 0.0f;
  };

  static void on_repeat_end(D3DObject* object, const char* set, void* data, void* user);
  static void on_once_end(D3DObject* object, const char* set, void* data, void* user);
  void turn(double dt);
  void set_play_mode(std::uint32_t flags);
  bool placement_changed(const placement_t& placement) const;
  void build_world(const placement_t& placement);

  CModel* model_;
  std::int32_t load_option_;
  std::int32_t passes_left_ = 0;
  std::int32_t current_set_ = -1;
  last_placement_t last_;
  float turned_angle_;
  float reported_angle_ = 0.0f;
  float turn_rate_;
  std::uint32_t opacity_ = 255;
  std::shared_ptr<std::int32_t> opacity_cell_;
  // At most kHistoryLength, oldest first: the room is taken once, and a full list shifts.
  std::vector<motion_record_t> history_;
};

}  // namespace velkor::puppet
