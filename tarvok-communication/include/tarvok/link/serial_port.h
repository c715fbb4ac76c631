#pragma once

#include <chrono>
#include <cstdint>
#include "tarvok/link/expected.h"
#include <memory>
#include <string>

#include "tarvok/link/port_handle.h"
#include "tarvok/link/serial_port_error.h"

namespace tarvok {

enum class DataBits { Five, Six, Seven, Eight };
enum class Parity { None, Odd, Even };
enum class StopBits { One, Two };
enum class FlowControl { None, Software, Hardware };

struct SerialSettings {
    std::uint32_t baud_rate = 57600;
    DataBits data_bits = DataBits::Eight;
    Parity parity = Parity::None;
    StopBits stop_bits = StopBits::One;
    FlowControl flow_control = FlowControl::None;
    std::chrono::milliseconds timeout{3000};
};

// Opens the serial port `name` (a device node path on Linux, a COM name on
// Windows) in raw mode with `settings`.
expected<std::unique_ptr<PortHandle>, SerialPortError> open_serial_port(const std::string& name,
                                                                            const SerialSettings& settings);

}  // namespace tarvok
