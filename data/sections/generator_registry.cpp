/*
 * Keeps one map of random streams for the whole program; a seed counts only while its key is
 * absent, since try_emplace leaves an existing stream as it is.
 */
#include "data/sections/generator_registry.h"

#include <map>

namespace velkor::data {

namespace {

std::map<generator_key_t, Xorshift::xorshift_t<64>>& registry() {
  static std::map<generator_key_t, Xorshift::xorshift_t<64>> generators;
  return generators;
}

}  // namespace

Xorshift::xorshift_t<64>& find_or_create_generator(generator_key_t key, std::uint64_t seed) {
  return registry().try_emplace(key, seed).first->second;
}

void clear_generator_registry() { registry().clear(); }

}  // namespace velkor::data
