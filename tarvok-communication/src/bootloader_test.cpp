/*
 * Tests of the update-file reader: read_frames over files written into temporary directories, and
 * read_frames, read_frame and read_exact over a scripted ByteSource. read_file opens a path as a
 * FileSource, hands it to read_frames and then checks that the same object was closed. Tables of
 * good and bad files are run by parameterised tests, and the bad ones compare the error's kind and
 * its full report with context. ScriptedSource plays a queue of deliveries and errno values, so
 * that failures inside a record, interrupted reads and short reads can be reached.
 * FileSource::open is also tested on paths that are not regular files.
 */
#include "tarvok/link/bootloader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "error_report_test_util.h"
#include "temp_dir.h"
#include "update_file_text.h"
#include "watchdog.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_util::error_report;

// Throws when the open fails, so a test that needs a file stops with the system's text instead of
// checking a meaningless result.
expected<FrameList, FrameError> read_file(const fs::path& path) {
    auto file = FileSource::open(path);
    if (!file) {
        throw std::runtime_error("cannot open " + path.string() + ": " + file.error().message());
    }
    auto frames = read_frames(std::move(*file));
    // read_frames takes the source by rvalue reference and closes that same object through
    // CloseOnExit. std::move above is only a cast, so `file` is the object that was read and
    // closed.
    EXPECT_FALSE(file->is_open()) << "read_frames must close the file";
    return frames;
}

// ---------------------------------------------------------------------------
// Files that read into frames.

struct GoodFile {
    // The suffix of the test's name, as returned by the name generator of the instantiation.
    const char* name;
    std::string content;
    FrameList frames;
};

class ReadGoodFile : public testing::TestWithParam<GoodFile> {};

TEST_P(ReadGoodFile, YieldsItsFramesInOrder) {
    const TempDir dir;
    const auto result = read_file(dir.write("update.enc", GetParam().content));
    ASSERT_TRUE(result) << result.error().debug_text();
    EXPECT_EQ(*result, GetParam().frames);
}

// Records end when fewer than four characters remain. In "ThreeTrailingCharacters", 0001 with ff
// gives {0xFF}, 0000 gives an empty frame, and the remaining "x\n " cannot fill a size field, so
// reading stops without decoding it. "zz\xff" ends the same way, before any record.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadGoodFile,
    testing::Values(GoodFile{"Empty", "", {}}, GoodFile{"LoneLineFeed", "\n", {}},
                    GoodFile{"ThreeCharactersOfAnyKind", "zz\xff", {}},
                    GoodFile{"EmptyFrame", "0000", {Frame{}}},
                    GoodFile{"TwoEmptyFrames", "00000000", {Frame{}, Frame{}}},
                    GoodFile{"MixedCase", "0002aBcD", {Frame{0xAB, 0xCD}}},
                    GoodFile{"TrailingLineFeed", "0002aBcD\n", {Frame{0xAB, 0xCD}}},
                    GoodFile{"TrailingCrLf", "0002aBcD\r\n", {Frame{0xAB, 0xCD}}},
                    GoodFile{"ThreeTrailingCharacters", "0001ff0000x\n ", {Frame{0xFF}, Frame{}}},
                    GoodFile{"SeveralRecords",
                             "000100"
                             "0003010203"
                             "0000"
                             "0001Fe",
                             {Frame{0x00}, Frame{1, 2, 3}, Frame{}, Frame{0xFE}}}),
    [](const testing::TestParamInfo<GoodFile>& param_info) { return std::string(param_info.param.name); });

// The size FFFF asks for 131070 digits, more than the 64 KiB read-ahead buffer.
// BufferedInput::fill therefore grows the buffer to count + READ_AHEAD while keeping the waiting
// characters. The second record checks that reading goes on correctly after the growth.
TEST(ReadFrames, LargestFrameOf65535Bytes) {
    Frame expected(65535);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The byte depends on the index, so a pair decoded into the wrong place differs from the
        // expected frame.
        expected[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    }
    // Lower case here, while the size field is upper case, since the decoder takes either.
    const std::string lower = hex_digits(expected, HexCase::Lower);

    const TempDir dir;
    const auto result = read_file(dir.write("big.enc", "FFFF" + lower + "0001AA\n"));
    ASSERT_TRUE(result) << result.error().debug_text();
    ASSERT_EQ(result->size(), 2u);
    EXPECT_EQ((*result)[0], expected);
    EXPECT_EQ((*result)[1], Frame{0xAA});
}

// ---------------------------------------------------------------------------
// Files that the reader refuses: the variant and the report as it is shown.

struct BadFile {
    const char* name;
    std::string content;
    // Compared with FrameError::kind(), the numbering of the error's variant.
    FrameError::Kind kind;
    // Expected output of error_report; the cause lines are indented and numbered only when there
    // are several.
    std::string report;  // with the context "Reading update file"
};

class ReadBadFile : public testing::TestWithParam<BadFile> {};

// The streamed frame count is evaluated only when the assertion fails, that is, when the result
// holds frames.
TEST_P(ReadBadFile, FailsWithTheFirstErrorAndItsCauses) {
    const TempDir dir;
    const auto result = read_file(dir.write("update.enc", GetParam().content));
    ASSERT_FALSE(result) << result->size() << " frames";
    EXPECT_EQ(result.error().kind(), GetParam().kind);
    EXPECT_EQ(error_report("Reading update file", result.error()), GetParam().report);
}

// Prefix of a hex failure's report. Each table row appends the HexError's own message as the
// second cause.
const std::string SIZE_HEX =
    "Error: Reading update file\n\nCaused by:\n    0: Failed to parse hex for frame size\n    1: ";
const std::string DATA_HEX =
    "Error: Reading update file\n\nCaused by:\n    0: Failed to parse hex for frame data\n    1: ";
// `n` is the frame size decoded from the size field, in bytes, not the number of characters
// missing.
std::string incomplete(int n) {
    return "Error: Reading update file\n\nCaused by:\n    Expected to read " + std::to_string(n) +
           " bytes of frame data, but was not able to";
}

// Newlines are not skipped between records. In "LineFeedBetweenRecords", the four characters after
// the first record are "\n000", so decoding fails at position 0. "DataCutShortAndMalformed" has 2
// of 6 digits; all six are taken before any is decoded, so it is reported as incomplete rather
// than as 'z'. "SizeCountsBytesNotCharacters": 0x0010 is 16 bytes, which needs 32 digits, and only
// 30 are given.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadBadFile,
    testing::Values(
        BadFile{"LineFeedBetweenRecords", "0001AB\n0001CD", FrameError::Kind::FrameSizeInvalidHex,
                SIZE_HEX + "Invalid character '\\n' at position 0"},
        BadFile{"FourTrailingLineFeeds", "0001AB\n\n\n\n", FrameError::Kind::FrameSizeInvalidHex,
                SIZE_HEX + "Invalid character '\\n' at position 0"},
        BadFile{"LetterInSize", "00g1", FrameError::Kind::FrameSizeInvalidHex,
                SIZE_HEX + "Invalid character 'g' at position 2"},
        BadFile{"PrefixInSize", "0x12", FrameError::Kind::FrameSizeInvalidHex,
                SIZE_HEX + "Invalid character 'x' at position 1"},
        BadFile{"ByteOrderMark",
                "\xEF\xBB\xBF"
                "0001AB",
                FrameError::Kind::FrameSizeInvalidHex,
                SIZE_HEX + "Invalid character '\xC3\xAF' at position 0"},
        BadFile{"EscapeInSize",
                "00\x1b"
                "0",
                FrameError::Kind::FrameSizeInvalidHex,
                SIZE_HEX + "Invalid character '\\u{1b}' at position 2"},
        BadFile{"DataCutShort", "0002AB", FrameError::Kind::FrameDataIncomplete, incomplete(2)},
        BadFile{"DataCutShortAndMalformed", "0003zz", FrameError::Kind::FrameDataIncomplete, incomplete(3)},
        BadFile{"SizeCountsBytesNotCharacters", "0010" + std::string(30, '0'),
                FrameError::Kind::FrameDataIncomplete, incomplete(16)},
        BadFile{"SecondRecordCutShort", "0001AB0001", FrameError::Kind::FrameDataIncomplete, incomplete(1)},
        BadFile{"BothOfAPairBad", "0002ABZZ", FrameError::Kind::FrameDataInvalidHex,
                DATA_HEX + "Invalid character 'Z' at position 2"},
        // The position counts within the record's data, not within the file.
        BadFile{"PositionWithinData", "0001AB0003ABC\"EF", FrameError::Kind::FrameDataInvalidHex,
                DATA_HEX + "Invalid character '\"' at position 3"},
        BadFile{"QuoteInData", "0001'0", FrameError::Kind::FrameDataInvalidHex,
                DATA_HEX + "Invalid character '\\'' at position 0"}),
    [](const testing::TestParamInfo<BadFile>& param_info) { return std::string(param_info.param.name); });

// Opening a directory succeeds; the first read of the size field fails, and the kind shows where
// the failure occurred. The expected text and number are those the system gives for reading a
// directory.
TEST(ReadFrames, DirectoryFailsOnTheFirstReadOfTheSize) {
    const TempDir dir;
    const auto result = read_file(dir.path());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), FrameError::Kind::FrameSizeUnexpectedIoError);
    EXPECT_EQ(error_report("Reading update file", result.error()),
              "Error: Reading update file\n\nCaused by:\n"
              "    0: Encountered an unexpected io error while reading frame size\n"
              "    1: Is a directory (os error 21)");
    EXPECT_EQ(result.error().debug_text(),
              "FrameSizeUnexpectedIoError(Os { code: 21, message: \"Is a directory\" })");
}

TEST(FileSource, OpenReportsTheSystemError) {
    const TempDir dir;
    const auto file = FileSource::open(dir.path() / "missing.enc");
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().message(), "No such file or directory (os error 2)");
}

// The size of a regular file is known when it opens; that of a directory not.
// read_frames sizes its list by it: a file of equal records allocates once.
TEST(FileSource, SizeHintOfARegularFile) {
    const TempDir dir;
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "0002ABCD";
    }
    const fs::path path = dir.write("update.enc", text);
    const auto file = FileSource::open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size_hint(), std::optional<std::uint64_t>(800));
    const auto directory = FileSource::open(dir.path());
    ASSERT_TRUE(directory) << directory.error().message();
    EXPECT_EQ(directory->size_hint(), std::nullopt);

    const auto frames = read_file(path);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->size(), 100U);
    // reserve_for_file estimates 800 / (4 + 2·2) = 100 from the first frame. A capacity of exactly
    // 100 shows one reservation and no growth afterwards.
    EXPECT_EQ(frames->capacity(), 100U);
}

// Opening never waits: what is neither a regular file nor a directory is
// refused at once, before anything is read, by a text that names its kind.
struct NotAFile {
    const char* name;
    // Makes the file in `dir` and gives its path; an empty path, with the
    // reason in `why`, when this system cannot make one.
    fs::path (*make)(const TempDir& dir, std::string& why);
    std::string message;
};

// A named pipe or a device node (`type` S_IFIFO or S_IFBLK) in `dir`.
fs::path make_node(const TempDir& dir, mode_t type, dev_t device, std::string& why) {
    const fs::path path = dir.path() / "update.enc";
    // mknod of a device node commonly needs privileges the test may lack; its error text becomes
    // the reason for skipping.
    if (mknod(path.c_str(), type | 0600, device) != 0) {
        why = std::string("mknod: ") + std::strerror(errno);
        return {};
    }
    return path;
}

fs::path make_fifo(const TempDir& dir, std::string& why) { return make_node(dir, S_IFIFO, 0, why); }

// A node of the first loop device: refused whether its driver is there or not.
fs::path make_block_device(const TempDir& dir, std::string& why) {
    return make_node(dir, S_IFBLK, makedev(7, 0), why);
}

// An existing character device, so no node has to be made.
fs::path null_device(const TempDir&, std::string&) { return "/dev/null"; }

// A Unix socket's file, which open() itself refuses.
fs::path make_socket(const TempDir& dir, std::string& why) {
    const fs::path path = dir.path() / "update.enc";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zero-initialised address keeps the last byte of sun_path as a terminator, because at
    // most size - 1 bytes are copied.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind creates the socket's file at `path`; that file is what FileSource::open is given.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!bound) {
        why = std::string("socket: ") + std::strerror(errno);
    }
    if (fd >= 0) {
        ::close(fd);  // the socket's file stays
    }
    return bound ? path : fs::path();
}

// Lets the test framework print a case by its name rather than dump the struct's bytes, which
// include a function pointer.
void PrintTo(const NotAFile& file, std::ostream* out) { *out << file.name; }

class NotARegularFile : public testing::TestWithParam<NotAFile> {};

TEST_P(NotARegularFile, RefusedWithoutWaitingByItsKind) {
    const TempDir dir;
    std::string why;
    const fs::path path = GetParam().make(dir, why);
    if (path.empty()) {
        GTEST_SKIP() << why;
    }
    // An open that waits for a writer of the named pipe is released by one.
    int writer = -1;
    // Wrapped in an optional because the result is assigned inside the inner scope and checked
    // after the watchdog has ended.
    std::optional<expected<FileSource, IoError>> file;
    {
        // The watchdog's action opens the pipe for writing without blocking, which releases an
        // open that is waiting for a writer. fired() then turns such a wait into a failure instead
        // of a hung test.
        const Watchdog watchdog(30s, [&] { writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); });
        file = FileSource::open(path);
        EXPECT_FALSE(watchdog.fired()) << "opening " << path << " waited";
    }
    // Set only when the watchdog fired and its open succeeded.
    if (writer >= 0) {
        ::close(writer);
    }
    ASSERT_FALSE(*file) << path << " opened";
    EXPECT_EQ(file->error().message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    FileSource, NotARegularFile,
    testing::Values(NotAFile{"NamedPipe", make_fifo, "Not a regular file: a named pipe (FIFO)"},
                    NotAFile{"CharacterDevice", null_device, "Not a regular file: a character device"},
                    NotAFile{"BlockDevice", make_block_device, "Not a regular file: a block device"},
                    NotAFile{"Socket", make_socket, "Not a regular file: a socket"}),
    [](const testing::TestParamInfo<NotAFile>& param_info) { return std::string(param_info.param.name); });

// ---------------------------------------------------------------------------
// A byte source that plays a script of reads, to reach what files cannot:
// failures in the middle of a record, interrupted reads and short reads.

class ScriptedSource final : public ByteSource {
public:
    using Step = std::variant<std::string, int>;  // bytes delivered, or an errno

    // Each read takes from the front step. An int step fails once with that errno, a string is
    // delivered in pieces no larger than the buffer, and an empty queue reads 0, the end of the
    // input.
    explicit ScriptedSource(std::deque<Step> steps) : steps_(std::move(steps)) {}

    expected<std::size_t, IoError> read_some(std::span<std::uint8_t> buffer) override {
        ++reads;
        // A read after close() fails the test, checking that read_frames closes only when it is
        // done.
        EXPECT_EQ(closes, 0) << "read after close";
        if (steps_.empty()) {
            return 0;
        }
        Step& step = steps_.front();
        if (const int* code = std::get_if<int>(&step)) {
            const int error = *code;
            steps_.pop_front();
            return unexpected(IoError::from_os(error));
        }
        std::string& bytes = std::get<std::string>(step);
        const std::size_t count = std::min(bytes.size(), buffer.size());
        std::copy_n(bytes.begin(), count, buffer.begin());
        bytes.erase(0, count);
        // A string longer than the buffer stays at the front with its delivered part removed, so
        // it is served over several reads.
        if (bytes.empty()) {
            steps_.pop_front();
        }
        return count;
    }
    void close() override { ++closes; }

    int reads = 0;
    int closes = 0;

private:
    std::deque<Step> steps_;
};

TEST(ReadFrames, FailureWithinTheDataKeepsTheErrorAndTheSize) {
    // The first read delivers "0001AB" and the first record. The next delivers "0004AB", giving
    // the size 4 and 2 of the 8 digits. The refill for the other 6 meets EIO, which is reported
    // with the size 4 already decoded.
    ScriptedSource source({std::string("0001AB"), std::string("0004AB"), EIO});
    const auto result = read_frames(std::move(source));
    ASSERT_FALSE(result);
    const auto* error = result.error().get_if<FrameError::FrameDataUnexpectedIoError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->expected_frame_size, 4);
    EXPECT_EQ(error->source, IoError::from_os(EIO));
    EXPECT_EQ(error_report("Reading update file", result.error()),
              "Error: Reading update file\n\nCaused by:\n"
              "    0: Encountered an unexpected io error while reading frame data (4 bytes)\n"
              "    1: Input/output error (os error 5)");
    EXPECT_EQ(result.error().debug_text(),
              "FrameDataUnexpectedIoError { source: Os { code: 5, message: \"Input/output error\" }, "
              "expected_frame_size: 4 }");
    EXPECT_EQ(source.closes, 1);
}

TEST(ReadFrames, FailureWithinTheSizeField) {
    // Two of the four size characters arrive before the failure, so the error belongs to the size
    // field, not to the end of the records.
    ScriptedSource source({std::string("00"), EACCES});
    const auto result = read_frames(std::move(source));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), FrameError::Kind::FrameSizeUnexpectedIoError);
    EXPECT_EQ(result.error().message(), "Encountered an unexpected io error while reading frame size");
    ASSERT_NE(result.error().cause(), nullptr);
    EXPECT_EQ(result.error().cause()->message(), "Permission denied (os error 13)");
    EXPECT_EQ(source.closes, 1);
}

TEST(ReadFrames, InterruptedAndShortReadsAreRepeatedUntilComplete) {
    // read_at_least repeats EINTR and short reads. The first refill gathers "0002a" to reach four
    // characters. The data refill needs 3 more and gets "B", then "cD0". The last size needs 3
    // more and gets "000". The final empty read ends the records.
    ScriptedSource source({EINTR, std::string("0"), EINTR, EINTR, std::string("00"), std::string("2a"), EINTR,
                           std::string("B"), std::string("cD0"), EINTR, std::string("000")});
    const auto result = read_frames(std::move(source));
    ASSERT_TRUE(result) << result.error().debug_text();
    EXPECT_EQ(*result, (FrameList{Frame{0xAB, 0xCD}, Frame{}}));
    EXPECT_EQ(source.closes, 1);
}

// A file of many small records costs a few large reads, not two per record.
TEST(ReadFrames, ReadsTheSourceInLargeBlocks) {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "0001AB";
    }
    ScriptedSource source({text});
    const auto result = read_frames(std::move(source));
    ASSERT_TRUE(result) << result.error().debug_text();
    EXPECT_EQ(result->size(), 1000U);
    EXPECT_EQ(result->back(), Frame{0xAB});
    // The whole 6000-character text fits in one read of the 64 KiB buffer. The second read returns
    // 0, which ends the records.
    EXPECT_LE(source.reads, 2);  // the text, then the end of the input
}

// A failure of the source counts where the records need its characters: a
// bad record before it is reported, and a failure right after the last
// character needed is never read.
TEST(ReadFrames, FailureOfTheSourceCountsWhereTheRecordsNeedIt) {
    // All 14 characters arrive in one read, and ZZ fails to decode while characters are still
    // buffered, so the EIO queued after them is never read.
    ScriptedSource bad_first({std::string("0001AB0001ZZ00"), EIO});
    const auto first = read_frames(std::move(bad_first));
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().kind(), FrameError::Kind::FrameDataInvalidHex);

    // After the first record, "00" is waiting. The size field needs two more characters, and that
    // second read fails, giving an I/O error of the size field.
    ScriptedSource cut({std::string("0001AB00"), EIO});
    const auto second = read_frames(std::move(cut));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind(), FrameError::Kind::FrameSizeUnexpectedIoError);
    EXPECT_EQ(cut.reads, 2);
}

TEST(ReadFrames, ClosesTheSourceExactlyOnceOnEveryOutcome) {
    // The contents give, in turn, the end of the records, one frame, bad size hex, incomplete data
    // and bad data hex.
    for (const std::string content : {"", "0001AB", "00g1", "0002AB", "0002ABZZ"}) {
        ScriptedSource source({content});
        (void)read_frames(std::move(source));
        EXPECT_EQ(source.closes, 1) << content;
    }
}

TEST(ReadFrame, TellsFramesFromTheEndOfTheRecords) {
    // read_frame reads exactly what a record needs, so "00\n" is left for the second call. That
    // call gets three characters, then the end of the input, which means no more records.
    ScriptedSource source({std::string("0001AB00\n")});
    auto first = read_frame(source);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->has_value());
    EXPECT_EQ(**first, Frame{0xAB});
    auto end = read_frame(source);
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->has_value());
    EXPECT_EQ(source.closes, 0) << "read_frame leaves the source open";
}

TEST(ReadExact, EmptyBufferDoesNotRead) {
    // With a minimum of 0, read_at_least does not loop, so the scripted EIO is never met.
    ScriptedSource source({EIO});
    EXPECT_TRUE(read_exact(source, {}));
    EXPECT_EQ(source.reads, 0);
}

TEST(ReadExact, EndOfInputBeforeTheBufferIsFull) {
    // "ab" fills two of three bytes; the next read returns 0, which becomes unexpected_eof.
    ScriptedSource source({std::string("ab")});
    std::array<std::uint8_t, 3> buffer{};
    const auto result = read_exact(source, buffer);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is_eof());
}

TEST(FrameError, DebugTextOfEachVariant) {
    EXPECT_EQ(FrameError(FrameError::FrameSizeInvalidHex{HexError('g', 2)}).debug_text(),
              "FrameSizeInvalidHex(InvalidHexCharacter { c: 'g', index: 2 })");
    EXPECT_EQ(FrameError(FrameError::FrameDataIncomplete{2}).debug_text(),
              "FrameDataIncomplete { frame_size: 2 }");
    EXPECT_EQ(FrameError(FrameError::FrameDataInvalidHex{HexError('Z', 2)}).debug_text(),
              "FrameDataInvalidHex(InvalidHexCharacter { c: 'Z', index: 2 })");
    // An incomplete record wraps no other error, so there is no cause below it.
    EXPECT_EQ(FrameError(FrameError::FrameDataIncomplete{2}).cause(), nullptr);
}

}  // namespace
}  // namespace tarvok
