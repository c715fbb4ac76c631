// The rig of the end-to-end update test (e2e_update_test.sh).
//
//   e2e_update_rig --layout
//       Prints where the window's widgets lie, as "name x y" lines in window
//       coordinates, from a headless frame of the real application object at
//       the window's inner size: the device combo box, the first entry of its
//       popup, "Select..." and "Update".
//
//   e2e_update_rig --device DIR
//       Plays the device. Builds a umockdev testbed with a USB serial adapter
//       whose node /dev/ttyUSB0 leads to the pseudo-terminal of a simulated
//       TARvok bootloader, writes an update file DIR/update.enc, and then
//       DIR/env with the testbed's UMOCKDEV_DIR for the program under test.
//       It waits until the device has taken every frame (or DIR/stop appears,
//       or two minutes pass), compares what it received with the announce
//       command and the frames, byte for byte, and writes "ok" or the
//       difference into DIR/result. Exit status 0 when they match.
//
//   e2e_update_rig --crc-error-device DIR
//       The same device, but it answers the first frame with a CRC error
//       (0x22) and takes nothing more: it must receive the announce command
//       and the first frame.

#include <imgui.h>
#include <imgui_internal.h>
#include <umockdev.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/configurator_app.h"
#include "app/update_panel.h"
#include "gui/item_hooks.h"
#include "gui_harness.h"
#include "tarvok/link/link_constants.h"
#include "sim_device.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// --- Layout ------------------------------------------------------------------

const HarnessItem* item_with_id(const GuiHarness& harness, ImGuiID id) {
    for (const HarnessItem& item : harness.last().items) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

const HarnessItem* first_popup_entry(const GuiHarness& harness) {
    for (const HarnessItem& item : harness.last().items) {
        if (item.window.starts_with("##Combo") && item.visible()) {
            return &item;
        }
    }
    return nullptr;
}

void print_point(const char* name, Vec2 point) {
    std::printf("%s %d %d\n", name, static_cast<int>(point.x), static_cast<int>(point.y));
}

int print_layout() {
    GuiHarness harness;
    ConfiguratorApp app;
    {
        const SharedWriteAccess state = write_shared(app.shared);
        state->devices = {DeviceEntry{"/dev/ttyUSB0", "TARvok (/dev/ttyUSB0)", false}};
    }
    harness.frames(app, 3);
    ImGui::SetCurrentContext(harness.imgui());
    const ImGuiWindow* panel = ImGui::FindWindowByName("central_panel");
    const HarnessItem* combo = panel != nullptr ? item_with_id(harness, ImHashStr(DEVICE_COMBO_ID, 0, panel->ID))
                                                : nullptr;
    const HarnessItem* select = harness.find("Select...", "central_panel");
    const HarnessItem* update = harness.find("Update", "central_panel");
    if (combo == nullptr || select == nullptr || update == nullptr) {
        std::fprintf(stderr, "widgets not found:\n%s", harness.dump().c_str());
        return 1;
    }
    const Vec2 combo_point = combo->center();
    print_point("combo", combo_point);
    print_point("select", select->center());
    print_point("update", update->center());

    harness.click_at(app, combo_point);
    harness.frames(app, 2);
    const HarnessItem* entry = first_popup_entry(harness);
    if (entry == nullptr) {
        std::fprintf(stderr, "popup entry not found:\n%s", harness.dump().c_str());
        return 1;
    }
    // Near the entry's left end: its text starts there whatever the label.
    print_point("entry", {entry->min.x + 12.0F, entry->center().y});
    return 0;
}

// --- Device --------------------------------------------------------------------

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// A USB serial adapter as udev describes it: device, interface, usb-serial
// port with its driver, and the tty.
constexpr const char* ADAPTER =
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n\n"
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n\n"
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0\nE: SUBSYSTEM=usb-serial\n"
    "E: DRIVER=ftdi_sio\nL: driver=../../bus/usb-serial/drivers/ftdi_sio\n\n"
    "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0\nN: ttyUSB0\n"
    "E: DEVNAME=/dev/ttyUSB0\nE: SUBSYSTEM=tty\nE: ID_BUS=usb\nE: ID_VENDOR_ID=0403\nE: ID_MODEL_ID=6001\n"
    "E: ID_MODEL_ENC=TARvok\n";

// The program's own ioctls on the node (the count of waiting bytes) are
// carried out on its descriptor as they are.
gboolean pass_ioctl_through(UMockdevIoctlBase* /*base*/, UMockdevIoctlClient* client, gpointer /*data*/) {
    int error_number = 0;
    GError* error = nullptr;
    const int result = umockdev_ioctl_client_execute(client, &error_number, &error);
    if (error != nullptr) {
        std::fprintf(stderr, "ioctl pass-through: %s\n", error->message);
        g_error_free(error);
    }
    umockdev_ioctl_client_complete(client, result, error_number);
    return TRUE;
}

// Frames of assorted sizes filled with fixed pseudo-random bytes.
std::vector<std::vector<std::uint8_t>> update_frames() {
    std::mt19937 random(17353);
    std::vector<std::vector<std::uint8_t>> frames;
    for (const std::size_t length : {1U, 64U, 200U, 513U, 17U, 1024U, 256U}) {
        std::vector<std::uint8_t> frame(length);
        for (std::uint8_t& byte : frame) {
            byte = static_cast<std::uint8_t>(random());
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::string update_file_text(const std::vector<std::vector<std::uint8_t>>& frames) {
    std::string text;
    for (const auto& frame : frames) {
        text += fmt::format("{:04X}", frame.size());
        for (const std::uint8_t byte : frame) {
            text += fmt::format("{:02X}", byte);
        }
    }
    return text;
}

// The announce command, then the first `count` frames on the wire.
std::vector<std::uint8_t> expected_bytes(const std::vector<std::vector<std::uint8_t>>& frames,
                                         std::size_t count) {
    std::vector<std::uint8_t> bytes(HEADER.begin(), HEADER.end());
    bytes.push_back(CMD_ANNOUNCE_UPDATE);
    for (std::size_t k = 0; k < count && k < frames.size(); ++k) {
        const auto& frame = frames[k];
        bytes.push_back(static_cast<std::uint8_t>(frame.size() >> 8U));
        bytes.push_back(static_cast<std::uint8_t>(frame.size() & 0xFFU));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

void write_file(const fs::path& path, const std::string& content) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << content;
    }
    fs::rename(temporary, path);  // appears whole
}

std::string describe_difference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& wanted) {
    std::size_t at = 0;
    while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) {
        ++at;
    }
    return fmt::format("received {} bytes, expected {}; first difference at byte {}", got.size(), wanted.size(),
                       at);
}

enum class Answers { AllOk, CrcErrorFirst };

int play_device(const fs::path& dir, Answers answers) {
    fs::create_directories(dir);
    std::unique_ptr<UMockdevTestbed, GObjectUnref> testbed(umockdev_testbed_new());
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed.get(), ADAPTER, &error)) {
        std::fprintf(stderr, "testbed: %s\n", error->message);
        return 2;
    }

    const auto frames = update_frames();
    const bool crc_error = answers == Answers::CrcErrorFirst;
    const std::vector<SimReply> replies =
        crc_error ? std::vector<SimReply>{SimReply::crc_error()} : std::vector<SimReply>(frames.size(), SimReply::ok());
    SimDevice device(SimScript::bootloader(replies, std::nullopt));

    // The node leads to the simulated device's terminal instead of the
    // testbed's own.
    gchar* root = umockdev_testbed_get_root_dir(testbed.get());
    const fs::path root_dir(root);
    g_free(root);
    const fs::path node = root_dir / "dev" / "ttyUSB0";
    fs::remove(node);
    fs::create_symlink(device.slave_path(), node);

    std::unique_ptr<UMockdevIoctlBase, GObjectUnref> handler(umockdev_ioctl_base_new());
    g_signal_connect(handler.get(), "handle-ioctl", G_CALLBACK(pass_ioctl_through), nullptr);
    if (!umockdev_testbed_attach_ioctl(testbed.get(), "/dev/ttyUSB0", handler.get(), &error)) {
        std::fprintf(stderr, "ioctl handler: %s\n", error->message);
        return 2;
    }

    write_file(dir / "update.enc", update_file_text(frames));
    write_file(dir / "env", "UMOCKDEV_DIR=" + root_dir.string() + "\n");

    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!device.finished() && !fs::exists(dir / "stop") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    // Whatever might still come after the last frame would show here.
    std::this_thread::sleep_for(500ms);

    const auto wanted = expected_bytes(frames, crc_error ? 1 : frames.size());
    const auto got = device.received();
    std::string verdict;
    if (!device.finished()) {
        verdict = "the device did not take every frame: " + describe_difference(got, wanted);
    } else if (!device.failure().empty()) {
        verdict = "device failure: " + device.failure();
    } else if (got != wanted) {
        verdict = describe_difference(got, wanted);
    } else {
        verdict = "ok";
    }
    write_file(dir / "result", verdict + "\n");
    std::printf("%s\n", verdict.c_str());
    return verdict == "ok" ? 0 : 1;
}

}  // namespace
}  // namespace tarvok

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--layout" && argc == 2) {
        return tarvok::print_layout();
    }
    if (mode == "--device" && argc == 3) {
        return tarvok::play_device(argv[2], tarvok::Answers::AllOk);
    }
    if (mode == "--crc-error-device" && argc == 3) {
        return tarvok::play_device(argv[2], tarvok::Answers::CrcErrorFirst);
    }
    std::fprintf(stderr, "usage: e2e_update_rig --layout | --device DIR | --crc-error-device DIR\n");
    return 2;
}
