// The Windows platform layers under wine: the port listing over SetupDi
// (wine has no devices of the setup class "Ports", so the listing succeeds
// with none), the desktop preference from the registry, and the file
// dialog's filter list and outcome.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/device_search.h"
#include "app/firmware_row.h"
#include "platform/common_dialog_windows.h"
#include "platform/desktop_preference.h"
#include "platform/port_listing.h"
#include "shared/shared_state.h"

namespace tarvok {
namespace {

// gtest builds the streamed message only when the check fails, so `front()` is read only when the
// list is non-empty and holds a first entry.
TEST(PortListingUnderWine, SucceedsWithNoPorts) {
    const auto ports = list_ports();
    // Stops here when the listing failed, so `ports` is never dereferenced without a value.
    ASSERT_TRUE(ports.has_value()) << ports.error().description();
    EXPECT_TRUE(ports->empty()) << ports->size() << " ports, the first " << ports->front().port_name;
}

TEST(PortListingUnderWine, DeviceSearchPublishesTheEmptyList) {
    // Starts from a stale COM99 entry and the start-up status, so that the test sees
    // `search_devices` replace both with its own results.
    SharedStateHandle shared(SharedState{{DeviceEntry{"COM99", "COM99", true}}, "Initializing..."});
    search_devices(shared);
    const SharedReadAccess state = read_shared(shared);
    EXPECT_TRUE(state->devices.empty());
    EXPECT_EQ(state->status, "Found 0 applicable serial devices (0 total)");
}

// --- The file dialog, without showing it ---------------------------------------

using namespace std::string_view_literals;

TEST(CommonDialogFilters, DescriptionAndPatternsEachEndedByAZero) {
    // Each description and each pattern list ends with a zero, and one more zero ends the whole
    // list, hence the two zeros at the end.
    EXPECT_EQ(common_dialog_filter_list(update_file_dialog().filters),
              L"TARvok Update (*.enc)\0*.enc\0All files (*.*)\0*.*\0\0"sv);
    // The UTF-8 description comes out as UTF-16. Patterns are joined by a space in the shown
    // description and by a semicolon in the pattern field.
    EXPECT_EQ(common_dialog_filter_list({{"Bilder \xc3\xa4", {"png", "jpg"}}}),
              L"Bilder \u00e4 (*.png *.jpg)\0*.png;*.jpg\0\0"sv);
    // With no filters, only the closing zero remains.
    EXPECT_EQ(common_dialog_filter_list({}), L"\0"sv);
}

TEST(CommonDialogOutcome, ChoiceCancelAndFailure) {
    // Only the text up to the first zero is the path. What follows the double zero is left over in
    // the buffer and must be ignored.
    const auto chosen = common_dialog_result(true, L"C:\\fw\\update.enc\0\0stale"sv, 0);
    ASSERT_TRUE(chosen.has_value());
    ASSERT_TRUE(chosen->has_value());
    EXPECT_EQ(chosen->value().wstring(), L"C:\\fw\\update.enc");

    // No choice and no extended error: the user cancelled.
    const auto cancelled = common_dialog_result(false, L"\0"sv, 0);
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_FALSE(cancelled->has_value());

    // No choice with an extended error (FNERR_BUFFERTOOSMALL, CDERR_DIALOGFAILURE): a failure.
    const auto too_small = common_dialog_result(false, L"\0"sv, 0x3003);
    ASSERT_FALSE(too_small.has_value());
    EXPECT_EQ(too_small.error().message(), "the file dialog failed with code 0x3003");
    const auto failed = common_dialog_result(false, L"\0"sv, 0xFFFF);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), "the file dialog failed with code 0xffff");
}

// --- The registry preference -------------------------------------------------

constexpr const wchar_t* PERSONALIZE_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* VALUE_NAME = L"AppsUseLightTheme";

// A value of the registry: its type and raw bytes.
struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// The first call asks only for the size, with no buffer. The second reads into a buffer of that
// size, and the resize keeps the byte count the second call reports.
std::optional<RegistryValue> read_value() {
    DWORD type = 0;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, PERSONALIZE_KEY, VALUE_NAME, RRF_RT_ANY, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    RegistryValue value{type, std::vector<BYTE>(size)};
    if (RegGetValueW(HKEY_CURRENT_USER, PERSONALIZE_KEY, VALUE_NAME, RRF_RT_ANY, &type, value.data.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.data.resize(size);
    return value;
}

void write_value(const RegistryValue& value) {
    // An ASSERT inside a void helper returns from this helper only; the calling test goes on, with
    // the failure recorded.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, PERSONALIZE_KEY, VALUE_NAME, value.type, value.data.data(),
                              static_cast<DWORD>(value.data.size())),
              ERROR_SUCCESS);
}

void delete_value() {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, PERSONALIZE_KEY, VALUE_NAME);
    // A value that is already missing counts as deleted, so restoring an absent value cannot fail.
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << status;
}

RegistryValue dword(DWORD number) {
    // The number's bytes are copied in the machine's own byte order.
    RegistryValue value{REG_DWORD, std::vector<BYTE>(sizeof number)};
    std::memcpy(value.data.data(), &number, sizeof number);
    return value;
}

RegistryValue of_type(DWORD type, std::vector<BYTE> data) { return RegistryValue{type, std::move(data)}; }

// Puts the user's value back after each case.
class RegistryPreference : public ::testing::Test {
protected:
    // The user's value is read before any case writes over it; none means it was missing.
    void SetUp() override { saved_ = read_value(); }
    void TearDown() override {
        if (saved_) {
            write_value(*saved_);
        } else {
            delete_value();
        }
    }

private:
    std::optional<RegistryValue> saved_;
};

struct PreferenceCase {
    const char* what;
    std::optional<RegistryValue> value;  // none: the value is missing
    DesktopPreference expected;
};

// Each case writes or deletes the value before reading the preference, so one case's value never
// carries into the next.
TEST_F(RegistryPreference, ReadsTheAppMode) {
    const std::vector<PreferenceCase> cases{
        {"0: dark", dword(0), DesktopPreference::Dark},
        {"1: light", dword(1), DesktopPreference::Light},
        {"any other number: light", dword(2), DesktopPreference::Light},
        {"missing: light", std::nullopt, DesktopPreference::Light},
        {"a text \"0\": light", of_type(REG_SZ, {'0', 0, 0, 0}), DesktopPreference::Light},
        {"a 64-bit 0: light", of_type(REG_QWORD, std::vector<BYTE>(8, 0)), DesktopPreference::Light},
        {"four zero bytes of binary: light", of_type(REG_BINARY, std::vector<BYTE>(4, 0)), DesktopPreference::Light},
    };
    for (const PreferenceCase& c : cases) {
        if (c.value) {
            write_value(*c.value);
        } else {
            delete_value();
        }
        EXPECT_EQ(desktop_preference(), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tarvok
