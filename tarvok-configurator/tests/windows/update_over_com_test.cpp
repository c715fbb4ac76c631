// The Windows serial port and the update worker under wine, against the
// simulated devices that wine_sim_device plays on the Linux side: wine maps
// COM7 and COM8 to its pseudo-terminals (the CTest fixtures "wine_session"
// and "wine_devices" set that up). The device side checks every byte it received; this side checks what
// the worker reported.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tarvok/link/serial_port.h"
#include "shared/message_channel.h"
#include "shared/shared_state.h"
#include "update/run_update.h"
#include "expected_worker_messages.h"
#include "wine_link_cases.h"
#include "worker_message_print.h"

// Last: <windows.h> defines STATUS_TIMEOUT, a name of the device link, as a macro.
#include <windows.h>

namespace tarvok {

namespace {

using namespace std::chrono_literals;
using Messages = std::vector<WorkerMessage>;

using namespace worker_texts;

// The bar before frame `index`: the wire bytes of the frames before it.
WorkerMessage progress_before(std::size_t index) {
    std::uint64_t sent = 0;
    for (std::size_t k = 0; k < index; ++k) {
        sent += wine_link::FRAME_LENGTHS[k] + 2;
    }
    return progress(sent, wine_link::total_wire_bytes());
}

struct RunResult {
    Messages messages;
    std::string status;
    std::chrono::steady_clock::duration took{};
};

class UpdateOverCom : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tarvok_update_over_com_" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(dir_);
        firmware_ = dir_ / "firmware.enc";
        std::ofstream(firmware_, std::ios::binary) << wine_link::update_file_text();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // One update on this thread, as the worker thread runs it.
    [[nodiscard]] RunResult run(std::string_view port) const {
        MessageChannel channel = make_message_channel();
        SharedStateHandle shared(SharedState{{}, "Initializing..."});
        const auto started = std::chrono::steady_clock::now();
        run_update(UpdateJob{std::move(channel.sender), std::filesystem::path(std::string(port)), firmware_, shared,
                             BAUD_RATE});
        RunResult result;
        result.took = std::chrono::steady_clock::now() - started;
        while (auto message = channel.receiver.try_receive()) {
            result.messages.push_back(std::move(*message));
        }
        result.status = read_shared(shared)->status;
        return result;
    }

    std::filesystem::path dir_;
    std::filesystem::path firmware_;
};

TEST_F(UpdateOverCom, RunningApplicationIsSwitchedAndTakesEveryFrame) {
    const RunResult result = run(wine_link::SWITCHING_APP_PORT);
    Messages expected{VALID, opened(wine_link::SWITCHING_APP_PORT), APP, BOOTLOADER, TRANSFERRING};
    for (std::size_t k = 0; k < wine_link::FRAME_LENGTHS.size(); ++k) {
        expected.push_back(progress_before(k));
    }
    expected.push_back(BAR_REMOVED);
    expected.push_back(SUCCESS);
    EXPECT_EQ(result.messages, expected);
    EXPECT_EQ(result.status, "Updated!");
}

// The reply to the second frame never comes: the read gives up after the
// port time-out of 3 s with the text the Linux build shows as well.
TEST_F(UpdateOverCom, SilentBootloaderRunsIntoThePortTimeOut) {
    const RunResult result = run(wine_link::SILENT_BOOTLOADER_PORT);
    EXPECT_EQ(result.messages,
              (Messages{VALID, opened(wine_link::SILENT_BOOTLOADER_PORT), BOOTLOADER, TRANSFERRING,
                        progress_before(0), progress_before(1),
                        Warning{"Error: Waiting for response from target\n\nCaused by:\n    Operation timed out"}}));
    EXPECT_EQ(result.status, "Update failed!");
    // The time-out is counted by the port; allow for a coarse system clock.
    EXPECT_GE(result.took, 2900ms);
    EXPECT_LT(result.took, 60s);
}

// A COM port that does not exist: the open fails with the system's text,
// as a port that is not there.
TEST_F(UpdateOverCom, PortThatDoesNotExist) {
    auto port = open_serial_port("COM42", SerialSettings{});
    ASSERT_FALSE(port.has_value());
    EXPECT_EQ(port.error().kind(), SerialPortError::Kind::NoDevice) << port.error().debug_text();
    EXPECT_TRUE(port.error().description() == os_error_description(ERROR_FILE_NOT_FOUND) ||
                port.error().description() == os_error_description(ERROR_PATH_NOT_FOUND))
        << port.error().description();

    const RunResult result = run("COM42");
    ASSERT_EQ(result.messages.size(), 2U);
    EXPECT_EQ(result.messages[0], VALID);
    EXPECT_EQ(result.messages[1],
              WorkerMessage(Warning{"Error: Opening \"COM42\"\n\nCaused by:\n    " + port.error().description()}));
    EXPECT_EQ(result.status, "Update failed!");
}

}  // namespace
}  // namespace tarvok
