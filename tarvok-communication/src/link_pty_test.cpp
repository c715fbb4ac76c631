// The device link over a real pseudo-terminal, against the simulated
// device: the waits with their deadlines, commands on the wire and the
// discarding of waiting input. The second half checks the simulated
// device itself, since every later test relies on its behaviour.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "tarvok/link/link_constants.h"
#include "tarvok/link/link_protocol.h"
#include "tarvok/link/serial_port.h"
#include "tarvok/link/serialport_utils.h"
#include "sim_device.h"
#include "watchdog.h"
#include "wire_bytes.h"

namespace tarvok {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Every test over a link ends within this bound, well within the test
// runner's time-out, even when the code under test never stops waiting on
// the stream: the link's watchdog then hangs the device up and fails the test.
constexpr auto LINK_TEST_BOUND = 10s;

// A simulated device and the program's port opened on it.
class PtyLink {
public:
    explicit PtyLink(SimScript script, SimOptions options = {}) : device_(std::move(script), options) {
        auto port = open_serial_port(device_.slave_path(), SerialSettings{});
        if (port) {
            port_ = std::move(*port);
        } else {
            open_failure_ = port.error().description();
        }
    }

    ~PtyLink() {
        EXPECT_FALSE(watchdog_.fired()) << "the test was still waiting on the link after "
                                        << LINK_TEST_BOUND.count() << " s; the device was hung up";
    }
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    [[nodiscard]] bool ready() const { return port_ != nullptr; }
    [[nodiscard]] const std::string& open_failure() const { return open_failure_; }
    PortHandle& port() { return *port_; }
    SimDevice& device() { return device_; }

    // Waits until the port has `count` bytes waiting (the device sends
    // them right after the port was set up).
    bool wait_waiting(std::uint32_t count) {
        const Clock::time_point give_up = Clock::now() + 5s;
        while (bytes_waiting_or_zero(*port_) < count) {
            if (Clock::now() > give_up) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    void write(const Bytes& bytes) {
        const auto written = port_->write_fully(bytes);
        ASSERT_TRUE(written) << written.error().message();
    }

    // Writes a frame the way the update does: the length, then the data.
    void write_frame(const Bytes& data) {
        write({static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size() & 0xFF)});
        if (!data.empty()) {
            write(data);
        }
    }

    std::optional<std::uint8_t> read_byte() {
        std::uint8_t byte = 0;
        if (!port_->read_exactly(std::span(&byte, 1))) {
            return std::nullopt;
        }
        return byte;
    }

private:
    SimDevice device_;
    std::unique_ptr<PortHandle> port_;
    std::string open_failure_;
    // Last: disarmed before the device goes.
    Watchdog watchdog_{LINK_TEST_BOUND, [this] { device_.hang_up(); }};
};

#define ASSERT_LINK_READY(link) ASSERT_TRUE((link).ready()) << (link).open_failure()

// --- The device link over a pseudo-terminal -------------------------------

// Waits for a header that does not come: the wait fails with "Took too
// long!", after at least `at_least` and before `below` have passed.
void expect_header_wait_fails_within(PortHandle& port, Clock::duration at_least, Clock::duration below) {
    const Clock::time_point start = Clock::now();
    const auto header = wait_for_header(port);
    const auto elapsed = Clock::now() - start;
    ASSERT_FALSE(header);
    EXPECT_EQ(header.error().kind(), LinkError::Kind::TookTooLong);
    EXPECT_EQ(header.error().message(), "Took too long!");
    EXPECT_GE(elapsed, at_least);
    EXPECT_LT(elapsed, below);
}

struct HeaderCase {
    const char* name;
    Bytes sent;
    std::optional<std::uint8_t> status;  // none: no header is found
};

void PrintTo(const HeaderCase& header_case, std::ostream* out) { *out << header_case.name; }

class LinkOverPtyHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(LinkOverPtyHeader, FindsOnlyACompleteHeader) {
    const HeaderCase& c = GetParam();
    PtyLink link(SimScript().send(c.sent));
    ASSERT_LINK_READY(link);
    ASSERT_TRUE(link.wait_waiting(static_cast<std::uint32_t>(c.sent.size())));  // all in one poll

    if (!c.status) {
        expect_header_wait_fails_within(link.port(), HEADER_TIMEOUT, 2s);
        return;
    }
    const auto header = wait_for_header(link.port());
    ASSERT_TRUE(header) << header.error().message();
    const auto status = read_status_byte(link.port());
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, *c.status);
    EXPECT_EQ(bytes_waiting_or_zero(link.port()), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkOverPtyHeader,
    ::testing::Values(HeaderCase{"Bootloader", sim_bytes("TVOK\xFF"), 0xFF},
                      HeaderCase{"AppAfterNoise", sim_bytes("\x00\x41TVOK\x01"), 0x01},
                      HeaderCase{"DoubledFirstByte", sim_bytes("TTVOK\x01"), std::nullopt},
                      HeaderCase{"DoubledFirstByteThenHeader", sim_bytes("TTVOK\x01TVOK\x02"), 0x02},
                      HeaderCase{"RestartInsideHeader", sim_bytes("TVTVOK\x01"), std::nullopt},
                      HeaderCase{"PartialHeader", sim_bytes("TVO"), std::nullopt}),
    [](const ::testing::TestParamInfo<HeaderCase>& param_info) { return param_info.param.name; });

TEST(LinkOverPty, SilenceEndsTheHeaderWaitByItsDeadline) {
    PtyLink link(SimScript::silence());
    ASSERT_LINK_READY(link);
    expect_header_wait_fails_within(link.port(), HEADER_TIMEOUT, 2s);
}

// Bytes that never form a header keep coming faster than the poll
// interval: the wait still ends by its deadline. They come in bursts that
// take the reader longer to read than the pause between them, so that the
// input does not run dry even when a loaded machine holds the device back.
TEST(LinkOverPty, EndlessNoiseEndsTheHeaderWaitByItsDeadline) {
    PtyLink link(SimScript().repeat_forever(SimScript().send(Bytes(1024, 'x')).pause(5ms)));
    ASSERT_LINK_READY(link);
    ASSERT_TRUE(link.wait_waiting(1));
    expect_header_wait_fails_within(link.port(), HEADER_TIMEOUT, 2s);
}

TEST(LinkOverPty, HeaderWithoutStatusByteTakesTooLongAfterHalfASecond) {
    PtyLink link(SimScript().send(sim_bytes("TVOK")));
    ASSERT_LINK_READY(link);
    ASSERT_TRUE(wait_for_header(link.port()));
    const Clock::time_point header_done = Clock::now();
    const auto status = read_status_byte(link.port());
    const auto elapsed = Clock::now() - header_done;
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind(), LinkError::Kind::TookTooLong);
    EXPECT_GE(elapsed, STATUS_TIMEOUT);
    EXPECT_LT(elapsed, 2500ms);
}

// The status byte comes after a pause (within its deadline).
TEST(LinkOverPty, LateStatusByteIsStillRead) {
    PtyLink link(SimScript().send(sim_bytes("TVOK")).pause(200ms).send({0x01}));
    ASSERT_LINK_READY(link);
    ASSERT_TRUE(wait_for_header(link.port()));
    const auto status = read_status_byte(link.port());
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, 0x01);
}

TEST(LinkOverPty, CommandIsExactlyFiveBytesOnTheWire) {
    for (const std::uint8_t command : {CMD_ENTER_BOOTLOADER, CMD_ANNOUNCE_UPDATE}) {
        PtyLink link(SimScript().receive(5));
        ASSERT_LINK_READY(link);
        const auto sent = send_command(link.port(), command);
        ASSERT_TRUE(sent) << sent.error().message();
        ASSERT_TRUE(link.device().wait_until_finished());
        std::this_thread::sleep_for(50ms);  // anything beyond the five bytes would show up now
        EXPECT_EQ(link.device().received(), concat_bytes({sim_bytes("TVOK"), {command}}));
    }
}

// What is waiting is dropped; what the device sends after that is read.
TEST(LinkOverPty, DiscardInputDropsWhatIsWaiting) {
    PtyLink link(SimScript().send(sim_bytes("TVOKabc")).receive(5).send(sim_bytes("TVOK\xFF")));
    ASSERT_LINK_READY(link);
    ASSERT_TRUE(link.wait_waiting(7));
    ASSERT_TRUE(discard_input(link.port()));
    EXPECT_EQ(bytes_waiting_or_zero(link.port()), 0u);
    EXPECT_TRUE(discard_input(link.port()));  // nothing waiting: nothing read, no error

    ASSERT_TRUE(send_command(link.port(), CMD_ANNOUNCE_UPDATE));
    ASSERT_TRUE(wait_for_header(link.port()));
    const auto status = read_status_byte(link.port());
    ASSERT_TRUE(status) << status.error().message();
    EXPECT_EQ(*status, STATUS_BOOTLOADER);
}

// A device that goes away in the middle of its header: the port's count
// can no longer be read, which the wait takes as nothing waiting, so it
// ends by its deadline rather than hanging.
TEST(LinkOverPty, HangUpDuringHeaderEndsTheWaitByItsDeadline) {
    PtyLink link(SimScript().send(sim_bytes("TV")).pause(50ms).hang_up());
    ASSERT_LINK_READY(link);
    // The 300 ms from the start of the wait: not earlier, and with room for
    // a loaded machine, well short of a second deadline's worth.
    expect_header_wait_fails_within(link.port(), 300ms, 550ms);
}

// --- The simulated device -------------------------------------------------

TEST(SimDeviceOverPty, WaitsForThePortToBeSetUpBeforeSending) {
    SimDevice device(SimScript::bootloader());
    const Watchdog watchdog(LINK_TEST_BOUND, [&] { device.hang_up(); });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(device.host_set_up());
    EXPECT_TRUE(device.sent().empty());

    auto port = open_serial_port(device.slave_path(), SerialSettings{});
    ASSERT_TRUE(port) << port.error().description();
    ASSERT_TRUE(wait_for_header(**port));
    const auto status = read_status_byte(**port);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, STATUS_BOOTLOADER);
    EXPECT_TRUE(device.host_set_up());
    EXPECT_TRUE(device.received().empty());  // nothing echoed back
    EXPECT_FALSE(watchdog.fired());
}

// The whole exchange with an application that switches to its bootloader,
// frames answered one by one, every byte on the wire recorded.
TEST(SimDeviceOverPty, AppSwitchesToBootloaderAndAnswersFrames) {
    PtyLink link(SimScript::running_app(
        0x01, SimScript::bootloader({SimReply::ok(), SimReply::crc_error(), SimReply::code_of(0xAB)},
                                    std::nullopt)));
    ASSERT_LINK_READY(link);
    ASSERT_TRUE(wait_for_header(link.port()));
    EXPECT_EQ(read_status_byte(link.port()).value(), 0x01);
    ASSERT_TRUE(send_command(link.port(), CMD_ENTER_BOOTLOADER));
    ASSERT_TRUE(wait_for_header(link.port()));
    EXPECT_EQ(read_status_byte(link.port()).value(), STATUS_BOOTLOADER);
    ASSERT_TRUE(discard_input(link.port()));
    ASSERT_TRUE(send_command(link.port(), CMD_ANNOUNCE_UPDATE));

    const std::vector<Bytes> frames = {{}, {1, 2, 3, 4, 5, 6, 7, 8}, Bytes(300, 0x5A)};
    std::vector<std::uint8_t> replies;
    for (const Bytes& frame : frames) {
        ASSERT_EQ(bytes_waiting_or_zero(link.port()), 0u);
        link.write_frame(frame);
        EXPECT_EQ(bytes_waiting_or_zero(link.port()), 0u) << "the reply came sooner than the line allows";
        replies.push_back(link.read_byte().value_or(0));
    }
    EXPECT_EQ(replies, (Bytes{REPLY_FRAME_OK, REPLY_CRC_ERROR, 0xAB}));
    ASSERT_TRUE(link.device().wait_until_finished());
    EXPECT_EQ(link.device().failure(), "");
    EXPECT_EQ(link.device().received(),
              concat_bytes({sim_bytes("TVOK\x07"), sim_bytes("TVOK\xFF"), frame_on_wire(frames[0]),
                            frame_on_wire(frames[1]), frame_on_wire(frames[2])}));
    EXPECT_EQ(link.device().sent(),
              concat_bytes({sim_bytes("TVOK\x01"), sim_bytes("TVOK\xFF"), {0x11, 0x22, 0xAB}}));

    const std::vector<SimFrameRecord> records = link.device().frames();
    ASSERT_EQ(records.size(), 3u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].length, frames[i].size());
        ASSERT_TRUE(records[i].reply_written);
        // Realistic timing: no reply before the frame and the reply byte
        // could have crossed a 57600 baud line.
        EXPECT_GE(*records[i].reply_written - records[i].first_byte_read,
                  sim_wire_time(frames[i].size() + 3));
    }
}

TEST(SimDeviceOverPty, AppThatNeverSwitchesAnnouncesItselfAgain) {
    PtyLink link(SimScript::app_never_switching(0x05));
    ASSERT_LINK_READY(link);
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(wait_for_header(link.port())) << attempt;
        EXPECT_EQ(read_status_byte(link.port()).value(), 0x05);
        ASSERT_TRUE(send_command(link.port(), CMD_ENTER_BOOTLOADER));
    }
    ASSERT_TRUE(link.device().wait_for_received(15));
    EXPECT_EQ(link.device().received(),
              concat_bytes({sim_bytes("TVOK\x07"), sim_bytes("TVOK\x07"), sim_bytes("TVOK\x07")}));
    EXPECT_FALSE(link.device().finished());
}

TEST(SimDeviceOverPty, WrongCommandIsReportedAsScriptFailure) {
    PtyLink link(SimScript::bootloader());
    ASSERT_LINK_READY(link);
    ASSERT_TRUE(send_command(link.port(), CMD_ENTER_BOOTLOADER));
    ASSERT_TRUE(link.device().wait_until_finished());
    EXPECT_EQ(link.device().failure(), "expected the command 54 56 4f 4b ff, received 54 56 4f 4b 07");
}

// The extra byte is already waiting when the host looks right after its
// announce command, and the announce itself was not lost.
TEST(SimDeviceOverPty, ExtraByteWaitsRightAfterTheAnnounce) {
    PtyLink link(SimScript::bootloader_with_extra_byte(0x42));
    ASSERT_LINK_READY(link);
    ASSERT_TRUE(wait_for_header(link.port()));
    EXPECT_EQ(read_status_byte(link.port()).value(), STATUS_BOOTLOADER);
    ASSERT_TRUE(discard_input(link.port()));
    ASSERT_TRUE(send_command(link.port(), CMD_ANNOUNCE_UPDATE));
    EXPECT_EQ(bytes_waiting_or_zero(link.port()), 1u);
    EXPECT_EQ(link.read_byte(), 0x42);
    ASSERT_TRUE(link.device().wait_for_received(5));
    EXPECT_EQ(link.device().received(), sim_bytes("TVOK\xFF"));
}

// An early reply is waiting when the host's write of that frame returns,
// but not before the host started writing it.
TEST(SimDeviceOverPty, EarlyReplyWaitsRightAfterTheFrame) {
    PtyLink link(SimScript().answer_frames({SimReply::ok(), SimReply::early_code(0x11)}));
    ASSERT_LINK_READY(link);
    link.write_frame({1, 2, 3});
    EXPECT_EQ(link.read_byte(), REPLY_FRAME_OK);
    EXPECT_EQ(bytes_waiting_or_zero(link.port()), 0u);  // not before the next frame
    link.write_frame({4, 5});
    EXPECT_EQ(bytes_waiting_or_zero(link.port()), 1u);
    ASSERT_TRUE(link.device().wait_until_finished());
    EXPECT_EQ(link.device().failure(), "");
    EXPECT_EQ(link.device().received(), concat_bytes({frame_on_wire({1, 2, 3}), frame_on_wire({4, 5})}));
}

// An early reply is timed by the normal reply to the frame before it: a
// script that has none is refused as it is built.
TEST(SimScriptProblem, EarlyReplyNeedsAFrameBeforeItWithANormalReply) {
    const SimReply early_without_byte{std::nullopt, true};
    const struct {
        const char* name;
        SimScript script;
        std::string problem;
    } cases[] = {
        {"fine", SimScript().answer_frames({SimReply::ok(), SimReply::early_code()}), ""},
        {"first frame", SimScript().answer_frames({SimReply::early_code()}),
         "the early reply to frame 0 needs a frame before it that gets a normal reply"},
        {"after no reply", SimScript().answer_frames({SimReply::ok(), SimReply::none(), SimReply::early_code()}),
         "the early reply to frame 2 needs a frame before it that gets a normal reply"},
        {"after an early one",
         SimScript().answer_frames({SimReply::ok(), SimReply::early_code(), SimReply::early_code()}),
         "the early reply to frame 2 needs a frame before it that gets a normal reply"},
        {"no byte", SimScript().answer_frames({SimReply::ok(), early_without_byte}),
         "the early reply to frame 1 has no reply byte"},
        {"every frame", SimScript().answer_frames({SimReply::ok()}, SimReply::early_code()),
         "an early reply cannot repeat for every frame"},
        {"in a later part", SimScript().send(sim_bytes("x")).then(SimScript::bootloader({SimReply::early_code()})),
         "the early reply to frame 0 needs a frame before it that gets a normal reply"},
        {"repeated", SimScript().repeat_forever(SimScript().answer_frames({}, SimReply::early_code())),
         "an early reply cannot repeat for every frame"},
        {"first problem stays",
         SimScript().answer_frames({SimReply::early_code()}).answer_frames({SimReply::ok(), early_without_byte}),
         "the early reply to frame 0 needs a frame before it that gets a normal reply"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.script.problem(), c.problem) << c.name;
    }
}

// The test that builds such a script stops where it hands it to a device.
TEST(SimScriptProblemDeathTest, DeviceRefusesTheScript) {
    EXPECT_DEATH(SimDevice device(SimScript().answer_frames({SimReply::early_code()})),
                 "the script cannot be played: the early reply to frame 0 needs a frame before it");
}

// A hang-up once the device has a given number of bytes: the host's next
// read sees the end of input and its writes fail.
// The device tells whether the program has closed its port, on a line that
// is still up and on one that the device has hung up itself.
TEST(SimDeviceOverPty, SeesWhetherThePortIsClosed) {
    for (const bool device_hangs_up : {false, true}) {
        for (const bool port_closed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "device hangs up: " << device_hangs_up
                                              << ", port closed: " << port_closed);
            SimDevice device(device_hangs_up ? SimScript().hang_up() : SimScript::silence());
            auto port = open_serial_port(device.slave_path(), SerialSettings{});
            ASSERT_TRUE(port) << port.error().description();
            ASSERT_TRUE(device.wait_until_finished());
            if (port_closed) {
                port->reset();
            }
            EXPECT_EQ(device.wait_for_host_close(port_closed ? 5s : 200ms), port_closed);
        }
    }
}

TEST(SimDeviceOverPty, HangUpAfterSomeBytes) {
    PtyLink link(SimScript().answer_frames({SimReply::ok()}).hang_up_after(8));
    ASSERT_LINK_READY(link);
    link.write_frame({9});
    EXPECT_EQ(link.read_byte(), REPLY_FRAME_OK);
    link.write_frame({1, 2, 3});
    ASSERT_TRUE(link.device().wait_until_finished());
    std::uint8_t byte = 0;
    const auto read = link.port().read_exactly(std::span(&byte, 1));
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is_eof()) << read.error().debug_text();
    EXPECT_FALSE(link.port().write_fully(Bytes{1}));
    EXPECT_EQ(link.device().received(), concat_bytes({frame_on_wire({9}), frame_on_wire({1, 2, 3})}));
}

TEST(SimDeviceOverPty, SilentReplyLetsTheHostTimeOut) {
    PtyLink link(SimScript().answer_frames({SimReply::none()}));
    ASSERT_LINK_READY(link);
    link.write_frame({7});
    ASSERT_TRUE(link.device().wait_until_finished());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(bytes_waiting_or_zero(link.port()), 0u);
    ASSERT_EQ(link.device().frames().size(), 1u);
    EXPECT_FALSE(link.device().frames()[0].reply);
}

// Line-rate pacing: 5760 bytes per second each way.
TEST(SimDeviceOverPty, LineRatePacingTakesTheWireTime) {
    SimOptions options;
    options.timing = SimTiming::LineRate;
    const Bytes block(288, 0x33);  // 50 ms on the wire
    PtyLink link(SimScript().send(block).answer_frames({SimReply::ok()}), options);
    ASSERT_LINK_READY(link);

    const Clock::time_point start = Clock::now();
    Bytes got(block.size());
    ASSERT_TRUE(link.port().read_exactly(got));
    const auto receive_time = Clock::now() - start;
    EXPECT_EQ(got, block);
    // The device starts once it sees the port set up, a moment before
    // `start`; without pacing the block would take about a millisecond.
    EXPECT_GE(receive_time, sim_wire_time(block.size()) - 10ms);
    EXPECT_LT(receive_time, 2s);

    const Bytes frame(574, 0x44);  // with its length and reply: 577 bytes, about 100 ms
    const Clock::time_point frame_start = Clock::now();
    link.write_frame(frame);
    EXPECT_EQ(link.read_byte(), REPLY_FRAME_OK);
    const auto round_trip = Clock::now() - frame_start;
    EXPECT_GE(round_trip, sim_wire_time(frame.size() + 3));
    EXPECT_LT(round_trip, 2s);
}

}  // namespace
}  // namespace tarvok
