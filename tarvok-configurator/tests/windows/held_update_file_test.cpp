// The update file while another program holds it open (an editor, a sync
// client, a copy still being written): the holder is a second process,
// wine_file_holder.exe beside this program, and the file is read through
// FileSource and read_frames as the update worker reads it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tarvok/link/bootloader.h"
#include "tarvok/link/byte_source.h"
#include "wine_link_cases.h"

// Last: <windows.h> defines STATUS_TIMEOUT, a name of the device link, as a macro.
#include <windows.h>

namespace tarvok {
namespace {

namespace fs = std::filesystem;

// How long the holder may take to start and to end on a loaded machine.
constexpr DWORD HOLDER_DEADLINE_MS = 60'000;

// `argument` quoted for a command line, so that the C runtime's start-up
// gives it back unchanged: backslashes are doubled only before a quote
// character and before the closing quote.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

std::wstring hex(std::uint64_t value) {
    wchar_t text[24];
    std::swprintf(text, std::size(text), L"%llx", static_cast<unsigned long long>(value));
    return text;
}

fs::path holder_program() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) == path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(length);
    return fs::path(path).parent_path() / L"wine_file_holder.exe";
}

// A handle closed with its owner.
class Handle {
public:
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    // Closes the handle held so far and takes `next`.
    void reset(HANDLE next = nullptr) {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
        handle_ = next;
    }
    [[nodiscard]] HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }

private:
    HANDLE handle_ = nullptr;
};

// wine_file_holder.exe holding `file` with `access` and `share` until
// release() or the end of this object.
class FileHolder {
public:
    FileHolder(const fs::path& file, DWORD access, DWORD share) {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        held_.reset(CreateEventW(&inherited, TRUE, FALSE, nullptr));
        Handle input_read;
        if (held_.get() == nullptr || !CreatePipe(input_read.out(), input_.out(), &inherited, 0) ||
            !SetHandleInformation(input_.get(), HANDLE_FLAG_INHERIT, 0)) {
            problem_ = "no event or pipe for the holder: error " + std::to_string(GetLastError());
            return;
        }
        std::wstring command = quoted(holder_program().wstring()) + L" " + quoted(file.wstring()) + L" " +
                               hex(access) + L" " + hex(share) + L" " +
                               hex(reinterpret_cast<ULONG_PTR>(held_.get()));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input_read.get();
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION started{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                            &started)) {
            problem_ = "the holder did not start: error " + std::to_string(GetLastError());
            return;
        }
        CloseHandle(started.hThread);
        process_.reset(started.hProcess);
    }

    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    ~FileHolder() {
        if (process_.get() != nullptr && !release()) {
            TerminateProcess(process_.get(), 1);
        }
    }

    // Waits until the holder has the file open: empty then, otherwise what
    // went wrong.
    [[nodiscard]] std::string wait_until_holding() const {
        if (!problem_.empty()) {
            return problem_;
        }
        const HANDLE either[] = {held_.get(), process_.get()};
        switch (WaitForMultipleObjects(2, either, FALSE, HOLDER_DEADLINE_MS)) {
            case WAIT_OBJECT_0:
                return {};
            case WAIT_OBJECT_0 + 1: {
                DWORD code = 0;
                GetExitCodeProcess(process_.get(), &code);
                return "the holder ended before it held the file, with " + std::to_string(code) + ": " +
                       os_error_description(static_cast<int>(code));
            }
            default:
                return "the holder did not open the file within " + std::to_string(HOLDER_DEADLINE_MS) + " ms";
        }
    }

    // Lets the holder close the file and end; true once it has ended with
    // status 0.
    bool release() {
        input_.reset();
        DWORD code = 1;
        const bool ended = WaitForSingleObject(process_.get(), HOLDER_DEADLINE_MS) == WAIT_OBJECT_0 &&
                           GetExitCodeProcess(process_.get(), &code);
        if (ended) {
            process_.reset();
        }
        return ended && code == 0;
    }

private:
    Handle held_;
    Handle input_;  // the holder's standard input: it ends when this is closed
    Handle process_;
    std::string problem_;
};

struct HolderCase {
    const char* name;
    DWORD access;
    DWORD share;
    // None: the file reads into its frames; otherwise the system's error of the open.
    std::optional<DWORD> refused_with;
};

void PrintTo(const HolderCase& holder, std::ostream* out) { *out << holder.name; }

class HeldUpdateFile : public ::testing::TestWithParam<HolderCase> {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tarvok_held_update_file_" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(dir_);
        firmware_ = dir_ / "firmware.enc";
        std::ofstream(firmware_, std::ios::binary) << wine_link::update_file_text();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path firmware_;
};

TEST_P(HeldUpdateFile, OpensAsWindowsAllowsAndReadsEveryFrame) {
    const HolderCase& c = GetParam();
    FileHolder holder(firmware_, c.access, c.share);
    ASSERT_EQ(holder.wait_until_holding(), "");

    auto file = FileSource::open(firmware_);
    if (c.refused_with) {
        ASSERT_FALSE(file.has_value()) << "the open succeeded while the holder allows no reading";
        EXPECT_EQ(file.error(), IoError::from_os(static_cast<int>(*c.refused_with))) << file.error().message();
    } else {
        ASSERT_TRUE(file.has_value()) << file.error().message();
        const auto read = read_frames(std::move(*file));
        ASSERT_TRUE(read.has_value()) << read.error().debug_text();
        FrameList frames;
        for (std::size_t k = 0; k < wine_link::FRAME_LENGTHS.size(); ++k) {
            frames.push_back(wine_link::frame_data(k));
        }
        EXPECT_EQ(*read, frames);
    }
    EXPECT_TRUE(holder.release()) << "the holder did not end with status 0";
}

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldUpdateFile,
    ::testing::Values(
        HolderCase{"EditorWritingAndSharingReadAndWrite", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   std::nullopt},
        HolderCase{"CopyBeingWrittenSharingReadOnly", GENERIC_WRITE, FILE_SHARE_READ, std::nullopt},
        // It may rename or delete the file while it holds it.
        HolderCase{"SyncClientWithDeleteAccessSharingAll", GENERIC_READ | GENERIC_WRITE | DELETE,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, std::nullopt},
        // Windows lets no program read the file then; the open reports the system's error.
        HolderCase{"WriterSharingNothing", GENERIC_WRITE, 0, ERROR_SHARING_VIOLATION}),
    [](const ::testing::TestParamInfo<HolderCase>& holder) { return std::string(holder.param.name); });

}  // namespace
}  // namespace tarvok
