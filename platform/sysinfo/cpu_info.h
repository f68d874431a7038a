#pragma once
// The processor as Linux describes it in /proc/cpuinfo.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::sysinfo {

struct CpuDescription {
  std::string vendor_id;   // "GenuineIntel", "AuthenticAMD", ...; empty when not given
  std::string model_name;  // the brand string; empty when not given
  int family = -1;         // as Linux prints it (base family plus extended family)
  int model = -1;          // as Linux prints it (extended model in the high bits)
  int stepping = -1;
  std::vector<std::string> flags;  // of the first processor
  double mhz = 0.0;                // 0 when not given
  int logical_threads = 0;         // "processor" entries
  int physical_cores = 0;          // distinct (physical id, core id) pairs; 0 when not given

  bool has_flag(const char* name) const;
};

CpuDescription ParseCpuInfo(const std::string& text);
CpuDescription ReadCpuDescription();

// The processors this process may run on, as a mask of processors 0..63.
uint64_t ProcessAffinityMask();

}  // namespace platform::sysinfo
