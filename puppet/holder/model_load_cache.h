#pragma once
// What the battle's load accelerator storage keeps for the model holders' loads: one field map
// that every load goes through, so that it is made once, and whether a load is using it.
class CFieldMap;

namespace velkor::puppet {

struct model_load_cache_t {
  model_load_cache_t() = default;
  ~model_load_cache_t();
  model_load_cache_t(const model_load_cache_t&) = delete;
  model_load_cache_t& operator=(const model_load_cache_t&) = delete;

  bool used = false;
  CFieldMap* map = nullptr;  // one reference
};

}  // namespace velkor::puppet
