// The open-file dialog on Linux: zenity's file selection or kdialog's
// open-file dialog, started as a child program; its standard output is the
// chosen path.

#include <fmt/format.h>

#include <cstdlib>

#include "platform/child_process.h"
#include "platform/file_dialog_linux.h"

namespace tarvok {

namespace {

// Unset gives nullopt and set-but-empty gives an empty view; dialog_program_order treats both
// alike for DISPLAY.
std::optional<std::string_view> environment_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string_view(value);
}

std::string_view program_name(DialogProgram program) {
    return program == DialogProgram::Zenity ? "zenity" : "kdialog";
}

std::string title_of(const OpenFileDialog& dialog) {
    return dialog.title.value_or(std::string(DEFAULT_DIALOG_TITLE));
}

// The dialog's answer with the line feeds at either end removed; a path may
// itself contain other white space.
std::string_view trim_line_feeds(std::string_view text) {
    // Only '\n' is removed, at both ends; a carriage return, blank or tab at either end stays in
    // the path.
    while (!text.empty() && text.front() == '\n') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    return text;
}

// The exit status alone decides; output is read only on status 0, and a status-0 answer with no
// output becomes an empty path.
FileDialogResult outcome_of(DialogProgram program, const ChildResult& result) {
    if (result.exit_status == 0) {
        return std::filesystem::path(std::string(trim_line_feeds(result.output)));
    }
    // Status 1 is a cancel whatever the program printed.
    if (result.exit_status == 1) {
        return std::optional<std::filesystem::path>();
    }
    // Any other status is a failure; an absent status means the child did not exit normally, so
    // the signal is reported, shown as 0 if none was recorded.
    if (result.exit_status) {
        return unexpected(
            FileDialogError{fmt::format("{} ended with status {}", program_name(program), *result.exit_status)});
    }
    return unexpected(
        FileDialogError{fmt::format("{} was ended by signal {}", program_name(program), result.signal.value_or(0))});
}

}  // namespace

std::array<DialogProgram, 2> dialog_program_order(std::optional<std::string_view> xdg_current_desktop,
                                                  std::optional<std::string_view> display) {
    // An exact, case-sensitive match: "kde", "KDE:Plasma" or " KDE" do not count, nor does an
    // unset or empty DISPLAY.
    if (xdg_current_desktop == "KDE" && display && !display->empty()) {
        return {DialogProgram::Kdialog, DialogProgram::Zenity};
    }
    return {DialogProgram::Zenity, DialogProgram::Kdialog};
}

std::vector<std::string> zenity_arguments(const OpenFileDialog& dialog) {
    // Each filter gives one value such as "TARvok Update (*.enc) | *.enc": the shown description,
    // " | ", then the patterns zenity matches.
    std::vector<std::string> arguments{"--file-selection", "--title", title_of(dialog)};
    for (const FileFilter& filter : dialog.filters) {
        arguments.emplace_back("--file-filter");
        arguments.push_back(fmt::format("{} | {}", filter_description(filter), filter_patterns(filter)));
    }
    return arguments;
}

std::vector<std::string> kdialog_arguments(const OpenFileDialog& dialog) {
    // kdialog takes all filters as one argument, one description per line, in the dialog's order.
    std::string filter_lines;
    for (const FileFilter& filter : dialog.filters) {
        if (!filter_lines.empty()) {
            filter_lines += '\n';
        }
        filter_lines += filter_description(filter);
    }
    // The empty argument is the starting folder: none.
    return {"--getopenfilename", "--title", title_of(dialog), "", filter_lines};
}

FileDialogResult show_open_file_dialog(const OpenFileDialog& dialog) {
    // Only a program missing from the path leads to the next one; once one is found, its failure
    // to start or any answer ends the search.
    for (const DialogProgram program :
         dialog_program_order(environment_value("XDG_CURRENT_DESKTOP"), environment_value("DISPLAY"))) {
        const auto found = find_on_path(program_name(program));
        if (!found) {
            continue;
        }
        const auto arguments = program == DialogProgram::Zenity ? zenity_arguments(dialog) : kdialog_arguments(dialog);
        // A nullopt environment lets the child inherit this process's environment.
        const auto result = run_program(*found, arguments, dialog.environment);
        if (!result) {
            return unexpected(FileDialogError{
                fmt::format("{} could not be run: {}", program_name(program), result.error().message())});
        }
        return outcome_of(program, *result);
    }
    return unexpected(FileDialogError{"neither zenity nor kdialog was found"});
}

}  // namespace tarvok
