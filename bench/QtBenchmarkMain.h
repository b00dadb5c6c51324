#pragma once

#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The main of a benchmark program whose code needs a Qt application (QApplication for
// widgets).
template <class Application = QCoreApplication>
int runQtBenchmarks(int argc, char** argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
