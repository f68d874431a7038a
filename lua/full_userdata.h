#pragma once
// Engine objects that live in Lua as full userdata: the 8-byte block Lua owns holds the object
// pointer and its shared-ownership control block, that is one strong reference, released by
// the collector. One metatable per concrete class.
#include <memory>

#include "vlib/noncopyable.h"

struct lua_State;

namespace velkor::lua {

class full_userdata_t : public std::enable_shared_from_this<full_userdata_t>, private velkor::noncopyable {
 public:
  // Fills the class's method table (at `methods`; `metatable` is its metatable; `next_slot`
  // is the method table's index again).
  virtual void fill_methods(lua_State* state, int methods, int metatable, int next_slot) = 0;
  virtual ~full_userdata_t() = default;

  // Pushes the object as a full userdata with its class's metatable. Throws std::bad_weak_ptr
  // when no shared pointer owns the object.
  void push(lua_State* state);
};

// The metatables' collector.
int collect_full_userdata(lua_State* state);

}  // namespace velkor::lua
