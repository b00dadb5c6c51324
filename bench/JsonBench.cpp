// Our JSON reader and writer against QJsonDocument on the same actual-value file: a root
// array of 20,000 samples, each {"timestamp","rpm","temperature"}, as runs store them.
#include "data/SimpleJsonClass.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int sampleCount = 20000;

struct Sample
{
    TDateTime timestamp;
    QString timestampText;
    std::int64_t rpm;
    std::int64_t temperature;
};

const std::vector<Sample>& samples()
{
    static const std::vector<Sample> all = [] {
        std::vector<Sample> list;
        const TDateTime start = encodeDateTime(2024, 3, 5, 8, 15, 0);
        for (int i = 0; i < sampleCount; ++i) {
            const TDateTime t = start + i / 86400.0;
            TJSONBuilder one;
            one.addDateTime("t", 2, t);
            const QByteArray text = one.getText();
            list.push_back(
                {t, QString::fromLatin1(text.mid(5, text.size() - 6)), 3000 + i % 1200, 4 + i % 19});
        }
        return list;
    }();
    return all;
}

QByteArray writeOurs(bool lineMode)
{
    TJSONBuilder builder;
    builder.lineMode = lineMode;
    builder.beginArray();
    for (const Sample& s : samples()) {
        builder.beginObject();
        builder.addDateTime("timestamp", 2, s.timestamp);
        builder.addInteger("rpm", s.rpm);
        builder.addInteger("temperature", s.temperature);
        builder.endObject();
    }
    builder.endArray();
    return builder.getText();
}

// Qt is handed the time stamps already formatted, which favours it.
QByteArray writeQt(QJsonDocument::JsonFormat format)
{
    QJsonArray array;
    for (const Sample& s : samples()) {
        QJsonObject object;
        object.insert(QLatin1String("timestamp"), s.timestampText);
        object.insert(QLatin1String("rpm"), qint64(s.rpm));
        object.insert(QLatin1String("temperature"), qint64(s.temperature));
        array.append(object);
    }
    return QJsonDocument(array).toJson(format);
}

const QByteArray& fileText()
{
    static const QByteArray text = writeOurs(true);
    return text;
}

void setBytes(benchmark::State& state, qsizetype size = fileText().size())
{
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_ReadOurs(benchmark::State& state)
{
    for (auto _ : state) {
        TJSONParser parser(fileText());
        if (parser.error || parser.getObjectCount() != sampleCount)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parser);
    }
    setBytes(state);
}

void BM_ReadQt(benchmark::State& state)
{
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(fileText());
        if (document.array().size() != sampleCount)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document);
    }
    setBytes(state);
}

// Reading as the callers do: every sample's values through the accessors.
void BM_ReadValuesOurs(benchmark::State& state)
{
    for (auto _ : state) {
        TJSONParser parser(fileText());
        std::int64_t sum = 0;
        for (int i = 0; i < parser.getObjectCount(); ++i) {
            const TJSONObject* sample = parser.getObjectAt(i);
            sum += sample->getValue("rpm")->asInteger() + sample->getValue("temperature")->asInteger();
            benchmark::DoNotOptimize(sample->getValue("timestamp")->asDateTime());
        }
        benchmark::DoNotOptimize(sum);
    }
    setBytes(state);
}

void BM_ReadValuesQt(benchmark::State& state)
{
    for (auto _ : state) {
        const QJsonArray array = QJsonDocument::fromJson(fileText()).array();
        std::int64_t sum = 0;
        for (const QJsonValue& value : array) {
            const QJsonObject sample = value.toObject();
            sum += sample.value(QLatin1String("rpm")).toInteger() +
                   sample.value(QLatin1String("temperature")).toInteger();
            benchmark::DoNotOptimize(sample.value(QLatin1String("timestamp")).toString());
        }
        benchmark::DoNotOptimize(sum);
    }
    setBytes(state);
}

template <class Write>
void BM_Write(benchmark::State& state, Write write)
{
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray text = write();
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    setBytes(state, size);
}

} // namespace

BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadValuesOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadValuesQt)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, LinesOurs, [] { return writeOurs(true); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, IndentedQt, [] {
    return writeQt(QJsonDocument::Indented);
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, CompactOurs, [] { return writeOurs(false); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, CompactQt, [] {
    return writeQt(QJsonDocument::Compact);
})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
