/*
 * Implements the modal dialog that edits the program's data-capture configuration. A category tree
 * on the left switches a stack of option pages, each built once in the constructor. Every time the
 * dialog is shown, it copies the current configuration into a private working copy and loads the
 * pages from it. While loading, the `loading` flag keeps the widgets' change signals from counting
 * as user activity. Accept checks the entries, writes the pages back into the working copy and
 * hands it to the configuration handler. The working copy is released again when the dialog hides,
 * so handlers that touch it only make sense while it is shown.
 */
#include "ui/management/ConfigurationHandlerWindow.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/FieldbusPortSearchClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramFolder.h"
#include "ui/main/BarcodeCreatorWindow.h"
#include "ui/main/HelpViewerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/WindowPlacements.h"
#include "ui/management/ConfigurationEntryChecksClass.h"
#include "ui/management/ExportColumnsClass.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace {

// Placeholder shown as row 0 of the port list when no active port is set; `DdOptPortChange` and
// `initializePortList` compare item texts against it, so it must stay distinct from any real port
// name.
const QString unknownPort = QStringLiteral("<unbekannt>");

// One row per review event; a row's position is the index into `lockEventsForReview`, so the count
// must stay equal to `reviewItemCount`.
const QStringList reviewItems{QStringLiteral("Zeitüberschreitung der Wartezeit vor der Zentrifugation"),
                              QStringLiteral("Temperaturabweichung in der Wartezeit vor der Zentrifugation"),
                              QStringLiteral("Drehzahlabweichung während der Zentrifugation"),
                              QStringLiteral("Temperaturabweichung während der Zentrifugation"),
                              QStringLiteral("Zeitüberschreitung der Wartezeit nach der Zentrifugation"),
                              QStringLiteral("Temperaturabweichung in der Wartezeit nach der Zentrifugation"),
                              QStringLiteral("Abweichung in der Laufzeit der Zentrifuge")};
// Loop bound for the review rows in `loadErrorPage` and `storeDevicePages`; it has to match the
// seven entries of `reviewItems`.
constexpr int reviewItemCount = 7;

// The fieldbus error items; the stored value is the index.
const QStringList legacyErrorItems{
    QStringLiteral("E-00: Motor läuft nicht an"),
    QStringLiteral("E-01: Antriebsmotor läuft mit falscher Drehrichtung"),
    QStringLiteral("E-02: Ungültiger Zustand in der Zentrifugensteuerung"),
    QStringLiteral("E-03: Drehzahlmessung des Antriebsmotors gestört"),
    QStringLiteral("E-04: Temperaturmessung der Zentrifuge gestört"),
    QStringLiteral("E-05: Unzulässige Rotordrehzahl festgestellt"),
    QStringLiteral("E-06: Datenverbindung Tastenfeld gestört"),
    QStringLiteral("E-07: Überschreitung der maximalen Kesseltemperatur"),
    QStringLiteral("E-08: Überspannung im Frequenzumrichter aufgetreten"),
    QStringLiteral("E-09: Überdruck im Kühlkreislauf der Kälteanlage"),
    QStringLiteral("E-10: Datenspeicher für Geräteparameter nicht initialisiert"),
    QStringLiteral("E-11: Datenspeicher für Geräteparameter nicht vorhanden"),
    QStringLiteral("E-12: Temperaturmessung der Zentrifuge gestört"),
    QStringLiteral("E-13: Allgemeiner Ablauffehler in der Systemsoftware"),
    QStringLiteral("E-14: Betrieb mit eingesetzten Rotor nicht möglich"),
    QStringLiteral("E-15: Datenspeicher für Rotordaten enthält ungültige Daten"),
    QStringLiteral("E-16: Interner Softwarefehler bei Speicherzuweisung"),
    QStringLiteral("E-17: Fehler bei Deckelschloss Ver- oder Entriegelung"),
    QStringLiteral("E-18: Fehler innerhalb der automatischen Rotorerkennung"),
    QStringLiteral("E-19: Falsche Kennung für gekühlte/ungekühlte Zentrifuge"),
    QStringLiteral("E-20: Daten innerhalb des Parameterspeichers veraltet"),
    QStringLiteral("E-21: Zentrifuge weist zu geringe Beschleunigung auf"),
    QStringLiteral("E-22: Parameterspeicher und Prozessor passen nicht zusammen"),
    QStringLiteral("E-23: Hauptschütz nach Hardwarefehler abgefallen"),
    QStringLiteral("E-24: Datenspeicher mit Profildaten ist nicht ansprechbar"),
    QStringLiteral("E-25: Drehzahlabweichung bei zweiter Drehzahlmessung"),
    QStringLiteral("E-26: Fehlermeldung durch den Unwuchtprozessor"),
    QStringLiteral("E-27: Fehler innerhalb der Auswertung der Rotortabelle"),
    QStringLiteral("BAL : Unwucht während der Zentrifugation aufgetreten"),
    QStringLiteral("LID : Fehler der Deckelverriegelung"),
    QStringLiteral("PRG : Fehler innerhalb des Programmspeichers der Zentrifuge"),
    QStringLiteral("TMP : Auslösung der Temperaturüberwachung der Zentrifuge")};
// Row r of the network list shows error number r + 1, which is what gets stored, so inserting or
// removing an entry renumbers every later error.
const QStringList deviceErrorTexts{// The texts of the network error numbers 1 to 99.
                                   QStringLiteral("Systemtakt instabil (PLL Unlock)"),
                                   QStringLiteral("Software in ungültigem Zustand"),
                                   QStringLiteral("Überlauf Stack"),
                                   QStringLiteral("Unterlauf Stack"),
                                   QStringLiteral("Hardware Reset durch Watchdog Timer"),
                                   QStringLiteral("Kommunikationsfehler mit Tastenfeld"),
                                   QStringLiteral("Fehlerhafte Kennung gekühlt/ungekühlt"),
                                   QStringLiteral("Prüfsumme Programmcode fehlerhaft"),
                                   QStringLiteral("Prüfsummenfehler beim Laden von Rotordaten"),
                                   QStringLiteral("Kommunikationsfehler NVRAM"),
                                   QStringLiteral("NVRAM und Prozessor passen nicht zusammen"),
                                   QStringLiteral("Prüfsumme Konstanten im NVRAM fehlerhaft"),
                                   QStringLiteral("Prüfsumme Variablenteil im NVRAM fehlerhaft"),
                                   QStringLiteral("Übertemperatur im Kessel (> 50°C)"),
                                   QStringLiteral("Fühlerbruch Temperaturmessung"),
                                   QStringLiteral("Kurzschluss Temperaturfühler"),
                                   QStringLiteral("Drehzahl oberhalb Grenze für Rotorerkennung"),
                                   QStringLiteral("Bechersollwert für Rotor nicht definiert"),
                                   QStringLiteral("Rotorcode nicht in der Tabelle"),
                                   QStringLiteral("Kein gültiger Rotorcode eingelesen"),
                                   QStringLiteral("Rotorerkennung gestört"),
                                   QStringLiteral("Drehzahlmessung gestört"),
                                   QStringLiteral("Kontrollmessung Drehzahl meldet Fehler"),
                                   QStringLiteral("Deckelschloss erreicht nicht Endposition"),
                                   QStringLiteral("Schlossantrieb erreicht nicht Position Offen"),
                                   QStringLiteral("Schlossantrieb erreicht nicht Position Geschlossen"),
                                   QStringLiteral("Status Deckelschlossantrieb nicht eindeutig"),
                                   QStringLiteral("Drehrichtung des Motors stimmt nicht"),
                                   QStringLiteral("Motor läuft nicht an"),
                                   QStringLiteral("Spannungszusammenbruch 24V Versorgung"),
                                   QStringLiteral("Motor Übertemperatur"),
                                   QStringLiteral("Elektronik Übertemperatur"),
                                   QStringLiteral("Überdruck in der Kälteanlage"),
                                   QStringLiteral("Überspannung im Zwischenkreis (NMI)"),
                                   QStringLiteral("Kurzschluss Umrichter (NMI)"),
                                   QStringLiteral("NMI durch Schutzschaltung ausgelöst"),
                                   QStringLiteral("<reserviert>"),
                                   QStringLiteral("Strommessung gestört"),
                                   QStringLiteral("Eingangssignal Drehzahlmessung fehlt"),
                                   QStringLiteral("Beschleunigung des Gerätes ist zu gering"),
                                   QStringLiteral("Offsetspannung Unwuchtsensor unzulässig"),
                                   QStringLiteral("Wasserdruck unterhalb der Alarmschwelle"),
                                   QStringLiteral("Berechnete PWM Ausgabe für Stromregler ungültig"),
                                   QStringLiteral("Netzeingangsspannung ist unzulässig"),
                                   QStringLiteral("Sicherheitstest Systemstart fehlgeschlagen"),
                                   QStringLiteral("Unterste Grenze fuer Vakuumlevel erreicht"),
                                   QStringLiteral("Ungültige Prüfsumme für Sollwerte gefunden"),
                                   QStringLiteral("Ungültige Daten im RAM des Controllers erntdeckt"),
                                   QStringLiteral("Hardwaretest nach Initialisierung fehlgeschlagen"),
                                   QStringLiteral("Timeout bei der Kommunikation auf dem I²C Bus"),
                                   QStringLiteral("Fehler bei der Kommunikation mit dem NVRAM"),
                                   QStringLiteral("Timeout bei der Bearbeitung der NVRAM Aufgaben"),
                                   QStringLiteral("Inkompatible Datenkennung im NVRAM gefunden"),
                                   QStringLiteral("Interne Zeitinformation fehlerhaft"),
                                   QStringLiteral("Abweichung bei der Zeitüberwachung des Systemtimers"),
                                   QStringLiteral("Abweichung zwischen Temperatursensordaten festgestellt"),
                                   QStringLiteral("Referenzmessung der Temperatursensoren gestört"),
                                   QStringLiteral("Grobunwucht über Distanzsensor erkannt"),
                                   QStringLiteral("Der A/D-Wandler ist am Anschlag"),
                                   QStringLiteral("Spannungsversorgung Deckelantrieb nicht abgeschaltet"),
                                   QStringLiteral("Trennung Deckelmotor nicht aufgehoben"),
                                   QStringLiteral("Selbsttest der Dravix fehlerhaft"),
                                   QStringLiteral("Fehler Temperaturmessung Dravix"),
                                   QStringLiteral("Temperaturgrenze Dravix"),
                                   QStringLiteral("Fehler Grobunwuchterkennung Dravix"),
                                   QStringLiteral("Dravix meldet Grobunwucht"),
                                   QStringLiteral("Allgemeiner Fehler Deckelantrieb"),
                                   QStringLiteral("Timeout der Deckelbewegung aufgetreten"),
                                   QStringLiteral("Fehlersignal des Motortreibers für Deckelantrieb aktiv"),
                                   QStringLiteral("Fehler in der Ansteuerelektronik des Deckelmotors"),
                                   QStringLiteral("Falsche Drehrichtung Antriebsmotor Deckel"),
                                   QStringLiteral("Ungültiger Ablauf innerhalb Rotorerkennung"),
                                   QStringLiteral("Einschalten Zwischenkreis nicht erfolgt"),
                                   QStringLiteral("Fehler Motorbaustein Deckelschloss"),
                                   QStringLiteral("Fehler bei der Überpruefung des RAM"),
                                   QStringLiteral("Trennung Zwischenkreis nicht aufgehoben"),
                                   QStringLiteral("Fehler bei der Konfigurationsüberwachung"),
                                   QStringLiteral("Solldrehzahl über maximaler Rotordrehzahl"),
                                   QStringLiteral("Drehzahl über maximaler Rotordrehzahl"),
                                   QStringLiteral("Ein erwarteter Zustandsübergang ist augeblieben"),
                                   QStringLiteral("Redundante Maximaldrehzahl fehlerhaft"),
                                   QStringLiteral("PFC Temperatur oberhalb Grenzwert"),
                                   QStringLiteral("Temperatur Bremswiderstand zu hoch"),
                                   QStringLiteral("Überwachung Deckeloptokoppler meldet Fehler"),
                                   QStringLiteral("Messung des Vakuums war fehlerhaft"),
                                   QStringLiteral("Benötigtes Vakuumlevel nicht erreicht"),
                                   QStringLiteral("Kommunikationsfehler Dravix"),
                                   QStringLiteral("Ungültige Rotordaten durch Dravix geladen"),
                                   QStringLiteral("Ungültiger Ablauf innerhalb der Dravix"),
                                   QStringLiteral("Interner Verarbeitungsfehler innerhalb der Dravix"),
                                   QStringLiteral("Timeout der Dravix bei Datenabfrage aus NVRAM"),
                                   QStringLiteral("<reserviert>"),
                                   QStringLiteral("<reserviert>"),
                                   QStringLiteral("CLASS A Trap Softwarebreak aufgetreten"),
                                   QStringLiteral("Software hat einen Reset ausgelöst"),
                                   QStringLiteral("<reserviert>"),
                                   QStringLiteral("Deckel während des Laufes offen"),
                                   QStringLiteral("Unwucht festgestellt"),
                                   QStringLiteral("Solldrehzahl über maximaler Rotordrehzahl")};

// What a security preset puts into the log-on page.
struct TSecurityPreset
{
    // Minimum password length in characters; `QuickSetClick` turns it into a list index by
    // subtracting 4, the first entry of the length list.
    int minPasswordLength;
    bool complexPassword;
    // Index into `validityItems`, for example 4 picks "zwölf Monate".
    int passwordValidIndex;
    // Index into `failureLimitItems`: 0 is unlimited, 1 is "3", 2 is "5".
    int failedLogOnIndex;
    bool lockUserPermanently;
    bool reportFailedLogOn;
    bool showLastUserName;
    bool autoLogOff;
    // Value put into the auto log-off minutes spin box, which accepts 1 to 1440.
    int logOffMinutes;
    bool warnBeforeLogOff;
    bool passwordForFindings;
};

// By tag: "Geringe", "Moderate", "Mittlere", "Erhöhte", "Hohe Sicherheit".
constexpr std::array<TSecurityPreset, 5> securityPresets{{
    {8, false, 0, 0, false, false, true, false, 1, false, false},
    {8, false, 4, 0, false, false, true, false, 30, true, false},
    {10, false, 3, 2, false, true, true, true, 15, true, false},
    {10, true, 2, 2, true, true, false, true, 10, true, false},
    {12, true, 1, 1, true, true, false, true, 5, false, true},
}};

// Shared by the password page and the PIN page, so the stored validity index means the same entry
// on both.
const QStringList validityItems{QStringLiteral("unbegrenzt"), QStringLiteral("ein Monat"),
                                QStringLiteral("drei Monate"), QStringLiteral("sechs Monate"),
                                QStringLiteral("zwölf Monate")};
// Index 0, "unbegrenzt", is the case `enableUserConfigOptions` treats as no limit.
const QStringList failureLimitItems{QStringLiteral("unbegrenzt"), QStringLiteral("3"), QStringLiteral("5")};

// Fixed codes for column 0 of the special barcode table, one per row in this order.
const std::array<QString, specialCodeCount> specialCodes{
    QStringLiteral("ENDE"), QStringLiteral("ABBR"),  QStringLiteral("QUIT"), QStringLiteral("WDHL"),
    QStringLiteral("ACKN"), QStringLiteral("QCRUN"), QStringLiteral("PTMP"), QStringLiteral("PRETEMP"),
    QStringLiteral("TEST"), QStringLiteral("NONE"),  QStringLiteral("$UNL$")};

// The colour of the selected row's texts (Windows colour 0x97E4F9).
const QColor selectedRowColour(0xF9, 0xE4, 0x97);

// Tags passed to `BtnDateinamentest`; only `runLogTestTag` is tested there, so any other tag reads
// the export file name.
constexpr int runLogTestTag = 0;
constexpr int exportTestTag = 2;

// Builds the decimal texts from `from` to `to` inclusive; for example 4..20 gives 17 items, so
// item index = number - 4.
QStringList numberItems(int from, int to)
{
    QStringList items;
    for (int n = from; n <= to; ++n)
        items << QString::number(n);
    return items;
}

// Small factories around `placed` so each page can create, name and position a control in one
// call.
QCheckBox* placedCheckBox(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    return placed(new QCheckBox(caption, parent), name, geometry);
}

QComboBox* placedComboBox(QWidget* parent, const char* name, const QStringList& items, const QRect& geometry)
{
    QComboBox* box = placed(new QComboBox(parent), name, geometry);
    box->addItems(items);
    return box;
}

// The range 1 to 1440 covers up to one day in minutes; the spin boxes for log-off and repeat
// timeouts share it.
QSpinBox* placedSpinBox(QWidget* parent, const char* name, const QRect& geometry)
{
    QSpinBox* spin = placed(new QSpinBox(parent), name, geometry);
    spin->setRange(1, 1440);
    return spin;
}

// A `maxLength` of 0 or less leaves the line edit's default limit in place.
QLineEdit* placedEdit(QWidget* parent, const char* name, int maxLength, const QRect& geometry)
{
    QLineEdit* edit = placed(new QLineEdit(parent), name, geometry);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// Creates a list whose rows are user-checkable, all starting unchecked; the load methods tick rows
// afterwards.
QListWidget* checkList(QWidget* parent, const char* name, const QStringList& items, const QRect& geometry)
{
    QListWidget* list = placed(new QListWidget(parent), name, geometry);
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

// `row` must exist in the list, since the item is dereferenced without a check.
bool isTicked(const QListWidget* list, int row)
{
    return list->item(row)->checkState() == Qt::Checked;
}

void tick(QListWidget* list, int row, bool ticked)
{
    list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Shortens the text in the middle to the label's current width, so both ends of a long path stay
// visible; callers put the full text into the tool tip.
QString elided(const QLabel* label, const QString& text)
{
    return label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width());
}

// A time of day as the time picker holds it, to the millisecond.
QTime timeOfDayOf(TDateTime value)
{
    // Keeps only the time-of-day part of a day-count value, e.g. 2.75 gives 0.75.
    const double fraction = value - std::floor(value);
    // Rounds to the nearest millisecond; the modulo folds a fraction that rounds up to a full day
    // back to 00:00, so 0.75 becomes 18:00:00.000 and a value just below 1.0 becomes midnight.
    return QTime(0, 0).addMSecs(int(roundHalfEven(fraction * msecsPerDay)) % int(msecsPerDay));
}

// Returns `fallback` for an empty text, otherwise the first character.
QChar firstCharacterOr(const QString& text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.front();
}

} // namespace

TWndConfigurationHandler::TWndConfigurationHandler(QWidget* parent)
    : QDialog(parent, borderWithoutIcons), folders(new QFileSystemModel(this))
{
    // The help call is held in a replaceable function object; the URL carries the local file and
    // the topic as its fragment, which are split again here.
    openHelp = [](const QUrl& page) { helpViewer().open(page.toLocalFile(), page.fragment()); };
    setObjectName(QStringLiteral("WndConfigurationHandler"));
    setWindowTitle(QStringLiteral("Konfiguration Datenerfassung"));
    setFont(formFont());
    setFixedSize(660, 445);
    // Only folders and drives are listed, so the two folder trees built later never show files.
    folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Starting at the file system root lets `toggleFolderTree` resolve any absolute folder to a
    // model index.
    folders->setRootPath(QDir::rootPath());
    // `buildFrame` must run first because every page is added to the stack widget it creates.
    buildFrame();
    buildGeneralPage();
    buildLogOnPage();
    buildDeviceAccessPage();
    buildProcessPage();
    buildErrorPage();
    buildUserBarcodePage();
    buildBagBarcodePage();
    buildSpecialBarcodePage();
    buildRunLogPage();
    buildExportPage();
    // Must follow `buildGeneralPage`, which creates the search button; the button stays disabled
    // until a search object is supplied.
    setPortSearch(nullptr);
}

TWndConfigurationHandler::~TWndConfigurationHandler() = default;

// Showing the dialog triggers `showEvent`, so `FormShow` builds the working copy before the user
// can act.
int TWndConfigurationHandler::execute()
{
    return showModal(*this);
}

// The search button is enabled exactly while a search object is set.
void TWndConfigurationHandler::setPortSearch(TFieldbusPortSearch* search)
{
    portSearch = search;
    BtnPortSearch->setEnabled(search != nullptr);
}

// --- Building ----------------------------------------------------------------------

void TWndConfigurationHandler::buildFrame()
{
    // Lays out the shared frame: the category tree, the page header, the page stack with its
    // default hint page, and the three dialog buttons.
    PanCfgDetailSelect =
        placedLabel(this, "PanCfgDetailSelect", QStringLiteral("Kategorie"), {8, 8, 190, 21});
    PanCfgDetailSelect->setFrameShape(QFrame::Panel);
    PanCfgDetailSelect->setAlignment(Qt::AlignCenter);
    TvCfgDetailSelect = placed(new QTreeWidget(this), "TvCfgDetailSelect", {8, 29, 190, 372});
    TvCfgDetailSelect->setHeaderHidden(true);
    TvCfgDetailSelect->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Holds the most recent item created at each tree level; slot 0 stays unused since level 1
    // items go straight into the tree.
    std::array<QTreeWidgetItem*, 4> lastOfLevel{};
    int index = 0;
    // Nodes come in pre-order: each node with level above 1 hangs under the last item of the level
    // above, so levels 1,2,2,1,2 put the two level-2 nodes under the first root and the last one
    // under the second root. Levels must stay between 1 and 3 and never skip a level.
    for (const TConfigurationNode& node : TConfigurationTree::nodes()) {
        const QStringList text{QString::fromUtf8(node.text)};
        // A level-2 or level-3 node before any node of the level above would find a null parent in
        // `lastOfLevel` and become a top-level item.
        auto* item = node.level == 1 ? new QTreeWidgetItem(TvCfgDetailSelect, text)
                                     : new QTreeWidgetItem(lastOfLevel[node.level - 1], text);
        // The node's position in `TConfigurationTree::nodes()` is stored with the item and also
        // matches the tree's pre-order, which `selectNode` relies on.
        item->setData(0, Qt::UserRole, index++);
        lastOfLevel[node.level] = item;
    }
    // A node is chosen when it is selected: the tree makes its first node the current one
    // when it takes the keyboard, which chooses nothing.
    connect(TvCfgDetailSelect, &QTreeWidget::itemSelectionChanged, this, [this] {
        // A deselection leaves the list empty and keeps the page shown.
        const QList<QTreeWidgetItem*> chosen = TvCfgDetailSelect->selectedItems();
        if (!chosen.isEmpty())
            selectNode(chosen.front()->data(0, Qt::UserRole).toInt());
    });

    PanCfgDetailHeader = placedLabel(this, "PanCfgDetailHeader",
                                     QStringLiteral("Bitte eine Kategorie auswählen"), {206, 8, 446, 21});
    PanCfgDetailHeader->setFrameShape(QFrame::Panel);
    // All pages share this rectangle; only the current one is visible.
    PanCfgPages = placed(new QStackedWidget(this), "PanCfgPages", {206, 29, 446, 372});
    // Shown until a node is selected, telling the user to choose a subcategory.
    QWidget* defaultPage = addPage(TConfigurationPage::Default, "PanCfgDefault");
    QLabel* hint = placedLabel(defaultPage, "LabCfgDefault",
                               QStringLiteral("Bitte wählen Sie eine Unterkategorie"), {0, 0, 446, 372});
    hint->setAlignment(Qt::AlignCenter);

    BtnCfgHilfe = placedButton(this, "BtnCfgHilfe", QStringLiteral("Hilfe aufrufen"), {8, 412, 120, 25});
    BtnCfgCancel = placedButton(this, "BtnCfgCancel", QStringLiteral("Abbrechen"), {436, 412, 105, 25});
    BtnCfgAccept = placedButton(this, "BtnCfgAccept", QStringLiteral("Übernehmen"), {547, 412, 105, 25});
    connect(BtnCfgHilfe, &QPushButton::clicked, this, &TWndConfigurationHandler::BtnCfgHilfeClick);
    connect(BtnCfgCancel, &QPushButton::clicked, this, &TWndConfigurationHandler::BtnCfgCancelClick);
    connect(BtnCfgAccept, &QPushButton::clicked, this, &TWndConfigurationHandler::BtnCfgAcceptClick);
}

// Parents the panel to the stack and records it under its page kind, which `selectNode`,
// `enablePagesByRights` and the event filter use to find it.
QWidget* TWndConfigurationHandler::addPage(TConfigurationPage page, const char* name)
{
    auto* panel = new QWidget;
    panel->setObjectName(QLatin1String(name));
    PanCfgPages->addWidget(panel);
    pages[std::size_t(page)] = panel;
    return panel;
}

// Connects each control to the activity report through the signal that fires on a user edit for
// its type. Controls of other types are skipped silently. Spin boxes, time edits and lists also
// signal on programmatic changes, which is why `resetUserLogOffTimer` checks `loading`.
void TWndConfigurationHandler::watchPlainOptions(const QList<QWidget*>& controls)
{
    // QTimeEdit is not a QSpinBox, so the order of these casts does not matter.
    for (QWidget* control : controls) {
        if (auto* box = qobject_cast<QCheckBox*>(control))
            connect(box, &QCheckBox::clicked, this, &TWndConfigurationHandler::resetUserLogOffTimer);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            connect(combo, &QComboBox::activated, this, &TWndConfigurationHandler::resetUserLogOffTimer);
        else if (auto* spin = qobject_cast<QSpinBox*>(control))
            connect(spin, &QSpinBox::valueChanged, this, &TWndConfigurationHandler::resetUserLogOffTimer);
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            connect(edit, &QLineEdit::textEdited, this, &TWndConfigurationHandler::resetUserLogOffTimer);
        else if (auto* time = qobject_cast<QTimeEdit*>(control))
            connect(time, &QTimeEdit::timeChanged, this, &TWndConfigurationHandler::resetUserLogOffTimer);
        else if (auto* list = qobject_cast<QListWidget*>(control))
            connect(list, &QListWidget::itemChanged, this, &TWndConfigurationHandler::resetUserLogOffTimer);
    }
}

// For check boxes that enable or disable other controls: a click reports activity and then calls
// the given member function to update the dependent controls.
void TWndConfigurationHandler::watchEnablingOption(QCheckBox* box, void (TWndConfigurationHandler::*enable)())
{
    // `clicked` fires only for user clicks, not for `setChecked`; the load methods therefore call
    // the enabling functions themselves.
    connect(box, &QCheckBox::clicked, this, [this, enable] {
        if (loading)
            return;
        reportActivity();
        (this->*enable)();
    });
}

void TWndConfigurationHandler::buildGeneralPage()
{
    // Language, port, shift change time, separator characters, device naming, and the autostart
    // and time-adjustment options.
    QWidget* page = addPage(TConfigurationPage::SystemGeneral, "PanCfgSystemGeneral");
    placedLabel(page, "LabOptSprache", QStringLiteral("Sprache"), {12, 12, 150, 17});
    DdOptSprache = placed(new QComboBox(page), "DdOptSprache", {170, 10, 220, 21});
    placedLabel(page, "LabOptPort", QStringLiteral("Schnittstelle"), {12, 40, 150, 17});
    DdOptPort = placed(new QComboBox(page), "DdOptPort", {170, 38, 120, 21});
    // The port box has its own context menu, whose single entry resets the port list.
    DdOptPort->setContextMenuPolicy(Qt::CustomContextMenu);
    PmPortList = new QMenu(this);
    PmListeReset = PmPortList->addAction(QStringLiteral("Liste zurücksetzen"));
    PmListeReset->setObjectName(QStringLiteral("PmListeReset"));
    connect(DdOptPort, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PmPortList->popup(DdOptPort->mapToGlobal(at)); });
    connect(PmListeReset, &QAction::triggered, this, &TWndConfigurationHandler::PmListeResetClick);
    connect(DdOptPort, &QComboBox::activated, this, &TWndConfigurationHandler::DdOptPortChange);
    // Enabled only while a port search object is set, see `setPortSearch`.
    BtnPortSearch =
        placedButton(page, "BtnPortSearch", QStringLiteral("Automatisch einrichten"), {296, 37, 140, 23});
    connect(BtnPortSearch, &QPushButton::clicked, this, &TWndConfigurationHandler::BtnPortSearchClick);
    placedLabel(page, "LabSchichtende", QStringLiteral("Schichtwechsel"), {12, 68, 150, 17});
    DtSchichtende = placed(new QTimeEdit(page), "DtSchichtende", {170, 66, 80, 21});
    DtSchichtende->setDisplayFormat(QStringLiteral("HH:mm"));
    // Ticking this disables the two separator edits through `enableSystemConfigOptions`.
    CbCfgWindowChar = placedCheckBox(
        page, "CbCfgWindowChar", QStringLiteral("Verwende Windows Standard für Dezimal- und Listentrennung"),
        {12, 100, 424, 17});
    placedLabel(page, "LabCfgDezimalChar", QStringLiteral("Dezimaltrennzeichen"), {28, 124, 140, 17});
    EdCfgDezimalChar = placedEdit(page, "EdCfgDezimalChar", 1, {170, 122, 30, 21});
    EdCfgDezimalChar->setText(QStringLiteral(","));
    placedLabel(page, "LabCfgListenChar", QStringLiteral("Listentrennzeichen"), {28, 150, 140, 17});
    EdCfgListenChar = placedEdit(page, "EdCfgListenChar", 1, {170, 148, 30, 21});
    EdCfgListenChar->setText(QStringLiteral(";"));
    placedLabel(page, "LabCfgDeviceIdent", QStringLiteral("Identifikation der Zentrifuge"),
                {12, 182, 155, 17});
    CbCfgDeviceIdent = placedComboBox(
        page, "CbCfgDeviceIdent",
        {QStringLiteral("Fabriknummer"), QStringLiteral("Bezeichnung"), QStringLiteral("Adresse")},
        {170, 180, 150, 21});
    CbCfgSystemAutostart = placedCheckBox(
        page, "CbCfgSystemAutostart",
        QStringLiteral("Automatischer Start der Kommunikation bei Programmstart"), {12, 214, 424, 17});
    CbCfgAutoTimeAdjustment = placedCheckBox(
        page, "CbCfgAutoTimeAdjustment",
        QStringLiteral("Änderungen an der Systemzeit automatisch an Zentrifugen senden"), {12, 238, 424, 17});
    // The separator edits are listed as plain options too, so typing into them still counts as
    // activity.
    watchEnablingOption(CbCfgWindowChar, &TWndConfigurationHandler::enableSystemConfigOptions);
    watchPlainOptions({DdOptSprache, DtSchichtende, EdCfgDezimalChar, EdCfgListenChar, CbCfgDeviceIdent,
                       CbCfgSystemAutostart});
}

// Password and log-on rules, plus a small label that opens the security presets menu.
void TWndConfigurationHandler::buildLogOnPage()
{
    QWidget* page = addPage(TConfigurationPage::SystemUser, "PanCfgSystemUser");
    placedLabel(page, "LabCfgSystemPswLength", QStringLiteral("Mindestlänge für Anwenderkennwort"),
                {12, 12, 225, 17});
    // Item index = length - 4, which is the index form `getMinPasswordLengthIndex` and
    // `setMinPasswordLengthIndex` exchange.
    CbCfgSystemPswLength =
        placedComboBox(page, "CbCfgSystemPswLength", numberItems(4, 20), {240, 10, 60, 21});
    placedLabel(page, "LabCfgSystemPswUnit", QStringLiteral("Zeichen"), {306, 12, 60, 17});
    placedLabel(page, "LabCfgSystemPswValid", QStringLiteral("Gültigkeitsdauer für Anwenderkennwort"),
                {12, 40, 225, 17});
    CbCfgSystemPswValid = placedComboBox(page, "CbCfgSystemPswValid", validityItems, {240, 38, 120, 21});
    placedLabel(page, "LabCfgSystemPswFail", QStringLiteral("Maximalzahl gescheiterter Anmeldeversuche"),
                {12, 68, 225, 17});
    CbCfgSystemPswFail = placedComboBox(page, "CbCfgSystemPswFail", failureLimitItems, {240, 66, 120, 21});
    CbComplexPassword =
        placedCheckBox(page, "CbComplexPassword",
                       QStringLiteral("Erweiterte Anforderungen an Kennwortaufbau"), {12, 100, 424, 17});
    CbCfgSystemLogOut = placedCheckBox(page, "CbCfgSystemLogOut",
                                       QStringLiteral("Anwender automatisch abmelden"), {12, 124, 424, 17});
    SeCfgSystemLogOutTime = placedSpinBox(page, "SeCfgSystemLogOutTime", {28, 146, 60, 21});
    placedLabel(page, "LabCfgSystemLogOutTime", QStringLiteral("Minuten Verzögerung"), {94, 148, 200, 17});
    CbCfgSystemLogOutWarn = placedCheckBox(page, "CbCfgSystemLogOutWarn",
                                           QStringLiteral("vor Abmeldung warnen"), {28, 174, 408, 17});
    CbPasswordInputForFindings = placedCheckBox(
        page, "CbPasswordInputForFindings",
        QStringLiteral("Erneute Kennworteingabe für Befundzuweisung erforderlich"), {12, 198, 424, 17});
    CbReportFailedLogOn =
        placedCheckBox(page, "CbReportFailedLogOn",
                       QStringLiteral("Gescheiterte Anmeldeversuche bei erfolgreicher Anmeldung melden"),
                       {12, 222, 424, 17});
    CbShowLastUserName =
        placedCheckBox(page, "CbShowLastUserName",
                       QStringLiteral("Letzten Anwender im Anmeldedialog anzeigen"), {12, 246, 424, 17});
    CbLockUserPermanently = placedCheckBox(
        page, "CbLockUserPermanently",
        QStringLiteral("Anwender nach gescheiterten Anmeldungen permanent sperren"), {12, 270, 424, 17});
    // A plain label has no click signal, so presses reach `eventFilter`, which opens the preset
    // menu at the cursor.
    LabCfgSystemUserQuick =
        placedLabel(page, "LabCfgSystemUserQuick", QStringLiteral("|Q|"), {376, 350, 24, 17});
    LabCfgSystemUserQuick->installEventFilter(this);
    QuickSetPopUp = new QMenu(this);
    QuickSetPopUp->setObjectName(QStringLiteral("QuickSetPopUp"));
    const QStringList presetNames{QStringLiteral("Geringe Sicherheit"), QStringLiteral("Moderate Sicherheit"),
                                  QStringLiteral("Mittlere Sicherheit"), QStringLiteral("Erhöhte Sicherheit"),
                                  QStringLiteral("Hohe Sicherheit")};
    // Each menu entry's tag is its index into `securityPresets`; the five names must stay in the
    // same order as the five presets, since `at` throws past the end.
    for (int tag = 0; tag < int(presetNames.size()); ++tag) {
        QAction* item = QuickSetPopUp->addAction(presetNames[tag]);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag] { QuickSetClick(tag); });
    }
    // Switching between unlimited and a limit enables or disables the two options that only matter
    // with a limit.
    connect(CbCfgSystemPswFail, &QComboBox::activated, this, [this] {
        if (loading)
            return;
        reportActivity();
        enableUserConfigOptions();
    });
    // Ticking auto log-off enables the delay spin box and the warning box.
    watchEnablingOption(CbCfgSystemLogOut, &TWndConfigurationHandler::enableUserConfigOptions);
    watchPlainOptions({CbCfgSystemPswLength, CbCfgSystemPswValid, CbComplexPassword, SeCfgSystemLogOutTime,
                       CbCfgSystemLogOutWarn, CbPasswordInputForFindings, CbReportFailedLogOn,
                       CbShowLastUserName, CbLockUserPermanently});
}

// PIN rules for the centrifuge; the same validity and failure lists as the password page, with
// lengths 4 to 10 at index = digits - 4.
void TWndConfigurationHandler::buildDeviceAccessPage()
{
    QWidget* page = addPage(TConfigurationPage::DeviceAccess, "PanCfgDeviceAccess");
    placedLabel(page, "LabCfgDevicePinLength", QStringLiteral("Mindestlänge für Anwender PIN"),
                {12, 12, 225, 17});
    // Item index = digits - 4, e.g. index 2 stands for 6 digits.
    CbCfgDevicePinLength =
        placedComboBox(page, "CbCfgDevicePinLength", numberItems(4, 10), {240, 10, 60, 21});
    placedLabel(page, "LabCfgDevicePinUnit", QStringLiteral("Ziffern"), {306, 12, 60, 17});
    placedLabel(page, "LabCfgDevicePinValid", QStringLiteral("Gültigkeitsdauer für Anwender PIN"),
                {12, 40, 225, 17});
    CbCfgDevicePinValid = placedComboBox(page, "CbCfgDevicePinValid", validityItems, {240, 38, 120, 21});
    placedLabel(page, "LabCfgDevicePinFail", QStringLiteral("Maximalzahl gescheiterter Eingaben der PIN"),
                {12, 68, 225, 17});
    CbCfgDevicePinFail = placedComboBox(page, "CbCfgDevicePinFail", failureLimitItems, {240, 66, 120, 21});
    watchPlainOptions({CbCfgDevicePinLength, CbCfgDevicePinValid, CbCfgDevicePinFail});
}

// Run-time prompts and checks at the centrifuge; status info depends on unloading user, and the
// PIN prompt depends on status info.
void TWndConfigurationHandler::buildProcessPage()
{
    QWidget* page = addPage(TConfigurationPage::DeviceProcess, "PanCfgDeviceProcess");
    CbRequestLoadingUser =
        placedCheckBox(page, "CbRequestLoadingUser",
                       QStringLiteral("Anwenderidentifikation beim Beladen abfragen"), {12, 12, 424, 17});
    CbRequestUnloadingUser =
        placedCheckBox(page, "CbRequestUnloadingUser",
                       QStringLiteral("Anwenderidentifikation beim Entladen abfragen"), {12, 36, 424, 17});
    CbRequestStatusInfo =
        placedCheckBox(page, "CbRequestStatusInfo",
                       QStringLiteral("Befundinformation am Ende des Laufs abfragen"), {28, 60, 408, 17});
    CbRequestUserPin =
        placedCheckBox(page, "CbRequestUserPin", QStringLiteral("Anwender PIN bei Befundeingabe abfragen"),
                       {44, 84, 352, 17});
    CbCfgAblaufCheckTemp =
        placedCheckBox(page, "CbCfgAblaufCheckTemp", QStringLiteral("Temperatur vor Startfreigabe prüfen"),
                       {12, 108, 424, 17});
    CbCfgAblaufRepeat = placedCheckBox(page, "CbCfgAblaufRepeat",
                                       QStringLiteral("Laufwiederholung ohne erneute Dateneingabe zulassen"),
                                       {12, 132, 424, 17});
    SeCfgAblaufRepeatTime = placedSpinBox(page, "SeCfgAblaufRepeatTime", {28, 154, 60, 21});
    placedLabel(page, "LabCfgAblaufRepeatTime", QStringLiteral("Minuten Timeout"), {94, 156, 200, 17});
    // The picture is fixed and drawn by the build; without it the page works as well.
    ImgCfgProcessFlow = placedLabel(page, "ImgCfgProcessFlow", QString(), {12, 186, 424, 176});
    ImgCfgProcessFlow->setPixmap(
        QPixmap(ConfigurationHandler->getProgramFolder().processFlowPictureFileName()));
    // These two boxes head the dependency chain, so clicking them may untick the boxes below, see
    // `CbFlowControlOptionsClick`.
    for (QCheckBox* box : {CbRequestUnloadingUser, CbRequestStatusInfo})
        connect(box, &QCheckBox::clicked, this, &TWndConfigurationHandler::CbFlowControlOptionsClick);
    // The repeat timeout spin box is usable only while repeating is allowed.
    watchEnablingOption(CbCfgAblaufRepeat, &TWndConfigurationHandler::enableFlowControlConfigOptions);
    watchPlainOptions({CbRequestLoadingUser, CbRequestUserPin, CbCfgAblaufCheckTemp, SeCfgAblaufRepeatTime});
}

void TWndConfigurationHandler::buildErrorPage()
{
    QWidget* page = addPage(TConfigurationPage::DeviceErrors, "PanCfgDeviceErrors");
    CbCfgAblaufLockAktiv = placedCheckBox(
        page, "CbCfgAblaufLockAktiv", QStringLiteral("Zentrifuge nach Fehlern für weitere Nutzung sperren"),
        {12, 8, 424, 17});
    // Top list: review events, stored as seven flags.
    CbCfgAblaufLock = checkList(page, "CbCfgAblaufLock", reviewItems, {12, 30, 424, 120});
    // The tab bar switches between the two device error lists, which share one rectangle.
    TsListSelect = placed(new QTabBar(page), "TsListSelect", {12, 153, 424, 25});
    TsListSelect->addTab(QStringLiteral("Feldbus Geräte"));
    TsListSelect->addTab(QStringLiteral("Netzwerk Geräte"));
    connect(TsListSelect, &QTabBar::currentChanged, this, &TWndConfigurationHandler::TsListSelectChange);
    CbCfgLegacyLock = checkList(page, "CbCfgLegacyLock", legacyErrorItems, {12, 178, 424, 150});
    QStringList networkItems;
    // Numbers the entries from 1 with two digits, e.g. the fifth text becomes "E-05: …", and
    // numbers above 99 would print in full.
    for (int number = 1; number <= int(deviceErrorTexts.size()); ++number)
        networkItems
            << QStringLiteral("E-%1: %2").arg(number, 2, 10, QChar(u'0')).arg(deviceErrorTexts[number - 1]);
    // Row r stands for network error r + 1; `storeDevicePages` and `loadErrorPage` apply that
    // offset.
    CbCfgDeviceLock = checkList(page, "CbCfgDeviceLock", networkItems, {12, 178, 424, 150});
    // Hidden at first to match tab 0, the fieldbus list.
    CbCfgDeviceLock->hide();
    BtnCheckError = placedButton(page, "BtnCheckError", QStringLiteral("Alle auswählen"), {12, 336, 120, 25});
    BtnUncheckError =
        placedButton(page, "BtnUncheckError", QStringLiteral("Alle abwählen"), {138, 336, 120, 25});
    // Both buttons act on all three lists at once, the review list included.
    connect(BtnCheckError, &QPushButton::clicked, this, [this] { BtnErrorLockClick(true); });
    connect(BtnUncheckError, &QPushButton::clicked, this, [this] { BtnErrorLockClick(false); });
    watchEnablingOption(CbCfgAblaufLockAktiv, &TWndConfigurationHandler::enableErrorHandlingConfigOptions);
    watchPlainOptions({CbCfgAblaufLock, CbCfgLegacyLock, CbCfgDeviceLock});
}

// A single option for user barcodes.
void TWndConfigurationHandler::buildUserBarcodePage()
{
    QWidget* page = addPage(TConfigurationPage::BarcodesUser, "PanCfgBarcodesUser");
    CbBclUserHideCode = placedCheckBox(
        page, "CbBclUserHideCode", QStringLiteral("Eingelesenen Barcode an der Zentrifuge nicht anzeigen"),
        {12, 12, 424, 17});
    watchPlainOptions({CbBclUserHideCode});
}

void TWndConfigurationHandler::buildBagBarcodePage()
{
    // Five mutually exclusive checks on bag barcodes, three with a detail panel below their radio
    // button.
    QWidget* page = addPage(TConfigurationPage::BarcodesSample, "PanCfgBarcodesSample");
    const std::array<QString, 5> captions{
        QStringLiteral("Nur Barcodes von registrierten Proben zulassen"),
        QStringLiteral("Eingelesene Barcodes auf ISBT128 Inhalt prüfen"),
        QStringLiteral("Syntaxprüfung für eingelesene Barcodes"),
        QStringLiteral("Längenprüfung für eingelesene Barcodes"),
        QStringLiteral("Keine Prüfung der eingelesenen Barcodes ausführen")};
    const std::array<const char*, 5> names{"RbBclBagsTabData", "RbBclBagsChecksum", "RbBclBagsSyntax",
                                           "RbBclBagsSize", "RbBclBagsNoCheck"};
    // Radio buttons with the same parent exclude each other on their own. The tag order (0
    // registered samples, 1 ISBT128, 2 syntax, 3 length, 4 none) is the order used by
    // `checkEnteredData`, `loadBarcodePages`, `storeBarcodePages` and `layOutBagOptions`.
    for (int tag = 0; tag < int(captions.size()); ++tag) {
        RbBclBags[tag] = placed(new QRadioButton(captions[tag], page), names[tag], {12, 12, 424, 17});
        connect(RbBclBags[tag], &QRadioButton::clicked, this, [this, tag] { RbBclBagsOption(tag); });
    }
    // The vertical positions given here are placeholders; `layOutBagOptions` stacks buttons and
    // visible panels.
    PanBclBagsTabData = placed(new QWidget(page), "PanBclBagsTabData", {28, 0, 408, 46});
    placedLabel(PanBclBagsTabData, "LabBclBagsDir", QStringLiteral("Quelldatei für die Probenerfassung"),
                {0, 0, 408, 17});
    DlBclBagsDir = placedLabel(PanBclBagsTabData, "DlBclBagsDir", {}, {0, 24, 330, 17});
    BtnBclBagsDir =
        placedButton(PanBclBagsTabData, "BtnBclBagsDir", QStringLiteral("..."), {336, 21, 32, 23});
    connect(BtnBclBagsDir, &QPushButton::clicked, this, &TWndConfigurationHandler::BtnBclBagsDirClick);
    PanBclBagsSyntax = placed(new QWidget(page), "PanBclBagsSyntax", {28, 0, 408, 46});
    placedLabel(PanBclBagsSyntax, "LabBclBagsRegExp", QStringLiteral("Regulärer Ausdruck"), {0, 0, 408, 17});
    EdBclBagsRegExp = placedEdit(PanBclBagsSyntax, "EdBclBagsRegExp", 0, {0, 22, 296, 21});
    BtnBclBagsRegExp =
        placedButton(PanBclBagsSyntax, "BtnBclBagsRegExp", QStringLiteral("Test"), {302, 21, 66, 23});
    connect(BtnBclBagsRegExp, &QPushButton::clicked, this, &TWndConfigurationHandler::BtnBclBagsRegExpClick);
    PanBclBagsCharCount = placed(new QWidget(page), "PanBclBagsCharCount", {28, 0, 408, 46});
    placedLabel(PanBclBagsCharCount, "LabBclBagsCharCount", QStringLiteral("Anzahl eingelesener Zeichen"),
                {0, 0, 408, 17});
    EdBclBagsCharCount = placedEdit(PanBclBagsCharCount, "EdBclBagsCharCount", 20, {0, 22, 150, 21});
    watchPlainOptions({EdBclBagsRegExp, EdBclBagsCharCount});
}

void TWndConfigurationHandler::buildSpecialBarcodePage()
{
    QWidget* page = addPage(TConfigurationPage::BarcodesSpecial, "PanCfgBarcodesSpecial");
    // Column 0 holds the fixed codes, column 1 the editable plain text for each.
    HGBclSonderCode =
        placed(new QTableWidget(specialCodeCount, 2, page), "HGBclSonderCode", {12, 12, 302, 231});
    HGBclSonderCode->setHorizontalHeaderLabels({QStringLiteral("Barcode"), QStringLiteral("Klartext")});
    HGBclSonderCode->verticalHeader()->hide();
    HGBclSonderCode->horizontalHeader()->setSectionsClickable(true);
    HGBclSonderCode->verticalHeader()->setDefaultSectionSize(18);
    HGBclSonderCode->horizontalHeader()->setFixedHeight(18);
    HGBclSonderCode->setColumnWidth(0, 90);
    HGBclSonderCode->setColumnWidth(1, 190);
    // Each row keeps both cells from here on, so later `item(row, …)` calls never return null.
    for (int row = 0; row < specialCodeCount; ++row) {
        auto* code = new QTableWidgetItem(specialCodes[row]);
        // Without `ItemIsEditable` the code column cannot be changed.
        code->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        code->setTextAlignment(Qt::AlignCenter);
        HGBclSonderCode->setItem(row, 0, code);
        HGBclSonderCode->setItem(row, 1, new QTableWidgetItem);
    }
    // Rows are passed on 1-based; a cleared current cell gives row -1, which becomes 0 and is
    // ignored by `HGBclSonderCodeEnterRow`.
    connect(HGBclSonderCode, &QTableWidget::currentCellChanged, this,
            [this](int row) { HGBclSonderCodeEnterRow(row + 1); });
    // Clicking a fixed code cell selects that row for printing without entering the table.
    connect(HGBclSonderCode, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 0)
            HGBclSonderCodeFixedCellClick(row + 1);
    });
    // Clicking the code header passes 0, which `HGBclSonderCodeFixedCellClick` turns into "all
    // rows".
    connect(HGBclSonderCode->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == 0)
            HGBclSonderCodeFixedCellClick(0);
    });
    BtnBclSonder = placedButton(page, "BtnBclSonder", QStringLiteral("Barcode"), {12, 252, 100, 25});
    connect(BtnBclSonder, &QPushButton::clicked, this, &TWndConfigurationHandler::BtnBclSonderClick);
}

// Builds a folder-only tree over the shared file system model. Changing its current item reports
// activity and passes the folder path to `choose`.
QTreeView* TWndConfigurationHandler::folderTree(QWidget* page, const char* name, const QRect& geometry,
                                                const std::function<void(const QString&)>& choose)
{
    QTreeView* tree = placed(new QTreeView(page), name, geometry);
    // Both trees share the one model, so a drive or folder is read only once.
    tree->setModel(folders);
    for (int column = 1; column < folders->columnCount(); ++column)
        tree->hideColumn(column);
    tree->setHeaderHidden(true);
    // `toggleFolderTree` sets the current index with this selection model's signals blocked, so
    // only the user's own choice reaches `choose`.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, choose](const QModelIndex& current) {
                reportActivity();
                choose(folders->filePath(current));
            });
    return tree;
}

// Run-log file options; the folder is picked in a tree that `toggleFolderTree` opens over the
// page.
void TWndConfigurationHandler::buildRunLogPage()
{
    QWidget* page = addPage(TConfigurationPage::RunLogFile, "PanCfgRunLogFile");
    CbCfgLaufDateiEnable = placedCheckBox(page, "CbCfgLaufDateiEnable",
                                          QStringLiteral("Laufprotokolle erzeugen"), {12, 8, 424, 17});
    placedLabel(page, "LabCfgLaufDateiVerzeichnis", QStringLiteral("Verzeichnis"), {12, 36, 95, 17});
    DlCfgLaufDateiVerzeichnis = placedLabel(page, "DlCfgLaufDateiVerzeichnis", {}, {110, 36, 240, 17});
    BtnCfgLaufDateiVerzeichnis =
        placedButton(page, "BtnCfgLaufDateiVerzeichnis", QStringLiteral("..."), {356, 33, 40, 23});
    placedLabel(page, "LabCfgLaufDateiName", QStringLiteral("Dateiname"), {12, 64, 95, 17});
    EdCfgLaufDateiName = placedEdit(page, "EdCfgLaufDateiName", 0, {110, 62, 240, 21});
    BtnCfgLaufDateiTest =
        placedButton(page, "BtnCfgLaufDateiTest", QStringLiteral("Test"), {356, 61, 40, 23});
    CbCfgLaufSubDir = placedCheckBox(page, "CbCfgLaufSubDir", QStringLiteral("Unterverzeichnis anlegen"),
                                     {12, 94, 200, 17});
    DdCfgLaufSubDir = placedComboBox(page, "DdCfgLaufSubDir",
                                     {QStringLiteral("täglich"), QStringLiteral("wöchentlich"),
                                      QStringLiteral("monatlich"), QStringLiteral("jährlich")},
                                     {220, 92, 150, 21});
    placedLabel(page, "LabCfgLaufZeit", QStringLiteral("Zeitformat der Eintragungen"), {12, 124, 200, 17});
    DdCfgLaufZeit = placedComboBox(page, "DdCfgLaufZeit",
                                   {QStringLiteral("Laufzeit (h:m:s)"), QStringLiteral("Laufzeit (s)"),
                                    QStringLiteral("Tageszeit"), QStringLiteral("Datum & Zeit")},
                                   {220, 122, 150, 21});
    placedLabel(page, "LabCfgLaufWerte", QStringLiteral("Drehzahl- und Temperaturverlauf"),
                {12, 152, 200, 17});
    DdCfgLaufWerte = placedComboBox(
        page, "DdCfgLaufWerte",
        {QStringLiteral("immer erhalten"), QStringLiteral("nur bei Fehlern erhalten")}, {220, 150, 170, 21});
    // Created last so it lies above the controls placed earlier when it is shown.
    DtCfgLaufDateiDirTree = folderTree(page, "DtCfgLaufDateiDirTree", {110, 180, 286, 180},
                                       [this](const QString& folder) { chooseRunLogFolder(folder); });
    // The "..." button opens the tree on the current folder, or closes it when it is already open.
    connect(BtnCfgLaufDateiVerzeichnis, &QPushButton::clicked, this, [this] {
        reportActivity();
        toggleFolderTree(DtCfgLaufDateiDirTree, runLogFolder);
    });
    // Shows the file name that results from the pattern entered.
    connect(BtnCfgLaufDateiTest, &QPushButton::clicked, this, [this] { BtnDateinamentest(runLogTestTag); });
    watchEnablingOption(CbCfgLaufDateiEnable, &TWndConfigurationHandler::enableActiveRunLogFileOptions);
    watchEnablingOption(CbCfgLaufSubDir, &TWndConfigurationHandler::enableActiveRunLogFileOptions);
    watchPlainOptions({EdCfgLaufDateiName, DdCfgLaufSubDir, DdCfgLaufZeit, DdCfgLaufWerte});
}

// Export file options and the column list, with an overlay panel for the extra texts some fields
// need.
void TWndConfigurationHandler::buildExportPage()
{
    QWidget* page = addPage(TConfigurationPage::ExportFile, "PanCfgExportFile");
    // Presses that reach the page itself clear the column list's selection, see
    // `PanCfgExportFileClick`.
    page->installEventFilter(this);
    CbCfgExportEnable =
        placedCheckBox(page, "CbCfgExportEnable", QStringLiteral("Exportdatei erzeugen"), {12, 8, 424, 17});
    placedLabel(page, "LabCfgExportVerzeichnis", QStringLiteral("Verzeichnis"), {12, 36, 95, 17});
    DlCfgExportVerzeichnis = placedLabel(page, "DlCfgExportVerzeichnis", {}, {110, 36, 240, 17});
    BtnCfgExportVerzeichnis =
        placedButton(page, "BtnCfgExportVerzeichnis", QStringLiteral("..."), {356, 33, 40, 23});
    placedLabel(page, "LabCfgExportDatei", QStringLiteral("Exportdatei"), {12, 64, 95, 17});
    EdCfgExportDatei = placedEdit(page, "EdCfgExportDatei", 0, {110, 62, 240, 21});
    BtnCfgExportTest = placedButton(page, "BtnCfgExportTest", QStringLiteral("Test"), {356, 61, 40, 23});
    placedLabel(page, "LabCfgExportFeld", QStringLiteral("Feldauswahl"), {12, 94, 95, 17});
    DdCfgExportFeld =
        placedComboBox(page, "DdCfgExportFeld", TExportColumns::fieldNames(), {110, 92, 150, 21});
    placedLabel(page, "LabCfgExportHeader", QStringLiteral("Überschrift"), {12, 122, 95, 17});
    EdCfgExportHeader = placedEdit(page, "EdCfgExportHeader", 50, {110, 120, 150, 21});
    BtnCfgExportAdd = placedButton(page, "BtnCfgExportAdd", QStringLiteral("Hinzufügen"), {270, 91, 126, 23});
    BtnCfgExportDelete =
        placedButton(page, "BtnCfgExportDelete", QStringLiteral("Entfernen"), {270, 119, 126, 23});
    BtnCfgExportQuery =
        placedButton(page, "BtnCfgExportQuery", QStringLiteral("Zusatzangaben"), {270, 147, 126, 23});
    placedLabel(page, "LabCfgExportContent", QStringLiteral("Inhalt der Exportdatei"), {12, 154, 250, 17});
    CbCfgExportContent = placed(new QListWidget(page), "CbCfgExportContent", {12, 176, 424, 186});
    // The extra-text panel covers the upper part of the column list when shown.
    PanCfgExportAdd = placed(new QWidget(page), "PanCfgExportAdd", {12, 176, 424, 100});
    // Filling the background keeps the list underneath from showing through.
    PanCfgExportAdd->setAutoFillBackground(true);
    LabCfgExportAdd1 = placedLabel(PanCfgExportAdd, "LabCfgExportAdd1", {}, {8, 10, 118, 17});
    EdCfgExportAdd1 = placedEdit(PanCfgExportAdd, "EdCfgExportAdd1", 50, {130, 8, 246, 21});
    LabCfgExportAdd2 = placedLabel(PanCfgExportAdd, "LabCfgExportAdd2", {}, {8, 38, 118, 17});
    EdCfgExportAdd2 = placedEdit(PanCfgExportAdd, "EdCfgExportAdd2", 50, {130, 36, 246, 21});
    BtnCfgExportAddClose = placedButton(PanCfgExportAdd, "BtnCfgExportAddClose", QStringLiteral("Übernehmen"),
                                        {276, 66, 100, 25});
    // Opens over the controls below the folder row.
    DtCfgExportDirTree = folderTree(page, "DtCfgExportDirTree", {110, 56, 286, 200},
                                    [this](const QString& folder) { chooseExportFolder(folder); });
    connect(BtnCfgExportVerzeichnis, &QPushButton::clicked, this, [this] {
        reportActivity();
        toggleFolderTree(DtCfgExportDirTree, exportFolder);
    });
    connect(BtnCfgExportTest, &QPushButton::clicked, this, [this] { BtnDateinamentest(exportTestTag); });
    // The clicked row becomes the current export column and fills the field and heading inputs.
    connect(CbCfgExportContent, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { CbCfgExportContentClick(CbCfgExportContent->row(item)); });
    connect(DdCfgExportFeld, &QComboBox::activated, this, &TWndConfigurationHandler::DdCfgExportFeldChange);
    connect(BtnCfgExportAdd, &QPushButton::clicked, this, &TWndConfigurationHandler::BtnCfgExportAddClick);
    connect(BtnCfgExportDelete, &QPushButton::clicked, this,
            &TWndConfigurationHandler::BtnCfgExportDeleteClick);
    connect(BtnCfgExportQuery, &QPushButton::clicked, this,
            &TWndConfigurationHandler::BtnCfgExportQueryClick);
    connect(BtnCfgExportAddClose, &QPushButton::clicked, this,
            &TWndConfigurationHandler::BtnCfgExportAddCloseClick);
    watchEnablingOption(CbCfgExportEnable, &TWndConfigurationHandler::enableActiveExportFileOptions);
    watchPlainOptions({EdCfgExportDatei, EdCfgExportHeader});
}

// --- Events ------------------------------------------------------------------------

void TWndConfigurationHandler::showEvent(QShowEvent* event)
{
    // Runs after the base class, so the window exists when `FormShow` places it and loads the
    // pages.
    QDialog::showEvent(event);
    FormShow();
}

void TWndConfigurationHandler::hideEvent(QHideEvent* event)
{
    // Releases the working copy after every close, whether the user accepted or cancelled.
    QDialog::hideEvent(event);
    FormHide();
}

bool TWndConfigurationHandler::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses are handled; the event still goes on to the base class.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == LabCfgSystemUserQuick)
            LabCfgSystemUserQuickClick(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        else if (watched == pages[std::size_t(TConfigurationPage::ExportFile)])
            PanCfgExportFileClick();
    }
    // Never consumes the event, so the label and the page still get their normal handling.
    return QDialog::eventFilter(watched, event);
}

void TWndConfigurationHandler::reportActivity()
{
    // Every user action in the dialog pushes the automatic log-off deadline further out.
    UserManager->resetAutoLogOffDeadline();
}

void TWndConfigurationHandler::resetUserLogOffTimer()
{
    // Programmatic changes during loading are not user activity and must not reset the deadline.
    if (!loading)
        reportActivity();
}

// --- Life of the working copy -------------------------------------------------------

void TWndConfigurationHandler::FormShow()
{
    // `false` is passed on to `applyPlacement`.
    applyPlacement(*this, RegistryHandler->getConfigurationWindowPlacement(), false);
    const TProgramConfiguration& current = ConfigurationHandler->getConfiguration();
    // The port list is built only the first time; later shows keep the list and its selection as
    // they were left.
    if (DdOptPort->count() == 0)
        initializePortList(current);
    // A fresh copy each time, so edits from a cancelled session do not carry over; everything up
    // to Accept changes only this copy.
    working = std::make_unique<TProgramConfiguration>();
    working->assign(current);
    TvCfgDetailSelect->expandAll();
    // Kept to tell at Accept whether the language really changed and a restart notice is needed.
    languageAtShow = RegistryHandler->getSelectedLanguageIndex();
    initializeConfigWindow();
    // Trees and the extra panel start closed on every show.
    DtCfgLaufDateiDirTree->hide();
    DtCfgExportDirTree->hide();
    PanCfgExportAdd->hide();
}

void TWndConfigurationHandler::FormHide()
{
    // Only the window's place is lost when it cannot be saved.
    static_cast<void>(RegistryHandler->saveConfigurationWindowPlacement(placementOf(*this)));
    // Handlers that read `working` must not run after this point.
    working.reset();
}

void TWndConfigurationHandler::selectNode(int node)
{
    // `node` is a position in `TConfigurationTree::nodes()`; `at` throws for an index outside it.
    PanCfgDetailHeader->setText(TConfigurationTree::headerOf(node));
    selected = node;
    PanCfgPages->setCurrentWidget(pages[std::size_t(TConfigurationTree::nodes().at(node).page)]);
    // Walks the items in pre-order, which matches the node order `buildFrame` created them in, to
    // find the item for `node`.
    QTreeWidgetItemIterator item(TvCfgDetailSelect);
    for (int index = 0; *item && index < node; ++index)
        ++item;
    // With signals blocked the tree item changes without re-entering `selectNode` through the
    // selection signal.
    if (*item && TvCfgDetailSelect->currentItem() != *item) {
        const QSignalBlocker quiet(TvCfgDetailSelect);
        TvCfgDetailSelect->setCurrentItem(*item);
    }
}

void TWndConfigurationHandler::initializeConfigWindow()
{
    // Keeps the signals fired by the loaders from counting as activity and from running the click
    // handlers.
    loading = true;
    loadSystemPages(*working);
    loadDevicePages(*working);
    loadErrorPage(working->flowControlConfig);
    loadBarcodePages(working->barcodeConfig);
    loadFilePages(*working);
    // Pages the user has no right for remain visible but cannot be changed.
    enablePagesByRights();
    loading = false;
}

void TWndConfigurationHandler::enablePagesByRights()
{
    // The tree decides per page which rights it needs; this only supplies the check against the
    // logged-on user.
    const auto hasRight = [](quint32 mask) { return UserManager->hasRight(mask); };
    for (int page = 0; page < configurationPageCount; ++page)
        pages[page]->setEnabled(TConfigurationTree::isPageEnabled(TConfigurationPage(page), hasRight));
}

void TWndConfigurationHandler::storeConfigurationData()
{
    // The error page has no store step of its own; `storeDevicePages` writes it.
    storeSystemPages(*working);
    storeDevicePages(*working);
    storeBarcodePages(working->barcodeConfig);
    storeFilePages(*working);
}

bool TWndConfigurationHandler::checkEnteredData()
{
    // Copies the entries that need checking out of the widgets; `checkEnteredData` reads only
    // these, plus the current time.
    TConfigurationEntries entries;
    entries.createRunLogFile = CbCfgLaufDateiEnable->isChecked();
    entries.runLogFileName = EdCfgLaufDateiName->text();
    entries.createExportFile = CbCfgExportEnable->isChecked();
    entries.exportFileName = EdCfgExportDatei->text();
    entries.checkBagCodeSize = RbBclBags[3]->isChecked();
    entries.bagCodeSizeEntry = EdBclBagsCharCount->text();
    entries.checkBagCodeRegEx = RbBclBags[2]->isChecked();
    entries.bagCodeRegExEntry = EdBclBagsRegExp->text();
    entries.checkBagSchedule = RbBclBags[0]->isChecked();
    entries.bagScheduleFile = bagSchedulePath;
    // An empty result means all entries passed.
    const auto failure = TConfigurationEntryChecks::checkEnteredData(entries, systemClock().now());
    if (!failure)
        return true;
    // Shows the message, opens the page of the faulty entry and puts focus on its field.
    showError(failure->message);
    selectNode(failure->node);
    switch (failure->focus) {
    case TEntryField::RunLogFileName:
        EdCfgLaufDateiName->setFocus();
        break;
    case TEntryField::ExportFileName:
        EdCfgExportDatei->setFocus();
        break;
    case TEntryField::BagCodeSizeEntry:
        EdBclBagsCharCount->setFocus();
        break;
    case TEntryField::BagCodeRegExEntry:
        EdBclBagsRegExp->setFocus();
        break;
    case TEntryField::None:
        break;
    }
    return false;
}

void TWndConfigurationHandler::BtnCfgAcceptClick()
{
    reportActivity();
    removeTableSelector();
    if (!checkEnteredData())
        return;
    // Must be taken before `storeConfigurationData`, which overwrites `autoLogOffEnabled` in the
    // working copy.
    const bool logOffChanged = CbCfgSystemLogOut->isChecked() != working->userAccessConfig.autoLogOffEnabled;
    storeConfigurationData();
    try {
        ConfigurationHandler->applyConfiguration(*working);
    } catch (const EConfigurationFileError&) {
        // The handler writes the file before it takes anything over: nothing has changed.
        showError(
            messageLines({QStringLiteral("Die Konfiguration konnte nicht gespeichert werden. Die Änderungen"),
                          QStringLiteral("wurden daher nicht übernommen."), QString(),
                          QStringLiteral("Datei: %1")
                              .arg(QDir::toNativeSeparators(ConfigurationHandler->getDataDirectory() +
                                                            QStringLiteral("Quorlane.config")))}));
        return;
    }
    // The language is kept apart from the configuration; an empty language list gives index -1 and
    // skips saving it.
    const int language = DdOptSprache->currentIndex();
    if (language >= 0 && !RegistryHandler->selectLanguage(language))
        showError(messageLines({QStringLiteral("Die Spracheinstellung konnte nicht gespeichert werden. Beim"),
                                QStringLiteral("nächsten Start gilt die bisherige Sprache.")}));
    else if (RegistryHandler->getSelectedLanguageIndex() != languageAtShow)
        showInformation(
            messageLines({QStringLiteral("Die geänderte Spracheinstellung wird erst nach einem Neustart"),
                          QStringLiteral("des Programms wirksam!")}));
    // Re-reads the bag schedule with the settings just applied.
    BagScheduleManager->importBagScheduleFile();
    // Starts or stops the log-off timer only when the setting changed, following the applied
    // configuration rather than the widget.
    if (logOffChanged) {
        if (ConfigurationHandler->getConfiguration().userAccessConfig.autoLogOffEnabled)
            UserManager->startAutoLogOffTimer();
        else
            UserManager->stopAutoLogOffTimer();
    }
    accept();
}

void TWndConfigurationHandler::BtnCfgCancelClick()
{
    reportActivity();
    removeTableSelector();
    reject();
}

void TWndConfigurationHandler::BtnCfgHilfeClick()
{
    reportActivity();
    // Checks that the help file exists before building a URL to it.
    const QString helpFile = ConfigurationHandler->getHelpFileName();
    if (!QFileInfo(helpFile).isFile()) {
        showError(
            messageLines({QStringLiteral("Die Datei mit der Online-Hilfe wurde nicht gefunden."),
                          QStringLiteral("Die Hilfe steht nicht zur Verfügung!"), QString(),
                          QStringLiteral("Datei: %1").arg(QDir::toNativeSeparators(helpFile)), QString(),
                          QStringLiteral("Bitte verwenden Sie das Installationsprogramm, um die"),
                          QStringLiteral("notwendige Datei zu installieren.")}));
        return;
    }
    // The topic is the base name of the selected node's help entry, e.g. "a/page.htm" gives the
    // fragment "page".
    QUrl page = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
    page.setFragment(
        QFileInfo(QString::fromUtf8(TConfigurationTree::nodes().at(selected).helpTopic)).completeBaseName());
    openHelp(page);
}

// --- System pages ------------------------------------------------------------------

void TWndConfigurationHandler::loadSystemPages(const TProgramConfiguration& configuration)
{
    // Fills the general and log-on pages from `configuration`; the enabling functions run at the
    // end because setting the boxes here fires no click.
    const TSystemConfig& system = configuration.systemConfig;
    DdOptSprache->clear();
    DdOptSprache->addItems(RegistryHandler->getLanguages());
    // The language list is refilled on every load, so the index refers to the current list.
    DdOptSprache->setCurrentIndex(RegistryHandler->getSelectedLanguageIndex());
    DtSchichtende->setTime(timeOfDayOf(system.shiftChange));
    CbCfgWindowChar->setChecked(system.useWinSeparator);
    EdCfgDezimalChar->setText(QString(system.decimalSeparator));
    EdCfgListenChar->setText(QString(system.listSeparator));
    CbCfgDeviceIdent->setCurrentIndex(configuration.getDeviceNameStyle());
    CbCfgSystemAutostart->setChecked(system.comAutostart);
    CbCfgAutoTimeAdjustment->setChecked(system.autoTimeAdjustment);
    // Brings the separator edits in line with the loaded tick.
    enableSystemConfigOptions();

    const TUserAccessConfig& access = configuration.userAccessConfig;
    // The configuration supplies list indices directly; they must fit the item lists built on the
    // log-on page.
    CbCfgSystemPswLength->setCurrentIndex(configuration.getMinPasswordLengthIndex());
    CbCfgSystemPswValid->setCurrentIndex(configuration.getPasswordValidMonthsIndex());
    CbCfgSystemPswFail->setCurrentIndex(configuration.getMaxFailedLogOnIndex());
    CbComplexPassword->setChecked(access.complexPassword);
    CbCfgSystemLogOut->setChecked(access.autoLogOffEnabled);
    SeCfgSystemLogOutTime->setValue(configuration.getAutoLogOffDelayMinutes());
    CbCfgSystemLogOutWarn->setChecked(access.autoLogOffWarning);
    CbPasswordInputForFindings->setChecked(access.findigsPassword);
    CbReportFailedLogOn->setChecked(access.reportFailedLogOn);
    CbShowLastUserName->setChecked(access.showLastUserName);
    CbLockUserPermanently->setChecked(access.lockUserPermanently);
    // Sets which log-off and failure options are usable for the loaded values.
    enableUserConfigOptions();
}

void TWndConfigurationHandler::storeSystemPages(TProgramConfiguration& configuration) const
{
    TSystemConfig& system = configuration.systemConfig;
    const QTime shift = DtSchichtende->time();
    // Turns the picked time back into a day-fraction value, the inverse of `timeOfDayOf`.
    system.shiftChange = encodeTime(shift.hour(), shift.minute(), shift.second(), shift.msec());
    system.useWinSeparator = CbCfgWindowChar->isChecked();
    // An emptied field keeps its character.
    system.decimalSeparator = firstCharacterOr(EdCfgDezimalChar->text(), system.decimalSeparator);
    system.listSeparator = firstCharacterOr(EdCfgListenChar->text(), system.listSeparator);
    configuration.setDeviceNameStyle(std::int8_t(CbCfgDeviceIdent->currentIndex()));
    system.comAutostart = CbCfgSystemAutostart->isChecked();
    system.autoTimeAdjustment = CbCfgAutoTimeAdjustment->isChecked();

    TUserAccessConfig& access = configuration.userAccessConfig;
    // Index back to the configuration, e.g. index 4 is 8 characters.
    configuration.setMinPasswordLengthIndex(CbCfgSystemPswLength->currentIndex());
    configuration.setPasswordValidMonthsIndex(CbCfgSystemPswValid->currentIndex());
    configuration.setMaxFailedLogOnIndex(CbCfgSystemPswFail->currentIndex());
    access.complexPassword = CbComplexPassword->isChecked();
    access.autoLogOffEnabled = CbCfgSystemLogOut->isChecked();
    configuration.setAutoLogOffDelayMinutes(SeCfgSystemLogOutTime->value());
    access.autoLogOffWarning = CbCfgSystemLogOutWarn->isChecked();
    access.findigsPassword = CbPasswordInputForFindings->isChecked();
    access.reportFailedLogOn = CbReportFailedLogOn->isChecked();
    access.showLastUserName = CbShowLastUserName->isChecked();
    access.lockUserPermanently = CbLockUserPermanently->isChecked();
}

void TWndConfigurationHandler::enableSystemConfigOptions()
{
    // The two separator edits are usable only while the system separators are not used.
    EdCfgDezimalChar->setEnabled(!CbCfgWindowChar->isChecked());
    EdCfgListenChar->setEnabled(!CbCfgWindowChar->isChecked());
}

void TWndConfigurationHandler::enableUserConfigOptions()
{
    // Delay and warning only mean something while auto log-off is on.
    SeCfgSystemLogOutTime->setEnabled(CbCfgSystemLogOut->isChecked());
    CbCfgSystemLogOutWarn->setEnabled(CbCfgSystemLogOut->isChecked());
    // Index 0 is "unbegrenzt"; with no limit, reporting and locking after failures make no sense.
    const bool limited = CbCfgSystemPswFail->currentIndex() != 0;
    CbReportFailedLogOn->setEnabled(limited);
    CbLockUserPermanently->setEnabled(limited);
}

void TWndConfigurationHandler::initializePortList(const TProgramConfiguration& configuration)
{
    const TSystemConfig& system = configuration.systemConfig;
    // Rebuilds the list from the configuration's port names.
    DdOptPort->clear();
    // -1 means no active port: the placeholder goes to row 0 and is selected, and the real ports
    // follow.
    if (system.activePort == -1)
        DdOptPort->addItem(unknownPort);
    DdOptPort->addItems(system.portNames);
    DdOptPort->setCurrentIndex(system.activePort == -1 ? 0 : system.activePort);
}

void TWndConfigurationHandler::DdOptPortChange(int index)
{
    reportActivity();
    // Once a real port is chosen the placeholder is dropped; signals are blocked so the removal
    // does not come back here. QComboBox moves the current index down by one with it.
    if (index > 0 && DdOptPort->itemText(0) == unknownPort) {
        const QSignalBlocker quiet(DdOptPort);
        DdOptPort->removeItem(0);
    }
    // "<unbekannt>" itself stands for no port, not for the first one.
    const bool unknownShown = DdOptPort->itemText(0) == unknownPort;
    // E.g. with "<unbekannt>, P1, P2" and P2 picked, the placeholder is removed and the current
    // index becomes 1, which is P2's index in `portNames`; picking the placeholder itself gives
    // -1.
    working->systemConfig.activePort = DdOptPort->currentIndex() - (unknownShown ? 1 : 0);
}

void TWndConfigurationHandler::PmListeResetClick()
{
    reportActivity();
    // Anything but Yes leaves the list as it is.
    if (askConfirmation(QStringLiteral("Soll die Liste der Schnittstellen zurückgesetzt werden?")) !=
        TMessageAnswer::Yes)
        return;
    // Resets the lists in the working copy only; the live configuration changes at Accept.
    working->resetPortLists();
    // Blocked so the rebuild does not run `DdOptPortChange`.
    const QSignalBlocker quiet(DdOptPort);
    DdOptPort->clear();
    DdOptPort->addItem(unknownPort);
    DdOptPort->addItems(working->systemConfig.portNames);
    DdOptPort->setCurrentIndex(0);
}

void TWndConfigurationHandler::BtnPortSearchClick()
{
    reportActivity();
    // Does nothing without a search object or when the search reports no result.
    if (!portSearch || !portSearch->search(*working))
        return;
    // The search wrote into the working copy; the list is rebuilt from it without firing
    // `DdOptPortChange`.
    const QSignalBlocker quiet(DdOptPort);
    initializePortList(*working);
}

void TWndConfigurationHandler::QuickSetClick(int tag)
{
    // `tag` is the menu entry's index; `at` throws if it ever goes past the five presets.
    const TSecurityPreset& preset = securityPresets.at(tag);
    // Stops the spin box's `valueChanged` from reporting activity while the preset is applied.
    loading = true;
    // E.g. the "Hohe Sicherheit" preset has 12 characters, which is index 8.
    CbCfgSystemPswLength->setCurrentIndex(preset.minPasswordLength - 4);
    CbComplexPassword->setChecked(preset.complexPassword);
    CbCfgSystemPswValid->setCurrentIndex(preset.passwordValidIndex);
    CbCfgSystemPswFail->setCurrentIndex(preset.failedLogOnIndex);
    CbLockUserPermanently->setChecked(preset.lockUserPermanently);
    CbReportFailedLogOn->setChecked(preset.reportFailedLogOn);
    CbShowLastUserName->setChecked(preset.showLastUserName);
    CbCfgSystemLogOut->setChecked(preset.autoLogOff);
    SeCfgSystemLogOutTime->setValue(preset.logOffMinutes);
    CbCfgSystemLogOutWarn->setChecked(preset.warnBeforeLogOff);
    CbPasswordInputForFindings->setChecked(preset.passwordForFindings);
    // The changes above fire no click signals, so the dependent controls are updated here.
    enableUserConfigOptions();
    loading = false;
}

void TWndConfigurationHandler::LabCfgSystemUserQuickClick(const QPoint& globalPosition)
{
    // Opens the preset menu at the pressed position.
    QuickSetPopUp->popup(globalPosition);
}

// --- Centrifuge pages -----------------------------------------------------------------

void TWndConfigurationHandler::loadDevicePages(const TProgramConfiguration& configuration)
{
    // PIN settings are read as list indices, matching the lists on the device access page.
    CbCfgDevicePinLength->setCurrentIndex(configuration.getMinUserPinLengthIndex());
    CbCfgDevicePinValid->setCurrentIndex(configuration.getUserPinValidMonthsIndex());
    CbCfgDevicePinFail->setCurrentIndex(configuration.getMaxAllowedPinEntriesIndex());

    const TFlowControlConfig& flow = configuration.flowControlConfig;
    CbRequestLoadingUser->setChecked(flow.logLoadingUser);
    CbRequestUnloadingUser->setChecked(flow.logUnloadingUser);
    CbRequestStatusInfo->setChecked(flow.logStatusInfo);
    CbRequestUserPin->setChecked(flow.requestUserPin);
    CbCfgAblaufCheckTemp->setChecked(flow.checkTemperature);
    CbCfgAblaufRepeat->setChecked(flow.restartEnabled);
    SeCfgAblaufRepeatTime->setValue(configuration.getRestartTimeoutMinutes());
    // Applies the status-info and PIN dependencies to the loaded values.
    enableFlowControlConfigOptions();
}

void TWndConfigurationHandler::storeDevicePages(TProgramConfiguration& configuration) const
{
    // Also writes the error page, since its settings live in the same flow-control block.
    configuration.setMinUserPinLengthIndex(CbCfgDevicePinLength->currentIndex());
    configuration.setUserPinValidMonthsIndex(CbCfgDevicePinValid->currentIndex());
    configuration.setMaxAllowedPinEntriesIndex(CbCfgDevicePinFail->currentIndex());

    TFlowControlConfig& flow = configuration.flowControlConfig;
    flow.logLoadingUser = CbRequestLoadingUser->isChecked();
    flow.logUnloadingUser = CbRequestUnloadingUser->isChecked();
    flow.logStatusInfo = CbRequestStatusInfo->isChecked();
    flow.requestUserPin = CbRequestUserPin->isChecked();
    flow.checkTemperature = CbCfgAblaufCheckTemp->isChecked();
    flow.restartEnabled = CbCfgAblaufRepeat->isChecked();
    configuration.setRestartTimeoutMinutes(SeCfgAblaufRepeatTime->value());

    // Review flags are stored even when locking is off; only their use depends on this tick.
    flow.lockAfterError = CbCfgAblaufLockAktiv->isChecked();
    // Writes exactly `reviewItemCount` flags, one per row of the review list.
    for (int row = 0; row < reviewItemCount; ++row)
        flow.lockEventsForReview[row] = isTicked(CbCfgAblaufLock, row);
    // The fieldbus entries are stored as row indices, starting from an empty list so unticked rows
    // disappear.
    flow.lockEventsForLegacy.clear();
    for (int row = 0; row < CbCfgLegacyLock->count(); ++row) {
        if (isTicked(CbCfgLegacyLock, row))
            flow.lockEventsForLegacy << row;
    }
    // Network entries are stored as error numbers, row + 1; e.g. ticking "E-03" (row 2) stores 3.
    flow.lockEventsForDevice.clear();
    for (int row = 0; row < CbCfgDeviceLock->count(); ++row) {
        if (isTicked(CbCfgDeviceLock, row))
            flow.lockEventsForDevice << row + 1;
    }
}

void TWndConfigurationHandler::enableFlowControlConfigOptions()
{
    // Status info needs the unloading user.
    CbRequestStatusInfo->setEnabled(CbRequestUnloadingUser->isChecked());
    // The PIN prompt needs status info both available and ticked, so unticking the unloading user
    // also disables it.
    CbRequestUserPin->setEnabled(CbRequestStatusInfo->isEnabled() && CbRequestStatusInfo->isChecked());
    SeCfgAblaufRepeatTime->setEnabled(CbCfgAblaufRepeat->isChecked());
}

void TWndConfigurationHandler::CbFlowControlOptionsClick()
{
    // Guards against runs caused by loading.
    if (loading)
        return;
    reportActivity();
    // Unticks down the chain in order: the second test sees the box just unticked, so clearing the
    // unloading user clears the PIN prompt too.
    if (!CbRequestUnloadingUser->isChecked())
        CbRequestStatusInfo->setChecked(false);
    if (!CbRequestStatusInfo->isChecked())
        CbRequestUserPin->setChecked(false);
    enableFlowControlConfigOptions();
}

void TWndConfigurationHandler::loadErrorPage(const TFlowControlConfig& flow)
{
    // Loads the lock flag and ticks each list row whose event is stored.
    CbCfgAblaufLockAktiv->setChecked(flow.lockAfterError);
    for (int row = 0; row < reviewItemCount; ++row)
        tick(CbCfgAblaufLock, row, flow.lockEventsForReview[row]);
    // Stored values outside the lists tick nothing.
    for (int row = 0; row < CbCfgLegacyLock->count(); ++row)
        tick(CbCfgLegacyLock, row, flow.lockEventsForLegacy.contains(row));
    for (int row = 0; row < CbCfgDeviceLock->count(); ++row)
        tick(CbCfgDeviceLock, row, flow.lockEventsForDevice.contains(row + 1));
    // Greys out the lists and buttons when locking is off.
    enableErrorHandlingConfigOptions();
}

void TWndConfigurationHandler::enableErrorHandlingConfigOptions()
{
    // The tab bar and the all/none buttons follow the same tick as the lists.
    const bool locking = CbCfgAblaufLockAktiv->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{CbCfgAblaufLock, TsListSelect, CbCfgLegacyLock,
                                                            CbCfgDeviceLock, BtnCheckError, BtnUncheckError})
        control->setEnabled(locking);
}

void TWndConfigurationHandler::TsListSelectChange(int tab)
{
    // Tab 0 shows the fieldbus list and tab 1 the network list; both keep their ticks while
    // hidden.
    CbCfgLegacyLock->setVisible(tab == 0);
    CbCfgDeviceLock->setVisible(tab == 1);
}

void TWndConfigurationHandler::BtnErrorLockClick(bool ticked)
{
    reportActivity();
    // Also ticks every review row, not only the visible device list.
    for (QListWidget* list : {CbCfgAblaufLock, CbCfgLegacyLock, CbCfgDeviceLock}) {
        for (int row = 0; row < list->count(); ++row)
            tick(list, row, ticked);
    }
}

// --- Barcode pages ----------------------------------------------------------------------

void TWndConfigurationHandler::loadBarcodePages(const TBarcodeConfig& codes)
{
    // Loads the bag-check radio buttons, the schedule path, the two check entries and the special
    // code texts.
    CbBclUserHideCode->setChecked(codes.hideUserBarcode);
    const std::array<bool, 5> flags{codes.checkBagSchedule, codes.checkBagCodeISBT128,
                                    codes.checkBagCodeRegEx, codes.checkBagCodeSize, codes.dontCheckBagCode};
    // Should the file name more than one check, the first of them is shown.
    const auto chosen = std::find(flags.begin(), flags.end(), true);
    // No flag set falls back to tag 4, no check; e.g. flags {false, true, true, false, false}
    // check the ISBT128 button.
    RbBclBags[chosen == flags.end() ? 4 : std::size_t(chosen - flags.begin())]->setChecked(true);
    // The path is directory plus file name, so the stored directory is expected to end in a
    // separator.
    showBagScheduleFile(codes.bagScheduleSetUp ? codes.bagScheduleDirectory + codes.bagScheduleFileName
                                               : QString());
    EdBclBagsRegExp->setText(codes.bagCodeRegExEntry);
    EdBclBagsCharCount->setText(codes.bagCodeSizeEntry);
    layOutBagOptions();

    // Only column 1 is loaded; column 0 keeps the fixed codes.
    for (int row = 0; row < specialCodeCount; ++row)
        HGBclSonderCode->item(row, 1)->setText(codes.specialCodeText[row]);
    // A fresh load starts with no special row chosen, so printing covers all rows.
    specialSelection = -1;
    paintSpecialBarcodeRows();
}

void TWndConfigurationHandler::storeBarcodePages(TBarcodeConfig& codes) const
{
    // Writes exactly one of the five check flags as true, since only one radio button can be
    // checked.
    codes.hideUserBarcode = CbBclUserHideCode->isChecked();
    codes.checkBagSchedule = RbBclBags[0]->isChecked();
    codes.checkBagCodeISBT128 = RbBclBags[1]->isChecked();
    codes.checkBagCodeRegEx = RbBclBags[2]->isChecked();
    codes.checkBagCodeSize = RbBclBags[3]->isChecked();
    codes.dontCheckBagCode = RbBclBags[4]->isChecked();
    codes.bagCodeRegExEntry = EdBclBagsRegExp->text();
    codes.bagCodeSizeEntry = EdBclBagsCharCount->text();
    // Only a file picked through `BtnBclBagsDirClick` sets `bagScheduleSetUp`; otherwise both
    // parts are cleared.
    if (codes.bagScheduleSetUp) {
        const QFileInfo file(bagSchedulePath);
        codes.bagScheduleDirectory = withTrailingSlash(file.path());
        codes.bagScheduleFileName = file.fileName();
    } else {
        codes.bagScheduleDirectory.clear();
        codes.bagScheduleFileName.clear();
    }
    // Stores the edited plain texts in table order.
    for (int row = 0; row < specialCodeCount; ++row)
        codes.specialCodeText[row] = HGBclSonderCode->item(row, 1)->text();
}

void TWndConfigurationHandler::showBagScheduleFile(const QString& path)
{
    // The full path is kept for `checkEnteredData` and `storeBarcodePages`; the label shows a
    // shortened form.
    bagSchedulePath = path;
    DlBclBagsDir->setToolTip(QDir::toNativeSeparators(path));
    // An empty path leaves an empty label.
    DlBclBagsDir->setText(elided(DlBclBagsDir, QDir::toNativeSeparators(path)));
}

void TWndConfigurationHandler::layOutBagOptions()
{
    // The detail panel for each tag; tags 1 and 4 have none.
    const std::array<QWidget*, 5> details{PanBclBagsTabData, nullptr, PanBclBagsSyntax, PanBclBagsCharCount,
                                          nullptr};
    // Stacks the buttons and any visible panel from the top down, 5 pixels apart.
    int top = 12;
    for (std::size_t tag = 0; tag < RbBclBags.size(); ++tag) {
        RbBclBags[tag]->move(RbBclBags[tag]->x(), top);
        // QRect's bottom is the last pixel row, so +1 gives the next free row, and +5 is the gap;
        // a button at 12 with height 17 ends at 28, so the next starts at 34.
        top = RbBclBags[tag]->geometry().bottom() + 1 + 5;
        if (!details[tag])
            continue;
        details[tag]->setVisible(RbBclBags[tag]->isChecked());
        // `isVisibleTo` is used because the page may be hidden, where `isVisible` would be false
        // for every panel.
        if (details[tag]->isVisibleTo(details[tag]->parentWidget())) {
            details[tag]->move(details[tag]->x(), top);
            top = details[tag]->geometry().bottom() + 1 + 5;
        }
    }
}

void TWndConfigurationHandler::RbBclBagsOption(int)
{
    // Any radio change re-runs the layout so only the chosen check's panel shows.
    reportActivity();
    layOutBagOptions();
}

void TWndConfigurationHandler::BtnBclBagsRegExpClick()
{
    reportActivity();
    // Asks for a sample string to test the current expression against.
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("InputBclBagsRegExp"));
    input.setWindowTitle(QStringLiteral("Test des Regulären Ausdruckes"));
    input.setLabelText(QStringLiteral("Zeichenkette"));
    if (showModal(input) != QDialog::Accepted)
        return;
    // The check returns a message either way; `failed` only picks between an error and an
    // information box.
    const TRegExTestResult result =
        TConfigurationEntryChecks::testRegularExpression(EdBclBagsRegExp->text(), input.textValue());
    if (result.failed)
        showError(result.message);
    else
        showInformation(result.message);
}

void TWndConfigurationHandler::BtnBclBagsDirClick()
{
    reportActivity();
    // The filter text holds pairs of description and pattern, separated by '|'.
    bagScheduleDialog.request.defaultExt = QStringLiteral("CSV");
    bagScheduleDialog.request.filter = QStringLiteral("Tabellendatei|*.CSV|Alle Dateien|*.*");
    // Starts in the folder of the schedule saved in the working copy.
    bagScheduleDialog.request.initialDir = working->barcodeConfig.bagScheduleDirectory;
    if (!bagScheduleDialog.execute(this))
        return;
    // Marks the schedule as chosen so `storeBarcodePages` splits and saves the path.
    working->barcodeConfig.bagScheduleSetUp = true;
    showBagScheduleFile(QFileInfo(bagScheduleDialog.fileName).absoluteFilePath());
}

void TWndConfigurationHandler::paintSpecialBarcodeRows()
{
    // Highlights the text cell of the chosen row, where `specialSelection` is 1-based and -1
    // matches no row.
    for (int row = 0; row < specialCodeCount; ++row)
        HGBclSonderCode->item(row, 1)->setBackground(row + 1 == specialSelection ? selectedRowColour
                                                                                 : QColor(Qt::white));
}

void TWndConfigurationHandler::HGBclSonderCodeEnterRow(int row)
{
    reportActivity();
    // Row 0 comes from a cleared current cell and keeps the previous choice.
    if (row > 0)
        specialSelection = row;
    paintSpecialBarcodeRows();
}

void TWndConfigurationHandler::HGBclSonderCodeFixedCellClick(int row)
{
    reportActivity();
    // A code cell picks its row; the header (0) sets -1, which means all rows.
    specialSelection = row > 0 ? row : -1;
    // Takes focus off the table, then clears its current cell without firing
    // `HGBclSonderCodeEnterRow`.
    TvCfgDetailSelect->setFocus();
    // Blocked so clearing the current cell does not re-enter `HGBclSonderCodeEnterRow`.
    const QSignalBlocker quiet(HGBclSonderCode);
    HGBclSonderCode->setCurrentCell(-1, -1);
    HGBclSonderCode->clearSelection();
    paintSpecialBarcodeRows();
}

void TWndConfigurationHandler::removeTableSelector()
{
    // Resets the special row choice and moves focus off the table, so an open cell edit is ended
    // before the texts are read.
    specialSelection = -1;
    // The default item delegate commits an open editor when it loses focus.
    TvCfgDetailSelect->setFocus();
    const QSignalBlocker quiet(HGBclSonderCode);
    HGBclSonderCode->setCurrentCell(-1, -1);
    HGBclSonderCode->clearSelection();
    paintSpecialBarcodeRows();
}

void TWndConfigurationHandler::collectSpecialBarcodes(QStringList& codes, QStringList& texts) const
{
    codes.clear();
    texts.clear();
    // With no row chosen (-1) every row is taken; otherwise only the chosen 1-based row.
    for (int row = 0; row < specialCodeCount; ++row) {
        // E.g. `specialSelection` 3 keeps only row index 2.
        if (specialSelection != -1 && specialSelection != row + 1)
            continue;
        codes << HGBclSonderCode->item(row, 0)->text();
        texts << HGBclSonderCode->item(row, 1)->text();
    }
}

void TWndConfigurationHandler::BtnBclSonderClick()
{
    reportActivity();
    QStringList codes;
    QStringList texts;
    collectSpecialBarcodes(codes, texts);
    // Nothing to print when no row matched.
    if (codes.isEmpty())
        return;
    // Opens the barcode window for the collected codes and their texts.
    TWndBarcode labels(this);
    labels.setCodes(codes, texts);
    labels.execute();
}

// --- File pages ---------------------------------------------------------------------------

void TWndConfigurationHandler::loadFilePages(const TProgramConfiguration& configuration)
{
    // Loads both file pages; an empty folder in the configuration shows the handler's default
    // folder instead, which is then saved at Accept.
    const TRunLogFileConfig& runLog = configuration.runLogFileConfig;
    CbCfgLaufDateiEnable->setChecked(runLog.createFile);
    // `showFolder` writes into `runLogFolder`, which `storeFilePages` reads back.
    showFolder(DlCfgLaufDateiVerzeichnis, runLogFolder,
               runLog.directory.isEmpty() ? ConfigurationHandler->getRunLogDirectory() : runLog.directory);
    EdCfgLaufDateiName->setText(runLog.fileName);
    CbCfgLaufSubDir->setChecked(runLog.useSubDirectory);
    DdCfgLaufSubDir->setCurrentIndex(configuration.getSubDirectoryPattern());
    DdCfgLaufZeit->setCurrentIndex(configuration.getTimeStampStyle());
    DdCfgLaufWerte->setCurrentIndex(configuration.getActualValuesLog());
    enableActiveRunLogFileOptions();

    const TExportFileConfig& exportFile = configuration.exportFileConfig;
    CbCfgExportEnable->setChecked(exportFile.createFile);
    showFolder(DlCfgExportVerzeichnis, exportFolder,
               exportFile.directory.isEmpty() ? ConfigurationHandler->getExportDirectory()
                                              : exportFile.directory);
    EdCfgExportDatei->setText(exportFile.fileName);
    // The first column, if any, becomes the current one.
    exportCurrent = exportFile.fieldIndex.isEmpty() ? -1 : 0;
    DdCfgExportFeld->setCurrentIndex(exportFile.fieldIndex.isEmpty() ? 0 : exportFile.fieldIndex.front());
    EdCfgExportHeader->setText(exportFile.fieldHeader.isEmpty() ? QString() : exportFile.fieldHeader.front());
    // Builds the column list from the working copy and sets the export enabling.
    showSelectedExportFields();
}

void TWndConfigurationHandler::storeFilePages(TProgramConfiguration& configuration) const
{
    TRunLogFileConfig& runLog = configuration.runLogFileConfig;
    runLog.createFile = CbCfgLaufDateiEnable->isChecked();
    // The folder comes from the member set by `showFolder`, not from the label, whose text may be
    // shortened.
    runLog.directory = runLogFolder;
    runLog.fileName = EdCfgLaufDateiName->text();
    runLog.useSubDirectory = CbCfgLaufSubDir->isChecked();
    configuration.setSubDirectoryPattern(std::int8_t(DdCfgLaufSubDir->currentIndex()));
    configuration.setTimeStampStyle(std::int8_t(DdCfgLaufZeit->currentIndex()));
    configuration.setActualValuesLog(std::int8_t(DdCfgLaufWerte->currentIndex()));

    TExportFileConfig& exportFile = configuration.exportFileConfig;
    exportFile.createFile = CbCfgExportEnable->isChecked();
    exportFile.directory = exportFolder;
    exportFile.fileName = EdCfgExportDatei->text();
    // Rows and columns match one to one because `showSelectedExportFields` builds the list from
    // the same export settings.
    for (int row = 0; row < CbCfgExportContent->count(); ++row)
        exportFile.fieldActive[row] = isTicked(CbCfgExportContent, row);
}

void TWndConfigurationHandler::showFolder(QLabel* label, QString& folder, const QString& chosen)
{
    // `folder` refers to `runLogFolder` or `exportFolder`, so this updates the member that will be
    // stored.
    folder = chosen;
    label->setToolTip(QDir::toNativeSeparators(folder));
    label->setText(elided(label, QDir::toNativeSeparators(folder)));
}

void TWndConfigurationHandler::toggleFolderTree(QTreeView* tree, const QString& folder)
{
    // A second click on the "..." button closes the tree again.
    if (tree->isVisible()) {
        tree->hide();
        return;
    }
    // An unknown or empty folder gives an invalid index; the tree then opens without a current
    // item.
    const QModelIndex index = folders->index(QDir::cleanPath(folder));
    if (index.isValid()) {
        // Blocked so selecting the stored folder is not taken as a new choice.
        const QSignalBlocker quiet(tree->selectionModel());
        tree->setCurrentIndex(index);
        tree->scrollTo(index);
    }
    tree->show();
    // Raised above the controls it overlaps.
    tree->raise();
}

void TWndConfigurationHandler::chooseRunLogFolder(const QString& folder)
{
    // Folders are stored ending in a separator.
    showFolder(DlCfgLaufDateiVerzeichnis, runLogFolder, withTrailingSlash(folder));
}

void TWndConfigurationHandler::chooseExportFolder(const QString& folder)
{
    showFolder(DlCfgExportVerzeichnis, exportFolder, withTrailingSlash(folder));
}

void TWndConfigurationHandler::enableActiveRunLogFileOptions()
{
    // Everything on the run-log page except the enable box itself follows the enable tick.
    const bool creating = CbCfgLaufDateiEnable->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             DlCfgLaufDateiVerzeichnis, BtnCfgLaufDateiVerzeichnis, DtCfgLaufDateiDirTree, EdCfgLaufDateiName,
             BtnCfgLaufDateiTest, CbCfgLaufSubDir, DdCfgLaufZeit, DdCfgLaufWerte})
        control->setEnabled(creating);
    // The pattern list needs both the file and the subfolder tick.
    DdCfgLaufSubDir->setEnabled(creating && CbCfgLaufSubDir->isChecked());
}

void TWndConfigurationHandler::BtnDateinamentest(int tag)
{
    reportActivity();
    // Tests the pattern from the page the button belongs to.
    const QString pattern = tag == runLogTestTag ? EdCfgLaufDateiName->text() : EdCfgExportDatei->text();
    if (pattern.isEmpty())
        return;
    QString name;
    // The export handler writes the preview name into `name`.
    AsciiExportHandler->previewFileName(pattern, name);
    if (tag == runLogTestTag)
        showInformation(messageLines(
            {QStringLiteral("Der Dateiname für Busadresse 1, eine Gesamtlaufzahl von 7 und"),
             QStringLiteral("insgesamt 3 Läufen für diese Zentrifuge lautet folgendermaßen:"), name}));
    else
        showInformation(
            messageLines({QStringLiteral("Für die Exportdatei ergibt sich der folgende Dateiname:"), name}));
}

// --- Export columns -------------------------------------------------------------------------

void TWndConfigurationHandler::showSelectedExportFields()
{
    // Rebuilds the list from the working copy's columns, with signals blocked so creating the
    // items sends no `itemChanged`.
    const TExportColumns columns(working->exportFileConfig);
    // Clearing the list also drops its current row, so the delete button ends up disabled.
    const QSignalBlocker quiet(CbCfgExportContent);
    CbCfgExportContent->clear();
    for (int column = 0; column < columns.count(); ++column) {
        auto* item = new QListWidgetItem(columns.listText(column), CbCfgExportContent);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // `value` gives false for a column without a stored flag.
        item->setCheckState(working->exportFileConfig.fieldActive.value(column) ? Qt::Checked
                                                                                : Qt::Unchecked);
    }
    // Re-applies the enabling, since selection and the extra panel may have changed.
    enableActiveExportFileOptions();
}

void TWndConfigurationHandler::enableActiveExportFileOptions()
{
    const bool creating = CbCfgExportEnable->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{
             DlCfgExportVerzeichnis, BtnCfgExportVerzeichnis, DtCfgExportDirTree, EdCfgExportDatei,
             BtnCfgExportTest, DdCfgExportFeld, EdCfgExportHeader, BtnCfgExportAdd, CbCfgExportContent,
             PanCfgExportAdd})
        control->setEnabled(creating);
    // Delete needs a current row that is also selected.
    BtnCfgExportDelete->setEnabled(creating && CbCfgExportContent->currentRow() >= 0 &&
                                   CbCfgExportContent->currentItem()->isSelected());
    // The extra-text button needs a field that takes extra input and a closed extra panel.
    BtnCfgExportQuery->setEnabled(creating &&
                                  TExportColumns::hasExtraInput(DdCfgExportFeld->currentIndex()) &&
                                  !PanCfgExportAdd->isVisibleTo(PanCfgExportAdd->parentWidget()));
}

int TWndConfigurationHandler::Einfuegeposition_bestimmen() const
{
    // The row of the selected current item or -1; used both as the insertion position for a new
    // column and as the row to delete.
    const QListWidgetItem* item = CbCfgExportContent->currentItem();
    return item && item->isSelected() ? CbCfgExportContent->row(item) : -1;
}

void TWndConfigurationHandler::CbCfgExportContentClick(int row)
{
    // A click outside any row gives -1 and changes nothing.
    reportActivity();
    if (row < 0)
        return;
    const TExportColumns columns(working->exportFileConfig);
    exportCurrent = row;
    // Shows the column's field and heading so they can be edited and added again.
    DdCfgExportFeld->setCurrentIndex(columns.fieldOf(row));
    EdCfgExportHeader->setText(columns.headingOf(row));
    enableActiveExportFileOptions();
}

void TWndConfigurationHandler::DdCfgExportFeldChange(int field)
{
    reportActivity();
    // Picking another field starts with an empty heading and a closed extra panel.
    EdCfgExportHeader->clear();
    PanCfgExportAdd->hide();
    const TExportColumns columns(working->exportFileConfig);
    // -1 when the field has no column yet.
    exportCurrent = columns.columnOfField(field);
    if (exportCurrent >= 0)
        EdCfgExportHeader->setText(columns.headingOf(exportCurrent));
    enableActiveExportFileOptions();
    // Extra texts can only be edited for a field that already has a column.
    BtnCfgExportQuery->setEnabled(BtnCfgExportQuery->isEnabled() && exportCurrent >= 0);
}

void TWndConfigurationHandler::BtnCfgExportAddClick()
{
    reportActivity();
    const int field = DdCfgExportFeld->currentIndex();
    TExportColumns columns(working->exportFileConfig);
    // A heading is required before anything is added.
    if (EdCfgExportHeader->text().isEmpty()) {
        showInformation(QStringLiteral("Bitte geben Sie zunächst eine Überschrift für die Feldauswahl ein!"));
        return;
    }
    // Only a warning: a file name column is still added while run logs are off, and the export
    // then holds an empty field.
    if (columns.columnOfField(field) < 0 && field == TExportColumns::runLogFileField &&
        !CbCfgLaufDateiEnable->isChecked())
        showInformation(
            messageLines({QStringLiteral("Sie möchten den Dateinamen in der Exportdatei eintragen"),
                          QStringLiteral("lassen. Die laufbezogenen Protokolle sind jedoch nicht"),
                          QStringLiteral("aktiviert. Wenn Sie diese ausgeschaltet lassen, erfolgt"),
                          QStringLiteral("der Eintrag eines leeren Feldes in der Exportdatei!")}));
    int column = -1;
    // Inserts at the selected row, or with -1 when nothing is selected; `column` gets the new
    // column's position.
    switch (columns.add(field, EdCfgExportHeader->text(), Einfuegeposition_bestimmen(), column)) {
    case TExportColumns::TAddResult::AlreadyPresent:
        showError(messageLines({QStringLiteral("Das ausgewählte Feld ist bereits in der Liste vorhanden."),
                                QStringLiteral("Ein erneutes Hinzufügen ist nicht möglich.")}));
        return;
    // The field already had a column and only its heading changed.
    case TExportColumns::TAddResult::Renamed:
        showSelectedExportFields();
        return;
    // The new column becomes current, and fields with extra texts open the panel right away.
    case TExportColumns::TAddResult::Added:
        exportCurrent = column;
        showSelectedExportFields();
        if (TExportColumns::hasExtraInput(field))
            Sondereingabe_anzeigen();
        return;
    // Nothing to do.
    case TExportColumns::TAddResult::NoHeading:
        return;
    }
}

void TWndConfigurationHandler::BtnCfgExportDeleteClick()
{
    reportActivity();
    // Only a selected current row can be deleted.
    const int row = Einfuegeposition_bestimmen();
    if (row < 0)
        return;
    // Removes the column from the working copy's export settings.
    TExportColumns(working->exportFileConfig).remove(row);
    // Keeps `exportCurrent` on the same column: removing row 1 while it is 3 makes it 2, and
    // removing the current row clears it.
    if (exportCurrent == row)
        exportCurrent = -1;
    else if (exportCurrent > row)
        --exportCurrent;
    showSelectedExportFields();
}

void TWndConfigurationHandler::BtnCfgExportQueryClick()
{
    reportActivity();
    if (exportCurrent >= 0)
        Sondereingabe_anzeigen();
}

void TWndConfigurationHandler::Sondereingabe_anzeigen()
{
    // Fills the overlay with the current column's extra texts; `exportCurrent` must be a valid
    // column.
    const TExportColumns columns(working->exportFileConfig);
    // Time fields take one format text; other fields take a positive and a negative message.
    const bool timeField = TExportColumns::isTimeField(columns.fieldOf(exportCurrent));
    EdCfgExportAdd1->setText(columns.extraText1(exportCurrent));
    EdCfgExportAdd2->setText(columns.extraText2(exportCurrent));
    // The second label and edit are hidden for time fields.
    LabCfgExportAdd1->setText(timeField ? QStringLiteral("Zeitformatierung")
                                        : QStringLiteral("Positive Meldung"));
    LabCfgExportAdd2->setText(QStringLiteral("Negative Meldung"));
    LabCfgExportAdd2->setVisible(!timeField);
    EdCfgExportAdd2->setVisible(!timeField);
    PanCfgExportAdd->show();
    PanCfgExportAdd->raise();
    // Disabled while the panel is open so it cannot be opened twice.
    BtnCfgExportQuery->setEnabled(false);
}

void TWndConfigurationHandler::BtnCfgExportAddCloseClick()
{
    reportActivity();
    // Without a current column there is nothing to save the texts to.
    if (exportCurrent < 0)
        return;
    TExportColumns columns(working->exportFileConfig);
    // A returned text means the entries were refused; the panel stays open for correction.
    if (const auto refusal = TExportColumns::checkExtraTexts(
            columns.fieldOf(exportCurrent), EdCfgExportAdd1->text(), EdCfgExportAdd2->text())) {
        showError(*refusal);
        return;
    }
    // Stores the texts in the working copy and closes the panel.
    columns.setExtraTexts(exportCurrent, EdCfgExportAdd1->text(), EdCfgExportAdd2->text());
    PanCfgExportAdd->hide();
    enableActiveExportFileOptions();
}

void TWndConfigurationHandler::PanCfgExportFileClick()
{
    reportActivity();
    // Clearing the selection disables delete, and `Einfuegeposition_bestimmen` then gives -1.
    CbCfgExportContent->clearSelection();
    CbCfgExportContent->setCurrentRow(-1);
    enableActiveExportFileOptions();
}
