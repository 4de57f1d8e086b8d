// The setup's entry: the first lines of the install log, the debug settings that
// change them, the log folder it creates, and the executable run as a real process
// with and without arguments, ended by a user closing its window.
#include "tests/setupdlg/SetupDialogFixture.h"
#include "tests/support/PointerLock.h"
#include "tests/support/RefusingPort.h"

#include "app/AppInstance.h"
#include "skin/InfoViewDlg.h"
#include "sysinfo/WindowsVersion.h"

#include <algorithm>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

using namespace setupdlgtest;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A record without its ten-character stamp ("HH:MM:SS :"); other lines stay as they are.
std::string Unstamped(const std::string& line) {
    return line.size() >= 10 && line.compare(8, 2, " :") == 0 && line[2] == ':' ? line.substr(10)
                                                                                : line;
}

std::string SystemModeLine() { return Is64BitSystem() ? "System Mode : x64" : "System Mode : x86"; }

class SetupEntryTest : public IsolatedSetup {
protected:
    // Runs the whole entry on this thread; while the window is open `whileOpen` runs on
    // a driver thread, which then closes the window and confirms the question.
    int RunAndClose(const std::function<void()>& whileOpen) {
        std::thread driver([&] {
            HWND hwnd = nullptr;
            bool shown = WaitFor([&] {
                SetupDlg* dialog = CurrentSetupDialog();
                hwnd = dialog ? dialog->GetHwnd() : nullptr;
                return hwnd != nullptr && IsWindowVisible(hwnd);
            });
            EXPECT_TRUE(shown) << "the setup window did not open";
            if (!shown) return;
            whileOpen();
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
            HWND box = WaitForBox();
            EXPECT_NE(box, nullptr);
            if (box) AnswerBox(box, true);
        });
        int result = RunSetup(GetModuleHandleW(nullptr));
        driver.join();
        return result;
    }

    void WriteDebugSettings(const std::string& root) {
        testsupport::WriteFile(home / "Documents/QelDebugConfig.ini", "[root]\n" + root);
    }
};

TEST_F(SetupEntryTest, LogStartsWithTheSeparatorVersionAndSystemMode) {
    ASSERT_FALSE(std::filesystem::exists(home / "Documents/Clipvane"));
    bool viewOpen = true;
    EXPECT_EQ(RunAndClose([&] { viewOpen = InfoViewWindow() != nullptr; }), 0);
    EXPECT_FALSE(viewOpen);
    ASSERT_TRUE(std::filesystem::is_directory(home / "Documents/Clipvane/Clipvane/Log"));
    std::vector<std::string> lines = Lines(testsupport::ReadFile(LogPath()));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "----------------------------------------");
    EXPECT_EQ(lines[3], "00:00:00 : Init Log OK.");
    EXPECT_EQ(Unstamped(lines[4]), "Setup Init. Version 1.0.6.0");
    EXPECT_EQ(Unstamped(lines[5]), SystemModeLine());
    for (const std::string& line : lines) EXPECT_EQ(line.find("Test Mode"), std::string::npos);
}

TEST_F(SetupEntryTest, DebugSettingsAddTheTestModeLineAndOnlyOneOpensTheView) {
    WriteDebugSettings("setup_test_mode=1\nshow_info_view=2\n");
    bool viewOpen = true;
    EXPECT_EQ(RunAndClose([&] { viewOpen = InfoViewWindow() != nullptr; }), 0);
    EXPECT_FALSE(viewOpen);
    std::vector<std::string> lines = Lines(testsupport::ReadFile(LogPath()));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(Unstamped(lines[4]), "Setup Init. Version 1.0.6.0");
    EXPECT_EQ(Unstamped(lines[5]), SystemModeLine());
    EXPECT_EQ(Unstamped(lines[6]), "Test Mode : true");
    EXPECT_EQ(lines[7], "");
}

// The executable as a user starts it. Its statistics go to the product's hosts, so the
// proxy variables send them to a refusing loopback port: no name is looked up.
class SetupProcessTest : public IsolatedSetup {
protected:
    testsupport::RefusingPort deadPort;

    // Starts the executable with its own home folder, so two runs keep two logs.
    pid_t Start(const std::vector<std::string>& arguments, const std::string& ownHome) {
        const std::string program = std::string(CV_BINARY_DIR) + "/clipvane-setup";
        const std::string proxy = "http://127.0.0.1:" + std::to_string(deadPort.Port());
        // Everything is prepared before the fork: the child only calls execve.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            std::string name = text.substr(0, text.find('='));
            for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            if (name != "http_proxy" && name != "https_proxy" && name != "all_proxy" &&
                name != "no_proxy" && name != "home" && name != "xdg_config_home" &&
                name != "win32_standin_registry")
                environment.push_back(text);
        }
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy"})
            environment.push_back(std::string(name) + "=" + proxy);
        environment.push_back("HOME=" + ownHome);
        environment.push_back("XDG_CONFIG_HOME=" + ownHome + "/.config");
        environment.push_back("WIN32_STANDIN_REGISTRY=" + ownHome + "/registry");
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }

    static std::vector<std::string> Output(const std::string& command) {
        std::vector<std::string> lines;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof(buffer), pipe)) {
                std::string line = buffer;
                while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
                    line.pop_back();
                if (!line.empty()) lines.push_back(line);
            }
            pclose(pipe);
        }
        return lines;
    }

    static std::vector<std::string> VisibleWindows(pid_t pid) {
        return Output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
    }

    static bool ClickIn(const std::string& window, int x, int y) {
        return std::system(("xdotool windowraise " + window + " mousemove --window " + window +
                            " " + std::to_string(x) + " " + std::to_string(y) +
                            " sleep 0.1 click 1 >/dev/null 2>&1")
                               .c_str()) == 0;
    }

    // Closes the window as its user does: the close button, then "Yes" in the question
    // box, the process's other visible window. False when either never showed.
    static bool CloseByUser(pid_t pid) {
        std::vector<std::string> main;
        if (!WaitFor([&] {
                main = Output("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                              " --name '^Clipvane Installer$' 2>/dev/null");
                return !main.empty();
            }))
            return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            ClickIn(main[0], kWidth - 13, 10);
            std::string box;
            WaitFor(
                [&] {
                    for (const std::string& w : VisibleWindows(pid))
                        if (w != main[0]) box = w;
                    return !box.empty();
                },
                kWaitMs / 2);
            if (box.empty()) continue;
            // Confirmed, the window and the box leave the screen at once, while the
            // process still sends its close report. Tests on the same display move the
            // pointer too: a click that landed elsewhere is made again.
            bool gone = false;
            for (int click = 0; click < 3 && !gone; ++click) {
                const std::vector<std::string> shown = VisibleWindows(pid);
                if (std::find(shown.begin(), shown.end(), box) == shown.end()) break;
                ClickIn(box, kBoxWidth - 170, kBoxHeight - 27);
                gone =
                    WaitFor([&] { return VisibleWindows(pid).empty() || kill(pid, 0) != 0; }, 5000);
            }
            EXPECT_TRUE(gone);
            EXPECT_EQ(kill(pid, 0), 0) << "the process ended before its window was hidden";
            return true;
        }
        return false;
    }

    // The exit status, or -1 when the process had to be killed.
    static int WaitForExit(pid_t pid) {
        int status = 0;
        if (WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60000))
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    // The lines of the log section that starts at `from`, without stamps, up to the
    // install type (what the window's own thread logs before other threads start).
    static std::vector<std::string> StartupLines(const std::vector<std::string>& lines,
                                                 size_t& from) {
        std::vector<std::string> out;
        while (from < lines.size() && lines[from] != "----------------------------------------")
            ++from;
        for (++from; from < lines.size(); ++from) {
            out.push_back(Unstamped(lines[from]));
            if (out.back().rfind("Install type ", 0) == 0) break;
        }
        return out;
    }
};

TEST_F(SetupProcessTest, ArgumentsChangeNothing) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    testsupport::PointerLock pointer;
    testsupport::TempDir otherHome;
    // One after the other: both windows open centred on a display without a window
    // manager, so a click meant for one can land on the other. Each closes after its
    // user confirmed, when its report is done.
    pid_t plainRun = Start({}, home.Path());
    EXPECT_TRUE(CloseByUser(plainRun));
    EXPECT_EQ(WaitForExit(plainRun), 0);
    pid_t argumentsRun =
        Start({"/S", "--silent", "/D=/tmp/elsewhere", "-lang", "de"}, otherHome.Path());
    EXPECT_TRUE(CloseByUser(argumentsRun));
    EXPECT_EQ(WaitForExit(argumentsRun), 0);

    size_t at = 0, otherAt = 0;
    std::vector<std::string> plain = StartupLines(Lines(testsupport::ReadFile(LogPath())), at);
    std::vector<std::string> withArguments = StartupLines(
        Lines(testsupport::ReadFile(otherHome / "Documents/Clipvane/Clipvane/Log/install.log")),
        otherAt);
    ASSERT_GE(plain.size(), 4u);
    EXPECT_EQ(plain[0], " Init Log OK.");
    EXPECT_EQ(plain[1], "Setup Init. Version 1.0.6.0");
    EXPECT_EQ(plain[2], SystemModeLine());
    EXPECT_EQ(plain.back(), "Install type new.");
    EXPECT_EQ(withArguments, plain);
}

}  // namespace
