// Writes the speed-profile files of the catalogue's setups into the program's profile folder:
//
//     make-speed-profiles CATALOGUE.sql DRIVES.json FOLDER
//
// For every ".prf" name that the catalogue's setup types give, a binary record file with the
// acceleration profiles 1 to 9 and the braking profiles 101 to 109.  The curves are those of
// the virtual Velocor, the only fieldbus centrifuge this installation simulates; every
// fieldbus setup gets them, so a run on any of them is checked against what Velocor does.
//
// For every ".json" name (MODEL[_Ek]_ROTOR_BUCKET.json), a JSON file with the acceleration
// and deceleration curves 0 to 9 of the model (or the emulated profile set) on the rotor,
// computed from the drives that DRIVES.json describes.
#include "comm/SpeedProfileRecord.h"
#include "virtual/velocor/Zf_Type.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <array>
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

// The quoted names with the extension in the catalogue text, each once, in their order.
QStringList profileFileNames(const QString& catalogue, const QString& extension)
{
    const QRegularExpression quotedName(QStringLiteral(R"('([^'/\\]+\.%1)')").arg(extension));
    QStringList names;
    for (const QRegularExpressionMatch& match : quotedName.globalMatch(catalogue)) {
        if (!names.contains(match.captured(1)))
            names << match.captured(1);
    }
    return names;
}

bool readText(const QString& fileName, QByteArray& text)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        text = file.readAll();
        return true;
    }
    std::fprintf(stderr, "make-speed-profiles: cannot read %s\n", qPrintable(fileName));
    return false;
}

bool writeFile(const QString& fileName, const QByteArray& content)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    std::fprintf(stderr, "make-speed-profiles: cannot write %s\n", qPrintable(fileName));
    return false;
}

// --- The JSON profiles of the network setups ---

// A curve point comes every 8 sub-steps of 25 ms; the files give the speed increment per
// sub-step.
constexpr double subStepsPerSecond = 40;

// What a drive gives on a rotor: its full rate up to the torque limit speed, constant power
// (a rate falling as 1/speed) above.
struct TDrive
{
    double rate;
    double torqueLimitSpeed;

    double at(double speed) const
    {
        return speed > torqueLimitSpeed ? rate * torqueLimitSpeed / speed : rate;
    }
};

// The speeds of a curve's five sections, from the first section's start on.
using TSections = std::array<double, 5>;

// The increment per sub-step along the straight line between two (speed, rate) points.
QJsonObject transition(double fromSpeed, double fromRate, double toSpeed, double toRate, double sign)
{
    const double m = (toRate - fromRate) / (toSpeed - fromSpeed) / subStepsPerSecond;
    const double b = fromRate / subStepsPerSecond - m * fromSpeed;
    // Seven significant digits keep the files readable; the curves do not notice.
    const auto rounded = [](double value) { return QString::number(value, 'g', 7).toDouble(); };
    return {{"m", rounded(sign * m)}, {"b", rounded(sign * b)}};
}

QJsonObject curveObject(int profile, double initialRate, const TSections& sections,
                        const QJsonArray& transitions, double finalRate, double sign)
{
    QJsonArray speeds;
    for (double speed : sections)
        speeds.append(qRound(speed));
    return {{"profile", profile},
            {"initialPhase", sign * initialRate / subStepsPerSecond},
            {"sections", speeds},
            {"transitions", transitions},
            {"finalPhase", sign * finalRate / subStepsPerSecond}};
}

// Where the drive's own part of a curve begins: at its torque limit, kept clear of the
// blend speed and the top speed.
double driveSectionStart(double torqueLimitSpeed, double blendSpeed, double topSpeed)
{
    return std::clamp(torqueLimitSpeed, blendSpeed + 100, topSpeed - 200);
}

// Slow start up to the soft speed, a blend to the blend speed and on to the drive's rate,
// then the drive.
QJsonObject accelerationCurve(int profile, const QJsonObject& soft, const TDrive& drive, double blendSpeed,
                              double topSpeed)
{
    const double softRate = std::min(soft["softRate"].toDouble(), drive.rate);
    const double blendRate = std::min(soft["rateAtBlendSpeed"].toDouble(), drive.rate);
    const double driveStart = driveSectionStart(drive.torqueLimitSpeed, blendSpeed, topSpeed);
    const double middle = (driveStart + topSpeed) / 2;
    const TSections s{soft["softSpeed"].toDouble(), blendSpeed, driveStart, middle, topSpeed};
    const QJsonArray transitions{transition(s[0], softRate, s[1], blendRate, 1),
                                 transition(s[1], blendRate, s[2], drive.at(s[2]), 1),
                                 transition(s[2], drive.at(s[2]), s[3], drive.at(s[3]), 1),
                                 transition(s[3], drive.at(s[3]), s[4], drive.at(s[4]), 1)};
    return curveObject(profile, softRate, s, transitions, drive.at(topSpeed), 1);
}

// The brake from the top speed down, a blend from its torque limit to the blend speed, the
// slow stop below the soft speed.  The increments are negative.
QJsonObject decelerationCurve(int profile, const QJsonObject& soft, const TDrive& brake, double blendSpeed,
                              double topSpeed)
{
    const TDrive shared{brake.rate * soft["brakeShare"].toDouble(), brake.torqueLimitSpeed};
    const double softRate = std::min(soft["softRate"].toDouble(), shared.rate);
    const double blendRate = std::min(soft["rateAtBlendSpeed"].toDouble(), shared.rate);
    const double brakeEnd = driveSectionStart(brake.torqueLimitSpeed, blendSpeed, topSpeed);
    const double middle = (brakeEnd + topSpeed) / 2;
    const TSections s{topSpeed, middle, brakeEnd, blendSpeed, soft["softSpeed"].toDouble()};
    const QJsonArray transitions{transition(s[1], shared.at(s[1]), s[0], shared.at(s[0]), -1),
                                 transition(s[2], shared.at(s[2]), s[1], shared.at(s[1]), -1),
                                 transition(s[3], blendRate, s[2], shared.at(s[2]), -1),
                                 transition(s[4], softRate, s[3], blendRate, -1)};
    return curveObject(profile, shared.at(topSpeed), s, transitions, softRate, -1);
}

// The parts of a name MODEL[_Ek]_ROTOR_BUCKET.json.
struct TNetworkSetup
{
    QString model;
    QString emulation;
    QString rotor;
};

TNetworkSetup setupOfFileName(const QString& name)
{
    const QStringList parts = QFileInfo(name).completeBaseName().split(u'_');
    TNetworkSetup setup;
    setup.model = parts.value(0);
    const bool emulated = parts.value(1).startsWith(u'E');
    setup.emulation = emulated ? parts.value(1) : QString();
    setup.rotor = parts.value(emulated ? 2 : 1);
    return setup;
}

// False, with the reason on stderr, when the drives do not describe the setup.
bool networkProfileContent(const QJsonObject& drives, const QString& name, QByteArray& content)
{
    const TNetworkSetup setup = setupOfFileName(name);
    const QJsonObject model = drives["models"][setup.model].toObject();
    const QString setName = setup.emulation.isEmpty() ? model["profileSet"].toString()
                                                      : drives["emulations"][setup.emulation].toString();
    const QJsonObject profileSet = drives["profileSets"][setName].toObject();
    const QJsonObject rotor = drives["rotors"][setup.rotor].toObject();
    if (model.isEmpty() || profileSet.isEmpty() || rotor.isEmpty()) {
        std::fprintf(stderr, "make-speed-profiles: the drives do not describe %s\n", qPrintable(name));
        return false;
    }
    const double blendSpeed = drives["blendSpeed"].toDouble();
    const double topSpeed = model["topSpeed"].toDouble();
    const TDrive drive{rotor["accelerationRate"].toDouble(), rotor["torqueLimitSpeed"].toDouble()};
    const TDrive brake{rotor["brakingRate"].toDouble(), rotor["brakingTorqueLimitSpeed"].toDouble()};
    QJsonArray acceleration;
    QJsonArray deceleration;
    const QJsonArray starts = profileSet["acceleration"].toArray();
    const QJsonArray stops = profileSet["deceleration"].toArray();
    for (int profile = 0; profile < starts.size(); ++profile)
        acceleration.append(
            accelerationCurve(profile, starts[profile].toObject(), drive, blendSpeed, topSpeed));
    for (int profile = 0; profile < stops.size(); ++profile)
        deceleration.append(
            decelerationCurve(profile, stops[profile].toObject(), brake, blendSpeed, topSpeed));
    const QJsonObject file{{"generalSettings", drives["generalSettings"]},
                           {"acceleration", acceleration},
                           {"deceleration", deceleration}};
    content = QJsonDocument(file).toJson(QJsonDocument::Indented);
    return true;
}

bool writeNetworkProfiles(const QByteArray& catalogue, const QString& drivesFile, const QDir& folder)
{
    QByteArray text;
    if (!readText(drivesFile, text))
        return false;
    QJsonParseError error;
    const QJsonDocument drives = QJsonDocument::fromJson(text, &error);
    if (!drives.isObject()) {
        std::fprintf(stderr, "make-speed-profiles: %s: %s\n", qPrintable(drivesFile),
                     qPrintable(error.errorString()));
        return false;
    }
    for (const QString& name : profileFileNames(QString::fromUtf8(catalogue), QStringLiteral("json"))) {
        QByteArray content;
        if (!networkProfileContent(drives.object(), name, content) ||
            !writeFile(folder.filePath(name), content))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-speed-profiles CATALOGUE.sql DRIVES.json FOLDER\n");
        return 2;
    }
    QByteArray catalogue;
    if (!readText(QString::fromLocal8Bit(argv[1]), catalogue))
        return 1;
    const QDir folder(QString::fromLocal8Bit(argv[3]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make-speed-profiles: cannot create %s\n", argv[3]);
        return 1;
    }
    const QByteArray content = profileFileContent();
    for (const QString& name : profileFileNames(QString::fromUtf8(catalogue), QStringLiteral("prf"))) {
        if (!writeFile(folder.filePath(name), content))
            return 1;
    }
    return writeNetworkProfiles(catalogue, QString::fromLocal8Bit(argv[2]), folder) ? 0 : 1;
}
