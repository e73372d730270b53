/*
 * Turns search and scan readings into rows that open, grow and finish, telling the callbacks at
 * once. Search steps pass through Runs, which joins neighbours into signals; Log ties each signal
 * to an open row, and EndPass ends rows missed for too long. Scan rows belong to a channel instead
 * and end by time. Both kinds draw their ids from LastId.
 */
#include "ActivityLog.h"

#include <algorithm>

ActivityRow ActivityTracker::NewRow(const ActivityReading& reading, ActivitySource source,
                                    WallClock::time_point start) {
    ActivityRow row;
    row.Id = ++LastId;
    row.Start = start;
    row.End = reading.When;
    row.FreqHz = reading.FreqHz;
    row.StepHz = reading.StepHz;
    row.Flags = reading.Flags;
    row.PeakPercent = reading.Percent;
    row.Source = source;
    if (NameOf) row.Name = NameOf(reading.FreqHz);
    // The caller stores the row only after this returns, so OpenRows called from Started does not
    // list it yet.
    if (Started) Started(row);
    return row;
}

void ActivityTracker::Finish(ActivityRow& row, WallClock::time_point when) {
    row.Open = false;
    // Keeps the duration from going negative if the clock was set back.
    row.End = std::max(when, row.Start);
    if (Ended) Ended(row);
}

void ActivityTracker::SearchReading(const ActivityReading& r, bool up) {
    const SignalRun::Result result = Runs.Take(r, r.Percent >= Rules.ThresholdPercent, up);
    // The ended signal belongs to the old pass, so it is logged before EndPass counts misses.
    if (result.Ended) Log(*result.Ended);
    if (result.NewPass) EndPass(r.When);
}

void ActivityTracker::Log(const SignalRun::Signal& signal) {
    const ActivityReading& peak = signal.Peak;
    for (SearchRow& open : SearchRows) {
        if (open.Row.FreqHz < signal.LowHz || open.Row.FreqHz > signal.HighHz) continue;
        open.Seen = true;
        open.Row.End = std::max(open.Row.End, peak.When);
        open.Row.PeakPercent = std::max(open.Row.PeakPercent, peak.Percent);
        if (Changed) Changed(open.Row);
        return;
    }
    SearchRows.push_back({NewRow(peak, ActivitySource::Search, signal.Start), 0, true});
}

void ActivityTracker::EndPass(WallClock::time_point when) {
    for (auto it = SearchRows.begin(); it != SearchRows.end();) {
        // With SearchMissedPasses at 2, a row heard in pass 1 has Missed 1 after pass 2 and ends
        // after pass 3, unless it is heard in between.
        if (it->Seen) {
            it->Seen = false;
            it->Missed = 0;
        } else if (++it->Missed >= Rules.SearchMissedPasses) {
            Finish(it->Row, when);
            it = SearchRows.erase(it);
            continue;
        }
        ++it;
    }
}

void ActivityTracker::ScanReading(const ActivityReading& r, int32_t channel) {
    // Nothing was read, which neither extends a row nor starts its hold time.
    if (r.Percent < 0) return;
    auto it = std::find_if(ScanRows.begin(), ScanRows.end(),
                           [&](const ScanRow& s) { return s.Channel == channel; });
    if (it != ScanRows.end() && it->Row.FreqHz != r.FreqHz) {
        Finish(it->Row, r.When); // the list changed under the row: another channel there now
        ScanRows.erase(it);
        it = ScanRows.end();
    }
    const bool above = r.Percent >= Rules.ThresholdPercent;
    if (it == ScanRows.end()) {
        if (above)
            ScanRows.push_back({NewRow(r, ActivitySource::Scan, r.When), channel, false, {}});
        return;
    }
    if (above) {
        it->Below = false;
        it->Row.End = r.When;
        it->Row.PeakPercent = std::max(it->Row.PeakPercent, r.Percent);
        if (Changed) Changed(it->Row);
        return;
    }
    // Only the first low reading sets the time. With a hold of 2000 ms, low at 10.0 s and 11.5 s
    // keeps the row; low at 12.0 s ends it.
    if (!it->Below) {
        it->Below = true;
        it->BelowSince = r.When;
    }
    if (r.When - it->BelowSince >= Rules.ScanHold) {
        Finish(it->Row, r.When);
        ScanRows.erase(it);
    }
}

void ActivityTracker::EndAll(ActivitySource source, WallClock::time_point when) {
    if (source == ActivitySource::Search) {
        // A signal still under way has reached no row yet; logging it first lets it continue or
        // open one, which the loop then finishes.
        if (const auto signal = Runs.Reset()) Log(*signal);
        for (SearchRow& open : SearchRows)
            Finish(open.Row, when);
        SearchRows.clear();
        return;
    }
    for (ScanRow& open : ScanRows)
        Finish(open.Row, when);
    ScanRows.clear();
}

std::vector<ActivityRow> ActivityTracker::OpenRows() const {
    std::vector<ActivityRow> rows;
    for (const SearchRow& s : SearchRows)
        rows.push_back(s.Row);
    for (const ScanRow& s : ScanRows)
        rows.push_back(s.Row);
    std::sort(rows.begin(), rows.end(),
              [](const ActivityRow& a, const ActivityRow& b) { return a.Id < b.Id; });
    return rows;
}
