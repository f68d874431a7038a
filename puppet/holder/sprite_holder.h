#pragma once
// The holder of a 2D sprite animation whose motions exist in direction variants and are
// mirrored. The sprite advances only inside the holder's update.
#include <cstdint>
#include <memory>

#include "puppet/holder/holder.h"

class ISprite;
struct SpriteAnimation;

namespace velkor::puppet {

class sprite_t final : public holder_t {
 public:
  static constexpr std::uint32_t kLoopStart = 0x418;
  static constexpr std::uint32_t kOnceStart = 0x408;

  // No sprite: every operation does nothing or answers false and 0.0.
  sprite_t(std::int32_t pattern, std::unique_ptr<ISprite> sprite);
  ~sprite_t() override;

  void collect_resources(resource_list_t& list) override;
  bool is_drawn_late() const override { return drawn_late_; }
  void set_drawn_late(bool late) override { drawn_late_ = late; }
  std::unique_ptr<holder_t> clone() const override;
  void set_fog_fade(bool fade) override { fog_fade_ = fade; }
  bool fog_fade() const override { return fog_fade_; }
  double motion_length(const velkor::string_t& key) override;
  double animation_length(const velkor::string_t& name) override;
  bool play(const velkor::string_t& key, bool random_start) override;
  bool play_at(const velkor::string_t& key, double start) override;
  bool play_repeat(const velkor::string_t& key, double start, std::int32_t passes) override;
  void stop() override;
  void update(double dt) override;
  void place(const placement_t& placement) override;
  void render(const render_pass_t& pass, std::uint32_t alpha, const render_param_t& params) override;

  // The animation of the direction variant to show for the key; records the key, the variant
  // mode and the mirror.
  const SpriteAnimation* select_animation(const velkor::string_t& key);

  ISprite* sprite() const { return sprite_.get(); }
  std::int32_t passes_left() const { return passes_left_; }

 private:
  static int on_repeat_end(ISprite* sprite, double run_time, void* user);
  static int on_once_end(ISprite* sprite, double run_time, void* user);
  // A sprite sharing the animation data and the play state, with no end callback of ours.
  std::unique_ptr<ISprite> copy_sprite() const;
  bool start(const SpriteAnimation* entry, std::uint32_t flags, double at);
  // Starts a looping motion; no entry or a refused start stops the holder.
  bool loop_from(const SpriteAnimation* entry, double at);
  void show_new_direction();

  std::int32_t pattern_;
  std::unique_ptr<ISprite> sprite_;
  std::int32_t passes_left_ = 0;
  bool fog_fade_ = false;
  bool drawn_late_ = false;
};

}  // namespace velkor::puppet
