/*
 * Checks the compiled build identity against the project's configured values and the checked-out
 * commit. It also runs the generator script through cmake in a child process to check its date,
 * its revision and whether it rewrites the file. run spawns a program without a shell, captures
 * its standard output and drops standard error. BuildInfoScriptTest points the script's OUTPUT
 * into a temporary directory and reads the generated values back with value_of.
 */
#include "build_info/build_info.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

extern char** environ;

namespace tarvok {
namespace {

namespace fs = std::filesystem;

// exit_status stays -1 when the pipe or the spawn fails, or when the child ends by a signal.
struct RunResult {
    int exit_status = -1;
    std::string output;  // standard output
};

// Runs a program with extra environment entries ("NAME=value"), no shell.
RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
    // Extra entries go ahead of the inherited ones, so a repeated name has its extra value first
    // in the child's environment.
    std::vector<std::string> env_entries = extra_env;
    for (char** e = environ; *e != nullptr; ++e) {
        env_entries.emplace_back(*e);  // later duplicates lose to the extra ones
    }
    // These pointer arrays borrow from env_entries and arg_copies, which must outlive posix_spawn;
    // each ends with the nullptr terminator that spawn needs.
    std::vector<char*> env;
    for (auto& entry : env_entries) {
        env.push_back(entry.data());
    }
    env.push_back(nullptr);
    std::vector<std::string> arg_copies = args;
    std::vector<char*> argv;
    for (auto& arg : arg_copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int out[2];
    // O_CLOEXEC closes both original pipe descriptors in the child on exec; only the copy on its
    // standard output survives.
    if (pipe2(out, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn, not posix_spawnp, does no PATH search, so args[0] must be a path to the
    // program.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, or read never sees end-of-file and the
    // loop blocks after the child exits.
    close(out[1]);
    RunResult result;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(out[0], buffer, sizeof(buffer))) > 0) {
            result.output.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(out[0]);
    return result;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// nullopt when no git was found at configure time, when dir has no commit (--verify --quiet
// fails), or when the output is too short; otherwise the first eight hash characters, the same
// form as SOURCE_REVISION.
std::optional<std::string> head_commit(const std::string& dir) {
    const std::string git = TARVOK_TEST_GIT;
    if (git.empty()) {
        return std::nullopt;
    }
    const RunResult result = run({git, "-C", dir, "rev-parse", "--verify", "--quiet", "HEAD^{commit}"});
    if (result.exit_status != 0 || result.output.size() < 8) {
        return std::nullopt;
    }
    return result.output.substr(0, 8);
}

// For example, version 0.1.0 and build number 42 give "0.1.0-42".
TEST(BuildInfo, VersionTextIsTheProjectVersionAndTheBuildNumber) {
    EXPECT_EQ(VERSION_TEXT, std::string(TARVOK_TEST_PROJECT_VERSION) + "-" + TARVOK_TEST_BUILD_NUMBER);
}

// The texts that the program shows, byte for byte.
TEST(BuildInfo, NamesAndWindowTitle) {
    EXPECT_EQ(PRODUCT_NAME, "TARvok Configurator");
    EXPECT_EQ(MAKER_NAME, "QOR Technologies GmbH");
    EXPECT_EQ(WINDOW_TITLE, "TARvok Configurator - " + std::string(VERSION_TEXT));
}

// In a checkout the compiled revision must equal HEAD, so a build left stale by a new commit fails
// here.
TEST(BuildInfo, SourceRevisionIsTheCheckedOutCommit) {
    const auto commit = head_commit(TARVOK_TEST_SOURCE_DIR);
    if (commit) {
        EXPECT_EQ(SOURCE_REVISION, *commit) << "the program was built from another commit: rebuild it";
        EXPECT_TRUE(std::regex_match(std::string(SOURCE_REVISION), std::regex("[0-9a-f]{8}")));
    } else {
        EXPECT_EQ(SOURCE_REVISION, "unknown");
    }
}

TEST(BuildInfo, BuildDateIsAnIsoDate) {
    const std::string date(BUILD_DATE);
    std::smatch parts;
    // ASSERT ends the test on a bad shape, so the stoi calls below only see digit groups.
    ASSERT_TRUE(std::regex_match(date, parts, std::regex(R"((\d{4})-(\d{2})-(\d{2}))"))) << date;
    // Only ranges are checked: a day of 31 passes in any month.
    EXPECT_GE(std::stoi(parts[1]), 2025);
    EXPECT_GE(std::stoi(parts[2]), 1);
    EXPECT_LE(std::stoi(parts[2]), 12);
    EXPECT_GE(std::stoi(parts[3]), 1);
    EXPECT_LE(std::stoi(parts[3]), 31);
}

// The generator script, run as the build runs it.
class BuildInfoScriptTest : public ::testing::Test {
protected:
    // Runs the script in cmake's script mode with its inputs passed as -D definitions; the tests
    // pass an empty git string when no git is wanted.
    RunResult generate(const fs::path& source_dir, const std::string& git,
                       const std::vector<std::string>& env = {}) {
        return run({TARVOK_TEST_CMAKE, "-DOUTPUT=" + output_.string(), "-DSOURCE_DIR=" + source_dir.string(),
                    "-DGIT_EXECUTABLE=" + git, "-P", TARVOK_TEST_WRITE_SCRIPT},
                   env);
    }
    // Returns the first quoted value assigned to name, or "<missing>" so that an absent value is
    // visible in the failure message.
    static std::string value_of(const std::string& text, const std::string& name) {
        std::smatch match;
        if (std::regex_search(text, match, std::regex(name + R"( = "([^"]*)\")"))) {
            return match[1];
        }
        return "<missing>";
    }

    TempDir dir_;
    // Declared after dir_, so dir_ is already constructed when this path is built from it.
    fs::path output_ = dir_.path() / "build_info_values.cpp";
};

// SOURCE_DATE_EPOCH gives the date, in UTC whatever the local time zone.
TEST_F(BuildInfoScriptTest, DateComesFromSourceDateEpochInUtc) {
    struct Case {
        const char* epoch;
        const char* date;
    };
    const Case cases[] = {
        {"1748217600", "2025-05-26"},  // 00:00:00 UTC
        {"1748303999", "2025-05-26"},  // 23:59:59 UTC
        {"1748304000", "2025-05-27"},
    };
    for (const auto& c : cases) {
        // The two far zones lie on opposite sides of UTC: a local-time date would give the day
        // before at 00:00:00 UTC or the day after at 23:59:59 UTC.
        for (const char* tz : {"TZ=UTC", "TZ=Pacific/Kiritimati", "TZ=Pacific/Pago_Pago"}) {
            ASSERT_EQ(generate(dir_.path(), "", {std::string("SOURCE_DATE_EPOCH=") + c.epoch, tz}).exit_status, 0);
            EXPECT_EQ(value_of(read_file(output_), "BUILD_DATE"), c.date) << c.epoch << " " << tz;
        }
    }
}

TEST_F(BuildInfoScriptTest, RevisionIsUnknownWithoutGitOrOutsideACheckout) {
    TempDir not_a_checkout;
    const std::string git = TARVOK_TEST_GIT;
    // An empty git program and a real git in an empty directory must both fall back to "unknown".
    for (const std::string& git_program : {std::string(""), git}) {
        ASSERT_EQ(generate(not_a_checkout.path(), git_program).exit_status, 0);
        const std::string text = read_file(output_);
        EXPECT_EQ(value_of(text, "SOURCE_REVISION"), "unknown") << "git: " << git_program;
    }
}

TEST_F(BuildInfoScriptTest, RevisionFollowsTheCheckoutAtEveryRun) {
    const std::string git = TARVOK_TEST_GIT;
    if (git.empty()) {
        GTEST_SKIP() << "git was not found when the build was configured";
    }
    TempDir repo;
    const std::string r = repo.path().string();
    // A fixed identity without global or system config lets commit work on a machine without user
    // settings.
    const std::vector<std::string> identity = {"GIT_AUTHOR_NAME=t", "GIT_AUTHOR_EMAIL=t@example.invalid",
                                               "GIT_COMMITTER_NAME=t", "GIT_COMMITTER_EMAIL=t@example.invalid",
                                               "GIT_CONFIG_GLOBAL=/dev/null", "GIT_CONFIG_NOSYSTEM=1"};
    ASSERT_EQ(run({git, "init", "-q", r}, identity).exit_status, 0);

    // A repository without a commit yet has no revision.
    ASSERT_EQ(generate(repo.path(), git).exit_status, 0);
    EXPECT_EQ(value_of(read_file(output_), "SOURCE_REVISION"), "unknown");

    // Two commits in turn: the second run must pick up the new HEAD, not the revision from the
    // first.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(run({git, "-C", r, "commit", "-q", "--allow-empty", "-m", "c"}, identity).exit_status, 0);
        const auto commit = head_commit(r);
        ASSERT_TRUE(commit.has_value());
        ASSERT_EQ(generate(repo.path(), git).exit_status, 0);
        EXPECT_EQ(value_of(read_file(output_), "SOURCE_REVISION"), *commit);
    }
}

// An unchanged identity leaves the file alone, so nothing is rebuilt.
TEST_F(BuildInfoScriptTest, SameIdentityDoesNotRewriteTheFile) {
    const std::vector<std::string> env = {"SOURCE_DATE_EPOCH=1748217600"};
    ASSERT_EQ(generate(dir_.path(), "", env).exit_status, 0);
    struct stat first {};
    ASSERT_EQ(stat(output_.c_str(), &first), 0);
    ASSERT_EQ(generate(dir_.path(), "", env).exit_status, 0);
    struct stat second {};
    ASSERT_EQ(stat(output_.c_str(), &second), 0);
    // Same time and inode: the file was neither rewritten in place nor replaced.
    EXPECT_EQ(first.st_mtim.tv_sec, second.st_mtim.tv_sec);
    EXPECT_EQ(first.st_mtim.tv_nsec, second.st_mtim.tv_nsec);
    EXPECT_EQ(first.st_ino, second.st_ino);
}

}  // namespace
}  // namespace tarvok
