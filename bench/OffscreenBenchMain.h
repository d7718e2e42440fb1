#pragma once
// The main function of benchmarks that draw text or SVG artwork: those need a GUI
// application (a widget application for benchmarks of widgets), which here runs without a
// display.

#include <QGuiApplication>

#include <benchmark/benchmark.h>

template <typename Application = QGuiApplication>
int runOffscreenBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
