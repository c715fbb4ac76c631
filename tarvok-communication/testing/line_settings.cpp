/*
 * Checks a termios against the update's line and builds one that is wrong in every checked way.
 * update_line_faults tests the speeds and the CSIZE field, then requires CREAD and CLOCAL, then
 * hands each field with its table to note_set, which names every forbidden flag found set; faults
 * come out in that order. unsettled_line sets every one of those flags, a 7-bit size and 9600
 * baud.
 */
#include "line_settings.h"

#include <utility>

namespace tarvok {

namespace {

// A flag bit paired with the name that a fault message carries.
struct NamedFlag {
    tcflag_t flag;
    const char* name;
};

// Flags that must be clear, by the field that holds them.
constexpr NamedFlag INPUT_FLAGS[] = {
    {IGNBRK, "IGNBRK"}, {BRKINT, "BRKINT"}, {PARMRK, "PARMRK"}, {INPCK, "INPCK"}, {ISTRIP, "ISTRIP"},
    {INLCR, "INLCR"},   {IGNCR, "IGNCR"},   {ICRNL, "ICRNL"},   {IXON, "IXON"},   {IXANY, "IXANY"},
    {IXOFF, "IXOFF"},
};
constexpr NamedFlag OUTPUT_FLAGS[] = {{OPOST, "OPOST"}};
constexpr NamedFlag CONTROL_FLAGS[] = {{PARENB, "PARENB"}, {CSTOPB, "CSTOPB"}, {CRTSCTS, "CRTSCTS"}};
constexpr NamedFlag LOCAL_FLAGS[] = {{ISIG, "ISIG"},     {ICANON, "ICANON"}, {ECHO, "ECHO"},
                                     {ECHONL, "ECHONL"}, {IEXTEN, "IEXTEN"}};

// Appends "<name> set" for each table entry whose bit is present in `field`, in table order; a
// clear field adds nothing.
template <std::size_t N>
void note_set(tcflag_t field, const NamedFlag (&flags)[N], std::vector<std::string>& faults) {
    for (const NamedFlag& named : flags) {
        if ((field & named.flag) != 0) {
            faults.push_back(std::string(named.name) + " set");
        }
    }
}

}  // namespace

std::vector<std::string> update_line_faults(const termios& tio) {
    std::vector<std::string> faults;
    if (cfgetispeed(&tio) != B57600) {
        faults.emplace_back("input speed not 57600");
    }
    if (cfgetospeed(&tio) != B57600) {
        faults.emplace_back("output speed not 57600");
    }
    // CSIZE is a multi-bit field, so the whole field is compared rather than tested for one bit;
    // CS7 from unsettled_line gives "not 8 data bits".
    if ((tio.c_cflag & CSIZE) != CS8) {
        faults.emplace_back("not 8 data bits");
    }
    // The receiver on, the modem's control lines not waited for.
    for (const auto& [flag, name] : {std::pair{CREAD, "CREAD"}, std::pair{CLOCAL, "CLOCAL"}}) {
        if ((tio.c_cflag & flag) == 0) {
            faults.push_back(std::string(name) + " clear");
        }
    }
    note_set(tio.c_cflag, CONTROL_FLAGS, faults);
    note_set(tio.c_iflag, INPUT_FLAGS, faults);
    note_set(tio.c_oflag, OUTPUT_FLAGS, faults);
    note_set(tio.c_lflag, LOCAL_FLAGS, faults);
    return faults;
}

termios unsettled_line() {
    termios tio{};
    tio.c_iflag = IGNBRK | BRKINT | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXANY | IXOFF;
    // ONLCR, ECHOE, ECHOK and HUPCL are set too, though update_line_faults does not look at them.
    tio.c_oflag = OPOST | ONLCR;
    tio.c_cflag = CS7 | PARENB | CSTOPB | CRTSCTS | CREAD | HUPCL;
    tio.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN;
    tio.c_cc[VINTR] = 3;
    tio.c_cc[VQUIT] = 034;
    tio.c_cc[VERASE] = 0177;
    tio.c_cc[VKILL] = 025;
    tio.c_cc[VEOF] = 4;
    tio.c_cc[VSTART] = 021;
    tio.c_cc[VSTOP] = 023;
    tio.c_cc[VSUSP] = 032;
    tio.c_cc[VMIN] = 1;
    // The speeds are set after c_cflag is assigned: on Linux the speed is also held in c_cflag
    // bits, which the assignment would otherwise wipe.
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    return tio;
}

}  // namespace tarvok
