/*
 * Starts a program with fork and exec, trades lines with it through two pipes and collects its
 * status, with time limits on reading and on waiting. Start comes first, as it sets the
 * descriptors and the process id the other methods use. Bytes read past a line end stay in
 * Buffered for the next ReadLine. Once Wait has collected the process, Ended keeps Signal and the
 * destructor from signalling an id the system may have given away again. The free functions read a
 * whole file afresh on each call.
 */
#include "DrivenRun.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto PollStep = 20ms;

// Never below 0, since poll takes a negative time-out as a wait without end.
int Remaining(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

} // namespace

Child::~Child() {
    if (In >= 0) ::close(In);
    if (Out >= 0) ::close(Out);
    // SIGKILL cannot be caught, so the waitpid after it ends soon and leaves no zombie; the
    // process is gone before the caller removes its folder.
    if (Id > 0 && !Ended) {
        ::kill(Id, SIGKILL);
        ::waitpid(Id, nullptr, 0);
    }
}

bool Child::Start(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  const std::filesystem::path& errorFile) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps these ends out of other children; a stray copy of a write end would hide
    // the end of file from its reader. The dup2 copies below do not carry the flag.
    if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) return false;
    Id = ::fork();
    if (Id == 0) {
        // Opened before chdir, so a relative errorFile counts from the parent's folder, but a
        // relative program path from dir.
        const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::chdir(dir.c_str()) != 0 || err < 0) _exit(127);
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // _exit skips the parent's exit handlers and buffered output. Start returns true even so:
        // a failed exec shows as end of output in ReadLine and as exit code 127 in Wait.
        _exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    In = toChild[1];
    Out = fromChild[0];
    return Id > 0;
}

std::optional<std::string> Child::ReadLine(std::chrono::milliseconds within) {
    // One deadline for the whole line, so bytes that trickle in do not extend it. An unfinished
    // line stays in Buffered when the time runs out.
    const auto end = Clock::now() + within;
    for (;;) {
        const size_t eol = Buffered.find('\n');
        if (eol != std::string::npos) {
            std::string line = Buffered.substr(0, eol);
            Buffered.erase(0, eol + 1);
            return line;
        }
        pollfd p{Out, POLLIN, 0};
        if (::poll(&p, 1, Remaining(end)) <= 0) return std::nullopt;
        char bytes[512];
        const ssize_t n = ::read(Out, bytes, sizeof bytes);
        if (n <= 0) return std::nullopt;
        Buffered.append(bytes, size_t(n));
    }
}

bool Child::WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    return ::write(In, text.data(), text.size()) == ssize_t(text.size());
}

std::optional<int> Child::Wait(std::chrono::milliseconds within) {
    const auto end = Clock::now() + within;
    // Looks at least once, even with no time given. The result is the raw wait status, to be taken
    // apart with WIFEXITED and WEXITSTATUS.
    do {
        int status = 0;
        if (::waitpid(Id, &status, WNOHANG) == Id) {
            Ended = true;
            return status;
        }
        std::this_thread::sleep_for(PollStep);
    } while (Clock::now() < end);
    return std::nullopt;
}

void Child::Signal(int sig) {
    if (Id > 0 && !Ended) ::kill(Id, sig);
}

double Child::CpuSeconds() const {
    std::istringstream stat(ReadText("/proc/" + std::to_string(Id) + "/stat"));
    std::string field;
    // Fields 14 and 15 (user and system time); the name in field 2 holds no blank here.
    double ticks = 0;
    // With 100 ticks a second, 150 user and 50 system ticks give 2.0 seconds; an unreadable file
    // gives 0.
    for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> SanitizerReports(const std::filesystem::path& errorFile) {
    std::vector<std::string> reports;
    std::istringstream in(ReadText(errorFile));
    for (std::string line; std::getline(in, line);)
        if (line.find("Sanitizer") != std::string::npos ||
            line.find("runtime error:") != std::string::npos)
            reports.push_back(line);
    return reports;
}

std::vector<std::string> LoggedCommands(const std::filesystem::path& log) {
    std::vector<std::string> commands;
    std::istringstream in(ReadText(log));
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" > ");
        if (at != std::string::npos) commands.push_back(line.substr(at + 3));
    }
    return commands;
}
