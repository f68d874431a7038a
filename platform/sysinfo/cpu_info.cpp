/*
 * Turns the "key : value" lines of /proc/cpuinfo into one description and reads the affinity mask
 * from the scheduler. Threads and cores are counted over all processor entries, while names,
 * numbers and flags come from the first entry alone. Parsing takes the text as an argument, so it
 * works on any text in that layout.
 */
#include "platform/sysinfo/cpu_info.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <utility>

#include "platform/sysinfo/text_file.h"

namespace platform::sysinfo {
namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Reads a leading decimal number, or gives -1, the "not given" value, for text without one and for
// values outside 0..1000000.
int ToInt(const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || value < 0 || value > 1000000) return -1;
  return int(value);
}

}  // namespace

bool CpuDescription::has_flag(const char* name) const {
  return std::find(flags.begin(), flags.end(), name) != flags.end();
}

CpuDescription ParseCpuInfo(const std::string& text) {
  CpuDescription cpu;
  std::set<std::pair<int, int>> cores;
  int physical_id = -1;
  bool first_processor_done = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, colon));
    const std::string value = Trim(line.substr(colon + 1));
    if (key == "processor") {
      // The second "processor" line ends the first entry; from then on only the counts go on.
      if (cpu.logical_threads > 0) first_processor_done = true;
      ++cpu.logical_threads;
      // Forgets the previous entry's package, so that an entry without a "physical id" is not
      // counted under it.
      physical_id = -1;
      continue;
    }
    if (key == "physical id") {
      physical_id = ToInt(value);
    } else if (key == "core id") {
      const int core_id = ToInt(value);
      // Hyper-threads repeat a pair and the set drops the repeats: two packages with core ids 0
      // and 1 give 4 cores, however many threads each core has. The package id must come before
      // the core id within an entry.
      if (core_id >= 0) cores.insert({physical_id, core_id});
    }
    // The rest describes the first processor only.
    if (first_processor_done) continue;
    if (key == "vendor_id") {
      cpu.vendor_id = value;
    } else if (key == "model name") {
      cpu.model_name = value;
    } else if (key == "cpu family") {
      cpu.family = ToInt(value);
    } else if (key == "model") {
      cpu.model = ToInt(value);
    } else if (key == "stepping") {
      cpu.stepping = ToInt(value);
    } else if (key == "cpu MHz") {
      const double mhz = std::strtod(value.c_str(), nullptr);
      cpu.mhz = (mhz > 0.0 && mhz < 1.0e6) ? mhz : 0.0;
    } else if (key == "flags") {
      std::istringstream words(value);
      std::string word;
      while (words >> word) cpu.flags.push_back(word);
    }
  }
  cpu.physical_cores = int(cores.size());
  return cpu;
}

CpuDescription ReadCpuDescription() { return ParseCpuInfo(ReadSystemTextFile("/proc/cpuinfo")); }

uint64_t ProcessAffinityMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A result of 0 means that the query failed. Processors from 64 upwards do not fit the mask and
  // are left out.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) {
    if (CPU_ISSET(i, &set)) mask |= uint64_t(1) << i;
  }
  return mask;
}

}  // namespace platform::sysinfo
