/*
 * Keeps one shard maker for the whole process in a function-local static, which exists, empty,
 * from its first use.
 */
#include "effect/model/shatter_shard.h"

#include <utility>

namespace efEffect {
namespace {

shatter_shard_maker_t& InstalledShardMaker() {
  static shatter_shard_maker_t maker;
  return maker;
}

}  // namespace

void set_shatter_shard_maker(shatter_shard_maker_t maker) { InstalledShardMaker() = std::move(maker); }

const shatter_shard_maker_t& shatter_shard_maker() { return InstalledShardMaker(); }

}  // namespace efEffect
