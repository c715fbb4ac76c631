// Another program that holds a file open, as an editor, a sync client or a
// copy still being written does: it opens the file with the access and the
// share mode it is given, sets the event once it holds the file, and keeps
// it open until its standard input ends (its parent closes the pipe, or
// ends).
//   wine_file_holder.exe <file> <access> <share mode> <event handle>
// The numbers in hex. Exit status: 0 after holding the file; the error of
// CreateFileW when the open failed; ERROR_BAD_ARGUMENTS for a wrong command
// line.

#include <windows.h>

#include <cwchar>

namespace {

bool parse_hex(const wchar_t* text, unsigned long long& value) {
    wchar_t* end = nullptr;
    value = std::wcstoull(text, &end, 16);
    return end != text && *end == L'\0';
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    unsigned long long access = 0;
    unsigned long long share = 0;
    unsigned long long event = 0;
    if (argc != 5 || !parse_hex(argv[2], access) || !parse_hex(argv[3], share) || !parse_hex(argv[4], event)) {
        return ERROR_BAD_ARGUMENTS;
    }
    HANDLE file = CreateFileW(argv[1], static_cast<DWORD>(access), static_cast<DWORD>(share), nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return static_cast<int>(GetLastError());
    }
    SetEvent(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(event)));
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char ignored = 0;
    DWORD got = 0;
    while (ReadFile(input, &ignored, 1, &got, nullptr) && got > 0) {
    }
    CloseHandle(file);
    return 0;
}
