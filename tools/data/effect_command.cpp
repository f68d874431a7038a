// "effect render ID OUT.png [options]" draws an effect headless after running it for a while;
// "effect trace ID [options]" lists what it makes as it runs, what the dispatcher handed back and
// the draw calls of the last frame.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/effect.h"
#include "effect/effect_list.h"
#include "platform/fs/file.h"
#include "platform/image/image.h"
#include "tools/data/commands.h"
#include "tools/data/effect_options.h"
#include "tools/data/effect_stage.h"
#include "tools/data/effect_trace.h"
#include "vlib/random/random_engine.h"

namespace {

int EffectUsage() {
  std::fputs("usage: marrowen-data effect render ID OUT.png [options]\n"
             "       marrowen-data effect trace ID [options]\n"
             "options: --time S --step S --seed W0,W1,W2,W3 --scale F --direction X,Y,Z --variant N\n"
             "         --param1 V --param2 V --position X,Y,Z --target X,Y,Z --rects\n",
             stderr);
  return 2;
}

// A held effect the dispatcher left unlisted is listed and kept, as the puppets' holder does.
struct held_effect_t {
  efEffect::CEffect* effect = nullptr;
  ~held_effect_t() {
    if (effect == nullptr) return;
    // The effect leaves the list before it is deleted, so the list is not left with a pointer to
    // freed memory.
    effect->Unregister();
    delete effect;
  }
};

void Hold(held_effect_t& held, efEffect::CEffect* effect) {
  held.effect = effect;
  if (effect == nullptr) return;
  effect->Register(efEffect::kRegisterInsert);
  // The holder deletes the effect itself, so the effect has to outlive its own finish; freed
  // earlier, it would be deleted twice.
  effect->flags |= efEffect::kEffectKeepOnFinish;
}

// Runs the request to the options' time, `each` after the dispatch and every step.
template <class Each>
void Run(effect_stage_t& stage, const effect_run_options_t& options, held_effect_t& held, Each each) {
  // Seeding comes before the dispatch, so random numbers drawn while the effect is being made also
  // follow from the seed.
  velkor::seed_global_random_engine(options.seed);
  Hold(held, efEffect::DispatchEffect(&options.request));
  each();
  // Half a step of slack rounds the number of steps to the nearest whole and keeps summed rounding
  // errors from adding one. Time 1 with step 0.25 gives four steps, with step 0.3 three, the last
  // starting at 0.6. Time 0 gives none, so `each` runs once, after the dispatch.
  for (double t = 0.0; t + options.step * 0.5 < options.time; t += options.step) {
    stage.Step(options.step);
    each();
  }
}

// Right and bottom edges are drawn at their own coordinates, not one pixel before. Each pixel is
// tested against the picture, so a rectangle partly or wholly outside it needs no clipping by the
// caller.
void Outline(std::vector<uint32_t>& pixels, const platform::win::RECT& rect) {
  constexpr uint32_t kOutline = 0xFFFFFF00;
  const auto put = [&](long x, long y) {
    if (x >= 0 && y >= 0 && x < effect_stage_t::kWidth && y < effect_stage_t::kHeight) {
      pixels[static_cast<size_t>(y) * effect_stage_t::kWidth + static_cast<size_t>(x)] = kOutline;
    }
  };
  for (long x = rect.left; x <= rect.right; ++x) {
    put(x, rect.top);
    put(x, rect.bottom);
  }
  for (long y = rect.top; y <= rect.bottom; ++y) {
    put(rect.left, y);
    put(rect.right, y);
  }
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, std::string& error) {
  platform::image::BgraView view;
  view.width = effect_stage_t::kWidth;
  view.height = effect_stage_t::kHeight;
  // The pitch is in bytes, four to a pixel. The view carries no length, so `pixels` must hold the
  // full width times height.
  view.pitch = effect_stage_t::kWidth * 4;
  view.bytes = reinterpret_cast<const uint8_t*>(pixels.data());
  std::vector<uint8_t> png;
  // Encoding is done before the file is opened, so a failure here leaves an existing file as it
  // was.
  if (!platform::image::EncodePng(view, false, png, error)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path;
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // The file is closed even after a short write, and a failed close counts as a failed write
  // because buffered bytes may only go out then.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) error = "cannot write " + path;
  return written && closed;
}

int Render(const effect_run_options_t& options) {
  effect_stage_t stage;
  std::string error;
  if (!stage.Open(error)) {
    std::fprintf(stderr, "marrowen-data effect: %s\n", error.c_str());
    return 1;
  }
  // Declared after the stage and so destroyed before it: the held effect is unregistered and
  // deleted while the stage still exists.
  held_effect_t held;
  Run(stage, options, held, [] {});
  stage.Draw();
  std::vector<uint32_t> pixels = stage.Pixels();
  if (pixels.empty()) {
    std::fputs("marrowen-data effect: the back buffer cannot be read\n", stderr);
    return 1;
  }
  if (options.rects) {
    std::vector<platform::win::RECT> rects;
    // Slots can be empty, hence the null test. The rectangles are gathered after the last step, so
    // they belong to the frame just drawn, and they are painted over the copied pixels, not into
    // the stage.
    for (size_t slot = 0; slot < efEffect::EffectSlotCount(); ++slot) {
      if (efEffect::CEffect* effect = efEffect::EffectSlot(slot)) effect->GetScreenRects(rects);
    }
    for (const platform::win::RECT& rect : rects) Outline(pixels, rect);
  }
  if (!WritePng(options.out, pixels, error)) {
    std::fprintf(stderr, "marrowen-data effect: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int Trace(const effect_run_options_t& options) {
  effect_stage_t stage;
  std::string error;
  if (!stage.Open(error)) {
    std::fprintf(stderr, "marrowen-data effect: %s\n", error.c_str());
    return 1;
  }
  held_effect_t held;
  {
    // The inner block ends the trace before the closing lines are printed and before the held
    // effect is deleted.
    effect_trace_t trace(stdout);
    Run(stage, options, held, [&trace] { trace.Scan(); });
  }
  std::printf("held %s\n", held.effect != nullptr ? "yes" : "none");
  // The frame is drawn only for the count it returns; no picture is kept.
  std::printf("draws %u\n", stage.Draw());
  return 0;
}

}  // namespace

int RunEffectCommand(int argc, char** argv) {
  if (argc < 1) return EffectUsage();
  const bool render = std::strcmp(argv[0], "render") == 0;
  if (!render && std::strcmp(argv[0], "trace") != 0) return EffectUsage();
  effect_run_options_t options;
  std::string error;
  // `render` also tells the parser whether an output path has to follow the id.
  if (!ParseEffectRunOptions(argc - 1, argv + 1, render, options, error)) {
    std::fprintf(stderr, "marrowen-data effect: %s\n", error.c_str());
    return EffectUsage();
  }
  return render ? Render(options) : Trace(options);
}
