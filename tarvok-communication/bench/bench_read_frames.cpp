// Throughput of read_frames on real update files, in bytes of file text per
// second of processor time. Each file size is measured with large and with
// small frames; equal rates across sizes show that the cost grows linearly
// with the records.
//
// Beside the reader, every iteration runs a plain reference on the same file:
// one read of the whole file, then each record's size and data decoded with
// a lookup table into one buffer. The counters give both rates and their
// ratio (reader / reference); the two are timed in turn within each
// iteration, so a change of load on the machine hits both alike.
//
// BM_ReadFrames trims the heap after every read (malloc_trim) and gives the
// reference new buffers, so every read of either faults its memory in
// afresh, as the first read of a process does. BM_ReadFramesWarmHeap keeps
// the freed memory in the process and the reference's buffers, which leaves
// the own work of each: the system reads and the decoding.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tarvok/link/bootloader.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tarvok::TempDir;

// An update file of `records` records of `frame_size` bytes each, in mixed
// case digits; returns its size in bytes.
std::size_t write_update_file(const fs::path& path, std::size_t frame_size, std::size_t records) {
    static constexpr char DIGITS[] = "0123456789abcdefABCDEF";
    std::string record;
    const char size_text[] = {DIGITS[(frame_size >> 12) & 0xF], DIGITS[(frame_size >> 8) & 0xF],
                              DIGITS[(frame_size >> 4) & 0xF], DIGITS[frame_size & 0xF]};
    record.append(size_text, 4);
    for (std::size_t i = 0; i < 2 * frame_size; ++i) {
        record += DIGITS[(i * 7 + 3) % 22];
    }
    std::ofstream out(path, std::ios::binary);
    for (std::size_t r = 0; r < records; ++r) {
        out << record;
    }
    out << "\r\n";
    return records * record.size() + 2;
}

// Processor time of this thread, in seconds: system reads and page faults
// count, time the thread waits for the processor does not.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr std::array<std::uint8_t, 256> HEX_VALUES = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(0xFF);
    for (int c = 0; c < 10; ++c) values[static_cast<std::size_t>('0' + c)] = static_cast<std::uint8_t>(c);
    for (int c = 0; c < 6; ++c) {
        values[static_cast<std::size_t>('a' + c)] = static_cast<std::uint8_t>(10 + c);
        values[static_cast<std::size_t>('A' + c)] = static_cast<std::uint8_t>(10 + c);
    }
    return values;
}();

// The reference's buffers: the file text and the decoded bytes. Kept from
// read to read with the warm heap, made afresh after each trim.
struct ReferenceBuffers {
    std::unique_ptr<std::uint8_t[]> text;
    std::unique_ptr<std::uint8_t[]> out;
    std::size_t size = 0;
};

// The reference: the whole file in one read, then record after record the
// size and the data decoded by table into one output buffer. Returns the
// number of records, or -1 when the file does not read or decode.
long reference_read(const fs::path& path, ReferenceBuffers& buffers) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        return -1;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    if (buffers.size != size) {
        buffers.text = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        buffers.out = std::make_unique_for_overwrite<std::uint8_t[]>(size / 2 + 1);
        buffers.size = size;
    }
    std::uint8_t* const text = buffers.text.get();
    std::uint8_t* const out = buffers.out.get();
    const ssize_t got = ::read(fd, text, size);
    ::close(fd);
    if (got != static_cast<ssize_t>(size)) {
        return -1;
    }
    std::size_t pos = 0;
    std::size_t written = 0;
    long records = 0;
    std::uint8_t seen = 0;
    while (pos + 4 <= size) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint8_t value = HEX_VALUES[text[pos + i]];
            seen |= value;
            n = n * 16 + (value & 0x0F);
        }
        pos += 4;
        if (pos + 2 * n > size) {
            return -1;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t high = HEX_VALUES[text[pos + 2 * i]];
            const std::uint8_t low = HEX_VALUES[text[pos + 2 * i + 1]];
            seen |= static_cast<std::uint8_t>(high | low);
            out[written + i] = static_cast<std::uint8_t>((high << 4) | (low & 0x0F));
        }
        pos += 2 * n;
        written += n;
        ++records;
    }
    if ((seen & 0xF0) != 0) {
        return -1;
    }
    return records;
}

void read_frames_loop(benchmark::State& state, bool trim) {
    const auto frame_size = static_cast<std::size_t>(state.range(0));
    const auto records = static_cast<std::size_t>(state.range(1));
    const TempDir dir;
    const fs::path path = dir.path() / "update.enc";
    const std::size_t file_bytes = write_update_file(path, frame_size, records);

    double reader_seconds = 0;
    double reference_seconds = 0;
    ReferenceBuffers reference;
    for (auto _ : state) {
        const double start = thread_seconds();
        {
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
        const double reader_end = thread_seconds();
        if (trim) {
            malloc_trim(0);
        }
        const double reference_start = thread_seconds();
        if (reference_read(path, reference) != static_cast<long>(records)) {
            state.SkipWithError("the reference did not read the update file back");
            return;
        }
        benchmark::DoNotOptimize(reference.out.get());
        const double reference_end = thread_seconds();
        if (trim) {
            reference = ReferenceBuffers{};
            malloc_trim(0);
        }
        reader_seconds += reader_end - start;
        reference_seconds += reference_end - reference_start;
        state.SetIterationTime(reader_end - start);
    }
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(file_bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["records"] = static_cast<double>(records);
    state.counters["file_MB"] = static_cast<double>(file_bytes) / 1e6;
    state.counters["reader_MB/s"] = bytes / reader_seconds / 1e6;
    state.counters["reference_MB/s"] = bytes / reference_seconds / 1e6;
    state.counters["ratio"] = reference_seconds / reader_seconds;
}

void BM_ReadFrames(benchmark::State& state) { read_frames_loop(state, true); }

void BM_ReadFramesWarmHeap(benchmark::State& state) {
    constexpr int DEFAULT_TRIM_THRESHOLD = 128 * 1024;
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    read_frames_loop(state, false);
    mallopt(M_TRIM_THRESHOLD, DEFAULT_TRIM_THRESHOLD);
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
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadFrames)->Apply(file_sizes);
BENCHMARK(BM_ReadFramesWarmHeap)->Apply(file_sizes);

}  // namespace

BENCHMARK_MAIN();
