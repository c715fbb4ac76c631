// Timing program: whole firmware updates through a pseudo-terminal to the
// simulated device, which paces the line at 57600 baud 8N1 (5760 bytes per
// second each way) and answers every frame as soon as its last byte has
// arrived. For each frame size it reports
//   - efficiency: the ideal wire time of all bytes of the transfer (every
//     frame with its two length bytes, and every reply byte) divided by the
//     measured time from the first frame byte to the last reply;
//   - the median host turnaround: from a reply becoming readable to the
//     first byte of the next frame;
//   - the worker thread's CPU time during the transfer, also as a share of
//     the transfer's duration.
//
// Usage: bench_update_transfer [seconds per run]   (default 6)

#include <fmt/format.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "shared/message_channel.h"
#include "shared/shared_state.h"
#include "sim_device.h"
#include "sim_script.h"
#include "update/run_update.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

struct Goal {
    std::size_t frame_length;
    double efficiency;
};

struct Figures {
    std::size_t frames = 0;
    double ideal_s = 0;
    double measured_s = 0;
    double efficiency = 0;
    double median_turnaround_us = 0;
    double max_turnaround_us = 0;
    double mean_turnaround_us = 0;
    double mean_device_lag_us = 0;  // how much later than the line allows the device answered
    double cpu_s = 0;
    std::string status;
};

std::chrono::nanoseconds thread_cpu_time(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::filesystem::path write_update_file(std::size_t frame_length, std::size_t count) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       fmt::format("bench_update_{}_{}.enc", ::getpid(), frame_length);
    std::string text;
    text.reserve(count * (4 + 2 * frame_length));
    for (std::size_t k = 0; k < count; ++k) {
        text += fmt::format("{:04x}", frame_length);
        for (std::size_t i = 0; i < frame_length; ++i) {
            text += fmt::format("{:02x}", (k * 31 + i) & 0xFF);
        }
    }
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

Figures run_once(std::size_t frame_length, double seconds) {
    const double frame_time = static_cast<double>(frame_length + 3) * SIM_BITS_PER_BYTE / SIM_BAUD_RATE;
    const auto count = std::max<std::size_t>(3, static_cast<std::size_t>(seconds / frame_time));
    const std::filesystem::path file = write_update_file(frame_length, count);

    SimDevice device(SimScript::bootloader({}, SimReply::ok()), SimOptions{.timing = SimTiming::LineRate});
    MessageChannel channel = make_message_channel();
    const SharedStateHandle shared(SharedState{{}, "Initializing..."});

    // The worker records its own CPU clock at its end; the clock at the
    // transfer's start is read from here once the device has seen frame 0.
    std::atomic<bool> worker_done{false};
    std::chrono::nanoseconds cpu_at_end{};
    std::thread worker([&, job = UpdateJob{std::move(channel.sender), device.slave_path(), file, shared,
                                           BAUD_RATE}]() mutable {
        run_update(std::move(job));
        cpu_at_end = thread_cpu_time(CLOCK_THREAD_CPUTIME_ID);
        worker_done = true;
    });
    clockid_t worker_clock{};
    pthread_getcpuclockid(worker.native_handle(), &worker_clock);
    std::chrono::nanoseconds cpu_at_start{};
    bool started = false;
    while (!worker_done) {
        // Drain as the GUI would, so the channel does not grow without bound.
        while (channel.receiver.try_receive()) {
        }
        if (!started && !device.frames().empty()) {
            cpu_at_start = thread_cpu_time(worker_clock);
            started = true;
        }
        std::this_thread::sleep_for(started ? 20ms : 200us);
    }
    worker.join();
    std::filesystem::remove(file);

    Figures figures;
    figures.status = read_shared(shared)->status;
    const std::vector<SimFrameRecord> frames = device.frames();
    figures.frames = frames.size();
    if (frames.size() != count || !frames.back().reply_written) {
        return figures;
    }
    std::size_t wire_bytes = 0;
    std::vector<double> turnarounds;
    double lag_sum = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        wire_bytes += frames[k].length + 2 + 1;
        lag_sum +=
            std::chrono::duration<double, std::micro>(*frames[k].reply_written - frames[k].first_byte_read -
                                                      sim_wire_time(frames[k].length + 3))
                .count();
        if (k > 0) {
            turnarounds.push_back(std::chrono::duration<double, std::micro>(frames[k].first_byte_read -
                                                                            *frames[k - 1].reply_written)
                                      .count());
        }
    }
    std::sort(turnarounds.begin(), turnarounds.end());
    figures.ideal_s = static_cast<double>(wire_bytes) * SIM_BITS_PER_BYTE / SIM_BAUD_RATE;
    figures.measured_s = Seconds(*frames.back().reply_written - frames.front().first_byte_read).count();
    figures.efficiency = figures.ideal_s / figures.measured_s;
    figures.median_turnaround_us = turnarounds[turnarounds.size() / 2];
    figures.max_turnaround_us = turnarounds.back();
    for (double t : turnarounds) {
        figures.mean_turnaround_us += t / static_cast<double>(turnarounds.size());
    }
    figures.mean_device_lag_us = lag_sum / static_cast<double>(frames.size());
    figures.cpu_s = Seconds(cpu_at_end - cpu_at_start).count();
    return figures;
}

}  // namespace
}  // namespace tarvok

int main(int argc, char** argv) {
    using namespace tarvok;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 6.0;
    const Goal goals[] = {{64, 0.97}, {4096, 0.995}};
    bool all_met = true;
    std::printf("%-7s %6s %9s %10s %10s %13s %12s %11s %8s  %s\n", "frame", "frames", "ideal s", "measured s",
                "efficiency", "median turn", "max turn", "worker CPU", "CPU %", "status");
    for (const Goal& goal : goals) {
        const Figures f = run_once(goal.frame_length, seconds);
        const double cpu_share = f.measured_s > 0 ? 100.0 * f.cpu_s / f.measured_s : 0;
        const bool met = f.status == "Updated!" && f.efficiency >= goal.efficiency && cpu_share < 1.0;
        all_met = all_met && met;
        std::printf(
            "%-7zu %6zu %9.4f %10.4f %10.5f %10.1f us %9.1f us %9.2f ms %7.3f%%  %s (goal: efficiency >= "
            "%.3f, "
            "CPU < 1 %%: %s)\n",
            goal.frame_length, f.frames, f.ideal_s, f.measured_s, f.efficiency, f.median_turnaround_us,
            f.max_turnaround_us, f.cpu_s * 1000, cpu_share, f.status.c_str(), goal.efficiency,
            met ? "met" : "NOT met");
        // The simulated device wakes up late by its own scheduling latency;
        // without that lag the time is the line's plus the host's turnarounds.
        const double device_lag_s = f.mean_device_lag_us * 1e-6 * static_cast<double>(f.frames);
        std::printf(
            "        mean host turnaround %.1f us; the simulated device answered %.1f us later than the line "
            "allows (mean); efficiency without that lag %.5f\n",
            f.mean_turnaround_us, f.mean_device_lag_us, f.ideal_s / (f.measured_s - device_lag_s));
    }
    return all_met ? EXIT_SUCCESS : EXIT_FAILURE;
}
