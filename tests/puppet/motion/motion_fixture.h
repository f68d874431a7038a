/*
 * Builds uncompiled motions part by part and stands in for the holder that would play them. The
 * part helpers stack: part_of() sets the flags, and the others add a flag together with the value
 * it announces. motion_of() puts the parts into a motion's source for compile_motion(), and
 * keys_of() reads back the resulting times. During a compile the holder answers lengths from its
 * map, while requests to play or stop go into a log the tests compare as text.
 */
#pragma once
// What the motion tests build on: a holder that records what it is asked, parts and motions
// written in one line each, and an event that notes when it fires.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "puppet/event/event.h"
#include "puppet/motion/holder_motions.h"
#include "puppet/table/anime_records.h"

namespace puppet_test {

using velkor::puppet::anime_part_t;
using velkor::puppet::implement_t;

inline std::string number_text(double value) {
  char text[32];
  // %g writes at most 13 characters, such as -1.79769e+308, so 32 is ample. It keeps six
  // significant digits, so 0.1 appears as 0.1 in the log.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Knows the motions given lengths; starts only those. Every call but a length query is noted.
class recording_holder_t : public velkor::puppet::holder_motions_t {
 public:
  explicit recording_holder_t(std::map<std::string, double> lengths = {}) : lengths(std::move(lengths)) {}

  double motion_length(const velkor::string_t& key) override {
    const auto found = lengths.find(key.c_str());
    return found != lengths.end() ? found->second : 0.0;
  }
  bool play(const velkor::string_t& key, bool random_start) override {
    // The call is noted before the name is looked up, so a refused start shows in the log too.
    calls.push_back(std::string("play ") + key.c_str() + (random_start ? " random" : ""));
    return knows(key);
  }
  bool play_at(const velkor::string_t& key, double start) override {
    calls.push_back(std::string("play_at ") + key.c_str() + " " + number_text(start));
    return knows(key);
  }
  bool play_repeat(const velkor::string_t& key, double start, std::int32_t passes) override {
    calls.push_back(std::string("play_repeat ") + key.c_str() + " " + number_text(start) + " " +
                    std::to_string(passes));
    return knows(key);
  }
  void stop() override { calls.push_back("stop"); }

  // The calls noted since the last look.
  std::vector<std::string> take_calls() { return std::exchange(calls, {}); }

  // Open to the tests, which may change a length between two compiles.
  std::map<std::string, double> lengths;
  std::vector<std::string> calls;

 private:
  bool knows(const velkor::string_t& key) const { return lengths.count(key.c_str()) != 0; }
};

class noting_event_t : public velkor::puppet::event_t {
 public:
  // Keeps a reference to the caller's log, so the log has to outlive the event and the motion that
  // owns it.
  noting_event_t(std::vector<std::string>& log, std::string text) : log_(log), text_(std::move(text)) {}
  void fire(velkor::puppet::puppet_t* /*handle*/, implement_t& /*puppet*/) const override { log_.push_back(text_); }

 private:
  std::vector<std::string>& log_;
  std::string text_;
};

inline anime_part_t part_of(std::uint32_t flags) {
  anime_part_t part;
  part.flags = flags;
  return part;
}
inline anime_part_t wait_part(double seconds) {
  anime_part_t part = part_of(anime_part_t::wait_flag);
  part.set_wait(seconds);
  return part;
}
// A holder motion; without passes it loops.
inline anime_part_t motion_part(const char* name) {
  anime_part_t part = part_of(anime_part_t::name_flag);
  part.name = name;
  return part;
}
inline anime_part_t repeat_part(const char* name, std::int32_t passes) {
  anime_part_t part = motion_part(name);
  part.flags |= anime_part_t::count_flag;
  part.set_count(passes);
  return part;
}
// Works on a copy and adds to the flags already there, so it can wrap any other helper:
// offset(repeat_part("SWING", 3), 1.2) carries name, count and offset.
inline anime_part_t offset(anime_part_t part, double seconds) {
  part.flags |= anime_part_t::offset_flag;
  part.offset = seconds;
  return part;
}

inline std::shared_ptr<implement_t::anime_inf_t> motion_of(std::vector<anime_part_t> parts) {
  auto motion = std::make_shared<implement_t::anime_inf_t>();
  // With no parts the source is left as it was made, with no list assigned; a test that wants an
  // empty list sets one itself.
  if (!parts.empty()) motion->source->parts = std::make_shared<std::vector<anime_part_t>>(std::move(parts));
  return motion;
}

inline std::vector<double> keys_of(const implement_t::anime_inf_t& motion) {
  std::vector<double> keys;
  for (const auto& [time, part] : motion.timeline) keys.push_back(time);
  return keys;
}

}  // namespace puppet_test
