// The resident memory a piece of work takes, as the kernel counts it (what Qt's own heap
// and the sort keys take included), measured in a process of its own.
#pragma once

#include <fstream>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

// A value from /proc/self/status ("VmRSS", "VmHWM"), in bytes.
inline double StatusBytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024;
    return 0;
}

// How far the peak resident memory rose above the memory held before, over one run of work.
template <typename Work> double PeakGrowth(const Work& work) {
    const double before = StatusBytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from now
    work();
    return StatusBytes("VmHWM") - before;
}

// What work gives (a figure of memory), run in a process of its own: in this one the heap
// keeps what an earlier benchmark freed, and the next run would reuse it unseen. Run while
// this process has one thread (before the QApplication), so the child may go on as it likes.
// Sends up to `count` figures; each is -1 when the child fails.
template <int count>
void Apart(const std::function<void(double (&)[count])>& work, double (&figures)[count]) {
    for (double& f : figures)
        f = -1;
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        double got[count];
        for (double& f : got)
            f = -1;
        work(got);
        const bool sent = write(fds[1], got, sizeof got) == sizeof got;
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    double got[count];
    if (child >= 0 && read(fds[0], got, sizeof got) == sizeof got)
        for (int i = 0; i < count; ++i)
            figures[i] = got[i];
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
}
