// Running a helper program with an argument vector: posix_spawn, a pipe for
// its standard output, waitpid for its end. No shell is involved, so nothing
// in the arguments is ever interpreted.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/child_process.h"
#include "tarvok/link/try.h"

extern char** environ;

namespace tarvok {

namespace {

// Closes a file descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

class SpawnActions {
public:
    SpawnActions() { error_ = posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() {
        if (error_ == 0) {
            posix_spawn_file_actions_destroy(&actions_);
        }
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    [[nodiscard]] int init_error() const { return error_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    int error_ = 0;
};

bool is_executable_file(const std::filesystem::path& candidate) {
    struct stat info {};
    return ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0;
}

ChildProcessError system_error(int error_number) {
    return ChildProcessError(std::error_code(error_number, std::generic_category()));
}

// The argument vector and environment block of a child, over copies of the texts.
class ChildVectors {
public:
    ChildVectors(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::optional<Environment>& environment)
        : texts_(arguments), environment_(environment.value_or(Environment{})) {
        texts_.insert(texts_.begin(), program.string());
        for (std::string& text : texts_) {
            argv_.push_back(text.data());
        }
        argv_.push_back(nullptr);
        if (environment) {
            for (std::string& entry : environment_) {
                envp_.push_back(entry.data());
            }
            envp_.push_back(nullptr);
        }
    }
    char* const* argv() { return argv_.data(); }
    char* const* envp() { return envp_.empty() ? environ : envp_.data(); }

private:
    std::vector<std::string> texts_;
    Environment environment_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

// Reads everything until the write end is closed by every holder.
expected<std::string, ChildProcessError> read_all(int fd) {
    std::string output;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count > 0) {
            output.append(buffer.data(), static_cast<std::size_t>(count));
        } else if (count == 0) {
            return output;
        } else if (errno != EINTR) {
            return unexpected(system_error(errno));
        }
    }
}

expected<int, ChildProcessError> wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return unexpected(system_error(errno));
        }
    }
    return status;
}

}  // namespace

std::optional<std::filesystem::path> find_in_search_path(std::string_view name, std::string_view search_path) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = search_path.find(':', start);
        const std::string_view folder =
            search_path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? std::string_view(".") : folder) / name;
        if (is_executable_file(candidate)) {
            return candidate;
        }
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        start = end + 1;
    }
}

std::optional<std::filesystem::path> find_on_path(std::string_view name) {
    const char* search_path = std::getenv("PATH");
    return find_in_search_path(name, search_path != nullptr ? search_path : "/bin:/usr/bin");
}

Environment current_environment() {
    Environment environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    return environment;
}

std::optional<std::string_view> environment_value(const Environment& environment, std::string_view name) {
    for (const std::string& entry : environment) {
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
            return std::string_view(entry).substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

expected<void, ChildProcessError> start_program(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                const std::optional<Environment>& environment) {
    ChildVectors vectors(program, arguments, environment);
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, vectors.argv(), vectors.envp());
        error != 0) {
        return unexpected(system_error(error));
    }
    // Collected by a thread of its own, so that no finished child is left
    // behind; without a thread to spare it is collected when this process ends.
    try {
        std::thread([pid] { (void)wait_for(pid); }).detach();
    } catch (const std::system_error&) {
    }
    return {};
}

expected<ChildResult, ChildProcessError> run_program(const std::filesystem::path& program,
                                                     const std::vector<std::string>& arguments,
                                                     const std::optional<Environment>& environment) {
    std::array<int, 2> pipe_fds{-1, -1};
    if (::pipe2(pipe_fds.data(), O_CLOEXEC) != 0) {
        return unexpected(system_error(errno));
    }
    Descriptor read_end(pipe_fds[0]);
    Descriptor write_end(pipe_fds[1]);

    SpawnActions actions;
    if (actions.init_error() != 0) {
        return unexpected(system_error(actions.init_error()));
    }
    // The child's standard output becomes the pipe; every other descriptor of
    // ours is close-on-exec and so does not reach it.
    if (const int error = posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDOUT_FILENO);
        error != 0) {
        return unexpected(system_error(error));
    }

    ChildVectors vectors(program, arguments, environment);
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, program.c_str(), actions.get(), nullptr, vectors.argv(), vectors.envp());
        error != 0) {
        return unexpected(system_error(error));
    }
    // Only the child may hold the write end now, so the read below ends when
    // the child (and whatever it started) has closed its standard output.
    write_end.reset();

    auto output = read_all(read_end.get());
    // Closed before the wait, so a child that still writes after a failed
    // read gets a broken pipe instead of blocking us both.
    read_end.reset();
    const int status = TARVOK_TRY(wait_for(pid));
    ChildResult result;
    result.output = TARVOK_TRY(std::move(output));
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace tarvok
