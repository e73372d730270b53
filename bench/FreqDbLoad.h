// The frequency database through its model and the Freqs page's view (FreqDbLoad.cpp): the
// real window started on a large Tunerix.frq, and Load of a large file into it.
#pragma once

#include <map>
#include <string>

// A benchmark's fastest figures, by counter name; by benchmark name ("Load/100000").
using Figures = std::map<std::string, std::map<std::string, double>>;

void RegisterLoadBenchmarks();
// In processes of their own, before the QApplication is made (see Apart).
void MeasureLoadMemory(int argc, char** argv);
void PrintLoadSummary(const Figures& figures);
