/*
 * Runs the product management dialog. The constructor builds the product list, the identity
 * inputs, the command buttons, the set-value panel and the limits panel. On each showing, FormShow
 * creates the product editor and the set-value helper, starts the product manager's editing phase
 * and fills the list. The record list drives selection through the callbacks of listSteps, and
 * processEnteredProductData is the check that every change of record and every add has to pass.
 * The set-value panel shows one step of the edited copy at stepIndex. The nine limit sections are
 * chosen by hovering over and clicking the profile picture, and a faulty input blinks on
 * errorTimer. Apply commits the working copy; cancel and close discard it.
 */
#include "ui/management/ProductManagementWindow.h"

#include "data/ProductManagerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/AlignEdit.h"
#include "ui/main/BarcodeCreatorWindow.h"
#include "ui/main/DatabaseRefusalTexts.h"
#include "ui/main/DrawComboBox.h"
#include "ui/main/HelpViewerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/management/EditorCommit.h"
#include "ui/management/EditorControls.h"
#include "ui/management/EditorEntries.h"
#include "ui/management/ManagerErrorTextsClass.h"
#include "ui/management/RecordGridClass.h"
#include "ui/management/RecordHistoryClass.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>

namespace {

// Shown over the set-value panel when the set-up has no configuration; configureSetValuePanel puts
// a database refusal line in its place when the set-up could not be read.
const QString noDeviceType =
    QStringLiteral("Für die Eingabe der Sollwerte ist zunächst ein Zentrifugentyp festzulegen!");

// The dialog's fixed size; rightColumn and buttonWidth place the import and barcode-list buttons
// beside the grid.
constexpr int clientWidth = 716;
constexpr int clientHeight = 699;
constexpr int rightColumn = 600;
constexpr int buttonWidth = 108;

// Kept in Windows byte order, because ErrorTimerTimer compares it with baseColor's converted
// palette value.
constexpr TColor blinkColor = 0x5C85F1;
// At 500 ms per tick, six ticks stop the blinking after 3 s: ticks 1 to 5 toggle the colour and
// tick 6 restores it.
constexpr int blinkTicks = 6;
constexpr int blinkInterval = 500;
// Time after which a hover highlight on a section other than the active one is withdrawn.
constexpr int frameTimeout = 2000;

// The set-value panel: captions on the left, inputs beside them.
constexpr int captionLeft = 10;
// Captions start at captionLeft and inputs at inputLeft, so the two columns do not overlap (10 +
// 130 < 150).
constexpr int captionWidth = 130;
constexpr int inputLeft = 150;
constexpr int inputWidth = 90;

// Where each tolerance section lies on the profile picture (322 x 150).
constexpr std::array<QRect, 9> sectionAreas{{
    {110, 2, 120, 22},  // run-time deviation
    {2, 100, 55, 46},   // waiting time until the start
    {60, 30, 50, 100},  // speed while accelerating
    {110, 26, 120, 40}, // speed at set speed
    {230, 30, 40, 100}, // speed while braking
    {272, 100, 48, 46}, // waiting time until the lid opens
    {2, 40, 55, 55},    // temperature before the run
    {110, 70, 120, 60}, // temperature during the run
    {272, 40, 48, 55},  // temperature after the run
}};

// The run profile the tolerance sections are chosen on.
class TProfilePicture : public QWidget
{
public:
    // Mouse tracking makes moves without a pressed button reach mouseMoveEvent, which the hover
    // selection depends on.
    TProfilePicture(QWidget* parent, std::function<void(const QPoint&)> moved)
        : QWidget(parent), onMove(std::move(moved))
    {
        setMouseTracking(true);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, Qt::white);
        setPalette(colours);
    }

protected:
    // Draws the speed curve whose corners at x 60, 110, 230 and 270 match the edges of
    // sectionAreas, a dashed temperature line, and grey lines at the borders of the before-run and
    // after-run sections.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x30, 0x60, 0xA0), 2));
        QPainterPath speed;
        speed.moveTo(2, 130);
        speed.lineTo(60, 130);
        speed.lineTo(110, 30);
        speed.lineTo(230, 30);
        speed.lineTo(270, 130);
        speed.lineTo(320, 130);
        painter.drawPath(speed);
        painter.setPen(QPen(QColor(0xC0, 0x40, 0x40), 1, Qt::DashLine));
        painter.drawLine(2, 75, 320, 75);
        painter.setPen(Qt::gray);
        painter.drawLine(57, 2, 57, 146);
        painter.drawLine(271, 2, 271, 146);
    }
    // The position is in picture coordinates, the same coordinates as sectionFrames.
    void mouseMoveEvent(QMouseEvent* event) override { onMove(event->position().toPoint()); }

private:
    std::function<void(const QPoint&)> onMove;
};

TColor baseColor(QWidget* input)
{
    // Converted to a Windows colour value so it can be compared with blinkColor.
    return windowsColorValue(input->palette().color(QPalette::Base));
}

void setBaseColor(QWidget* input, const QColor& colour)
{
    QPalette colours = input->palette();
    colours.setColor(QPalette::Base, colour);
    input->setPalette(colours);
}

} // namespace

// Construction order matters: initializeLimitsSelector reads the highlight frames that
// createLimitsPanel makes.
TWndProductManagement::TWndProductManagement(QWidget* parent)
    : QDialog(parent, borderWithoutIcons), historyViewer(new TWndTextMessage(this))
{
    setObjectName(QStringLiteral("WndProductManagement"));
    setWindowTitle(QStringLiteral("Herstellungsvorgabenverwaltung"));
    setFont(formFont());
    setFixedSize(clientWidth, clientHeight);
    createListArea();
    createIdentityInputs();
    createCommandButtons();
    createSetValuePanel();
    createLimitsPanel();
    initializeLimitsSelector();
    frameTimer.setSingleShot(true);
    frameTimer.setInterval(frameTimeout);
    connect(&frameTimer, &QTimer::timeout, this, &TWndProductManagement::FrameTimeoutTimer);
    errorTimer.setInterval(blinkInterval);
    connect(&errorTimer, &QTimer::timeout, this, &TWndProductManagement::ErrorTimerTimer);
}

void TWndProductManagement::createListArea()
{
    // The three column widths (80 + 334 + 139) fill the grid.
    HGProductList = TRecordGrid::create(
        this, "HGProductList", {8, 8, 574, 165},
        {QStringLiteral("Barcode"), QStringLiteral("Beschreibung"), QStringLiteral("Zentrifuge")},
        {80, 334, 139});
    list.emplace(*HGProductList, listSteps(), TRecordList::TOptions{});
    // The click handler returns the record list's answer, so a change of row can be refused while
    // the current entry is not acceptable.
    list->takeClicks(*this, [this](int row) { return HGProductListSelectCell(row); });
    BtnProductImport = placedButton(this, "BtnProductImport", QStringLiteral("Importieren"),
                                    {rightColumn, 8, buttonWidth, 25});
    BtnProductListBarcode = placedButton(this, "BtnProductListBarcode", QStringLiteral("Barcodes"),
                                         {rightColumn, 38, buttonWidth, 25});
    connect(BtnProductImport, &QPushButton::clicked, this, &TWndProductManagement::BtnProductImportClick);
    connect(BtnProductListBarcode, &QPushButton::clicked, this,
            &TWndProductManagement::BtnProductListBarcodeClick);
}

void TWndProductManagement::createIdentityInputs()
{
    placedLabel(this, "LabBarcode", QStringLiteral("Barcode"), {8, 184, 80, 17});
    EdBarcode = placed(new QLineEdit(this), "EdBarcode", {90, 181, 130, 21});
    // 16 matches the length limit that takeIdentityInputs' messages name for barcode and screen
    // name.
    EdBarcode->setMaxLength(16);
    placedLabel(this, "LabScreenName", QStringLiteral("Bezeichnung"), {235, 184, 80, 17});
    EdScreenName = placed(new QLineEdit(this), "EdScreenName", {320, 181, 130, 21});
    EdScreenName->setMaxLength(16);
    placedLabel(this, "LabColor", QStringLiteral("Farbcode"), {465, 184, 60, 17});
    CbColor = placed(new TColorComboBoxEx(this), "CbColor", {530, 180, 178, 22});
    CbColor->clear();
    for (const TProductColor& colour : productColors)
        CbColor->addColor(colour.picker, QString::fromLatin1(colour.name));
    CbColor->setShowStyle(TShowStyle::ssColorAndText);
    CbColor->setColorValue(productColors.front().picker);
    placedLabel(this, "LabDescription", QStringLiteral("Beschreibung"), {8, 211, 80, 17});
    EdDescription = placed(new QLineEdit(this), "EdDescription", {90, 208, 618, 21});

    const std::array<std::pair<const char*, QString>, 4> captions{{{"CbCentrifuge", QStringLiteral("Zentrifuge")},
                                                                   {"CbEmulation", QStringLiteral("Emulation")},
                                                                   {"CbRotor", QStringLiteral("Rotor")},
                                                                   {"CbBucket", QStringLiteral("Becher")}}};
    // Lists are placed 178 px apart in the order of captions, so index 0 to 3 are centrifuge,
    // emulation, rotor and bucket.
    std::array<QComboBox*, 4> lists{};
    for (int i = 0; i < 4; ++i) {
        const int left = 8 + i * 178;
        placedLabel(this, "", captions[i].second, {left, 236, 170, 15});
        lists[i] = placed(new QComboBox(this), captions[i].first, {left, 252, 170, 22});
    }
    CbCentrifuge = lists[0];
    CbEmulation = lists[1];
    CbRotor = lists[2];
    CbBucket = lists[3];
    // activated fires only on a user's choice, so setCurrentIndex in showProductInformation and
    // fillList's refills do not start the change cascades.
    connect(CbCentrifuge, &QComboBox::activated, this, &TWndProductManagement::CbCentrifugeChange);
    connect(CbEmulation, &QComboBox::activated, this, &TWndProductManagement::CbEmulationChange);
    connect(CbRotor, &QComboBox::activated, this, &TWndProductManagement::CbRotorChange);
    connect(CbBucket, &QComboBox::activated, this, &TWndProductManagement::CbBucketChange);
}

void TWndProductManagement::createCommandButtons()
{
    const std::array<std::pair<const char*, QString>, 7> commands{{
        {"BtnProductNew", QStringLiteral("Neu anlegen")},
        {"BtnProductCopy", QStringLiteral("Kopieren")},
        {"BtnProductAdd", QStringLiteral("Hinzufügen")},
        {"BtnProductStop", QStringLiteral("Verwerfen")},
        {"BtnProductDelete", QStringLiteral("Löschen")},
        {"BtnProductHistory", QStringLiteral("Historie")},
        {"BtnSingleProductBarcode", QStringLiteral("Barcode")},
    }};
    std::array<QPushButton*, 7> buttons{};
    // Seven buttons 101 px apart on one row.
    for (int i = 0; i < 7; ++i)
        buttons[i] = placedButton(this, commands[i].first, commands[i].second, {8 + i * 101, 282, 96, 25});
    BtnProductNew = buttons[0];
    BtnProductCopy = buttons[1];
    BtnProductAdd = buttons[2];
    BtnProductStop = buttons[3];
    BtnProductDelete = buttons[4];
    BtnProductHistory = buttons[5];
    BtnSingleProductBarcode = buttons[6];
    connect(BtnProductNew, &QPushButton::clicked, this, &TWndProductManagement::BtnProductNewClick);
    connect(BtnProductCopy, &QPushButton::clicked, this, &TWndProductManagement::BtnProductCopyClick);
    connect(BtnProductAdd, &QPushButton::clicked, this, &TWndProductManagement::BtnProductAddClick);
    connect(BtnProductStop, &QPushButton::clicked, this, &TWndProductManagement::BtnProductStopClick);
    connect(BtnProductDelete, &QPushButton::clicked, this, &TWndProductManagement::BtnProductDeleteClick);
    connect(BtnProductHistory, &QPushButton::clicked, this, &TWndProductManagement::BtnProductHistoryClick);
    connect(BtnSingleProductBarcode, &QPushButton::clicked, this,
            &TWndProductManagement::BtnSingleProductBarcodeClick);

    BtnOnlineHelp = placedButton(this, "BtnOnlineHelp", QStringLiteral("Hilfe aufrufen"), {8, 666, 108, 25});
    BtnCancelOperation =
        placedButton(this, "BtnCancelOperation", QStringLiteral("Abbrechen"), {484, 666, 108, 25});
    BtnApplyChanges = placedButton(this, "BtnApplyChanges", QStringLiteral("Übernehmen"), {600, 666, 108, 25});
    connect(BtnOnlineHelp, &QPushButton::clicked, this, &TWndProductManagement::BtnOnlineHelpClick);
    connect(BtnCancelOperation, &QPushButton::clicked, this, &TWndProductManagement::BtnCancelOperationClick);
    connect(BtnApplyChanges, &QPushButton::clicked, this, &TWndProductManagement::BtnApplyChangesClick);
}

TAlignEdit* TWndProductManagement::addValueEdit(QWidget* parent, const char* name, int left, int top)
{
    // Every value input is right aligned and inputWidth wide.
    auto* edit = placed(new TAlignEdit(parent), name, {left, top, inputWidth, 21});
    edit->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

void TWndProductManagement::createSetValuePanel()
{
    auto* frame = placed(new QFrame(this), "PanSetValues", {8, 315, 350, 343});
    frame->setFrameShape(QFrame::StyledPanel);
    PanSetValues = frame;
    placedLabel(PanSetValues, "LabSetValues", QStringLiteral(" Sollwerte"), {2, 4, 200, 17})
        ->setFont(formFont(8, QFont::Bold));
    const auto row = [](int index) { return TSetValueRows::firstTop + index * TSetValueRows::rowDistance; };

    // Each caption shares its place with another widget (the slow start box, the speed and time
    // lists), and configureSetValuePanel or the list choice decides which one shows.
    LabAcceleration = placedLabel(PanSetValues, "LabAcceleration", QStringLiteral("Beschleunigung"),
                                  {captionLeft, row(0) + 2, captionWidth, 17});
    CbSlowStart = placed(new QCheckBox(QStringLiteral("Slow Start"), PanSetValues), "CbSlowStart",
                         {captionLeft, row(0) + 2, captionWidth, 17});
    EdAcceleration = addValueEdit(PanSetValues, "EdAcceleration", inputLeft, row(0));
    LabDeceleration = placedLabel(PanSetValues, "LabDeceleration", QStringLiteral("Bremskurve"),
                                  {captionLeft, row(1) + 2, captionWidth, 17});
    CbSlowStop = placed(new QCheckBox(QStringLiteral("Slow Stop"), PanSetValues), "CbSlowStop",
                        {captionLeft, row(1) + 2, captionWidth, 17});
    EdDeceleration = addValueEdit(PanSetValues, "EdDeceleration", inputLeft, row(1));
    CbSpeedSelect = placed(new QComboBox(PanSetValues), "CbSpeedSelect", {captionLeft, row(2), captionWidth, 22});
    CbSpeedSelect->addItems({QStringLiteral("Drehzahl"), QStringLiteral("RZB-Wert")});
    // The rpm and RCF edits lie on top of each other; showSpeedEdit shows one.
    EdSpeedRpm = addValueEdit(PanSetValues, "EdSpeedRpm", inputLeft, row(2));
    EdSpeedRcf = addValueEdit(PanSetValues, "EdSpeedRcf", inputLeft, row(2));
    CbTimeSelect = placed(new QComboBox(PanSetValues), "CbTimeSelect", {captionLeft, row(3), captionWidth, 22});
    CbTimeSelect->addItems({QStringLiteral("Laufzeit"), QStringLiteral("ACE-Wert")});
    // Run time and ACE value lie on top of each other as well; showTimeEdit picks one.
    EdRunTime = addValueEdit(PanSetValues, "EdRunTime", inputLeft, row(3));
    EdAceValue = addValueEdit(PanSetValues, "EdAceValue", inputLeft, row(3));
    LabTimerOption = placedLabel(PanSetValues, "LabTimerOption", QStringLiteral("Timer"),
                                 {captionLeft, row(4) + 2, captionWidth, 17});
    CbTimerOption = placed(new QComboBox(PanSetValues), "CbTimerOption", {inputLeft, row(4), inputWidth, 22});
    CbTimerOption->addItems({QStringLiteral("at start"), QStringLiteral("at speed")});
    LabDelay = placedLabel(PanSetValues, "LabDelay", QStringLiteral("Startverzögerung"),
                           {captionLeft, row(5) + 2, captionWidth, 17});
    EdDelay = addValueEdit(PanSetValues, "EdDelay", inputLeft, row(5));
    LabTemperature = placedLabel(PanSetValues, "LabTemperature", QStringLiteral("Temperatur"),
                                 {captionLeft, row(6) + 2, captionWidth, 17});
    EdTemperature = addValueEdit(PanSetValues, "EdTemperature", inputLeft, row(6));
    LabDeltaTemp = placedLabel(PanSetValues, "LabDeltaTemp", QStringLiteral("Delta-Temperatur"),
                               {captionLeft, row(7) + 2, captionWidth, 17});
    EdDeltaTemp = addValueEdit(PanSetValues, "EdDeltaTemp", inputLeft, row(7));
    CbBrakeOff = placed(new QCheckBox(QStringLiteral("Brake-Off"), PanSetValues), "CbBrakeOff",
                        {captionLeft, row(8) + 2, captionWidth, 17});
    EdBrakeOff = addValueEdit(PanSetValues, "EdBrakeOff", inputLeft, row(8));

    connect(CbSlowStart, &QCheckBox::clicked, this, &TWndProductManagement::CbSlowStartClick);
    connect(CbSlowStop, &QCheckBox::clicked, this, &TWndProductManagement::CbSlowStopClick);
    connect(CbBrakeOff, &QCheckBox::clicked, this, &TWndProductManagement::CbBrakeOffClick);
    connect(CbSpeedSelect, &QComboBox::activated, this, &TWndProductManagement::CbSpeedSelectChange);
    connect(CbTimeSelect, &QComboBox::activated, this, &TWndProductManagement::CbTimeSelectChange);
    // textEdited fires only on typing, not on setText, so showProductSettings does not run
    // EdSpeedInputKey.
    connect(EdSpeedRpm, &QLineEdit::textEdited, this, &TWndProductManagement::EdSpeedInputKey);
    connect(EdSpeedRcf, &QLineEdit::textEdited, this, &TWndProductManagement::EdSpeedInputKey);
    createStepPanels();

    // The overlay covers the panel below its heading; configureSetValuePanel shows it and raises
    // it when there is no configuration.
    PanNoSettingsAvailable = placed(new QFrame(PanSetValues), "PanNoSettingsAvailable", {2, 24, 346, 317});
    PanNoSettingsAvailable->setAutoFillBackground(true);
    LabNoSettings = placedLabel(PanNoSettingsAvailable, "LabNoSettings", noDeviceType, {20, 100, 306, 60});
    LabNoSettings->setWordWrap(true);
    LabNoSettings->setAlignment(Qt::AlignCenter);
}

void TWndProductManagement::createStepPanels()
{
    // Both step panels lie at the same place; configureSetValuePanel makes one of them visible.
    PanMeridaneSingleRun = placed(new QWidget(PanSetValues), "PanMeridaneSingleRun", {2, 305, 346, 34});
    BtnCreateSteprun = placedButton(PanMeridaneSingleRun, "BtnCreateSteprun", QStringLiteral("StepRun anlegen"),
                                    {inputLeft - 2, 4, 120, 25});
    PanMeridaneStepRun = placed(new QWidget(PanSetValues), "PanMeridaneStepRun", {2, 305, 346, 34});
    LabStepNumber = placedLabel(PanMeridaneStepRun, "LabStepNumber", QStringLiteral("1/1"), {8, 8, 60, 17});
    BtnPreviousStep = placedButton(PanMeridaneStepRun, "BtnPreviousStep", QStringLiteral("<"), {148, 4, 44, 25});
    BtnNextStep = placedButton(PanMeridaneStepRun, "BtnNextStep", QStringLiteral(">"), {196, 4, 44, 25});
    BtnAddStep = placedButton(PanMeridaneStepRun, "BtnAddStep", QStringLiteral("+"), {248, 4, 44, 25});
    BtnRemoveStep = placedButton(PanMeridaneStepRun, "BtnRemoveStep", QStringLiteral("-"), {296, 4, 44, 25});
    connect(BtnCreateSteprun, &QPushButton::clicked, this, &TWndProductManagement::BtnCreateSteprunClick);
    connect(BtnPreviousStep, &QPushButton::clicked, this, &TWndProductManagement::BtnPreviousStepClick);
    connect(BtnNextStep, &QPushButton::clicked, this, &TWndProductManagement::BtnNextStepClick);
    connect(BtnAddStep, &QPushButton::clicked, this, &TWndProductManagement::BtnAddStepClick);
    connect(BtnRemoveStep, &QPushButton::clicked, this, &TWndProductManagement::BtnRemoveStepClick);
}

void TWndProductManagement::createLimitSection(QWidget* parent, int section, const QString& header,
                                               const QString& unit, std::initializer_list<int> codes,
                                               bool withRelative)
{
    // A positive section gets its own panel below the picture, kept in PanSections[section-1];
    // section 0 draws straight into parent, as the ACE group does.
    QWidget* panel = parent;
    if (section > 0) {
        panel = placed(new QWidget(parent), "", {10, 185, 322, 150});
        panel->setObjectName(QStringLiteral("PanSection%1").arg(section));
        PanSections[std::size_t(section - 1)] = panel;
    }
    placedLabel(panel, "", header, {0, 0, 322, 17})->setFont(formFont(8, QFont::Bold));
    const QStringList captions{QStringLiteral("Positiv"), QStringLiteral("Negativ")};
    // With relative values the codes come in pairs, an absolute one and a percentage on one row,
    // so codes must hold an even count.
    const int perRow = withRelative ? 2 : 1;
    int top = 24;
    // Example {4,5,6,7}, relative: the row at 24 gets edits 4 and 5 under "Positiv", the row at 50
    // gets 6 and 7 under "Negativ". {16,17} without relative gives one edit per row, and {1} gets
    // no caption.
    for (auto code = codes.begin(); code != codes.end(); top += 26) {
        const int pair = int(code - codes.begin()) / perRow;
        if (codes.size() > std::size_t(perRow))
            placedLabel(panel, "", captions.value(pair), {8, top + 2, 70, 17});
        // Codes are 1-based limit numbers, and EdLimits[code-1] is the edit for that code, which
        // processEnteredProductLimits and showLimitsErrorInput rely on.
        TAlignEdit*& edit = EdLimits[std::size_t(*code - 1)];
        edit = addValueEdit(panel, "", 90, top);
        edit->setObjectName(QStringLiteral("EdLimit%1").arg(*code));
        placedLabel(panel, "", withRelative ? QStringLiteral("Upm +") : unit, {186, top + 2, 40, 17});
        ++code;
        if (withRelative) {
            TAlignEdit*& relative = EdLimits[std::size_t(*code - 1)];
            relative = placed(new TAlignEdit(panel), "", {226, top, 50, 21});
            relative->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            relative->setObjectName(QStringLiteral("EdLimit%1").arg(*code));
            placedLabel(panel, "", QStringLiteral("%"), {280, top + 2, 20, 17});
            ++code;
        }
    }
}

void TWndProductManagement::createLimitsPanel()
{
    auto* frame = placed(new QFrame(this), "PanLimits", {366, 315, 342, 343});
    frame->setFrameShape(QFrame::StyledPanel);
    placedLabel(frame, "LabLimits", QStringLiteral(" Toleranzgrenzen"), {2, 4, 200, 17})
        ->setFont(formFont(8, QFont::Bold));
    ImgProfileBack = placed(new TProfilePicture(frame, [this](const QPoint& p) { ImgProfileBackMouseMove(p); }),
                            "ImgProfileBack", {10, 27, 322, 150});
    // Each highlight covers its area in sectionAreas and starts hidden; the event filter turns
    // moves and clicks on it into SectionMouseMove and SectionClick.
    for (int i = 0; i < 9; ++i) {
        auto* highlight = new QFrame(ImgProfileBack);
        highlight->setObjectName(QStringLiteral("ImgSection%1").arg(i + 1));
        highlight->setGeometry(sectionAreas[std::size_t(i)]);
        highlight->setFrameShape(QFrame::Box);
        highlight->setStyleSheet(QStringLiteral("QFrame { border: 2px solid #E07020; }"));
        highlight->setMouseTracking(true);
        highlight->installEventFilter(this);
        highlight->hide();
        ImgSections[std::size_t(i)] = highlight;
    }
    // Together the sections create edits for codes 1 to 24, each once.
    createLimitSection(frame, 1, QStringLiteral(" Erlaubte Laufzeitabweichung"), QStringLiteral("s"), {16, 17},
                       false);
    // The ACE deviation group sits inside section 1's panel, below the two run-time rows.
    GbAceDeviation = placed(new QWidget(PanSections[0]), "GbAceDeviation", {0, 76, 322, 74});
    createLimitSection(GbAceDeviation, 0, QStringLiteral(" Erlaubte Abweichung des ACE Wertes"), QString(),
                       {23, 24}, false);
    createLimitSection(frame, 2, QStringLiteral(" Erlaubte Wartezeit bis zum Start"), QStringLiteral("min"), {1},
                       false);
    createLimitSection(frame, 3, QStringLiteral(" Erlaubte Drehzahlabweichung Beschleunigung"), QString(),
                       {4, 5, 6, 7}, true);
    createLimitSection(frame, 4, QStringLiteral(" Erlaubte Drehzahlabweichung bei Solldrehzahl"), QString(),
                       {8, 9, 10, 11}, true);
    createLimitSection(frame, 5, QStringLiteral(" Erlaubte Drehzahlabweichung Bremsphase"), QString(),
                       {12, 13, 14, 15}, true);
    createLimitSection(frame, 6, QStringLiteral(" Erlaubte Wartezeit bis zum Öffnen des Deckels"),
                       QStringLiteral("min"), {20}, false);
    createLimitSection(frame, 7, QStringLiteral(" Erlaubte Temperaturabweichung vor Lauf"), QStringLiteral("°C"),
                       {2, 3}, false);
    createLimitSection(frame, 8, QStringLiteral(" Erlaubte Temperaturabweichung im Lauf"), QStringLiteral("°C"),
                       {18, 19}, false);
    createLimitSection(frame, 9, QStringLiteral(" Erlaubte Temperaturabweichung nach Lauf"),
                       QStringLiteral("°C"), {21, 22}, false);
    // All section panels start hidden; activateLimitsSection shows one at a time.
    for (QWidget* panel : PanSections)
        panel->hide();
}

int TWndProductManagement::execute()
{
    return showModal(*this);
}

void TWndProductManagement::showEvent(QShowEvent* event)
{
    // FormShow runs on every showing, after the base class has handled the event.
    QDialog::showEvent(event);
    FormShow();
}

bool TWndProductManagement::eventFilter(QObject* watched, QEvent* event)
{
    // Only the nine highlight frames are handled; the event still goes on to the base filter, so
    // it is not consumed.
    const auto section = std::find(ImgSections.begin(), ImgSections.end(), watched);
    if (section != ImgSections.end()) {
        if (event->type() == QEvent::MouseMove)
            SectionMouseMove();
        else if (event->type() == QEvent::MouseButtonRelease)
            SectionClick(int(section - ImgSections.begin()) + 1);
    }
    return QDialog::eventFilter(watched, event);
}

void TWndProductManagement::userActivity()
{
    // Called first by the user's handlers, so any action in the dialog postpones the automatic
    // log-off.
    UserManager->resetAutoLogOffDeadline();
}

void TWndProductManagement::fillDeviceTypeList()
{
    // The centrifuge list is filled once per dialog object: fieldbus types first, then network
    // types, each group sorted.
    if (deviceTypesFilled)
        return;
    QStringList fieldbus;
    QStringList network;
    SetupManager->getFieldbusDeviceTypeNames(fieldbus);
    SetupManager->getNetworkDeviceTypeNames(network);
    fieldbus.sort();
    network.sort();
    // Blocked so the refill does not emit signals of the list.
    const QSignalBlocker quiet(CbCentrifuge);
    CbCentrifuge->clear();
    CbCentrifuge->addItems(fieldbus + network);
    deviceTypesFilled = true;
}

void TWndProductManagement::FormShow()
{
    fillDeviceTypeList();
    // Editor and set-value helper are made anew on each showing, dropping those of an earlier
    // showing.
    editor.emplace(*ProductManager, *SetupManager);
    setValues.emplace(*SetupManager);
    // The editing phase has to start before the list reads the working copy's lines.
    ProductManager->startEditing();
    list->reset();
    resetLimitsSelector(false);
    showProductManagersEditorList();
    // Centres the dialog on the screen it is on.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// --- The list ---

TRecordList::TSteps TWndProductManagement::listSteps()
{
    // The record list works only through these callbacks: parse a line, check and store the shown
    // entry, read the lines, and show an empty or filled list.
    return {
        .idOf = [](const QString& line) { return TProductEditor::parseEditListLine(line).id; },
        .cellsOf =
            [](const QString& line) {
                const TProductListLine product = TProductEditor::parseEditListLine(line);
                return QStringList{product.barcode, product.description, product.deviceType};
            },
        .checkEntry = [this] { return processEnteredProductData(); },
        .store =
            [this](bool adding) {
                TProductInformation& product = editor->editedCopy();
                if (adding ? ProductManager->addEditProduct(product)
                           : ProductManager->updateEditProduct(product))
                    return true;
                processProductManagerError();
                return false;
            },
        .editedId = [this] { return editor->editedCopy().ID; },
        .readLines =
            [] {
                QStringList lines;
                ProductManager->getEditListLines(lines);
                return lines;
            },
        .showEmpty =
            [this] {
                // An empty list clears both copies so the inputs show nothing.
                editor->clear();
                showProductInformation();
                setScreenForEmptyList();
            },
        .showFilled = [this] { setScreenForNormalOperation(); },
        .loadSelected =
            [this] {
                setProductDataFromSelection();
                showProductInformation();
            },
    };
}

void TWndProductManagement::showProductManagersEditorList(qint64 keepId)
{
    // keepId is passed on to the record list's show.
    list->show(keepId);
}

void TWndProductManagement::HGProductListChangeCellAttributes()
{
    list->paint();
}

bool TWndProductManagement::HGProductListSelectCell(int row)
{
    return list->selectRow(row);
}

void TWndProductManagement::setProductDataFromSelection()
{
    // The result is not checked; a failed load leaves both copies cleared, and the inputs show an
    // empty product.
    editor->loadProduct(list->selectedId());
}

void TWndProductManagement::setSelectionForNewProduct(const QString& barcode)
{
    // After an add the list has been reread, so the new product is found by its barcode: the last
    // row with it, or row 0.
    list->selected = TProductEditor::rowOfBarcode(list->lines, barcode);
    list->highlighted = true;
    list->newMode = false;
    setProductDataFromSelection();
    showProductInformation();
    HGProductListChangeCellAttributes();
}

void TWndProductManagement::processProductManagerError()
{
    TProgramErrorObject error;
    // Only the first recorded error is shown.
    ProgramErrorHandler->getFirstError(error);
    showError(productManagerErrorText(error));
}

// --- The displayed product ---

TProductIdentityInputs TWndProductManagement::identityInputs() const
{
    TProductIdentityInputs inputs;
    inputs.description = EdDescription->text();
    inputs.barcode = EdBarcode->text();
    inputs.screenName = EdScreenName->text();
    inputs.color = CbColor->colorValue();
    inputs.deviceType = CbCentrifuge->currentText();
    inputs.emulation = CbEmulation->currentText();
    inputs.rotor = CbRotor->currentText();
    inputs.bucket = CbBucket->currentText();
    return inputs;
}

TEnteredData TWndProductManagement::processEnteredProductData()
{
    // The steps run in this order and stop at the first failure: identity inputs, set-up read,
    // shown step's settings, limits, all steps' settings, step run, and last the comparison with
    // the stored copy.
    if (!editor->takeIdentityInputs(identityInputs()))
        return TEnteredData::Invalid;
    // The set-value helper must know the set-up before the settings are checked against it.
    setValues->setSetup(editor->editedCopy().getSetup());
    if (!setValues->isSetupRead()) {
        tellCatalogueRefused(setValues->isSetupRefusedByLock());
        return TEnteredData::Invalid;
    }
    if (!processEnteredProductSettings() || !processEnteredProductLimits() || !productSettingsAreValid() ||
        !productStepRunDataIsValid())
        return TEnteredData::Invalid;
    return editor->compareWithStored();
}

void TWndProductManagement::fillList(QComboBox* list, const QStringList& names)
{
    // The refill does not emit the list's signals.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(names);
}

void TWndProductManagement::setNewDropDownListState(QComboBox* list)
{
    // An empty list is disabled with index -1, so its text is empty and setupOf leaves that id
    // unset.
    const bool filled = list->count() > 0;
    enableInput(list, filled);
    list->setCurrentIndex(filled ? 0 : -1);
}

void TWndProductManagement::setNewColorListState()
{
    // Colours are for network centrifuges only.
    if (SetupManager->isFieldbusDeviceType(CbCentrifuge->currentText())) {
        CbColor->setColorValue(productColors.front().picker);
        enableInput(CbColor, false);
    } else {
        enableInput(CbColor, true);
    }
}

void TWndProductManagement::showProductInformation()
{
    const TProductInformation& product = editor->editedCopy();
    const TSetupInformation& setup = product.getSetup();
    EdDescription->setText(product.DESCRIPTION);
    EdBarcode->setText(product.BARCODE);
    EdScreenName->setText(product.SCREEN_NAME);
    {
        // Blocked so choosing the stored device type does not run the cascade of
        // CbCentrifugeChange.
        const QSignalBlocker quiet(CbCentrifuge);
        CbCentrifuge->setCurrentIndex(CbCentrifuge->findText(SetupManager->getDeviceTypeName(setup.DEVICETYPE_ID)));
    }
    QStringList names;
    SetupManager->getEmulationTypeNames(names, setup.DEVICETYPE_ID);
    fillList(CbEmulation, names);
    setNewDropDownListState(CbEmulation);
    // With id 0 the list keeps its first entry, which setNewDropDownListState chose.
    if (setup.EMULATIONTYPE_ID != 0)
        CbEmulation->setCurrentIndex(CbEmulation->findText(SetupManager->getEmulationTypeName(setup.EMULATIONTYPE_ID)));
    SetupManager->getRotorTypeNames(names, setup.DEVICETYPE_ID);
    fillList(CbRotor, names);
    setNewDropDownListState(CbRotor);
    // The rotor is always set; findText gives -1, so no entry, when the name is missing.
    CbRotor->setCurrentIndex(CbRotor->findText(SetupManager->getRotorTypeName(setup.ROTORTYPE_ID)));
    SetupManager->getBucketTypeNames(names, setup.ROTORTYPE_ID);
    fillList(CbBucket, names);
    setNewDropDownListState(CbBucket);
    if (setup.BUCKETTYPE_ID != 0)
        CbBucket->setCurrentIndex(CbBucket->findText(SetupManager->getBucketTypeName(setup.BUCKETTYPE_ID)));
    // A colour the list does not have leaves the entry it showed.
    CbColor->setColorValue(TProductEditor::pickerColorOf(product.COLOR_CODE));
    setNewColorListState();
    setValues->setSetup(setup);
    // Each product starts at its first step; refreshShownStep then clamps and shows it.
    stepIndex = 0;
    configureSetValuePanel();
    refreshShownStep();
    showProductLimits();
}

QString TWndProductManagement::buildNameOfDisplayedProduct() const
{
    // Built from the current inputs, not from the stored copy.
    return TProductEditor::displayName(EdBarcode->text(), EdDescription->text());
}

// --- Set-up lists ---

void TWndProductManagement::takeChosenSetup()
{
    // When the catalogue cannot answer, the edited set-up and the set-value helper stay as they
    // were.
    const std::optional<TSetupInformation> read = editor->setupOf(identityInputs());
    if (!read)
        return;
    const TSetupInformation& chosen = *read;
    TSetupInformation& setup = editor->editedCopy().getSetup();
    setup.DEVICETYPE_ID = chosen.DEVICETYPE_ID;
    setup.EMULATIONTYPE_ID = chosen.EMULATIONTYPE_ID;
    setup.ROTORTYPE_ID = chosen.ROTORTYPE_ID;
    setup.BUCKETTYPE_ID = chosen.BUCKETTYPE_ID;
    setValues->setSetup(setup);
}

void TWndProductManagement::adjustProductSetValues()
{
    takeChosenSetup();
    // When adjusting the set values returns true, the shown step goes back to the first.
    if (setValues->adjustProductSetValues(editor->editedCopy()))
        stepIndex = 0;
}

void TWndProductManagement::CbCentrifugeChange()
{
    userActivity();
    // The colour list is checked before the lists are refilled, as the centrifuge choice alone
    // decides it.
    setNewColorListState();
    const qint64 deviceType = SetupManager->getDeviceTypeId(CbCentrifuge->currentText());
    QStringList names;
    SetupManager->getEmulationTypeNames(names, deviceType);
    fillList(CbEmulation, names);
    setNewDropDownListState(CbEmulation);
    SetupManager->getRotorTypeNames(names, deviceType);
    fillList(CbRotor, names);
    setNewDropDownListState(CbRotor);
    // Buckets depend on the rotor, which here is the first entry of the refilled rotor list.
    SetupManager->getBucketTypeNames(names, SetupManager->getRotorTypeId(CbRotor->currentText()));
    fillList(CbBucket, names);
    setNewDropDownListState(CbBucket);
    // The new set-up is read only after all four lists show their new entries.
    adjustProductSetValues();
    configureSetValuePanel();
    refreshShownStep();
}

void TWndProductManagement::CbEmulationChange()
{
    userActivity();
    adjustProductSetValues();
    configureSetValuePanel();
    refreshShownStep();
}

void TWndProductManagement::CbRotorChange()
{
    userActivity();
    QStringList names;
    // A rotor change refills only the buckets and keeps the panel's configuration.
    SetupManager->getBucketTypeNames(names, SetupManager->getRotorTypeId(CbRotor->currentText()));
    fillList(CbBucket, names);
    setNewDropDownListState(CbBucket);
    adjustProductSetValues();
    refreshShownStep();
}

void TWndProductManagement::CbBucketChange()
{
    userActivity();
    adjustProductSetValues();
    refreshShownStep();
}

// --- Screen states ---

void TWndProductManagement::setScreen(bool grid, std::optional<bool> inputs, bool listCommands, bool newCommand,
                                      bool importCommand, bool adding)
{
    // Grid, inputs, list commands, New, Import, Add/Stop. std::nullopt for inputs leaves their
    // enabled state as it is, which the copied dataset uses. EdLimits[15] and [16] are the
    // run-time deviation edits of codes 16 and 17.
    HGProductList->setEnabled(grid);
    if (inputs) {
        for (QWidget* input : std::initializer_list<QWidget*>{EdDescription, EdBarcode, EdScreenName,
                                                              CbCentrifuge, CbRotor, EdLimits[15], EdLimits[16]})
            enableInput(input, *inputs);
        // Emulation and bucket lists are enabled only when they have entries.
        enableInput(CbEmulation, *inputs && CbEmulation->count() > 0);
        enableInput(CbBucket, *inputs && CbBucket->count() > 0);
        if (*inputs) {
            setNewColorListState();
        } else {
            // A disabled screen also resets the colour to the first entry.
            CbColor->setColorValue(CbColor->itemColor(0));
            enableInput(CbColor, false);
        }
    }
    for (QPushButton* button :
         {BtnProductListBarcode, BtnProductCopy, BtnProductDelete, BtnProductHistory, BtnSingleProductBarcode})
        button->setEnabled(listCommands);
    BtnProductNew->setEnabled(newCommand);
    BtnProductImport->setEnabled(importCommand);
    BtnProductAdd->setEnabled(adding);
    BtnProductStop->setEnabled(adding);
    // The limits selector locks only when neither grid nor adding is enabled, that is for the
    // empty list.
    resetLimitsSelector(!grid && !adding);
}

void TWndProductManagement::setScreenForNewDataset()
{
    setScreen(false, true, false, false, false, true);
}

void TWndProductManagement::setScreenForCopiedDataset()
{
    setScreen(false, std::nullopt, false, false, false, true);
}

void TWndProductManagement::setScreenForEmptyList()
{
    setScreen(false, false, false, true, true, false);
}

void TWndProductManagement::setScreenForNormalOperation()
{
    setScreen(true, true, true, true, false, false);
}

// --- Commands ---

void TWndProductManagement::beginNewMode()
{
    // The record list enters new mode before the edited copy is shown.
    list->beginNewMode();
    showProductInformation();
}

void TWndProductManagement::BtnProductNewClick()
{
    userActivity();
    // The current record must be left first; a refused entry keeps it, and nothing new is
    // prepared.
    if (!list->leaveRecord(false))
        return;
    editor->prepareNewProduct();
    setScreenForNewDataset();
    beginNewMode();
    EdDescription->setFocus();
}

void TWndProductManagement::BtnProductCopyClick()
{
    userActivity();
    if (!list->leaveRecord(false))
        return;
    editor->prepareCopiedProduct();
    setScreenForCopiedDataset();
    beginNewMode();
    // The copy keeps the shown barcode, so the barcode input gets the focus.
    EdBarcode->setFocus();
}

void TWndProductManagement::BtnProductAddClick()
{
    userActivity();
    // Unchanged and Invalid both stop here; only a changed entry is added.
    if (processEnteredProductData() != TEnteredData::Changed)
        return;
    TProductInformation& product = editor->editedCopy();
    if (!ProductManager->addEditProduct(product)) {
        processProductManagerError();
        return;
    }
    // The barcode is kept before the list is reread, since it finds the new row.
    const QString barcode = product.BARCODE;
    list->newMode = false;
    list->highlighted = false;
    showProductManagersEditorList();
    setSelectionForNewProduct(barcode);
}

void TWndProductManagement::BtnProductStopClick()
{
    userActivity();
    // Ending new mode and rereading the list shows the selected product again.
    list->endNewMode();
    showProductManagersEditorList();
}

void TWndProductManagement::BtnProductDeleteClick()
{
    userActivity();
    // The question names the product by barcode and description as the inputs show them.
    const QString question =
        messageLines({QStringLiteral("Soll der angezeigte Datensatz der Herstellungsvorschrift"), QString(),
                      buildNameOfDisplayedProduct(), QString(),
                      QStringLiteral("wirklich aus der Datenbank gelöscht werden?")});
    if (askConfirmation(question) != TMessageAnswer::Yes)
        return;
    ProductManager->deleteEditProduct(editor->editedCopy());
    showProductManagersEditorList();
}

void TWndProductManagement::BtnProductImportClick()
{
    userActivity();
    openDialog.request.defaultExt = QStringLiteral("PAR");
    // Pairs of a description and a pattern, separated by "|".
    openDialog.request.filter = QStringLiteral("Herstellungsvorschriften (*.par)|*.par|Alle Dateien (*.*)|*.*");
    if (!openDialog.execute(this))
        return;
    // The first error is fetched before the list is reread.
    const bool imported = ProductManager->importProductFile(openDialog.fileName);
    TProgramErrorObject error;
    ProgramErrorHandler->getFirstError(error);
    // What was read before a fault stays in the working copy: the list shows it.
    showProductManagersEditorList();
    if (!imported)
        showError(productImportErrorText(error, openDialog.fileName));
}

void TWndProductManagement::showBarcodes(const QStringList& codes, const QStringList& labels)
{
    // The barcode window is modal and lives only for this call.
    TWndBarcode labelWindow(this);
    labelWindow.setCodes(codes, labels);
    labelWindow.execute();
}

void TWndProductManagement::BtnProductListBarcodeClick()
{
    userActivity();
    // The current record is left first; nothing is shown when no product has a barcode.
    if (!list->leaveRecord(false))
        return;
    QStringList codes;
    QStringList labels;
    TProductEditor::buildBarcodeLists(list->lines, codes, labels);
    if (!codes.isEmpty())
        showBarcodes(codes, labels);
}

void TWndProductManagement::BtnSingleProductBarcodeClick()
{
    userActivity();
    // Uses the shown inputs, so an unsaved barcode can be printed too.
    if (!EdBarcode->text().isEmpty())
        showBarcodes({EdBarcode->text()}, {EdDescription->text()});
}

void TWndProductManagement::BtnProductHistoryClick()
{
    userActivity();
    // The history belongs to the stored copy; with TIME_CREATED 0 no read is made and the history
    // shows no versions and no name.
    const TProductInformation& product = editor->storedCopy();
    TProductsDataArray versions;
    // A product added in this phase has a temporary id, which may be that of another
    // product's old row: it has no history yet.
    if (product.TIME_CREATED != 0 &&
        !readRecordHistory([&] { return ProductManager->getProductHistory(product, versions); },
                           [this] { processProductManagerError(); }))
        return;
    const TRecordHistory history(*UserManager, RegistryHandler->getFormatDate(), RegistryHandler->getFormatTime());
    const QString name = versions.empty() ? QString() : versions.front()->BARCODE;
    showRecordHistory(*historyViewer, history.buildLines(name, TRecordHistory::versionsOf(versions)));
}

void TWndProductManagement::BtnOnlineHelpClick()
{
    userActivity();
    showHelpTopic(QStringLiteral("QXProductManagement.htm"));
}

void TWndProductManagement::BtnCancelOperationClick()
{
    userActivity();
    reject();
}

// Also runs on Escape and window close, so each way out without applying discards the editing
// phase.
void TWndProductManagement::reject()
{
    ProductManager->cancelEditing();
    historyViewer->hide();
    errorTimer.stop();
    QDialog::reject();
}

void TWndProductManagement::BtnApplyChangesClick()
{
    userActivity();
    // The current record is left first; whether a new product is pending is passed on.
    if (!list->leaveRecord(list->newMode))
        return;
    // When the commit does not end the editing phase, the dialog stays open and the list is shown
    // again.
    if (!commitAndSayWhetherToClose([] { return ProductManager->commitEditing(); },
                                    [] { return ProductManager->isEditing(); })) {
        list->showAfterRefusedCommit();
        return;
    }
    historyViewer->hide();
    errorTimer.stop();
    accept();
}

// --- The set-value panel ---

void TWndProductManagement::configureSetValuePanel()
{
    // The step count decides the panel rows, for example whether the step run panel shows.
    const int count = editor->editedCopy().getSettingsCount();
    const TSetValueRows rows = setValues->configureSetValuePanel(count);
    PanNoSettingsAvailable->setVisible(!setValues->hasConfiguration());
    // A configuration the database did not give is no sign that the type has none.
    LabNoSettings->setText(setValues->isSetupRead() ? noDeviceType
                                                    : databaseRefusalLine(setValues->isSetupRefusedByLock()));
    CbSlowStart->setVisible(rows.slowStartBox);
    LabAcceleration->setVisible(!rows.slowStartBox);
    CbSlowStop->setVisible(rows.slowStopBox);
    LabDeceleration->setVisible(!rows.slowStopBox);
    enableInput(CbTimeSelect, rows.timeListEnabled);
    // Hidden rows are not moved; shown captions sit 2 px below their input, as when they were
    // created.
    const auto place = [](QWidget* caption, QWidget* input, bool shown, int top) {
        caption->setVisible(shown);
        input->setVisible(shown);
        if (!shown)
            return;
        caption->move(caption->x(), top + 2);
        input->move(input->x(), top);
    };
    place(LabTimerOption, CbTimerOption, rows.timerOptionVisible, rows.timerOptionTop);
    enableInput(CbTimerOption, rows.timerOptionVisible);
    place(LabDelay, EdDelay, rows.delayVisible, rows.delayTop);
    place(LabTemperature, EdTemperature, true, rows.temperatureTop);
    place(LabDeltaTemp, EdDeltaTemp, rows.deltaVisible, rows.deltaTop);
    place(CbBrakeOff, EdBrakeOff, rows.brakeOffVisible, rows.brakeOffTop);
    PanMeridaneSingleRun->setVisible(rows.singleRunPanel);
    PanMeridaneStepRun->setVisible(rows.stepRunPanel);
    // Raised last so the overlay stays above the rows it covers.
    PanNoSettingsAvailable->raise();
}

void TWndProductManagement::showSpeedEdit()
{
    // Index 1 is the RZB entry.
    const bool rcf = CbSpeedSelect->currentIndex() == 1;
    EdSpeedRcf->setVisible(rcf);
    EdSpeedRpm->setVisible(!rcf);
}

void TWndProductManagement::showTimeEdit()
{
    // The ACE input shows only when the configuration has ACE timing as well; otherwise the run
    // time shows even with index 1 chosen.
    const bool ace = CbTimeSelect->currentIndex() == 1 && setValues->configuration().hasAceTiming();
    EdAceValue->setVisible(ace);
    EdRunTime->setVisible(!ace);
}

void TWndProductManagement::showProductSettings()
{
    const TProductInformation& product = editor->editedCopy();
    const TSetValueInputs shown = TProductSetValues::showProductSettings(*product.getSettings(stepIndex));
    // For example stepIndex 1 of 5 steps reads "2/5".
    LabStepNumber->setText(QStringLiteral("%1/%2").arg(stepIndex + 1).arg(product.getSettingsCount()));
    EdAcceleration->setText(shown.acceleration);
    EdDeceleration->setText(shown.deceleration);
    EdSpeedRpm->setText(shown.speedRpm);
    EdSpeedRcf->setText(shown.speedRcf);
    EdDelay->setText(shown.delay);
    EdTemperature->setText(shown.temperature);
    EdDeltaTemp->setText(shown.deltaTemp);
    EdBrakeOff->setText(shown.brakeOffSpeed);
    EdRunTime->setText(shown.runTime);
    EdAceValue->setText(shown.aceValue);
    CbSlowStart->setChecked(shown.slowStart);
    CbSlowStop->setChecked(shown.slowStop);
    CbBrakeOff->setChecked(shown.brakeOff);
    CbSpeedSelect->setCurrentIndex(shown.rcfChosen ? 1 : 0);
    CbTimeSelect->setCurrentIndex(shown.aceChosen ? 1 : 0);
    CbTimerOption->setCurrentIndex(shown.atSpeed ? 1 : 0);
    showSpeedEdit();
    showTimeEdit();
    // The ACE deviation group follows the first step's ACE flag, whichever step is shown.
    GbAceDeviation->setVisible(product.getSettings(0)->isAceValueActive());
}

void TWndProductManagement::adjustSetValuePanel()
{
    const TStepPanelState state = setValues->adjustSetValuePanel(editor->editedCopy(), stepIndex);
    const auto apply = [](const TStepPanelState::TInput& input, std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets) {
            // A cleared input loses its text or check mark before being enabled or disabled.
            if (input.cleared) {
                if (auto* edit = qobject_cast<QLineEdit*>(widget))
                    edit->clear();
                else if (auto* box = qobject_cast<QCheckBox*>(widget))
                    box->setChecked(false);
            }
            enableInput(widget, input.enabled);
        }
    };
    apply(state.slowStart, {CbSlowStart});
    apply(state.acceleration, {EdAcceleration});
    apply(state.slowStop, {CbSlowStop});
    apply(state.deceleration, {EdDeceleration});
    apply(state.speedList, {CbSpeedSelect});
    apply(state.speedEdits, {EdSpeedRpm, EdSpeedRcf});
    apply(state.timeList, {CbTimeSelect});
    apply(state.timeEdits, {EdRunTime, EdAceValue});
    apply(state.timerOption, {CbTimerOption});
    apply(state.temperature, {EdTemperature});
    // Can only hide: a row that configureSetValuePanel hid stays hidden.
    CbBrakeOff->setVisible(state.brakeOffVisible && !CbBrakeOff->isHidden());
    EdBrakeOff->setVisible(state.brakeOffVisible && !EdBrakeOff->isHidden());
    // The brake-off speed is editable only while its box is checked.
    enableInput(EdBrakeOff, CbBrakeOff->isChecked());
    BtnAddStep->setEnabled(state.add);
    BtnRemoveStep->setEnabled(state.remove);
    BtnNextStep->setEnabled(state.next);
    BtnPreviousStep->setEnabled(state.previous);
}

void TWndProductManagement::refreshShownStep()
{
    // Keeps the index inside the step count after adding, removing or changing the set-up.
    stepIndex = std::clamp(stepIndex, 0, editor->editedCopy().getSettingsCount() - 1);
    configureSetValuePanel();
    showProductSettings();
    // The panel is adjusted after the values are shown, so its enabled states apply to them.
    adjustSetValuePanel();
}

TSetValueInputs TWndProductManagement::enteredSettings() const
{
    TSetValueInputs inputs;
    inputs.slowStart = CbSlowStart->isChecked();
    inputs.acceleration = EdAcceleration->text();
    inputs.slowStop = CbSlowStop->isChecked();
    inputs.deceleration = EdDeceleration->text();
    inputs.rcfChosen = CbSpeedSelect->currentIndex() == 1;
    inputs.speedRpm = EdSpeedRpm->text();
    inputs.speedRcf = EdSpeedRcf->text();
    inputs.aceChosen = CbTimeSelect->currentIndex() == 1;
    inputs.runTime = EdRunTime->text();
    inputs.aceValue = EdAceValue->text();
    inputs.atSpeed = CbTimerOption->currentIndex() == 1;
    inputs.delay = EdDelay->text();
    inputs.temperature = EdTemperature->text();
    inputs.deltaTemp = EdDeltaTemp->text();
    inputs.brakeOff = CbBrakeOff->isChecked();
    inputs.brakeOffSpeed = EdBrakeOff->text();
    return inputs;
}

bool TWndProductManagement::processEnteredProductSettings()
{
    const int code = setValues->processEnteredProductSettings(editor->editedCopy(), stepIndex, enteredSettings());
    // svcNone means no fault; any other code names the input to blink.
    if (code == svcNone)
        return true;
    showSettingsErrorInput(code);
    return false;
}

bool TWndProductManagement::productSettingsAreValid()
{
    const TSetValueFault fault = setValues->productSettingsAreValid(editor->editedCopy());
    if (fault.code == svcNone)
        return true;
    // The faulty value is shown in its step.
    if (fault.step != stepIndex) {
        stepIndex = fault.step;
        refreshShownStep();
    }
    showSettingsErrorInput(fault.code);
    return false;
}

bool TWndProductManagement::productStepRunDataIsValid()
{
    if (TProductSetValues::productStepRunDataIsValid(editor->editedCopy()))
        return true;
    showError(messageLines({QStringLiteral("Für einen StepRun müssen mindestens drei Schritte definiert"),
                            QStringLiteral("werden. Der letzte Schritt ist dabei die finale Bremsphase."),
                            QStringLiteral("Die maximale Anzahl an Schritten beträgt 30.")}));
    return false;
}

bool TWndProductManagement::readShownStep()
{
    // Used before every step move, so typed values enter the copy and a faulty step cannot be
    // left.
    return processEnteredProductSettings() && productSettingsAreValid();
}

void TWndProductManagement::showSettingsErrorInput(int code)
{
    showError(messageLines({QStringLiteral("Bei der Überprüfung der eingegebenen Sollwerte wurde ein"),
                            QStringLiteral("Fehler festgestellt. Die fehlerhafte Eingabe wird nach dem"),
                            QStringLiteral("Schließen dieses Dialogs angezeigt.")}));
    const std::array<QWidget*, 13> inputs{nullptr,     EdAcceleration, EdDeceleration, EdSpeedRpm, EdSpeedRcf,
                                          EdRunTime,   EdAceValue,     EdTemperature,  EdDelay,    EdDeltaTemp,
                                          nullptr,     nullptr,        EdBrakeOff};
    // The code indexes inputs: 3 blinks EdSpeedRpm, while 0, 10, 11 and codes from 13 up blink
    // nothing.
    if (code > 0 && code < int(inputs.size()) && inputs[std::size_t(code)])
        blink(inputs[std::size_t(code)]);
}

bool TWndProductManagement::processEnteredProductLimits()
{
    QStringList texts;
    for (const TAlignEdit* edit : EdLimits)
        texts << edit->text();
    // The texts follow EdLimits' order, so text i belongs to limit code i+1; 0 means no fault.
    const int code = TProductSetValues::processEnteredProductLimits(texts, editor->editedCopy().getLimits());
    if (code == 0)
        return true;
    showLimitsErrorInput(code);
    return false;
}

void TWndProductManagement::showLimitsErrorInput(int code)
{
    showError(
        messageLines({QStringLiteral("Bei der Überprüfung der eingegebenen Grenzwerte wurde ein Fehler festgestellt."),
                      QStringLiteral("Die fehlerhafte Eingabe wird nach dem Schließen dieses Dialogs angezeigt.")}));
    // The section holding the faulty limit is shown before its edit EdLimits[code-1] blinks.
    activateLimitsSection(TProductSetValues::limitsSectionOf(code));
    blink(EdLimits[std::size_t(code - 1)]);
}

void TWndProductManagement::showProductLimits()
{
    const QStringList texts = TProductSetValues::showProductLimits(editor->editedCopy().getLimits());
    for (int i = 0; i < TProductSetValues::limitCount; ++i)
        EdLimits[std::size_t(i)]->setText(texts.value(i));
}

void TWndProductManagement::blink(QWidget* edit)
{
    // An edit still blinking from an earlier fault gets its normal colour back.
    if (blinkingEdit && blinkingEdit != edit)
        setBaseColor(blinkingEdit, QApplication::palette().color(QPalette::Base));
    blinkingEdit = edit;
    // Restarting the tick count gives the new edit the full six ticks.
    errorTicks = 0;
    errorTimer.start();
}

void TWndProductManagement::ErrorTimerTimer()
{
    if (!blinkingEdit) {
        errorTimer.stop();
        return;
    }
    ++errorTicks;
    const QColor window = QApplication::palette().color(QPalette::Base);
    // Ticks 1 to 5 toggle the colour; tick 6 restores it and gives the edit the focus while the
    // dialog is visible.
    if (errorTicks >= blinkTicks) {
        setBaseColor(blinkingEdit, window);
        errorTimer.stop();
        if (isVisible())
            blinkingEdit->setFocus();
        return;
    }
    const bool warned = baseColor(blinkingEdit) == blinkColor;
    setBaseColor(blinkingEdit, warned ? window : windowsColor(blinkColor));
}

void TWndProductManagement::CbSlowStartClick()
{
    enableInput(EdAcceleration, CbSlowStart->isChecked());
}

void TWndProductManagement::CbSlowStopClick()
{
    enableInput(EdDeceleration, CbSlowStop->isChecked());
}

void TWndProductManagement::CbBrakeOffClick()
{
    enableInput(EdBrakeOff, CbBrakeOff->isChecked());
}

void TWndProductManagement::CbSpeedSelectChange()
{
    // The focus goes to the speed edit that is now shown.
    showSpeedEdit();
    (CbSpeedSelect->currentIndex() == 1 ? EdSpeedRcf : EdSpeedRpm)->setFocus();
}

void TWndProductManagement::CbTimeSelectChange()
{
    const bool ace = CbTimeSelect->currentIndex() == 1;
    showTimeEdit();
    // ACE timing forces "at start" and disables the timer option, which otherwise depends on the
    // configuration having an at-speed timer.
    if (ace)
        CbTimerOption->setCurrentIndex(0);
    enableInput(CbTimerOption, !ace && setValues->configuration().hasAtSpeedTimer());
    GbAceDeviation->setVisible(ace);
}

void TWndProductManagement::EdSpeedInputKey()
{
    const int count = editor->editedCopy().getSettingsCount();
    // Only middle steps react: with 5 steps, indexes 1 to 3. The first step and the last one, the
    // final braking phase, are left alone.
    if (stepIndex < 1 || stepIndex >= count - 1)
        return;
    const QString typed = (CbSpeedSelect->currentIndex() == 1 ? EdSpeedRcf : EdSpeedRpm)->text();
    // No answer leaves the profile options unchanged.
    if (const auto rising = TProductSetValues::isRisingStep(editor->editedCopy(), stepIndex, typed))
        setProfileOptionForStepRun(*rising);
}

void TWndProductManagement::setProfileOptionForStepRun(bool rising)
{
    const TSettingsInformation& step = *editor->editedCopy().getSettings(stepIndex);
    // A rising step uses slow start and acceleration, a falling one slow stop and deceleration;
    // the other pair is unchecked, emptied and disabled.
    QCheckBox* activeBox = rising ? CbSlowStart : CbSlowStop;
    QLineEdit* activeEdit = rising ? EdAcceleration : EdDeceleration;
    QCheckBox* clearedBox = rising ? CbSlowStop : CbSlowStart;
    QLineEdit* clearedEdit = rising ? EdDeceleration : EdAcceleration;
    activeBox->setChecked(rising ? step.isSlowStartActive() : step.isSlowStopActive());
    enableInput(activeBox, true);
    activeEdit->setText(QString::number(rising ? step.ACCELERATION : step.DECELERATION));
    // The edit is enabled when its box is checked or when its label is shown instead of the box.
    enableInput(activeEdit, activeBox->isChecked() || activeBox->isHidden());
    clearedBox->setChecked(false);
    enableInput(clearedBox, false);
    clearedEdit->clear();
    enableInput(clearedEdit, false);
}

void TWndProductManagement::BtnCreateSteprunClick()
{
    // The shown step is taken first; the index that createStepRun returns is the one shown.
    if (!readShownStep())
        return;
    stepIndex = TProductSetValues::createStepRun(editor->editedCopy());
    refreshShownStep();
}

void TWndProductManagement::BtnPreviousStepClick()
{
    // Nothing happens at the first step or when the shown step is faulty.
    if (stepIndex < 1 || !readShownStep())
        return;
    --stepIndex;
    refreshShownStep();
}

void TWndProductManagement::BtnNextStepClick()
{
    // Nothing happens at the last step or when the shown step is faulty.
    if (stepIndex + 1 >= editor->editedCopy().getSettingsCount() || !readShownStep())
        return;
    ++stepIndex;
    refreshShownStep();
}

// What was typed into the shown step is taken first, so that the copy carries it.
void TWndProductManagement::BtnAddStepClick()
{
    if (!readShownStep())
        return;
    stepIndex = TProductSetValues::addStep(editor->editedCopy(), stepIndex);
    refreshShownStep();
}

void TWndProductManagement::BtnRemoveStepClick()
{
    // Removal does not read the shown step; no index returned means nothing was removed and the
    // view stays.
    if (const auto shown = TProductSetValues::removeStep(editor->editedCopy(), stepIndex)) {
        stepIndex = *shown;
        refreshShownStep();
    }
}

// --- The limits selector ---

void TWndProductManagement::initializeLimitsSelector()
{
    for (std::size_t i = 0; i < ImgSections.size(); ++i) {
        const QRect area = ImgSections[i]->geometry();
        // The same rectangle as the highlight's geometry, in the picture's coordinates, where the
        // mouse positions are tested.
        sectionFrames[i] = QRect(QPoint(area.left(), area.top()),
                                 QPoint(area.left() + area.width() - 1, area.top() + area.height() - 1));
    }
}

void TWndProductManagement::showHighlight(int section, bool shown)
{
    // Section 0 (no hover) and numbers outside 1 to 9 change nothing.
    if (section >= 1 && section <= int(ImgSections.size()))
        ImgSections[std::size_t(section - 1)]->setVisible(shown);
}

void TWndProductManagement::resetLimitsSelector(bool locked)
{
    // Returns to section 1 only when another section is active; the lock is stored either way.
    if (activeSection != 1) {
        for (QWidget* highlight : ImgSections)
            highlight->hide();
        hoveredSection = 1;
        activateLimitsSection(1);
        showHighlight(1, true);
    }
    selectorLocked = locked;
}

void TWndProductManagement::activateLimitsSection(int section)
{
    if (section < 1 || section > int(PanSections.size()))
        return;
    // The previous highlight stays when the pointer is on it.
    if (activeSection != hoveredSection)
        showHighlight(activeSection, false);
    activeSection = section;
    for (std::size_t i = 0; i < PanSections.size(); ++i)
        PanSections[i]->setVisible(int(i) + 1 == section);
    showHighlight(section, true);
}

void TWndProductManagement::ImgProfileBackMouseMove(const QPoint& position)
{
    if (selectorLocked)
        return;
    const int before = hoveredSection;
    // The hovered section is kept while the pointer stays in it; otherwise the search takes the
    // last section that holds the point, or 0.
    if (hoveredSection != 0 && !sectionFrames[std::size_t(hoveredSection - 1)].contains(position))
        hoveredSection = 0;
    if (hoveredSection == 0) {
        for (std::size_t i = 0; i < sectionFrames.size(); ++i) {
            if (sectionFrames[i].contains(position))
                hoveredSection = int(i) + 1;
        }
    }
    if (hoveredSection == before)
        return;
    // The old hover frame is hidden unless it is the active one.
    if (before != activeSection)
        showHighlight(before, false);
    showHighlight(hoveredSection, true);
    // The active frame shows only while nothing is hovered or the active section itself is.
    showHighlight(activeSection, hoveredSection == 0 || hoveredSection == activeSection);
    // Hovering another section starts the timeout that withdraws its frame.
    if (activeSection != hoveredSection)
        frameTimer.start();
}

void TWndProductManagement::SectionMouseMove()
{
    // Moves over a frame restart a running timeout, so its frame stays while the pointer is on it.
    if (frameTimer.isActive())
        frameTimer.start();
}

void TWndProductManagement::SectionClick(int section)
{
    activateLimitsSection(section);
}

void TWndProductManagement::FrameTimeoutTimer()
{
    // Withdraws the hover frame and shows the active one again; hovered 0 makes the next move
    // search anew.
    if (hoveredSection != activeSection)
        showHighlight(hoveredSection, false);
    showHighlight(activeSection, true);
    hoveredSection = 0;
}
