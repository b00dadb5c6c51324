#pragma once

#include <QGuiApplication>
#include <QString>
#include <cstdio>

// The body of a build tool that draws pictures from a text description: it draws without a
// screen and takes the description and where to write as its two arguments.
inline int runPictureGenerator(int argc, char** argv, const char* usage,
                               bool (*generate)(const QString& description, const QString& output))
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    return generate(arguments[1], arguments[2]) ? 0 : 1;
}
