#include "data/storage_settings.h"

namespace velkor::data {

// Until the script query is wired in, the storage keeps the defaults.
storage_settings_t get_storage_settings() { return storage_settings_t(); }

}  // namespace velkor::data
