#include "SignalRun.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

SignalRun::Result SignalRun::Take(const ActivityReading& r, bool above, bool up) {
    Result result;
    // The pass test comes first, as a wrap is also a jump. With a step of 12500, 145500000 to
    // 145512500 goes on, while 145525000 ends the run.
    if (LastHz && (up ? r.FreqHz < *LastHz : r.FreqHz > *LastHz)) {
        result.NewPass = true;
        result.Ended = std::exchange(Run, std::nullopt);
    } else if (Run && r.FreqHz != *LastHz && std::abs(int64_t{r.FreqHz} - *LastHz) != r.StepHz) {
        result.Ended = std::exchange(Run, std::nullopt); // a jump: not one signal with the last
    }
    LastHz = r.FreqHz;
    if (!above) {
        // Without this test, a run already ended above would be overwritten with nothing.
        if (Run) result.Ended = std::exchange(Run, std::nullopt);
        return result;
    }
    if (!Run) {
        Run = Signal{r.FreqHz, r.FreqHz, r, r.When};
        return result;
    }
    Run->LowHz = std::min(Run->LowHz, r.FreqHz);
    Run->HighHz = std::max(Run->HighHz, r.FreqHz);
    if (r.Percent > Run->Peak.Percent) Run->Peak = r;
    return result;
}

std::optional<SignalRun::Signal> SignalRun::Reset() {
    LastHz.reset();
    return std::exchange(Run, std::nullopt);
}
