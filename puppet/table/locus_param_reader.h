#pragma once
// The parameters of a trail begun by an event, read in their record's order, each with its
// default, then settled.
#include <memory>

#include "puppet/table/locus_records.h"
#include "vlib/tree/value_cursor.h"

namespace velkor::puppet {

std::shared_ptr<const implement_t::locus_param_t> read_locus_param(value_cursor_t& cursor);

}  // namespace velkor::puppet
