// The main of a benchmark program that needs a window: an application (offscreen unless a
// display is asked for), then every benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

inline void RunWindowBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
