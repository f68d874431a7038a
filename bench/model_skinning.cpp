// Skinning a frame's figures: 100 sample figures walking (loaded from the sample archive) and 20
// large skinned meshes of 20,000 vertices on a hip and a chest bone, every mesh skinned once a
// frame through the placed models' per-frame drawing, on the skinning workers (1, 2, 4 or 8 of
// them, inside a drawing batch) or on the calling thread (batch depth 0), on the headless
// device. Frames per second, and the allocations the drawing thread makes per frame after the
// first (the workers' own are not counted). With workers, how the frame's work is spread: each
// thread's time on a processor, time ready but kept off one (the machine's load), and how often
// it blocked, read from the kernel's per-thread accounting. The drawing thread skins too at the
// batch's end while a worker woken for the work has not had a processor yet, and in the place of
// the worker left asleep when there are as many workers as processors or more (4 workers pinned
// to 4 processors): its time on a processor grows by what it took over.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "bench/support/bench_device.h"
#include "bench/support/counted_frames.h"
#include "bench/support/sample_archive.h"
#include "model/instance/model.h"
#include "model/object/allocate_hierarchy.h"
#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"
#include "model/skinning/skinning_pool.h"
#include "platform/gfx/mesh/d3dx_mesh.h"
#include "platform/gfx/mesh/d3dx_skin_info.h"

namespace {

constexpr uint32_t kFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

// A strip of quads `columns` wide rising along y, every vertex on both bones with weights that
// shift from the hip to the chest as it rises.
ComPtr<ID3DXMesh> StripMesh(uint32_t columns, uint32_t rows) {
  const uint32_t vertices = (columns + 1) * (rows + 1);
  const uint32_t faces = columns * rows * 2;
  ComPtr<ID3DXMesh> mesh;
  if (FAILED(D3DXCreateMeshFVF(faces, vertices, D3DXMESH_SYSTEMMEM, kFvf, nullptr, mesh.put()))) return mesh;
  float* vertex = nullptr;
  uint16_t* index = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertex));
  for (uint32_t row = 0; row <= rows; ++row) {
    for (uint32_t column = 0; column <= columns; ++column) {
      const float at[6] = {static_cast<float>(column) / columns, 2.0f * row / rows, 0.0f, 0.0f, 0.0f, -1.0f};
      for (float value : at) *vertex++ = value;
    }
  }
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&index));
  for (uint32_t row = 0; row < rows; ++row) {
    for (uint32_t column = 0; column < columns; ++column) {
      const auto corner = static_cast<uint16_t>(row * (columns + 1) + column);
      const auto above = static_cast<uint16_t>(corner + columns + 1);
      const uint16_t quad[6] = {corner, above, static_cast<uint16_t>(above + 1),
                                corner, static_cast<uint16_t>(above + 1), static_cast<uint16_t>(corner + 1)};
      for (uint16_t value : quad) *index++ = value;
    }
  }
  mesh->UnlockIndexBuffer();
  return mesh;
}

ComPtr<ID3DXSkinInfo> HipAndChest(uint32_t columns, uint32_t rows) {
  const uint32_t count = (columns + 1) * (rows + 1);
  ComPtr<ID3DXSkinInfo> skin;
  if (FAILED(D3DXCreateSkinInfoFVF(count, kFvf, 2, skin.put()))) return skin;
  std::vector<uint32_t> vertices(count);
  std::vector<float> hip(count), chest(count);
  for (uint32_t i = 0; i < count; ++i) {
    vertices[i] = i;
    chest[i] = static_cast<float>(i / (columns + 1)) / rows;
    hip[i] = 1.0f - chest[i];
  }
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  const char* names[2] = {"hip", "chest"};
  const std::vector<float>* weights[2] = {&hip, &chest};
  for (uint32_t bone = 0; bone < 2; ++bone) {
    skin->SetBoneName(bone, names[bone]);
    skin->SetBoneOffsetMatrix(bone, &identity);
    skin->SetBoneInfluence(bone, count, vertices.data(), weights[bone]->data());
  }
  return skin;
}

// A placed model holding a figure of root, hip and chest with one skinned strip.
std::shared_ptr<CModel> SkinnedFigure(uint32_t columns, uint32_t rows) {
  auto* object = new D3DObject();
  AllocateHierarchy hooks(object);
  D3DXFRAME* root = nullptr;
  hooks.CreateFrame("root", &root);
  hooks.CreateFrame("hip", &root->pFrameFirstChild);
  hooks.CreateFrame("chest", &root->pFrameFirstChild->pFrameFirstChild);
  const ComPtr<ID3DXMesh> mesh = StripMesh(columns, rows);
  const ComPtr<ID3DXSkinInfo> skin = HipAndChest(columns, rows);
  const D3DXMESHDATA data{D3DXMESHTYPE_MESH, mesh.get()};
  D3DXMATERIAL material{};
  hooks.CreateMeshContainer("body", &data, &material, nullptr, 1, nullptr, skin.get(), &root->pMeshContainer);
  object->rootFrame = static_cast<D3DFrame*>(root);
  object->LinkBones();
  std::shared_ptr<CModel> model = MakeModel();
  model->object = object;
  return model;
}

// The chest bends a little more each frame, so every skin changes.
void Bend(CModel& model, float angle) {
  D3DXFRAME* chest = model.object->rootFrame->pFrameFirstChild->pFrameFirstChild;
  D3DXMatrixRotationZ(&chest->TransformationMatrix, angle);
  chest->TransformationMatrix._42 = 1.0f;
}

// A sample figure of its own, walking; null when it cannot be loaded or has no skin.
std::shared_ptr<CModel> WalkingSampleFigure() {
  std::shared_ptr<CModel> model = MakeModel();
  if (FAILED(model->Load("mesh\\figure.x", 0, nullptr, nullptr, true, D3DXMESH_MANAGED))) return nullptr;
  const D3DXMESHCONTAINER* body = model->object->rootFrame ? model->object->rootFrame->pMeshContainer : nullptr;
  const D3DXFRAME* frame = model->object->rootFrame;
  while (!body && frame) {
    frame = frame->pFrameFirstChild;
    body = frame ? frame->pMeshContainer : nullptr;
  }
  if (!body || !body->pSkinInfo) return nullptr;
  model->SetAnimation(model->object->FindAnimation("WALK"), 0.0);
  return model;
}

// One thread's accounting: nanoseconds on a processor, nanoseconds ready to run but waiting for
// one, and the times it gave the processor up to wait.
struct ThreadClock {
  double running = 0;
  double ready = 0;
  double blocked = 0;
};

ThreadClock ReadThreadClock(long thread) {
  ThreadClock clock;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", thread);
  if (FILE* file = std::fopen(path, "r")) {
    if (std::fscanf(file, "%lf %lf", &clock.running, &clock.ready) != 2) clock = {};
    std::fclose(file);
  }
  std::snprintf(path, sizeof path, "/proc/self/task/%ld/status", thread);
  if (FILE* file = std::fopen(path, "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, file))
      if (std::sscanf(line, "voluntary_ctxt_switches: %lf", &clock.blocked) == 1) break;
    std::fclose(file);
  }
  return clock;
}

std::map<long, ThreadClock> ReadThreadClocks() {
  std::map<long, ThreadClock> clocks;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') clocks[std::atol(entry->d_name)] = {};
    closedir(tasks);
  }
  for (auto& [thread, clock] : clocks) clock = ReadThreadClock(thread);
  return clocks;
}

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Per frame, in milliseconds: the drawing thread's time on a processor; the workers' time on one
// (mean, least, most), their time ready but waiting for one, and their blocking waits; and the
// share of the workers' wall time they spent working.
void ReportSpread(benchmark::State& state, const std::map<long, ThreadClock>& before,
                  const std::map<long, ThreadClock>& after, const std::vector<long>& workers,
                  double wallSeconds, long frames) {
  if (frames <= 0 || workers.empty() || wallSeconds <= 0) return;
  const double perFrame = 1e6 * static_cast<double>(frames);
  auto delta = [&](long thread) {
    const auto was = before.find(thread), is = after.find(thread);
    if (was == before.end() || is == after.end()) return ThreadClock{};
    return ThreadClock{is->second.running - was->second.running, is->second.ready - was->second.ready,
                       is->second.blocked - was->second.blocked};
  };
  const ThreadClock drawing = delta(static_cast<long>(gettid()));
  double sum = 0, least = 1e300, most = 0, ready = 0, blocked = 0;
  for (long worker : workers) {
    const ThreadClock clock = delta(worker);
    sum += clock.running;
    least = std::min(least, clock.running);
    most = std::max(most, clock.running);
    ready += clock.ready;
    blocked += clock.blocked;
  }
  const double count = static_cast<double>(workers.size());
  state.counters["drawing_busy_ms"] = drawing.running / perFrame;
  state.counters["drawing_ready_ms"] = drawing.ready / perFrame;
  state.counters["worker_busy_ms"] = sum / count / perFrame;
  state.counters["worker_busy_min_ms"] = least / perFrame;
  state.counters["worker_busy_max_ms"] = most / perFrame;
  state.counters["worker_ready_ms"] = ready / count / perFrame;
  state.counters["worker_waits"] = blocked / count / static_cast<double>(frames);
  state.counters["worker_use"] = sum / count / (wallSeconds * 1e9);
}

constexpr bench_support::DeviceSettings kDevice{64, 64, D3DFMT_D16, D3DPRESENT_INTERVAL_IMMEDIATE};

// Argument: the workers (1, 2, 4, 8), or 0 for no drawing batch.
void BM_SkinFigures(benchmark::State& state) {
  bench_support::ScopedDevice device(kDevice);
  if (!device.ok() || !bench_support::MountSampleArchive(MARROWEN_SAMPLE_PAK)) {
    state.SkipWithError("no headless device or no sample archive");
    return;
  }
  const int workers = static_cast<int>(state.range(0));
  OverrideSkinningWorkerCount(workers);
  std::vector<std::shared_ptr<CModel>> figures;
  for (int i = 0; i < 100; ++i) {
    figures.push_back(WalkingSampleFigure());
    if (!figures.back()) {
      state.SkipWithError("the sample figure does not load skinned");
      return;
    }
  }
  std::vector<std::shared_ptr<CModel>> large;
  for (int i = 0; i < 20; ++i) large.push_back(SkinnedFigure(99, 199));
  std::vector<std::shared_ptr<CModel>> models = figures;
  models.insert(models.end(), large.begin(), large.end());
  float angle = 0.0f;
  auto frame = [&] {
    angle += 0.01f;
    for (const auto& model : large) Bend(*model, angle);
    if (workers == 0) {
      for (const auto& model : models) model->Draw(nullptr, 1.0 / 60.0);
      return;
    }
    SkinningBatch batch;
    for (const auto& model : models) model->Draw(nullptr, 1.0 / 60.0);
  };
  const std::map<long, ThreadClock> beforePool = ReadThreadClocks();
  // Two seconds of walking before the count: within them the figures allocate about three times
  // each, once, and never again after.
  for (int i = 0; i < 120; ++i) frame();
  if (workers != 0 && SkinningWorkerCount() != static_cast<uint32_t>(workers))
    state.SkipWithError("the pool has another size");
  std::map<long, ThreadClock> before = ReadThreadClocks();
  std::vector<long> poolThreads;
  for (const auto& entry : before)
    if (!beforePool.count(entry.first)) poolThreads.push_back(entry.first);
  const double started = Seconds();
  const long frames = bench_support::RunCountedFrames(state, frame);
  const double wall = Seconds() - started;
  ReportSpread(state, before, ReadThreadClocks(), poolThreads, wall, frames);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  models.clear();
  figures.clear();
  large.clear();
  ShutdownModelObjects();
  OverrideSkinningWorkerCount(0);
}
BENCHMARK(BM_SkinFigures)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
