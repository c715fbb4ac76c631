// The Linux file dialog against stand-in zenity and kdialog programs: small
// shell scripts in a temporary folder that is the whole program search path.
// Each records the arguments it was started with and answers as told.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/child_process.h"
#include "platform/file_dialog.h"
#include "platform/file_dialog_linux.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace tarvok {
namespace {

namespace fs = std::filesystem;

// No title, so the dialog programs get DEFAULT_DIALOG_TITLE; the "*" extension turns into "*.*" in
// the expected arguments.
const OpenFileDialog UPDATE_DIALOG{std::nullopt, {{"TARvok Update", {"enc"}}, {"All files", {"*"}}}, std::nullopt};

// How a stand-in program ends.
struct Answer {
    int exit_status = 0;
    std::string output;
    // The script sends itself SIGTERM before its exit line, so exit_status is never reached.
    bool killed = false;  // ends itself with SIGTERM instead
};

class FileDialogTest : public ::testing::Test {
protected:
    // PATH is only the temporary folder, so only installed scripts can be found; with desktop and
    // display unset, zenity comes first.
    void SetUp() override {
        path_.emplace("PATH", dir_.path().string());
        desktop_.emplace("XDG_CURRENT_DESKTOP", std::nullopt);
        display_.emplace("DISPLAY", std::nullopt);
    }
    void TearDown() override {
        display_.reset();
        desktop_.reset();
        path_.reset();
    }

    void set_desktop(std::optional<std::string> desktop, std::optional<std::string> display) {
        // Both variables are dropped before either is set again, so each test can switch desktop
        // and display together.
        desktop_.reset();
        display_.reset();
        desktop_.emplace("XDG_CURRENT_DESKTOP", std::move(desktop));
        display_.emplace("DISPLAY", std::move(display));
    }

    // Writes an executable script `name` that stores its arguments, each
    // followed by a zero byte, in `name`.args and then answers.
    void install(const std::string& name, const Answer& answer) const {
        const fs::path script = dir_.path() / name;
        {
            std::ofstream out(script, std::ios::binary);
            // The .args file is written by absolute path, so it lands beside the script whatever
            // the child's working folder.
            out << "#!/bin/sh\n"
                << "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > '"
                << (dir_.path() / name).string() << ".args'\n";
            if (!answer.output.empty()) {
                // The output goes inside single quotes, so it must contain no single quote; printf
                // '%s' adds no trailing line feed of its own.
                out << "printf '%s' '" << answer.output << "'\n";
            }
            if (answer.killed) {
                out << "kill -TERM $$\n";
            }
            out << "exit " << answer.exit_status << "\n";
        }
        // owner_all makes the script executable by its owner, which find_on_path needs.
        fs::permissions(script, fs::perms::owner_all);
    }

    // The arguments the stand-in `name` was started with; nothing when it never ran.
    [[nodiscard]] std::optional<std::vector<std::string>> recorded(const std::string& name) const {
        // The file appears only when the script ran, so a missing file means the program was never
        // started.
        std::ifstream in(dir_.path() / (name + ".args"), std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        std::vector<std::string> arguments;
        std::string argument;
        // Splitting on the zero byte keeps an empty argument, such as kdialog's empty starting
        // folder, as an empty string.
        while (std::getline(in, argument, '\0')) {
            arguments.push_back(argument);
        }
        return arguments;
    }

    TempDir dir_{"tarvok-dialog"};
    std::optional<ScopedEnv> path_;
    std::optional<ScopedEnv> desktop_;
    std::optional<ScopedEnv> display_;
};

TEST(DialogProgramOrder, KdialogFirstOnlyUnderKdeWithADisplay) {
    using enum DialogProgram;
    struct Case {
        std::optional<std::string_view> desktop;
        std::optional<std::string_view> display;
        DialogProgram first;
    };
    // Only the first case puts kdialog first; the rest check that the match is exact and
    // case-sensitive, and that DISPLAY must be set and non-empty.
    const Case cases[] = {
        {"KDE", ":0", Kdialog},      {"KDE", "", Zenity},      {"KDE", std::nullopt, Zenity},
        {"kde", ":0", Zenity},       {"KDE:Plasma", ":0", Zenity}, {" KDE", ":0", Zenity},
        {"GNOME", ":0", Zenity},     {std::nullopt, ":0", Zenity}, {std::nullopt, std::nullopt, Zenity},
    };
    for (const Case& c : cases) {
        const auto order = dialog_program_order(c.desktop, c.display);
        SCOPED_TRACE(std::string(c.desktop.value_or("<unset>")) + " / " + std::string(c.display.value_or("<unset>")));
        EXPECT_EQ(order[0], c.first);
        // The second entry always differs, so both programs remain available as a fallback.
        EXPECT_NE(order[1], order[0]);
    }
}

TEST(DialogArguments, FiltersTitleAndEmptyStartingFolder) {
    EXPECT_EQ(zenity_arguments(UPDATE_DIALOG),
              (std::vector<std::string>{"--file-selection", "--title", "Open File", "--file-filter",
                                        "TARvok Update (*.enc) | *.enc", "--file-filter", "All files (*.*) | *.*"}));
    EXPECT_EQ(kdialog_arguments(UPDATE_DIALOG),
              (std::vector<std::string>{"--getopenfilename", "--title", "Open File", "",
                                        "TARvok Update (*.enc)\nAll files (*.*)"}));
    // Several extensions of one filter are separated by single spaces.
    const OpenFileDialog several{"Pick", {{"Images", {"png", "jpg"}}}, std::nullopt};
    // Index 2 is the title and index 4 the first filter's value, after "--file-selection",
    // "--title" and "--file-filter".
    EXPECT_EQ(zenity_arguments(several)[2], "Pick");
    EXPECT_EQ(zenity_arguments(several)[4], "Images (*.png *.jpg) | *.png *.jpg");
}

TEST_F(FileDialogTest, ZenityAnswerIsThePathWithLineFeedsTrimmed) {
    // The answer starts with a line feed and ends with a blank and two line feeds; only the line
    // feeds are removed.
    install("zenity", {0, "\n/home/user/my firmware /fw v2.enc \n\n"});
    const auto result = show_open_file_dialog(UPDATE_DIALOG);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    ASSERT_TRUE(result->has_value());
    // Only line feeds are removed; blanks are part of the path.
    EXPECT_EQ(result->value().native(), "/home/user/my firmware /fw v2.enc ");
    // The script saw exactly the arguments zenity_arguments builds, so none were split or changed
    // on the way.
    EXPECT_EQ(recorded("zenity"), zenity_arguments(UPDATE_DIALOG));
}

TEST_F(FileDialogTest, BytesThatAreNotTextReachThePathUnchanged) {
    // The path is built from the output's bytes without any conversion, so bytes that are not
    // valid text survive.
    install("zenity", {0, "/tmp/\xff\xfe-\xc3.enc\n"});
    const auto result = show_open_file_dialog(UPDATE_DIALOG);
    ASSERT_TRUE(result.has_value() && result->has_value());
    EXPECT_EQ(result->value().native(), "/tmp/\xff\xfe-\xc3.enc");
}

TEST_F(FileDialogTest, ExitStatusDecidesBetweenCancelAndFailure) {
    struct Case {
        Answer answer;
        bool cancelled;  // else a failure
    };
    // Status 1 cancels even with a path printed; statuses 2 and 3 fail even with a path; the
    // killed script fails through the signal branch.
    const Case cases[] = {
        {{1, "/ignored.enc\n"}, true},
        {{3, ""}, false},
        {{2, "/tmp/fw.enc\n"}, false},
        {{0, "", true}, false},  // ended by a signal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.exit_status);
        install("zenity", c.answer);
        // A kdialog behind it must not be tried once zenity has answered.
        install("kdialog", {0, "/wrong.enc"});
        const auto result = show_open_file_dialog(UPDATE_DIALOG);
        if (c.cancelled) {
            ASSERT_TRUE(result.has_value());
            EXPECT_FALSE(result->has_value());
        } else {
            EXPECT_FALSE(result.has_value());
        }
        EXPECT_FALSE(recorded("kdialog").has_value());
    }
}

TEST_F(FileDialogTest, OrderOfTrialFollowsTheDesktop) {
    install("zenity", {0, "/from/zenity.enc"});
    install("kdialog", {0, "/from/kdialog.enc\n"});

    // KDE with ":1" puts kdialog first; its trailing line feed is trimmed, while zenity's answer
    // has none to trim.
    set_desktop("KDE", ":1");
    auto result = show_open_file_dialog(UPDATE_DIALOG);
    ASSERT_TRUE(result.has_value() && result->has_value());
    EXPECT_EQ(result->value(), "/from/kdialog.enc");
    EXPECT_EQ(recorded("kdialog"), kdialog_arguments(UPDATE_DIALOG));
    EXPECT_FALSE(recorded("zenity").has_value());

    // Removed so that the next check shows whether kdialog ran a second time.
    fs::remove(dir_.path() / "kdialog.args");
    // An empty DISPLAY counts as none, so zenity answers even under KDE.
    set_desktop("KDE", "");
    result = show_open_file_dialog(UPDATE_DIALOG);
    ASSERT_TRUE(result.has_value() && result->has_value());
    EXPECT_EQ(result->value(), "/from/zenity.enc");
    EXPECT_FALSE(recorded("kdialog").has_value());
}

TEST_F(FileDialogTest, AMissingProgramIsSkipped) {
    // Under KDE kdialog would come first; without it zenity answers.
    set_desktop("KDE", ":0");
    install("zenity", {0, "/from/zenity.enc"});
    auto result = show_open_file_dialog(UPDATE_DIALOG);
    ASSERT_TRUE(result.has_value() && result->has_value());
    EXPECT_EQ(result->value(), "/from/zenity.enc");

    // Elsewhere zenity would come first; without it kdialog answers.
    fs::remove(dir_.path() / "zenity");
    // zenity.args from the first half stays behind but is not checked; kdialog's status 1 gives a
    // cancel.
    set_desktop("GNOME", ":0");
    install("kdialog", {1, ""});
    result = show_open_file_dialog(UPDATE_DIALOG);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
    EXPECT_EQ(recorded("kdialog"), kdialog_arguments(UPDATE_DIALOG));
}

TEST_F(FileDialogTest, NeitherProgramFoundIsAFailure) {
    // A file of that name that cannot be executed, and a folder, do not count.
    { std::ofstream(dir_.path() / "zenity") << "#!/bin/sh\nexit 0\n"; }
    // Without an execute bit the file is not found; the folder named kdialog is not found either,
    // so the result is the "neither" failure.
    fs::permissions(dir_.path() / "zenity", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(dir_.path() / "kdialog");
    EXPECT_FALSE(show_open_file_dialog(UPDATE_DIALOG).has_value());
}

TEST_F(FileDialogTest, AProgramThatCannotStartIsAFailure) {
    // Executable but in no format the system can start: no fallback to kdialog.
    { std::ofstream(dir_.path() / "zenity") << "not a program\n"; }
    fs::permissions(dir_.path() / "zenity", fs::perms::owner_all);
    install("kdialog", {0, "/from/kdialog.enc"});
    const auto result = show_open_file_dialog(UPDATE_DIALOG);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "zenity could not be run: Exec format error");
    EXPECT_FALSE(recorded("kdialog").has_value());
}

TEST(ChildProcess, CollectsOutputLargerThanAPipeBuffer) {
    // 300000 bytes is more than a Linux pipe holds by default (64 KiB), so all of it arrives only
    // if output is read while the child still writes.
    const auto head = find_in_search_path("head", "/usr/bin:/bin");
    ASSERT_TRUE(head.has_value());
    const auto result = run_program(*head, {"-c", "300000", "/dev/zero"});
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->exit_status, 0);
    EXPECT_EQ(result->output.size(), 300000U);
}

TEST(ChildProcess, AGivenEnvironmentIsTheChildsWholeEnvironment) {
    ScopedEnv own("TARVOK_OWN_SETTING", "set by the parent for itself");
    const auto env_program = find_in_search_path("env", "/usr/bin:/bin");
    ASSERT_TRUE(env_program.has_value());
    // env prints its whole environment, one "NAME=value" per line; only the two given entries
    // appear, so nothing is inherited.
    const auto result = run_program(*env_program, {}, Environment{"LANG=C", "E2E_MARK=from the start"});
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->output, "LANG=C\nE2E_MARK=from the start\n");
    // Without one the child gets the parent's environment as it is now.
    const auto inherited = run_program(*env_program, {});
    ASSERT_TRUE(inherited.has_value());
    EXPECT_NE(inherited->output.find("TARVOK_OWN_SETTING=set by the parent for itself\n"), std::string::npos);
    // The name must match up to the '=': "AB=2" does not answer "A", and "B=" gives an empty value
    // rather than nullopt.
    EXPECT_EQ(environment_value({"A=1", "AB=2", "B="}, "A"), "1");
    EXPECT_EQ(environment_value({"A=1", "AB=2", "B="}, "B"), "");
    EXPECT_EQ(environment_value({"AB=2"}, "A"), std::nullopt);
}

TEST(ChildProcess, ArgumentsAreNotInterpretedByAShell) {
    const auto printf_program = find_in_search_path("printf", "/usr/bin:/bin");
    ASSERT_TRUE(printf_program.has_value());
    // printf repeats "%s|" for each argument; "$HOME", the backquotes and ';' come back literally,
    // and the empty argument gives a lone "|".
    const auto result = run_program(*printf_program, {"%s|", "$HOME", "a b", "`x`;", ""});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->output, "$HOME|a b|`x`;||");
}

TEST(ChildProcess, AMissingProgramIsAnError) {
    const auto result = run_program("/nonexistent/program", {});
    ASSERT_FALSE(result.has_value());
    // A program path that does not exist fails with ENOENT rather than starting a child that then
    // fails.
    EXPECT_EQ(result.error(), std::errc::no_such_file_or_directory);
}

TEST(ChildProcess, SearchPathLookup) {
    // A missing folder in the path is skipped; a name with a slash is not searched even when
    // "/bin/sh" exists, and an empty name is never found.
    EXPECT_EQ(find_in_search_path("sh", "/nonexistent:/bin"), fs::path("/bin/sh"));
    EXPECT_FALSE(find_in_search_path("sh", "/nonexistent").has_value());
    EXPECT_FALSE(find_in_search_path("bin/sh", "/").has_value());
    EXPECT_FALSE(find_in_search_path("", "/bin").has_value());
}

}  // namespace
}  // namespace tarvok
