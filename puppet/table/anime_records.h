#pragma once
// One motion of the puppet table: the source as read (parts and timing marks), the events, and
// the fields that compiling the source fills on first use.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "puppet/event/event.h"
#include "puppet/implement.h"
#include "puppet/table/anime_part.h"

namespace velkor::puppet {

struct implement_t::anime_source_t {
  std::shared_ptr<std::vector<anime_part_t>> parts;  // null when the motion lists no parts
  double L = 0.0;
  double H = 0.0;
  double D = std::numeric_limits<double>::quiet_NaN();
  bool H_or_D_given = false;
};

struct implement_t::anime_inf_t {
  struct marks_t {
    double L = 0.0;
    double H = 0.0;
    double D = 0.0;
    double length = 0.0;
    bool H_or_D_given = false;
  };

  std::unique_ptr<anime_source_t> source = std::make_unique<anime_source_t>();
  std::map<double, anime_part_t> timeline;
  std::multimap<double, std::unique_ptr<event_t>> events;
  marks_t marks;
  float P = std::numeric_limits<float>::quiet_NaN();
};

}  // namespace velkor::puppet
