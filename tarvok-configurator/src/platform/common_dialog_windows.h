#pragma once

// The parts of the Windows open-file dialog that need no dialog on screen:
// the filter list it is given and the meaning of its outcome.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_dialog.h"

namespace tarvok {

// A UTF-8 text (a title, a filter description) in the dialog's UTF-16 form.
std::wstring common_dialog_text(std::string_view utf8);

// The filter list in the common dialog's own form: for each filter its
// description ("TARvok Update (*.enc)") and its patterns separated by ";"
// ("*.png;*.jpg"), each ended by a zero character; then one more zero
// character ending the list.
std::wstring common_dialog_filter_list(const std::vector<FileFilter>& filters);

// What a call of GetOpenFileNameW came to. `chosen` is its result; the path
// is what the dialog wrote into `buffer`, up to the first zero character.
// When nothing was chosen, CommDlgExtendedError's code tells a cancel (0)
// from a failure (any other code, named in the error's message).
FileDialogResult common_dialog_result(bool chosen, std::wstring_view buffer, std::uint32_t extended_error);

}  // namespace tarvok
