// Throughput of read_frames on real update files, in bytes of file text per
// second. Each file size is measured with large and with small frames; equal
// rates across sizes show that the cost grows linearly with the records.
//
// BM_ReadFrames runs with the allocator's defaults: the frames of one read
// are freed at the end of the iteration and the heap is trimmed, so every
// read faults its frame memory in afresh, as the first read of a process
// does. BM_ReadFramesWarmHeap keeps the freed memory in the process, which
// leaves the reader's own work: the system reads and the decoding.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "bootloader.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tarvok::TempDir;

// An update file of `records` records of `frame_size` bytes each, in mixed
// case digits; returns its size in bytes.
std::size_t write_update_file(const fs::path& path, std::size_t frame_size, std::size_t records) {
    static constexpr char kDigits[] = "0123456789abcdefABCDEF";
    std::string record;
    const char size_text[] = {kDigits[(frame_size >> 12) & 0xF], kDigits[(frame_size >> 8) & 0xF],
                              kDigits[(frame_size >> 4) & 0xF], kDigits[frame_size & 0xF]};
    record.append(size_text, 4);
    for (std::size_t i = 0; i < 2 * frame_size; ++i) {
        record += kDigits[(i * 7 + 3) % 22];
    }
    std::ofstream out(path, std::ios::binary);
    for (std::size_t r = 0; r < records; ++r) {
        out << record;
    }
    out << "\r\n";
    return records * record.size() + 2;
}

void read_frames_loop(benchmark::State& state) {
    const auto frame_size = static_cast<std::size_t>(state.range(0));
    const auto records = static_cast<std::size_t>(state.range(1));
    const TempDir dir;
    const fs::path path = dir.path() / "update.enc";
    const std::size_t file_bytes = write_update_file(path, frame_size, records);

    for (auto _ : state) {
        auto file = tarvok::FileSource::open(path);
        if (!file) {
            state.SkipWithError(file.error().message().c_str());
            return;
        }
        auto frames = tarvok::read_frames(std::move(*file));
        if (!frames || frames->size() != records) {
            state.SkipWithError("the update file did not read back");
            return;
        }
        benchmark::DoNotOptimize(frames->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_bytes));
    state.counters["records"] = static_cast<double>(records);
    state.counters["file_MB"] = static_cast<double>(file_bytes) / 1e6;
}

void BM_ReadFrames(benchmark::State& state) { read_frames_loop(state); }

void BM_ReadFramesWarmHeap(benchmark::State& state) {
    constexpr int kDefaultTrimThreshold = 128 * 1024;
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    read_frames_loop(state);
    mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
    malloc_trim(0);
}

// 4096-byte frames: 8196 characters per record; 16 to 4096 records (0.13 to
// 34 MB). 16-byte frames: 36 characters per record; 1024 to 1 048 576
// records (37 kB to 38 MB).
void file_sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"frame", "records"})
        ->Args({4096, 16})
        ->Args({4096, 256})
        ->Args({4096, 4096})
        ->Args({16, 1024})
        ->Args({16, 32768})
        ->Args({16, 1048576})
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadFrames)->Apply(file_sizes);
BENCHMARK(BM_ReadFramesWarmHeap)->Apply(file_sizes);

}  // namespace

BENCHMARK_MAIN();
