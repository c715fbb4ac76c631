// The Linux side of the Windows serial test: plays the devices that the
// cross-compiled update_over_com_test.exe talks to under wine, one simulated
// device per COM port on a pseudo-terminal of its own, and checks every byte
// each device received.
//
//     wine_sim_device <port map file> <done file>
//
// Writes "<COM name> <pseudo-terminal path>" lines into the port map file
// (complete when it appears), then waits until the done file appears, which
// the test script creates once the Windows side has finished. Exit status 0
// when every device saw exactly the bytes of its run and its script went as
// written.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim_device.h"
#include "sim_script.h"
#include "wine_link_cases.h"

namespace {

using namespace std::chrono_literals;
using tarvok::SimDevice;
using tarvok::SimReply;
using tarvok::SimScript;
namespace wine_link = tarvok::wine_link;

// Wine takes a few seconds to start, and the timed-out run waits 3 s more.
constexpr auto HOST_DONE_TIMEOUT = 300s;

struct PlayedDevice {
    std::string_view com_name;
    std::unique_ptr<SimDevice> device;
    wine_link::Bytes expected;
};

std::string hex(const wine_link::Bytes& bytes, std::size_t from, std::size_t count) {
    std::string text;
    for (std::size_t i = from; i < bytes.size() && i < from + count; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x ", bytes[i]);
        text += byte;
    }
    return text;
}

// Where two byte sequences first differ, for the failure message.
std::string first_difference(const wine_link::Bytes& got, const wine_link::Bytes& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) {
        ++i;
    }
    const std::size_t from = i < 8 ? 0 : i - 8;
    return "received " + std::to_string(got.size()) + " bytes, expected " + std::to_string(want.size()) +
           "; first difference at byte " + std::to_string(i) + ": got [" + hex(got, from, 16) + "], expected [" +
           hex(want, from, 16) + "]";
}

bool check(const PlayedDevice& played) {
    bool ok = true;
    const std::string name(played.com_name);
    if (!played.device->host_set_up()) {
        std::fprintf(stderr, "%s: the port was never set up to 57600 baud 8N1 raw\n", name.c_str());
        ok = false;
    }
    if (!played.device->finished()) {
        std::fprintf(stderr, "%s: the device's script did not end\n", name.c_str());
        ok = false;
    }
    if (const std::string failure = played.device->failure(); !failure.empty()) {
        std::fprintf(stderr, "%s: the device's script failed: %s\n", name.c_str(), failure.c_str());
        ok = false;
    }
    const wine_link::Bytes received = played.device->received();
    if (received != played.expected) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), first_difference(received, played.expected).c_str());
        ok = false;
    }
    std::printf("%s: %s, %zu bytes received\n", name.c_str(), ok ? "ok" : "FAILED", received.size());
    return ok;
}

bool wait_for_file(const std::filesystem::path& path, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wine_sim_device <port map file> <done file>\n");
        return 2;
    }
    const std::filesystem::path map_file = argv[1];
    const std::filesystem::path done_file = argv[2];

    std::vector<PlayedDevice> devices;
    devices.push_back({wine_link::SWITCHING_APP_PORT,
                       std::make_unique<SimDevice>(SimScript::running_app(
                           0x01, SimScript::bootloader({SimReply::ok(), SimReply::ok(), SimReply::ok(),
                                                        SimReply::ok()},
                                                       std::nullopt))),
                       wine_link::switching_app_received()});
    devices.push_back({wine_link::SILENT_BOOTLOADER_PORT,
                       std::make_unique<SimDevice>(
                           SimScript::bootloader({SimReply::ok(), SimReply::none()}, std::nullopt)),
                       wine_link::silent_bootloader_received()});

    const std::filesystem::path partial = map_file.string() + ".partial";
    {
        std::ofstream map(partial);
        for (const PlayedDevice& played : devices) {
            map << played.com_name << ' ' << played.device->slave_path() << '\n';
        }
    }
    std::filesystem::rename(partial, map_file);

    if (!wait_for_file(done_file, HOST_DONE_TIMEOUT)) {
        std::fprintf(stderr, "the Windows side did not finish in time\n");
        return 1;
    }
    bool ok = true;
    for (const PlayedDevice& played : devices) {
        ok = check(played) && ok;
    }
    return ok ? 0 : 1;
}
