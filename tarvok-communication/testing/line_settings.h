#pragma once

// The line settings of an update as the far side of a pseudo-terminal reads
// them (tcgetattr on the master shows the slave's settings): 57600 baud,
// 8 data bits, no parity, one stop bit, no flow control of either kind in
// either direction, raw input and output.

#include <termios.h>

#include <string>
#include <vector>

namespace tarvok {

// Every setting of `tio` that differs from the update's line, each named
// ("CRTSCTS set", "output speed not 57600", ...); empty when all are right.
std::vector<std::string> update_line_faults(const termios& tio);

// A terminal's settings with each of those the other way round, as a
// driver or an earlier program may have left them: 9600 baud, two stop
// bits, RTS/CTS, XON/XOFF both ways, cooked and echoing, bytes translated.
// A pseudo-terminal itself keeps 8 data bits without parity.
termios unsettled_line();

}  // namespace tarvok
