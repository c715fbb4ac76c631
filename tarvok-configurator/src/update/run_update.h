#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "tarvok/link/expected.h"
#include "tarvok/link/port_handle.h"
#include "tarvok/link/serial_port.h"
#include "tarvok/link/serial_port_error.h"
#include "shared/update_job.h"

namespace tarvok {

// The read and write time-out of the opened port.
inline constexpr std::chrono::milliseconds PORT_TIMEOUT{3000};

// How often a running device application is asked to enter its bootloader
// before the update gives up on it. Each request is followed by a fresh
// detection attempt; an application that still answers after the last one
// fails the update instead of keeping the worker busy for ever.
inline constexpr unsigned MAX_ENTER_BOOTLOADER_REQUESTS = 5;

// The body of the firmware update thread: reads and checks the update file,
// opens the port, gets the device's bootloader ready and sends the frames,
// reporting through the shared status text and the job's message channel.
void run_update(UpdateJob job);

// How the worker opens its port: open_serial_port's signature.
using PortOpener = std::function<expected<std::unique_ptr<PortHandle>, SerialPortError>(
    const std::string& name, const SerialSettings& settings)>;

// run_update with the port opened by `open_port` instead of open_serial_port,
// for tests that must fail one port operation at a chosen moment.
void run_update(UpdateJob job, const PortOpener& open_port);

}  // namespace tarvok
