#pragma once

#include "comm/RunExportLookupClass.h"
#include "platform/Clock.h"
#include "platform/DayCountDateTime.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>
#include <optional>

class TConfigurationHandler;
class TRegistryHandler;
class TRunManager;

// What a run protocol file name is built from: the template and the values of its
// placeholders Z, K and L, and the time its date-time letters are formatted at.
struct TLogFileNameParameter
{
    QString fileNameTemplate;
    std::int32_t zValue = 0;
    TDateTime time = 0;
    std::int32_t kValue = 0;
    std::int32_t lValue = 0;
};

// Writes the two exports of a finished run: the run protocol file (one sectioned 8-bit
// text file per run, which the run-file import reads back) and the lines of the run table
// file (one line per bag, appended to a file named by a date pattern).  Both return false
// on any failure without reporting it; the caller then keeps the run's pending flag.
class TAsciiExportHandler
{
public:
    TAsciiExportHandler(TRunExportLookup& lookup, const TConfigurationHandler& configuration,
                        const TRegistryHandler& registry, const TClock& clock = systemClock());
    virtual ~TAsciiExportHandler() = default;
    TAsciiExportHandler(const TAsciiExportHandler&) = delete;
    TAsciiExportHandler& operator=(const TAsciiExportHandler&) = delete;

    [[nodiscard]] bool exportRunToRunFile(qint64 runKey);
    // True without writing when the run has no bag.
    [[nodiscard]] bool exportRunToTableFile(qint64 runKey);
    // The exports that a stored run still has pending, as configured; the flag of each that
    // is written is cleared, the others keep theirs for run management.  False when the
    // cleared flags could not be written: the caller writes them again
    // (TRunManager::savePendingFlags) rather than export the run twice.
    [[nodiscard]] bool exportStoredRun(qint64 runId, TRunManager& runs);

    // The name a template gives with the sample values the configuration window shows.
    void previewFileName(const QString& fileNameTemplate, QString& name) const;
    static void expandFileNameTemplate(const TLogFileNameParameter& parameter, QString& name);
    // The ISO 8601 week, as "2020-W53".
    static QString getIsoWeekText(TDateTime time);
    static QString formatAceValue(quint32 value);

    // Without a closing separator.
    QString getRunFileDirectory(TDateTime processStart) const;
    // By the configured time-stamp style; the date-and-time style gives two fields.
    QString formatSampleTime(TDateTime time, TDateTime processStart) const;

private:
    struct TRunRecords;
    struct TTableRun;

    bool loadRunRecords(const TRunInformation& run, TRunRecords& records);

    bool buildRunFileLines(const TRunInformation& run, const TRunRecords& records, QStringList& lines);
    void addProcessSection(const TRunInformation& run, const TRunRecords& records, QStringList& lines);
    void addProductSection(const TRunRecords& records, QStringList& lines);
    static QStringList stepFields(const TSettingsInformation& step);
    static QStringList limitFields(const TLimitsInformation& limits);
    void addActualValueSection(const TRunInformation& run, QStringList& lines) const;
    void addMonitoringSection(const TRunInformation& run, const TRunRecords& records,
                              QStringList& lines) const;
    bool addResultSection(const TRunInformation& run, const TRunRecords& records, QStringList& lines);
    bool addFindingSection(const TRunInformation& run, QStringList& lines);
    bool chooseRunFilePath(const QString& folder, TDateTime processStart, QString& path) const;

    bool buildTableLines(const TRunInformation& run, const TRunRecords& records, QStringList& lines);
    QString tableValue(int column, const TTableRun& table, const TBagInformation& bag,
                       const std::optional<TBagResultInformation>& bagResult) const;
    QString tableHeader() const;
    [[nodiscard]] bool writeTableLines(const QStringList& lines);

    QStringList sampleTimeFields(TDateTime time, TDateTime processStart) const;
    QString deviceErrorText(const TRunErrorInformation& error, const TRunRecords& records) const;
    static QString reviewText(const TRunReviewInformation& review);
    QString instrumentName(const TInstrumentInformation& instrument) const;
    // The bus address of a fieldbus instrument, else its IP address.
    static QString instrumentAddress(const TInstrumentInformation& instrument);
    // Joins with the field separator; a separator or line break inside a value would
    // break the line, so it is replaced.
    QString joinFields(const QStringList& fields) const;
    QString cleanField(const QString& value) const;

    TRunExportLookup& lookup;
    const TConfigurationHandler& configuration;
    const TRegistryHandler& registry;
    const TClock& clock;
};

// Created and released by the program body, once the managers it looks runs up in exist.
extern TAsciiExportHandler* AsciiExportHandler;
