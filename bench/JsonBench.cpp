// Our JSON reader and writer against QJsonDocument on the same actual-value file: a root
// array of samples, each {"timestamp","rpm","temperature"}, as runs store them.  Our reader
// reads the file at 20,000 and 2,000,000 samples, so that a cost growing faster than the
// text shows; both readers at 200,000.  Everything runs with the program's heap settings.
#include "FigureReporterClass.h"
#include "data/SimpleJsonClass.h"
#include "platform/HeapSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int smallFile = 20000;
constexpr int largeFile = 200000;
constexpr int hugeFile = 2000000;

struct Sample
{
    TDateTime timestamp;
    QString timestampText;
    std::int64_t rpm;
    std::int64_t temperature;
};

// The first `count` samples are those of any smaller file.
std::vector<Sample> makeSamples(int count)
{
    std::vector<Sample> list;
    const TDateTime start = encodeDateTime(2024, 3, 5, 8, 15, 0);
    for (int i = 0; i < count; ++i) {
        const TDateTime t = start + i / 86400.0;
        TJSONBuilder one;
        one.addDateTime("t", 2, t);
        const QByteArray text = one.getText();
        list.push_back({t, QString::fromLatin1(text.mid(5, text.size() - 6)), 3000 + i % 1200, 4 + i % 19});
    }
    return list;
}

const std::vector<Sample>& samples(int count)
{
    static std::map<int, std::vector<Sample>> byCount;
    auto found = byCount.find(count);
    if (found == byCount.end())
        found = byCount.emplace(count, makeSamples(count)).first;
    return found->second;
}

QByteArray writeOurs(bool lineMode, int count = smallFile)
{
    TJSONBuilder builder;
    builder.lineMode = lineMode;
    builder.beginArray();
    for (const Sample& s : samples(count)) {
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
    for (const Sample& s : samples(smallFile)) {
        QJsonObject object;
        object.insert(QLatin1String("timestamp"), s.timestampText);
        object.insert(QLatin1String("rpm"), qint64(s.rpm));
        object.insert(QLatin1String("temperature"), qint64(s.temperature));
        array.append(object);
    }
    return QJsonDocument(array).toJson(format);
}

// The file as runs write it, with `count` samples.
const QByteArray& fileText(int count = smallFile)
{
    static std::map<int, QByteArray> byCount;
    auto found = byCount.find(count);
    if (found == byCount.end())
        found = byCount.emplace(count, writeOurs(true, count)).first;
    return found->second;
}

void setBytes(benchmark::State& state, qsizetype size = fileText().size())
{
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_ReadOurs(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QByteArray& text = fileText(count);
    for (auto _ : state) {
        TJSONParser parser(text);
        if (parser.error || parser.getObjectCount() != count)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parser);
    }
    setBytes(state, text.size());
}

void BM_ReadQt(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QByteArray& text = fileText(count);
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(text);
        if (document.array().size() != count)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document);
    }
    setBytes(state, text.size());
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

// The reads behind the ratios repeat more often, in shorter turns: a busy machine swings
// between faster and slower spells, and many turns give both sizes the same mix of them.
BENCHMARK(BM_ReadOurs)
    ->Arg(smallFile)
    ->Arg(largeFile)
    ->Arg(hugeFile)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(15);
BENCHMARK(BM_ReadQt)
    ->Arg(smallFile)
    ->Arg(largeFile)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->Repetitions(15);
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

int main(int argc, char** argv)
{
    // As the program runs: freed memory stays with the process for the next read.
    keepFreedMemoryInProcess();
    // The heap grows to what the largest file needs before anything is measured, so that
    // its first growth does not land in some turns.
    {
        const TJSONParser ours(fileText(hugeFile));
        const QJsonDocument qt = QJsonDocument::fromJson(fileText(largeFile));
    }
    const std::string huge = "/" + std::to_string(hugeFile);
    const std::string large = "/" + std::to_string(largeFile);
    const std::string small = "/" + std::to_string(smallFile);
    const double sizes = double(fileText(smallFile).size()) / double(fileText(hugeFile).size());
    return runBenchmarksWithFigures(
        argc, argv,
        {ratioFigure("read 200,000 samples: ours / QJsonDocument", "BM_ReadOurs" + large, "BM_ReadQt" + large,
                     1.2),
         ratioFigure("read cost per MB: 2,000,000 / 20,000 samples", "BM_ReadOurs" + huge, "BM_ReadOurs" + small,
                     1.2, sizes)});
}
