/*
 * Keeps one error code per thread, so concurrent calls never overwrite each other's result.
 */
#include "platform/net/net_errors.h"

namespace platform::net {

namespace {
thread_local uint32_t thread_last_error = kErrorSuccess;
}

uint32_t last_error() { return thread_last_error; }
void set_last_error(uint32_t error) { thread_last_error = error; }

}  // namespace platform::net
