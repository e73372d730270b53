// The processes of a run: the simulator on its pseudo-terminal and the driven main window,
// talked to through pipes, each ended when the run object goes.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

using namespace std::chrono_literals;

// A program started in a folder, standard input and output through pipes, standard error
// into a file.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    bool Start(const std::vector<std::string>& args, const std::filesystem::path& dir,
               const std::filesystem::path& errorFile);
    // One line of output, or nothing when none came within the time.
    std::optional<std::string> ReadLine(std::chrono::milliseconds within);
    bool WriteLine(const std::string& line);
    // Its exit status once it ended within the time, else nothing.
    std::optional<int> Wait(std::chrono::milliseconds within);
    void Signal(int sig);
    // Processor time it has used so far, in seconds.
    double CpuSeconds() const;
    pid_t Pid() const { return Id; }

private:
    pid_t Id = -1;
    int In = -1, Out = -1;
    std::string Buffered;
    bool Ended = false;
};

std::string ReadText(const std::filesystem::path& path);
// Lines of the sanitizers' reports in a standard error file.
std::vector<std::string> SanitizerReports(const std::filesystem::path& errorFile);
// The commands the simulator logged ("   1.234 > RX"), in order.
std::vector<std::string> LoggedCommands(const std::filesystem::path& log);
