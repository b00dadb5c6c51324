// Writes the speed-profile files of the fieldbus setups into the program's profile folder:
//
//     make-speed-profiles CATALOGUE.sql FOLDER
//
// One file for every ".prf" name that the catalogue's setup types give, each with the
// acceleration profiles 1 to 9 and the braking profiles 101 to 109.  The curves are those of
// the virtual Velocor, the only fieldbus centrifuge this installation simulates; every
// fieldbus setup gets them, so a run on any of them is checked against what Velocor does.
#include "comm/SpeedProfileRecord.h"
#include "virtual/velocor/Zf_Type.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

// The tolerance band around a curve.  A drive follows its curve closely but not exactly: it
// lags or leads a little with the load, and the checks place each sample on the curve from
// one reference sample and the device's time counter.  The band allows two seconds of lag
// or lead and 30 rpm on top; the product's own speed limits widen it further.
constexpr float speedShift = 30; // rpm
constexpr float timeShift = 20;  // tenths of a second

// A rotor breaks away from standstill with a jolt that no curve describes: below 300 rpm the
// upper bound is raised by up to 60 rpm at standstill (60 - 0.2 rpm per rpm, gone at 300).
constexpr tProfileCorrection lowSpeedCorrection{true, 300, {60.0f, -0.2f, 0.0f}};
// Near the top of the speed range the drive's torque reserve shrinks and the rotor lags:
// above 4500 rpm the lower bound is lowered by 0.1 rpm per rpm above 4500.
constexpr tProfileCorrection highSpeedCorrection{true, 4500, {-450.0f, 0.1f, 0.0f}};

// A device raises or lowers its speed by `rate` rpm every `durationFactor` ticks of 25 ms.
// A slope of s rpm per tenth of a second is 1000 s rpm per 4000 ticks; the Velocor slopes
// have three decimals, so this pair is exact, and it is kept in lowest terms.
void setRate(float slope, tProfileIntegerSegment& segment)
{
    int rate = int(std::lround(double(slope) * 1000));
    int factor = 4000;
    const int divisor = std::gcd(rate, factor);
    if (divisor > 1) {
        rate /= divisor;
        factor /= divisor;
    }
    segment.rate = qint16(rate);
    segment.durationFactor = qint16(factor);
}

int usedSegments(const Velocor::tProfil& curve)
{
    int count = 0;
    while (count < Velocor::segmentsPerProfile && curve[std::size_t(count)].slope != 0)
        ++count;
    return count;
}

quint16 speedOn(const Velocor::tProfilSegment& segment, float time)
{
    return quint16(std::lround(std::max(0.0, double(segment.slope) * time + segment.offset)));
}

void addBand(tSpeedProfile& profile)
{
    profile.lowerSpeedShift = profile.upperSpeedShift = speedShift;
    profile.lowerTimeShift = profile.upperTimeShift = timeShift;
    profile.lowSpeedCorrection = lowSpeedCorrection;
    profile.highSpeedCorrection = highSpeedCorrection;
}

// The curve segments as Velocor has them; each integer segment starts where its curve
// segment's line is at the end time of the one before.
tSpeedProfile accelerationProfile(int number)
{
    const Velocor::tProfil& curve = Velocor::Beschleunigungsprofile[std::size_t(number - 1)];
    tSpeedProfile profile;
    profile.number = quint8(number);
    const int used = usedSegments(curve);
    for (int k = 0; k < used; ++k) {
        const Velocor::tProfilSegment& segment = curve[std::size_t(k)];
        profile.curveSegments[std::size_t(k)] = {segment.speedBound, segment.timeBound, segment.slope,
                                                 segment.offset};
        tProfileIntegerSegment& integer = profile.integerSegments[std::size_t(k)];
        integer.startSpeed = k == 0 ? 0 : speedOn(segment, curve[std::size_t(k - 1)].timeBound);
        setRate(segment.slope, integer);
    }
    addBand(profile);
    return profile;
}

// The integer segments in Velocor's order, each starting at the speed where it ends (the
// last at standstill); the curve segments from the slowest on, each with the speed and time
// at which it takes over: the end of the one before, or the curve's start at time 0.
tSpeedProfile brakingProfile(int number)
{
    const Velocor::tProfil& curve = Velocor::Bremsprofile[std::size_t(number - 1)];
    tSpeedProfile profile;
    profile.number = quint8(brakingProfileNumberBase + number);
    const int used = usedSegments(curve);
    for (int k = 0; k < used; ++k) {
        const Velocor::tProfilSegment& segment = curve[std::size_t(k)];
        const bool first = k == 0;
        const float startSpeed = first ? segment.offset : curve[std::size_t(k - 1)].speedBound;
        const float startTime = first ? 0 : curve[std::size_t(k - 1)].timeBound;
        profile.curveSegments[std::size_t(used - 1 - k)] = {startSpeed, startTime, segment.slope,
                                                            segment.offset};
        tProfileIntegerSegment& integer = profile.integerSegments[std::size_t(k)];
        integer.startSpeed = k == used - 1 ? 0 : speedOn(segment, segment.timeBound);
        setRate(segment.slope, integer);
    }
    addBand(profile);
    return profile;
}

QByteArray profileFileContent()
{
    QByteArray content;
    const auto append = [&content](const tSpeedProfile& profile) {
        const tSpeedProfileBytes bytes = encodeSpeedProfile(profile);
        content.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    };
    for (int number = 1; number <= Velocor::profileCount; ++number)
        append(accelerationProfile(number));
    for (int number = 1; number <= Velocor::profileCount; ++number)
        append(brakingProfile(number));
    return content;
}

// The quoted ".prf" names of the catalogue text, each once, in their order.
bool readProfileFileNames(const QString& catalogueFile, QStringList& names)
{
    QFile file(catalogueFile);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make-speed-profiles: cannot read %s\n", qPrintable(catalogueFile));
        return false;
    }
    static const QRegularExpression quotedName(QStringLiteral(R"('([^'/\\]+\.prf)')"));
    const QString text = QString::fromUtf8(file.readAll());
    for (const QRegularExpressionMatch& match : quotedName.globalMatch(text)) {
        if (!names.contains(match.captured(1)))
            names << match.captured(1);
    }
    return true;
}

bool writeFile(const QString& fileName, const QByteArray& content)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    std::fprintf(stderr, "make-speed-profiles: cannot write %s\n", qPrintable(fileName));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-speed-profiles CATALOGUE.sql FOLDER\n");
        return 2;
    }
    QStringList names;
    if (!readProfileFileNames(QString::fromLocal8Bit(argv[1]), names))
        return 1;
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make-speed-profiles: cannot create %s\n", argv[2]);
        return 1;
    }
    const QByteArray content = profileFileContent();
    for (const QString& name : names) {
        if (!writeFile(folder.filePath(name), content))
            return 1;
    }
    return 0;
}
