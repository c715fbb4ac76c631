#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/message_error.h"
#include "tarvok/link/expected.h"

namespace tarvok {

// One entry of a file dialog's filter list: a name and the extensions it
// matches ("*" matches any name).
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

// A dialog for opening one existing file. No starting folder, proposed name
// or owner window is given: the platform's defaults apply.
struct OpenFileDialog {
    std::optional<std::string> title;  // none: the dialog's own default title
    std::vector<FileFilter> filters;   // in display order, the first one selected
    // The environment of a dialog that is a program of its own (Linux):
    // "NAME=value" entries; none: this process's environment.
    std::optional<std::vector<std::string>> environment;
};

// The dialog could not be shown, or it ended in a way that is neither a
// choice nor a cancel.
class FileDialogError final : public MessageError {
public:
    explicit FileDialogError(std::string message) : MessageError(std::move(message)) {}
    [[nodiscard]] std::string debug_text() const override { return debug_text_of("FileDialogError"); }
};

// The chosen path, or nothing when the user cancelled.
using FileDialogResult = expected<std::optional<std::filesystem::path>, FileDialogError>;

// Shows the platform's native dialog and waits until it is closed.
FileDialogResult show_open_file_dialog(const OpenFileDialog& dialog);

// "*.enc" for the extension "enc"; several patterns separated by single spaces.
std::string filter_patterns(const FileFilter& filter);
// "TARvok Update (*.enc)": the name with its patterns in parentheses.
std::string filter_description(const FileFilter& filter);

}  // namespace tarvok
