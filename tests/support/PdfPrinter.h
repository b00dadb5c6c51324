#pragma once

#include "ui/main/PrinterClass.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

// Stands in for the system's printer while it lives: every job becomes a PDF file of its
// own in the folder (job-1.pdf, job-2.pdf, ...), read back with poppler's tools.
class TPdfPrinter : public TPrinter
{
public:
    explicit TPdfPrinter(const QString& outputFolder) : folder(outputFolder) { installPrinter(this); }
    ~TPdfPrinter() override { installPrinter(nullptr); }

    // The file of each job begun, in order.
    QStringList jobs;

protected:
    void prepareJob(QPrinter& target) override
    {
        target.setOutputFormat(QPrinter::PdfFormat);
        jobs << QDir(folder).filePath(QStringLiteral("job-%1.pdf").arg(jobs.size() + 1));
        target.setOutputFileName(jobs.back());
    }

private:
    QString folder;
};

// The output of one of poppler's tools on a PDF file; empty when it failed.
inline QString popplerOutput(const QString& tool, QStringList arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF file, laid out as on the page.
inline QString pdfText(const QString& file)
{
    return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// The words of a PDF file with their boxes, as XHTML ("<word xMin=... yMin=...>text</word>").
inline QString pdfWordBoxes(const QString& file)
{
    return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
}

inline int pdfPageCount(const QString& file)
{
    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {file});
    for (const QString& line : info.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

// The printed lines of a PDF file that hold text, trimmed, page after page.
inline QStringList pdfLines(const QString& file)
{
    QStringList lines;
    for (const QString& line : pdfText(file).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}
