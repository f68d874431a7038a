// The script host's hot paths: CallLuaFunction of a small global beside a bare lua_pcall, and
// one RunScript frame whose loop jumps 1,000 times before it waits.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lua/lua.h"
#include "lua/script_host.h"
#include "script/script_stack.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace {

// A program folder with one looping script, the host started on it.
struct HostFixture {
  HostFixture() {
    loggingEnabled = 0;
    folder = std::filesystem::temp_directory_path() / "marrowen-bench-script";
    std::filesystem::create_directories(folder / "script");
    // The temporary stream closes at the end of the statement, so the text is written out before
    // LoadScript reads it. In the script, jumps keeps its value between runs: the first run
    // returns to 'run' 999 times and leaves for 'wait' at 1000, the next leaves at 2000.
    std::ofstream(folder / "script" / "bench.scb") <<
        "jumps = 0\n"
        "function small(a, b) return a + b end\n"
        "function _bench_jump_(label) end\n"
        "function _bench_loop_(label)\n"
        "  if label == 'run' then jumps = jumps + 1\n"
        "    if jumps % 1000 == 0 then return 'j', nil, 'wait' end\n"
        "    return 'j', nil, 'run' end\n"
        "  return nil end\n";
    InitResourceTables(L"Ostrelan\\marrowen_1", nullptr);
    SetProgramFolder(folder.wstring() + L"/");
    InitScript();
    LoadScript(GetResourcePathA(6, "bench"));
  }
  ~HostFixture() {
    ReleaseScript();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};

// Built on the first call and shared by the benchmarks; its destructor runs at program exit.
HostFixture& Host() {
  static HostFixture host;
  return host;
}

void BM_CallLuaFunction(benchmark::State& state) {
  Host();
  std::vector<ScriptValue> arguments{ScriptValue::Number(1), ScriptValue::Number(2)};
  std::vector<ScriptValue> results;
  ScriptCallRequest request;
  request.name = "small";
  request.arguments = &arguments;
  request.results = &results;
  request.result_count = 1;
  for (auto _ : state) {
    results.clear();
    benchmark::DoNotOptimize(CallLuaFunction(request));
  }
}
BENCHMARK(BM_CallLuaFunction);

void BM_BareLuaPcall(benchmark::State& state) {
  // The constructor has set the folder, so the test picks LuaScript->state; it also makes sure
  // that Host() has run before LuaScript is read.
  lua_State* L = Host().folder.empty() ? nullptr : LuaScript->state;
  for (auto _ : state) {
    lua_getglobal(L, "small");
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    lua_pcall(L, 2, 1, 0);
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    // lua_pcall replaces the function and its arguments by one value; without the pop the Lua
    // stack would grow by a slot an iteration.
    lua_pop(L, 1);
  }
}
BENCHMARK(BM_BareLuaPcall);

void BM_RunScriptThousandJumps(benchmark::State& state) {
  Host();
  for (auto _ : state) {
    state.PauseTiming();
    // Setting up the run is left out of the time; the stack is emptied so that nothing from the
    // last run remains on it.
    LuaScript->stack.clear();
    ExecScript(GetResourcePathA(6, "bench"), "run");
    state.ResumeTiming();
    benchmark::DoNotOptimize(RunScript());
  }
}
BENCHMARK(BM_RunScriptThousandJumps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
