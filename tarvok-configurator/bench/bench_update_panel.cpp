// Frame time of the whole window, drawn headless through the GUI harness,
// with a long update log and with the progress bar moving. Each benchmark
// reports the median time of one frame (NewFrame, run_frame and Render) as
// the counter "median_ms", beside Google Benchmark's own mean.
//
// The harness's recording of items and texts is turned off, so the figures
// are those of the program's own drawing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/configurator_app.h"
#include "gui/item_hooks.h"
#include "gui_harness.h"

namespace tarvok {
namespace {

constexpr int LOG_LINES = 10'000;

// Lines like those of a long update run: mostly short notes, now and then a
// warning of several lines.
std::vector<LogLine> long_log() {
    std::vector<LogLine> lines;
    lines.reserve(LOG_LINES);
    for (int i = 0; i < LOG_LINES; ++i) {
        if (i % 500 == 499) {
            lines.push_back({fmt::format("Error: Waiting for response from target\n\nCaused by:\n    Took too long! "
                                         "(attempt {})",
                                         i),
                             Color32::rgb(255, 100, 0)});
        } else {
            lines.push_back({fmt::format("Frame {} of {} accepted by the bootloader.", i + 1, LOG_LINES), std::nullopt});
        }
    }
    return lines;
}

double median_ms(std::vector<double>& samples) {
    if (samples.empty()) {
        return 0.0;
    }
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

template <typename BeforeFrame>
void run_frames(benchmark::State& state, ConfiguratorApp& app, BeforeFrame before_frame) {
    GuiHarness harness;
    attach_item_hook_listener(harness.imgui(), nullptr);
    // Lay the window out once (fonts, images, first measurements).
    harness.frames(app, 3);

    std::vector<double> samples;
    std::int64_t frame = 0;
    for (auto _ : state) {
        before_frame(app, frame++);
        const auto start = std::chrono::steady_clock::now();
        harness.frame(app);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        samples.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
    }
    state.counters["median_ms"] = median_ms(samples);
}

void BM_FrameEmptyLog(benchmark::State& state) {
    ConfiguratorApp app;
    run_frames(state, app, [](ConfiguratorApp&, std::int64_t) {});
}
BENCHMARK(BM_FrameEmptyLog)->Unit(benchmark::kMillisecond);

void BM_FrameLongLog(benchmark::State& state) {
    ConfiguratorApp app;
    app.update_log.lines = long_log();
    run_frames(state, app, [](ConfiguratorApp&, std::int64_t) {});
}
BENCHMARK(BM_FrameLongLog)->Unit(benchmark::kMillisecond);

void BM_FrameLongLogMovingProgress(benchmark::State& state) {
    ConfiguratorApp app;
    app.update_log.lines = long_log();
    run_frames(state, app, [](ConfiguratorApp& a, std::int64_t frame) {
        const auto step = static_cast<int>(frame % 1000);
        a.update_log.progress = Progress{static_cast<float>(step) / 1000.0F, fmt::format("Sending frame {} of 1000", step)};
    });
}
BENCHMARK(BM_FrameLongLogMovingProgress)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvok

BENCHMARK_MAIN();
