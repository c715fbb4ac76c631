#include "update/run_update.h"

#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "tarvok/link/bootloader.h"
#include "tarvok/link/byte_source.h"
#include "tarvok/link/expected.h"
#include "tarvok/link/frame.h"
#include "tarvok/link/link_constants.h"
#include "tarvok/link/link_protocol.h"
#include "tarvok/link/serial_port.h"
#include "tarvok/link/serialport_utils.h"
#include "errors/context_error.h"
#include "tarvok/link/try.h"
#include "update/port_name.h"

namespace tarvok {

namespace {

using Outcome = expected<void, ContextError>;

enum class DeviceState {
    Silent,      // no header seen: the bootloader is assumed to wait already
    Bootloader,  // the bootloader announced itself
};

// A failed send means the GUI has let go of the receiving end; the message
// is simply dropped.
void post(const MessageSender& sender, WorkerMessage message) {
    static_cast<void>(sender.send(std::move(message)));
}

void set_status(const SharedStateHandle& shared, std::string text) {
    const SharedWriteAccess access = write_shared(shared);
    access->status = std::move(text);
}

expected<FrameList, ContextError> read_update_file(const std::filesystem::path& path) {
    auto file = TARVOK_TRY(with_context(FileSource::open(path), "Opening update file"));
    // read_frames closes the file whatever the outcome.
    return with_context(read_frames(std::move(file)), "Reading update file");
}

std::uint64_t wire_bytes(const FrameList& frames) {
    std::uint64_t total = 0;
    for (const Frame& frame : frames) {
        total += frame.size() + 2;
    }
    return total;
}

expected<std::unique_ptr<PortHandle>, ContextError> open_port(const UpdateJob& job,
                                                              const PortOpener& open_serial) {
    const SerialSettings settings{
        .baud_rate = job.baud_rate,
        .data_bits = DataBits::Eight,
        .parity = Parity::None,
        .stop_bits = StopBits::One,
        .flow_control = FlowControl::None,
        .timeout = PORT_TIMEOUT,
    };
    auto port = TARVOK_TRY(
        with_context(open_serial(port_name_text(job.port), settings), "Opening " + quoted_port_name(job.port)));
    post(job.sender, Note{"Opened " + quoted_port_name(job.port) + ". Checking device state..."});
    return port;
}

// Looks for the device's header and status byte; a running application is
// asked to enter its bootloader and looked for again, at most
// MAX_ENTER_BOOTLOADER_REQUESTS times.
expected<DeviceState, ContextError> detect_device(PortHandle& port, const MessageSender& sender) {
    for (unsigned requests = 0;; ++requests) {
        if (!wait_for_header(port)) {
            post(sender, Warning{"Didn't see any activity! Attempting update anyway (assuming bootloader is "
                                 "already waiting)..."});
            return DeviceState::Silent;
        }
        const std::uint8_t status =
            TARVOK_TRY(with_context(read_status_byte(port), "Reading status byte, after header was received"));
        if (status == STATUS_BOOTLOADER) {
            post(sender, Note{"TARvok Bootloader is active. Announcing and starting update..."});
            return DeviceState::Bootloader;
        }
        if (requests == MAX_ENTER_BOOTLOADER_REQUESTS) {
            return unexpected(ContextError::from_message(fmt::format(
                "TARvok App is still running after {} requests to enter bootloader. Giving up.", requests)));
        }
        post(sender, Note{"TARvok App is likely running. Entering bootloader..."});
        TARVOK_TRY(with_context(send_command(port, CMD_ENTER_BOOTLOADER), "Request app to enter bootloader"));
    }
}

Outcome announce_update(PortHandle& port) {
    if (auto discarded = discard_input(port); !discarded) {
        return unexpected(ContextError::from_error(std::move(discarded).error()));
    }
    return with_context(send_command(port, CMD_ANNOUNCE_UPDATE), "Announce update to bootloader");
}

Progress progress_before_frame(std::uint64_t sent, std::uint64_t total, float total_f) {
    const float fraction = static_cast<float>(sent) / total_f;
    const std::uint64_t percent = sent * 100 / total;
    return Progress{fraction, fmt::format("Transferred {}%", percent)};
}

// The two length bytes, high byte first, then the frame's bytes. The output
// is not drained: the reply read paces the transfer.
Outcome write_frame(PortHandle& port, const Frame& frame) {
    const auto length = static_cast<std::uint16_t>(frame.size());
    const std::uint8_t size_bytes[2] = {static_cast<std::uint8_t>(length >> 8),
                                        static_cast<std::uint8_t>(length & 0xFF)};
    TARVOK_TRY(with_context(port.write_fully(size_bytes), "Writing frame size"));
    // An empty frame is its two length bytes alone; a write of nothing is not
    // handed to the port, which could take it for a write that failed.
    if (!frame.empty()) {
        TARVOK_TRY(with_context(port.write_fully(frame), "Writing frame data"));
    }
    return {};
}

Outcome check_reply(std::uint8_t reply) {
    if (reply == REPLY_FRAME_OK) {
        return {};
    }
    if (reply == REPLY_CRC_ERROR) {
        return unexpected(ContextError::from_message("Target device responded with CRC Error!"));
    }
    return unexpected(ContextError::from_message(
        fmt::format("Target device responded with unknown code (0x{:02x})", reply)));
}

// One frame: the checks around the write, the progress message, the write and
// the reply.
Outcome send_frame(PortHandle& port, const Frame& frame, std::uint64_t k, const Progress& progress,
                   const MessageSender& sender) {
    if (bytes_waiting_or_zero(port) != 0) {
        return unexpected(ContextError::from_message(
            fmt::format("Received bytes before writing frame {}. Firmware may be running!", k)));
    }
    post(sender, ProgressUpdate{progress});
    TARVOK_TRY(write_frame(port, frame));
    if (bytes_waiting_or_zero(port) != 0) {
        return unexpected(ContextError::from_message(fmt::format(
            "More bytes are ready than expected after writing frame {}. Firmware may be running!", k)));
    }
    std::uint8_t reply = 0;
    TARVOK_TRY(with_context(port.read_exactly(std::span(&reply, 1)), "Waiting for response from target"));
    return check_reply(reply);
}

Outcome transfer_frames(PortHandle& port, FrameList& frames, std::uint64_t total,
                        const MessageSender& sender) {
    post(sender, Note{"Transferring..."});
    const auto total_f = static_cast<float>(total);
    std::uint64_t sent = 0;
    for (std::uint64_t k = 0; k < frames.size(); ++k) {
        Frame& frame = frames[k];
        TARVOK_TRY(send_frame(port, frame, k, progress_before_frame(sent, total, total_f), sender));
        sent += frame.size() + 2;
        Frame().swap(frame);  // acknowledged: its bytes are no longer needed
    }
    return {};
}

// Everything between the first and the final status: the file, the port, the
// detection and the transfer. The frames and the port are released before
// this returns, whatever the outcome.
Outcome update_device(const UpdateJob& job, const PortOpener& open_serial) {
    FrameList frames = TARVOK_TRY(read_update_file(job.firmware_file));
    const std::uint64_t total = wire_bytes(frames);
    post(job.sender, Note{"Update seems valid."});

    const std::unique_ptr<PortHandle> port = TARVOK_TRY(open_port(job, open_serial));
    const DeviceState state = TARVOK_TRY(detect_device(*port, job.sender));
    if (state == DeviceState::Bootloader) {
        TARVOK_TRY(announce_update(*port));
    }
    TARVOK_TRY(transfer_frames(*port, frames, total, job.sender));
    post(job.sender, ProgressUpdate{std::nullopt});
    post(job.sender, Note{"Updated successfully!"});
    return {};
}

void report_outcome(const UpdateJob& job, Outcome outcome) {
    if (outcome) {
        set_status(job.shared, "Updated!");
        return;
    }
    set_status(job.shared, "Update failed!");
    post(job.sender, Warning{"Error: " + error_report(outcome.error())});
}

}  // namespace

void run_update(UpdateJob job) { run_update(std::move(job), open_serial_port); }

void run_update(UpdateJob job, const PortOpener& open_port) {
    set_status(job.shared, "Updating...");
    report_outcome(job, update_device(job, open_port));
    release_shared(std::move(job.shared));
    // The sending end goes last, so the GUI sees the channel disconnect only
    // after the final status and report.
    const MessageSender sender = std::move(job.sender);
}

}  // namespace tarvok
