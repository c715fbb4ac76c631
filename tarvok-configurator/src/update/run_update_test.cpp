#include "update/run_update.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shared/message_channel.h"
#include "shared/shared_state.h"
#include "shared/worker_slot.h"
#include "eventually.h"
#include "expected_worker_messages.h"
#include "line_settings.h"
#include "sim_device.h"
#include "sim_script.h"
#include "temp_dir.h"
#include "update_file_text.h"
#include "wire_bytes.h"
#include "worker_message_print.h"

namespace tarvok {

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Messages = std::vector<WorkerMessage>;

using namespace worker_texts;

const std::string IO_ERROR = "Input/output error (os error 5)";

Messages concat(std::initializer_list<Messages> parts) {
    Messages all;
    for (const Messages& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// --- Expected wire bytes ----------------------------------------------------

const Bytes ANNOUNCE = sim_bytes("TVOK\xff");
const Bytes ENTER_BOOTLOADER = sim_bytes("TVOK\x07");

// The data of a frame of `length` bytes, made from `seed`.
Bytes frame_data(std::size_t length, std::uint8_t seed) {
    Bytes data(length);
    for (std::size_t i = 0; i < length; ++i) {
        data[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return data;
}

// The update file text of `frames`, in small letters.
std::string update_file_text(const std::vector<Bytes>& frames) {
    return tarvok::update_file_text(frames, HexCase::Lower);
}

// --- A port with one failing operation --------------------------------------

enum class PortOp { None, BytesWaiting, Read, Write, Drain };

// The operation whose `call`-th use fails (counted from 1; 0: every use).
struct PortFault {
    PortOp op = PortOp::None;
    int call = 0;
};

// The real port on the simulated device, with the fault's call failing
// instead of reaching the line: the count as a count fails, the reads and
// writes with EIO, the drain with "flush failed". For failures that a
// pseudo-terminal cannot produce at a chosen moment (a read of bytes that
// the count has just reported, a failing drain) and for a count that never
// works. Every operation is logged in order.
class FaultyPort final : public PortHandle {
public:
    FaultyPort(std::unique_ptr<PortHandle> real, PortFault fault, std::vector<PortOp>& log)
        : real_(std::move(real)), fault_(fault), log_(log) {}

    expected<std::uint32_t, SerialPortError> bytes_waiting() override {
        if (fails(PortOp::BytesWaiting)) {
            return unexpected(SerialPortError(SerialPortError::Kind::Io, "Input/output error"));
        }
        return real_->bytes_waiting();
    }
    expected<void, IoError> read_exactly(std::span<std::uint8_t> buffer) override {
        if (fails(PortOp::Read)) {
            return unexpected(IoError::from_os(EIO));
        }
        return real_->read_exactly(buffer);
    }
    expected<void, IoError> write_fully(std::span<const std::uint8_t> bytes) override {
        if (fails(PortOp::Write)) {
            return unexpected(IoError::from_os(EIO));
        }
        return real_->write_fully(bytes);
    }
    expected<void, IoError> drain_output() override {
        if (fails(PortOp::Drain)) {
            return unexpected(IoError::other("flush failed"));
        }
        return real_->drain_output();
    }

private:
    bool fails(PortOp op) {
        log_.push_back(op);
        return op == fault_.op && (fault_.call == 0 || std::ranges::count(log_, op) == fault_.call);
    }

    std::unique_ptr<PortHandle> real_;
    PortFault fault_;
    std::vector<PortOp>& log_;
};

// Opens the real port and puts `fault` into it.
PortOpener faulty_opener(PortFault fault, std::vector<PortOp>& log) {
    return [fault, &log](const std::string& name, const SerialSettings& settings)
               -> expected<std::unique_ptr<PortHandle>, SerialPortError> {
        auto port = open_serial_port(name, settings);
        if (!port) {
            return unexpected(port.error());
        }
        return std::make_unique<FaultyPort>(std::move(*port), fault, log);
    };
}

// --- The fixture ------------------------------------------------------------

// The device's line starts with every setting the other way round, so that a
// setting the worker does not make shows.
const SimOptions UNSETTLED{.start_unsettled = true};

struct RunResult {
    Messages messages;
    std::string status;
    Bytes received;
};

class RunUpdate : public ::testing::Test {
protected:
    std::filesystem::path write_file(const std::string& contents) const {
        return dir_.write("firmware.enc", contents);
    }

    // Runs one update on this thread and collects what it reported. The
    // device's received bytes are taken once `expected_bytes` have arrived
    // and the line has been quiet for a moment. Then the line must show the
    // settings of an update, if the port was opened, and that the port is
    // closed.
    static RunResult run(const std::filesystem::path& port, const std::filesystem::path& file,
                         SimDevice* device = nullptr, std::size_t expected_bytes = 0,
                         const PortOpener& open_port = open_serial_port) {
        MessageChannel channel = make_message_channel();
        SharedStateHandle shared(SharedState{{}, "Initializing..."});
        run_update(UpdateJob{std::move(channel.sender), port, file, shared, BAUD_RATE}, open_port);
        RunResult result;
        while (auto message = channel.receiver.try_receive()) {
            result.messages.push_back(std::move(*message));
        }
        result.status = read_shared(shared)->status;
        EXPECT_EQ(shared.use_count(), 1) << "the worker kept its reference";
        if (device != nullptr) {
            device->wait_for_received(expected_bytes, 10s);
            std::this_thread::sleep_for(50ms);
            result.received = device->received();
            if (const std::optional<termios> settings = device->host_settings()) {
                EXPECT_EQ(update_line_faults(*settings), std::vector<std::string>{}) << "the port's settings";
            }
            EXPECT_TRUE(device->wait_for_host_close())
                << "the port is still open after the worker ended";
        }
        return result;
    }

    TempDir dir_{"tarvok-run-update"};
};

// --- Whole updates against the simulated device ----------------------------

struct DeviceCase {
    const char* name;  // a test name: letters, digits and underscores
    std::vector<std::size_t> frame_lengths;
    SimScript script;
    // Built from the port name, the frames' wire bytes and the total.
    std::function<Messages(const std::string& port, std::uint64_t total)> messages;
    std::string status;
    // The bytes the device must have received, built from the frames' wire bytes.
    std::function<Bytes(const std::vector<Bytes>& frames)> received;
    // Whether those are only the first of them (the device hangs up while
    // the worker writes, after an amount that the pseudo-terminal decides).
    bool received_first = false;
    PortFault fault{};
};

Bytes all_frames(const std::vector<Bytes>& frames, std::size_t count = SIZE_MAX) {
    Bytes bytes;
    for (std::size_t k = 0; k < frames.size() && k < count; ++k) {
        bytes.insert(bytes.end(), frames[k].begin(), frames[k].end());
    }
    return bytes;
}

std::vector<DeviceCase> device_cases() {
    const std::vector<std::size_t> two{8, 18};
    std::vector<DeviceCase> cases;
    cases.push_back({"BootloaderWaitingFramesOf8And18Bytes", two,
                     SimScript::bootloader({SimReply::ok(), SimReply::ok()}, std::nullopt),
                     [](const std::string& port, std::uint64_t) {
                         return concat({{VALID, opened(port), BOOTLOADER, TRANSFERRING},
                                        {progress(0, 30), progress(10, 30)},
                                        {BAR_REMOVED, SUCCESS}});
                     },
                     "Updated!",
                     [](const auto& frames) {
                         return concat_bytes({ANNOUNCE, all_frames(frames)});
                     }});
    cases.push_back({"FramesOf0And8And18Bytes",
                     {0, 8, 18},
                     SimScript::bootloader({SimReply::ok(), SimReply::ok(), SimReply::ok()}, std::nullopt),
                     [](const std::string& port, std::uint64_t) {
                         return concat({{VALID, opened(port), BOOTLOADER, TRANSFERRING},
                                        {progress(0, 32), progress(2, 32), progress(12, 32)},
                                        {BAR_REMOVED, SUCCESS}});
                     },
                     "Updated!",
                     [](const auto& frames) {
                         return concat_bytes({ANNOUNCE, all_frames(frames)});
                     }});
    cases.push_back({"AnEmptyFrameAlone",
                     {0},
                     SimScript::bootloader({SimReply::ok()}, std::nullopt),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID,         opened(port), BOOTLOADER, TRANSFERRING,
                                         progress(0, 2), BAR_REMOVED,  SUCCESS};
                     },
                     "Updated!",
                     [](const auto&) {
                         return concat_bytes({ANNOUNCE, Bytes{0, 0}});
                     }});
    cases.push_back({"EmptyUpdateFile",
                     {},
                     SimScript::bootloader({}, std::nullopt),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID,        opened(port), BOOTLOADER,
                                         TRANSFERRING, BAR_REMOVED,  SUCCESS};
                     },
                     "Updated!",
                     [](const auto&) { return ANNOUNCE; }});
    cases.push_back(
        {"ApplicationThatSwitchesToItsBootloader", two,
         SimScript::running_app(0x01, SimScript::bootloader({SimReply::ok(), SimReply::ok()}, std::nullopt)),
         [](const std::string& port, std::uint64_t) {
             return concat({{VALID, opened(port), APP, BOOTLOADER, TRANSFERRING},
                            {progress(0, 30), progress(10, 30)},
                            {BAR_REMOVED, SUCCESS}});
         },
         "Updated!",
         [](const auto& frames) {
             return concat_bytes({ENTER_BOOTLOADER, ANNOUNCE, all_frames(frames)});
         }});
    cases.push_back({"NoActivityFramesGoOutAtOnceWithoutCommand", two,
                     SimScript().answer_frames({SimReply::ok(), SimReply::ok()}),
                     [](const std::string& port, std::uint64_t) {
                         return concat({{VALID, opened(port), NO_ACTIVITY, TRANSFERRING},
                                        {progress(0, 30), progress(10, 30)},
                                        {BAR_REMOVED, SUCCESS}});
                     },
                     "Updated!", [](const auto& frames) { return all_frames(frames); }});
    cases.push_back({"CrcError", two, SimScript::bootloader({SimReply::crc_error()}, std::nullopt),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID,          opened(port),
                                         BOOTLOADER,     TRANSFERRING,
                                         progress(0, 30), failure("Target device responded with CRC Error!")};
                     },
                     "Update failed!",
                     [](const auto& frames) {
                         return concat_bytes({ANNOUNCE, all_frames(frames, 1)});
                     }});
    cases.push_back({"UnknownCode05OnTheSecondFrame", two,
                     SimScript::bootloader({SimReply::ok(), SimReply::code_of(0x05)}, std::nullopt),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID,
                                         opened(port),
                                         BOOTLOADER,
                                         TRANSFERRING,
                                         progress(0, 30),
                                         progress(10, 30),
                                         failure("Target device responded with unknown code (0x05)")};
                     },
                     "Update failed!",
                     [](const auto& frames) {
                         return concat_bytes({ANNOUNCE, all_frames(frames)});
                     }});
    cases.push_back({"UnknownCodeAB", two, SimScript::bootloader({SimReply::code_of(0xAB)}, std::nullopt),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{
                             VALID,          opened(port),
                             BOOTLOADER,     TRANSFERRING,
                             progress(0, 30), failure("Target device responded with unknown code (0xab)")};
                     },
                     "Update failed!",
                     [](const auto& frames) {
                         return concat_bytes({ANNOUNCE, all_frames(frames, 1)});
                     }});
    cases.push_back({"AByteSentAfterTheAnnounce", two, SimScript::bootloader_with_extra_byte(0x11),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{
                             VALID, opened(port), BOOTLOADER, TRANSFERRING,
                             failure("Received bytes before writing frame 0. Firmware may be running!")};
                     },
                     "Update failed!", [](const auto&) { return ANNOUNCE; }});
    cases.push_back({"AReplyAlreadyWaitingRightAfterAFrame", two,
                     SimScript::bootloader({SimReply::ok(), SimReply::early_code()}, std::nullopt),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID,
                                         opened(port),
                                         BOOTLOADER,
                                         TRANSFERRING,
                                         progress(0, 30),
                                         progress(10, 30),
                                         failure("More bytes are ready than expected after writing frame 1. "
                                                 "Firmware may be running!")};
                     },
                     "Update failed!",
                     [](const auto& frames) {
                         return concat_bytes({ANNOUNCE, all_frames(frames)});
                     }});
    // Bytes after the status byte are still waiting when the announce goes
    // out: they are dropped first, and the transfer goes ahead.
    cases.push_back({"BytesWaitingBeforeTheAnnounceAreDropped", two,
                     SimScript()
                         .send(sim_bytes("TVOK\xff\x55\x55"))
                         .expect_command(0xFF)
                         .answer_frames({SimReply::ok(), SimReply::ok()}),
                     [](const std::string& port, std::uint64_t) {
                         return concat({{VALID, opened(port), BOOTLOADER, TRANSFERRING},
                                        {progress(0, 30), progress(10, 30)},
                                        {BAR_REMOVED, SUCCESS}});
                     },
                     "Updated!",
                     [](const auto& frames) {
                         return concat_bytes({ANNOUNCE, all_frames(frames)});
                     }});
    // The line is gone before the first frame: its write fails, and the
    // frame's progress message, sent before the write, is in the log.
    cases.push_back({"LineGoneBeforeTheFirstFrameIsWritten", two, SimScript().hang_up(),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID, opened(port), NO_ACTIVITY, TRANSFERRING, progress(0, 30),
                                         failure("Writing frame size\n\nCaused by:\n"
                                                 "    Input/output error (os error 5)")};
                     },
                     "Update failed!", [](const auto&) { return Bytes{}; }});
    // Each command fails at its first write: the device hangs up once the
    // worker has read the header and status byte and is about to send.
    cases.push_back({"EnterBootloaderCommandFails", two, SimScript().send_then_hang_up(sim_bytes("TVOK\x01")),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID, opened(port), APP,
                                         failure("Request app to enter bootloader", IO_ERROR)};
                     },
                     "Update failed!", [](const auto&) { return Bytes{}; }});
    cases.push_back({"AnnounceFails", two, SimScript().send_then_hang_up(sim_bytes("TVOK\xff")),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID, opened(port), BOOTLOADER,
                                         failure("Announce update to bootloader", IO_ERROR)};
                     },
                     "Update failed!", [](const auto&) { return Bytes{}; }});
    // A frame far larger than the pseudo-terminal buffers: its length bytes
    // go through, and the device hangs up while the worker writes its data.
    cases.push_back({"LineGoneWhileTheFrameDataIsWritten",
                     {65535},
                     SimScript().send_header(0xFF).expect_command(0xFF).hang_up_after(ANNOUNCE.size() + 3),
                     [](const std::string& port, std::uint64_t total) {
                         return Messages{VALID, opened(port), BOOTLOADER, TRANSFERRING, progress(0, total),
                                         failure("Writing frame data", IO_ERROR)};
                     },
                     "Update failed!",
                     [](const auto& frames) {
                         const Bytes& frame = frames.front();
                         return concat_bytes({ANNOUNCE, Bytes(frame.begin(), frame.begin() + 3)});
                     },
                     true});
    // The bytes after the status byte are counted, but their read fails:
    // the read's error stands alone, without a context of its own.
    cases.push_back({"DiscardOfWaitingBytesFails", two, SimScript().send(sim_bytes("TVOK\xff\x55\x55")),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID, opened(port), BOOTLOADER, failure(IO_ERROR)};
                     },
                     "Update failed!", [](const auto&) { return Bytes{}; }, false,
                     PortFault{PortOp::Read, 6}});  // after four header bytes and the status byte
    cases.push_back({"EnterBootloaderCommandIsNotDrained", two, SimScript().send(sim_bytes("TVOK\x01")),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID, opened(port), APP,
                                         failure("Request app to enter bootloader", "flush failed")};
                     },
                     "Update failed!", [](const auto&) { return ENTER_BOOTLOADER; }, false,
                     PortFault{PortOp::Drain, 1}});
    cases.push_back({"AnnounceIsNotDrained", two, SimScript().send(sim_bytes("TVOK\xff")),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID, opened(port), BOOTLOADER,
                                         failure("Announce update to bootloader", "flush failed")};
                     },
                     "Update failed!", [](const auto&) { return ANNOUNCE; }, false, PortFault{PortOp::Drain, 1}});
    // A count that cannot be read is a count of nothing: the header wait
    // ends by its deadline, and the checks around the frames find nothing
    // waiting.
    cases.push_back({"CountThatCannotBeRead", two, SimScript().answer_frames({SimReply::ok(), SimReply::ok()}),
                     [](const std::string& port, std::uint64_t) {
                         return concat({{VALID, opened(port), NO_ACTIVITY, TRANSFERRING},
                                        {progress(0, 30), progress(10, 30)},
                                        {BAR_REMOVED, SUCCESS}});
                     },
                     "Updated!", [](const auto& frames) { return all_frames(frames); }, false,
                     PortFault{PortOp::BytesWaiting, 0}});
    cases.push_back({"HeaderWithoutAStatusByte", two, SimScript().send(sim_bytes("TVOK")).pause(2s),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{
                             VALID, opened(port),
                             failure("Reading status byte, after header was received\n\nCaused by:\n"
                                     "    Took too long!")};
                     },
                     "Update failed!", [](const auto&) { return Bytes{}; }});
    cases.push_back({"ApplicationThatNeverSwitches", two, SimScript::app_never_switching(0x01),
                     [](const std::string& port, std::uint64_t) {
                         return Messages{VALID,
                                         opened(port),
                                         APP,
                                         APP,
                                         APP,
                                         APP,
                                         APP,
                                         failure("TARvok App is still running after 5 requests to enter "
                                                 "bootloader. Giving up.")};
                     },
                     "Update failed!",
                     [](const auto&) {
                         return concat_bytes({ENTER_BOOTLOADER, ENTER_BOOTLOADER, ENTER_BOOTLOADER,
                                              ENTER_BOOTLOADER, ENTER_BOOTLOADER});
                     }});
    return cases;
}

class AgainstTheSimulatedDevice : public RunUpdate, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(AgainstTheSimulatedDevice, MessagesStatusAndWireBytes) {
    const DeviceCase& c = GetParam();
    std::vector<Bytes> frames;
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < c.frame_lengths.size(); ++k) {
        frames.push_back(frame_data(c.frame_lengths[k], static_cast<std::uint8_t>(0x30 + k)));
        total += c.frame_lengths[k] + 2;
    }
    std::vector<Bytes> wire;
    for (const Bytes& frame : frames) {
        wire.push_back(frame_on_wire(frame));
    }
    const std::filesystem::path file = write_file(update_file_text(frames));
    SimDevice device(c.script, UNSETTLED);
    const Bytes expected_bytes = c.received(wire);
    std::vector<PortOp> port_ops;
    const RunResult result = run(device.slave_path(), file, &device, expected_bytes.size(),
                                 c.fault.op == PortOp::None ? PortOpener(open_serial_port)
                                                            : faulty_opener(c.fault, port_ops));
    EXPECT_EQ(result.messages, c.messages(device.slave_path(), total));
    EXPECT_EQ(result.status, c.status);
    if (c.received_first) {
        ASSERT_GE(result.received.size(), expected_bytes.size());
        EXPECT_EQ(Bytes(result.received.begin(), result.received.begin() + std::ssize(expected_bytes)),
                  expected_bytes);
    } else {
        EXPECT_EQ(result.received, expected_bytes);
    }
    EXPECT_EQ(device.failure(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, AgainstTheSimulatedDevice, ::testing::ValuesIn(device_cases()),
                         [](const ::testing::TestParamInfo<DeviceCase>& param) {
                             return std::string(param.param.name);
                         });

// Whether a descriptor of this process refers to `path`.
bool open_in_this_process(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::canonical(path, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == wanted) {
            return true;
        }
    }
    return false;
}

// Each command leaves the port before the worker goes on: it is drained.
// Frames are not (the reply paces them). And the update file has been
// closed before the port is opened.
TEST_F(RunUpdate, CommandsAreDrainedFramesAreNotAndTheFileIsClosedFirst) {
    const std::vector<Bytes> frames{frame_data(8, 1), frame_data(18, 2)};
    const std::filesystem::path file = write_file(update_file_text(frames));
    SimDevice device(
        SimScript::running_app(0x01, SimScript::bootloader({SimReply::ok(), SimReply::ok()}, std::nullopt)));
    std::vector<PortOp> ops;
    std::optional<bool> file_open_at_port_open;
    const PortOpener faulty = faulty_opener({}, ops);
    const PortOpener opener = [&](const std::string& name, const SerialSettings& settings) {
        file_open_at_port_open = open_in_this_process(file);
        return faulty(name, settings);
    };
    const Bytes expected =
        concat_bytes({ENTER_BOOTLOADER, ANNOUNCE, frame_on_wire(frames[0]), frame_on_wire(frames[1])});
    const RunResult result = run(device.slave_path(), file, &device, expected.size(), opener);
    EXPECT_EQ(result.status, "Updated!");
    EXPECT_EQ(result.received, expected);
    EXPECT_EQ(std::ranges::count(ops, PortOp::Drain), 2) << "one drain for each of the two commands";
    EXPECT_EQ(file_open_at_port_open, std::optional<bool>(false));
}

TEST_F(RunUpdate, NoReplyWithinThePortTimeOut) {
    const std::vector<Bytes> frames{frame_data(8, 1)};
    const std::filesystem::path file = write_file(update_file_text(frames));
    SimDevice device(SimScript::bootloader({SimReply::none()}, std::nullopt).pause(10s));
    const auto started = std::chrono::steady_clock::now();
    const RunResult result = run(device.slave_path(), file, &device, ANNOUNCE.size() + 10);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_GE(elapsed, 3s);
    EXPECT_LT(elapsed, 8s) << "the reply is waited for 3 s, not longer";
    EXPECT_EQ(result.messages,
              (Messages{VALID, opened(device.slave_path()), BOOTLOADER, TRANSFERRING, progress(0, 10),
                        failure("Waiting for response from target\n\nCaused by:\n    Operation timed out")}));
    EXPECT_EQ(result.status, "Update failed!");
    EXPECT_EQ(result.received, concat_bytes({ANNOUNCE, frame_on_wire(frames[0])}));
}

// The device goes away in the middle of the transfer: it takes frame 0,
// answers it, takes part of frame 1 and hangs up. The bar of frame 1 stays.
TEST_F(RunUpdate, HangUpMidTransfer) {
    const std::vector<Bytes> frames{frame_data(8, 1), frame_data(8, 2)};
    const std::filesystem::path file = write_file(update_file_text(frames));
    SimDevice device(
        SimScript::bootloader({SimReply::ok()}, std::nullopt).hang_up_after(ANNOUNCE.size() + 10 + 3));
    const RunResult result = run(device.slave_path(), file);
    ASSERT_EQ(result.messages.size(), 7U);
    EXPECT_EQ(Messages(result.messages.begin(), result.messages.begin() + 6),
              (Messages{VALID, opened(device.slave_path()), BOOTLOADER, TRANSFERRING, progress(0, 20),
                        progress(10, 20)}));
    const auto* report = std::get_if<Warning>(&result.messages.back());
    ASSERT_NE(report, nullptr);
    RecordProperty("report", report->text);
    // The read of the reply meets the closed line: the end of the input or
    // the terminal's input/output error, whichever the system reports first.
    EXPECT_TRUE(
        report->text ==
            "Error: Waiting for response from target\n\nCaused by:\n    failed to fill whole buffer" ||
        report->text ==
            "Error: Waiting for response from target\n\nCaused by:\n    Input/output error (os error 5)")
        << report->text;
    EXPECT_EQ(result.status, "Update failed!");
    const Bytes received = device.received();
    EXPECT_EQ(Bytes(received.begin(), received.begin() + 15), concat_bytes({ANNOUNCE, frame_on_wire(frames[0])}));
}

// The final status is set before the report is sent: holding the read lock
// as a frame does, the GUI never finds the report in the channel while the
// status still reads "Updating...". The lock is taken as soon as the worker
// has set "Updating..." (the device waits a second before it answers the
// frame, so the worker is far from its end then) and held until the report
// arrives or the worker has had ample time to send it after the device's
// reply; a worker that sets the status first cannot send the report meanwhile.
// While it waits for the lock to set the status, its port is already closed.
TEST_F(RunUpdate, StatusIsFinalWhenTheReportArrives) {
    const std::vector<Bytes> frames{frame_data(8, 1)};
    const std::filesystem::path file = write_file(update_file_text(frames));
    SimDevice device(SimScript::bootloader({SimReply::crc_error()}, std::nullopt), SimOptions{.reply_margin = 1s});
    SharedStateHandle shared(SharedState{{}, "Initializing..."});
    MessageChannel channel = make_message_channel();
    WorkerSlot slot;
    ASSERT_TRUE(slot.start([job = UpdateJob{std::move(channel.sender), device.slave_path(), file, shared,
                                            BAUD_RATE}]() mutable { run_update(std::move(job)); }));

    Messages messages;
    std::optional<std::string> status_at_report;
    std::optional<bool> port_closed_before_status;
    const auto take_messages = [&](const SharedState& state) {
        while (auto message = channel.receiver.try_receive()) {
            if (std::holds_alternative<Warning>(*message) && !status_at_report) {
                status_at_report = state.status;
            }
            messages.push_back(std::move(*message));
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    bool held = false;
    while (!held && std::chrono::steady_clock::now() < deadline) {
        const SharedReadAccess state = read_shared(shared);
        if (state->status != "Updating...") {
            continue;
        }
        held = true;
        std::optional<std::chrono::steady_clock::time_point> replied;
        while (!status_at_report && std::chrono::steady_clock::now() < deadline) {
            take_messages(*state);
            const std::vector<SimFrameRecord> taken = device.frames();
            if (!replied && !taken.empty() && taken.front().reply_written) {
                replied = std::chrono::steady_clock::now();
            }
            if (replied && std::chrono::steady_clock::now() - *replied > 500ms) {
                // The worker waits for the lock to set the final status:
                // the port must be closed by now.
                port_closed_before_status = device.wait_for_host_close();
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
    }
    ASSERT_TRUE(held) << "the worker never set \"Updating...\"";
    ASSERT_TRUE(eventually([&] {
        take_messages(*read_shared(shared));
        return !slot.busy();
    }));
    take_messages(*read_shared(shared));
    ASSERT_TRUE(status_at_report.has_value());
    EXPECT_EQ(*status_at_report, "Update failed!");
    EXPECT_EQ(messages.back(), failure("Target device responded with CRC Error!"));
    EXPECT_EQ(port_closed_before_status, std::optional<bool>(true))
        << "the port is still open while the worker waits to set the final status";
}

// --- Failures before the line is used ---------------------------------------

TEST_F(RunUpdate, PortThatDoesNotExist) {
    const std::filesystem::path file = write_file(update_file_text({frame_data(8, 1)}));
    const RunResult result = run(dir_.path() / "ttyUSB9", file);
    const std::string quoted = "\"" + (dir_.path() / "ttyUSB9").string() + "\"";
    EXPECT_EQ(
        result.messages,
        (Messages{VALID, failure("Opening " + quoted + "\n\nCaused by:\n    No such file or directory")}));
    EXPECT_EQ(result.status, "Update failed!");
}

TEST_F(RunUpdate, PortNameWithInvalidUtf8IsQuotedWithByteEscapes) {
    const std::filesystem::path file = write_file("");
    const std::filesystem::path port = dir_.path() / "tty\xff\"";
    const RunResult result = run(port, file);
    const std::string quoted = "\"" + dir_.path().string() + "/tty\\xFF\\\"\"";
    EXPECT_EQ(
        result.messages,
        (Messages{VALID, failure("Opening " + quoted + "\n\nCaused by:\n    No such file or directory")}));
}

struct FileCase {
    const char* name;
    std::optional<std::string> contents;  // none: the file does not exist
    std::string report;
};

TEST_F(RunUpdate, BadUpdateFilePutsNoByteOnTheLine) {
    const FileCase cases[] = {
        {"missing file", std::nullopt,
         "Opening update file\n\nCaused by:\n    No such file or directory (os error 2)"},
        {"bad size digit", "0004aabbccdd00g1",
         "Reading update file\n\nCaused by:\n    0: Failed to parse hex for frame size\n"
         "    1: Invalid character 'g' at position 2"},
        {"bad data digit", "0002ABZZ",
         "Reading update file\n\nCaused by:\n    0: Failed to parse hex for frame data\n"
         "    1: Invalid character 'Z' at position 2"},
        {"cut-off data", "0002AB",
         "Reading update file\n\nCaused by:\n    Expected to read 2 bytes of frame data, but was "
         "not able to"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = c.contents ? write_file(*c.contents) : dir_.path() / "missing.enc";
        SimDevice device(SimScript::bootloader());
        const RunResult result = run(device.slave_path(), file);
        EXPECT_EQ(result.messages, (Messages{failure(c.report)}));
        EXPECT_EQ(result.status, "Update failed!");
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(device.host_set_up());  // the port was never opened
        EXPECT_TRUE(device.received().empty());
        std::filesystem::remove(file);
    }
}

// A named pipe chosen as the update file: opening it would wait for a writer
// for ever. The worker must refuse it at once and report it.
TEST_F(RunUpdate, NamedPipeAsUpdateFileFailsAtOnce) {
    const std::filesystem::path fifo = dir_.path() / "firmware.enc";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SimDevice device(SimScript::bootloader());
    auto running = std::async(std::launch::async, [&] { return run(device.slave_path(), fifo); });
    if (running.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "the worker still waits in the open of the named pipe";
        // A writer lets the waiting open return, so that the worker can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ::close(writer);
    }
    const RunResult result = running.get();
    EXPECT_EQ(result.messages, (Messages{failure("Opening update file\n\nCaused by:\n"
                                                 "    Not a regular file: a named pipe (FIFO)")}));
    EXPECT_EQ(result.status, "Update failed!");
    EXPECT_FALSE(device.host_set_up());  // the port was never opened
}

// --- As the GUI runs it -------------------------------------------------------

// Started into the worker slot; the GUI thread drains the channel while the
// worker runs. Once the slot is no longer busy, the final status, the whole
// message sequence and the released references are all visible.
TEST_F(RunUpdate, InTheWorkerSlotWhileTheGuiDrains) {
    const std::vector<Bytes> frames{frame_data(8, 1), frame_data(18, 2)};
    const std::filesystem::path file = write_file(update_file_text(frames));
    SimDevice device(SimScript::bootloader({SimReply::ok(), SimReply::ok()}, std::nullopt), UNSETTLED);
    SharedStateHandle shared(SharedState{{}, "Initializing..."});
    MessageChannel channel = make_message_channel();
    WorkerSlot slot;
    ASSERT_TRUE(slot.start([job = UpdateJob{std::move(channel.sender), device.slave_path(), file, shared,
                                            BAUD_RATE}]() mutable { run_update(std::move(job)); }));
    Messages messages;
    std::vector<std::string> statuses;  // as the frames saw them, without repeats
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (slot.busy() && std::chrono::steady_clock::now() < deadline) {
        while (auto message = channel.receiver.try_receive()) {
            messages.push_back(std::move(*message));
        }
        const std::string status = read_shared(shared)->status;
        if (statuses.empty() || statuses.back() != status) {
            statuses.push_back(status);
        }
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_FALSE(slot.busy());
    EXPECT_EQ(shared.use_count(), 1);
    EXPECT_TRUE(device.wait_for_host_close()) << "the port is still open after the worker ended";
    statuses.push_back(read_shared(shared)->status);
    EXPECT_EQ(statuses.back(), "Updated!");
    EXPECT_TRUE(statuses.front() == "Initializing..." || statuses.front() == "Updating...")
        << statuses.front();
    while (auto message = channel.receiver.try_receive()) {
        messages.push_back(std::move(*message));
    }
    EXPECT_EQ(channel.receiver.try_receive(), std::nullopt);  // disconnected, still installed
    EXPECT_EQ(messages, concat({{VALID, opened(device.slave_path()), BOOTLOADER, TRANSFERRING},
                                {progress(0, 30), progress(10, 30)},
                                {BAR_REMOVED, SUCCESS}}));
}

}  // namespace
}  // namespace tarvok
