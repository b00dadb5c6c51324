#pragma once

#include "FigureReporterClass.h"

#include <QCoreApplication>
#include <utility>
#include <vector>

// The main of a benchmark program whose code needs a Qt application (QApplication for
// widgets).
template <class Application = QCoreApplication>
int runQtBenchmarks(int argc, char** argv, std::vector<TBenchFigure> figures)
{
    Application app(argc, argv);
    return runBenchmarksWithFigures(argc, argv, std::move(figures));
}
