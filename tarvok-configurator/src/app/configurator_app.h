#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

#include "gui/shell_app.h"
#include "shared/device_entry.h"
#include "shared/message_channel.h"
#include "shared/shared_state.h"
#include "shared/update_log.h"
#include "shared/worker_slot.h"

namespace tarvok {

// The application object that the window shell drives. Its fields are the
// GUI-side state of the program; only the GUI thread touches them.
class ConfiguratorApp final : public ShellApp {
public:
    // The default value: every field empty, `shared` over the all-empty state.
    ConfiguratorApp();
    // Releases, in this order: shared, selected, firmware_file, worker (let go
    // without joining), update_log, receiver.
    ~ConfiguratorApp() override;
    ConfiguratorApp(const ConfiguratorApp&) = delete;
    ConfiguratorApp& operator=(const ConfiguratorApp&) = delete;

    // One frame: drain the worker channel, take the read lock once, draw the
    // "About" and "Debugging" windows and the top, central and bottom panels.
    void run_frame(GuiContext& ctx) override;
    // Watches the raw input for the key sequence that opens "Debugging".
    void key_sequence_hook(GuiContext& ctx, const RawInput& input) override;

    // Starts the device search into the worker slot unless busy.
    void start_device_search();
    // Busy: the worker slot holds a thread that has not finished.
    [[nodiscard]] bool busy() const { return worker.busy(); }

    SharedStateHandle shared;
    std::optional<DeviceEntry> selected;
    std::optional<std::filesystem::path> firmware_file;
    WorkerSlot worker;
    UpdateLog update_log;
    std::optional<MessageReceiver> receiver;
    std::size_t sequence_index = 0;
    bool show_all = false;
    bool show_about = false;
    bool show_debugging = false;

    // Ends the process at once with the given status, tearing nothing down
    // (Help > "Quit"). Tests put a recorder in its place.
    std::function<void(int)> quit_process = end_process_now;

    // The default of `quit_process`: std::_Exit.
    [[noreturn]] static void end_process_now(int status);
};

}  // namespace tarvok
