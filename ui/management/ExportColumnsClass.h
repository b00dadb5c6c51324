#pragma once

#include "data/ProgramConfigurationClass.h"
#include "platform/DayCountDateTime.h"

#include <QString>
#include <QStringList>
#include <optional>

// The columns of the run table export as the configuration window edits them: the five
// parallel arrays of the export configuration, one element per column in file order.
class TExportColumns
{
public:
    static constexpr int fieldCount = 19;
    static constexpr int errorStateField = 7;
    static constexpr int runLogFileField = 14;
    static constexpr int firstTimeField = 15;
    static constexpr int lastTimeField = 18;

    enum class TAddResult
    {
        NoHeading,
        Renamed,
        AlreadyPresent,
        Added,
    };

    explicit TExportColumns(TExportFileConfig& config) : config(config) {}

    static const QStringList& fieldNames();
    static bool hasExtraInput(int fieldId);
    static bool isTimeField(int fieldId) { return fieldId >= firstTimeField && fieldId <= lastTimeField; }

    int count() const { return int(config.fieldIndex.size()); }
    int fieldOf(int column) const { return config.fieldIndex.at(column); }
    QString headingOf(int column) const { return config.fieldHeader.at(column); }
    // The column of a field, -1 when it has none.
    int columnOfField(int fieldId) const;
    // "heading [field name]".
    QString listText(int column) const;

    // Renames the field's column when it has one with another heading; otherwise adds a
    // ticked column before `before` (appended for -1) with the field's default extra texts.
    // `column` is the column renamed or added.
    TAddResult add(int fieldId, const QString& heading, int before, int& column);
    void remove(int column);
    void setActive(int column, bool active) { config.fieldActive[column] = active; }

    QString extraText1(int column) const { return config.fieldAddon1.at(column); }
    QString extraText2(int column) const { return config.fieldAddon2.at(column); }
    // The message that refuses the extra texts of a field, none when they are usable.
    static std::optional<QString> checkExtraTexts(int fieldId, const QString& text1, const QString& text2);
    void setExtraTexts(int column, const QString& text1, const QString& text2);

private:
    TExportFileConfig& config;
};
