#pragma once

#include "comm/ActualValueFileClass.h"
#include "data/HeldFileClass.h"
#include "platform/Clock.h"
#include "platform/DayCountDateTime.h"
#include "platform/PostedMessage.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

class TAuditUserSource;
class TConfigurationHandler;
class TInstrumentManager;
class TRunManager;
template <class TOwner>
class TLockWaitSeries;

// The notice a window registered with the run-file import receives after each file
// (WM_USER+3): wParam runImportFileDone, lParam the file's index in the list.
inline constexpr quint32 runImportMessage = WM_USER + 3;
inline constexpr quint64 runImportFileDone = 400;

// The status of one imported file: 0 imported, else the OR of these bits.
enum RunImportStatus : qint32
{
    risEncryptedLayer = 0x1,
    risNoVersion = 0x2,
    risNoSeparator = 0x4,
    risNoProcessSection = 0x8,
    risProcessItems = 0x10,
    risNoInstrumentItem = 0x20,
    risNoProductItem = 0x40,
    risProcessStart = 0x80,
    risUnknownInstrument = 0x100,
    risUnknownLoadingUser = 0x200,
    risUnknownUnloadingUser = 0x400,
    risUnknownProduct = 0x800,
    // The result and finding lines share these four.
    risFindingItems = 0x1000,
    risUnknownBag = 0x2000,
    risUnknownBagResult = 0x4000,
    risUnknownRunResult = 0x8000,
    risEventItems = 0x10000,
    risEventNumber = 0x20000,
    risEventCode = 0x40000,
    risEventTime = 0x80000,
    risSampleItems = 0x100000,
    risSampleNumber = 0x200000,
    risActualValueFile = 0x400000,
    // The database refused the run, or its copy in the import folder could not be written.
    risNotStored = 0x800000,
    // The file is missing, cannot be read or is beyond the sizes a run protocol has.
    risUnreadable = 0x1000000,
    // Another program held the database's lock (a long write, a backup, a database tool).
    risDatabaseBusy = 0x2000000,
    // The run's value file was removed or written over before the store.
    risValueFileLost = 0x4000000,
    // The data folder's file locks fail (a network share without a lock service), so no
    // note can hold the run's value file.
    risFilesNotLockable = 0x8000000,
};

// What the run-file import stores runs with and looks their references up in.
struct TRunImportLinks
{
    TRunManager& runs;
    const TInstrumentManager& instruments;
    // The run data and run-log import folders.
    const TConfigurationHandler& configuration;
    // Who gives the findings that a protocol brings along: the user who imports it.
    const TAuditUserSource& currentUser;
};

// Turns run protocol files into stored runs: plain sectioned text as the run protocol
// export writes it (also the older form of that text), or the same text with every line
// enciphered and a closing checksum line.  Each file gets a status; a file with any failure
// is neither stored nor copied to the import folder.  A run is stored once, however many
// programs import it: a protocol whose run is stored already (read in under another file
// name, by an import that ended before its copy was made, by another program meanwhile, or
// stored by a centrifuge road that exported it) is only copied.  The search and the store
// are one write transaction (TRunManager::storeRunOnce()).
//
// A run's value file is written just before its store, with a note beside the run-data
// folders (RunImport-NN.pending) that names the run: the import holds the note with an
// exclusive lock (flock, as kept runs are held: THeldFile) from before the file is
// written until the run is stored or the file removed.  A file whose run is not stored is
// removed at once where the database allows it without a wait, else left under its note.
// A start or another import removes the value files of a note only once its writer has gone
// (its lock is free), and never those of a run that a held note names.  A run is stored only
// while its value file holds what was written.  What another program's lock kept from going
// stays held under its note while the program runs: its next import takes the note and its
// file up for the same protocol, or removes them once the lock is gone.  Once the program
// has ended, the next import of the protocol, by whatever program, takes them up the same
// way while the lock lasts.  So imports tried again and again under the lock leave one of
// each per protocol, but for the programs that try it at the same time, each holding its own.
//
// Another program's lock on the database costs an import one wait: once a store was refused,
// the other files of the import are not stored either and wait for nothing.  The clean-up of
// notes waits only briefly, once: what it cannot do is done by the next one.
// Registered windows get a notice after each file.
//
// File contents are untrusted: sizes are bounded, every number is checked, and what is
// written is only the run, its actual-value file and the file's copy.  Main thread only.
class TAsciiImportHandler
{
public:
    // A file larger than this, with more lines or with a longer line is not read.
    static constexpr qint64 maxFileSize = 32 * 1024 * 1024;
    static constexpr int maxLineCount = 500000;
    static constexpr int maxLineLength = 65536;
    // The checksum line of an enciphered file that is refused outright.
    static constexpr const char* rejectedChecksum = "$XXXXXXXX";
    // What the clean-up of notes waits for another program's lock, once per clean-up: a
    // leftover can wait for the next one, a person at the start or the import cannot.
    static constexpr int leftoverLockWaitMs = 300;

    // The pass phrase of enciphered files (8-bit text).
    TAsciiImportHandler(const TRunImportLinks& links, const QByteArray& passPhrase,
                        const TClock& clock = systemClock());
    virtual ~TAsciiImportHandler() = default;
    TAsciiImportHandler(const TAsciiImportHandler&) = delete;
    TAsciiImportHandler& operator=(const TAsciiImportHandler&) = delete;

    // Each window at most once.
    void registerNotificationWindow(QObject* window);
    void unregisterNotificationWindow(QObject* window);

    // Imports the files in list order and pumps the message queue once after each file's
    // notice.  A call while an import runs (from a handler that the pumping reached) does
    // nothing.
    void importFiles(const QStringList& paths);
    // Removes the actual-value files that imports left under their notes when their runs
    // were not stored (a refused store, a crash, a power cut), unless a stored run names
    // them: those of the notes that no program holds, and of a note of the earlier layout
    // (RunImport.pending, which its import held with no lock) once it is a day old, and
    // those that this program's earlier imports hold under their notes.  Run by every import
    // first and once at program start.  False when a note is left to look at again the next
    // time (the database cannot tell or is held, or a held note names the same run).
    bool removeValueFilesOfEndedImports();
    // Before the database is closed for another file: the notes of earlier tries, with their
    // value files, stay where they are for the next clean-up there, and no later import of
    // the new file takes them up.
    void letGoOfEarlierTries();
    // The status of a file of the last import; -1 for an index outside its list.
    qint32 getImportStatus(int index) const;

    // --- Reading helpers, on one line or item ---
    // The texts between separators; a separator at the end gives no further item.
    static QStringList splitDataLine(const QString& line, QChar separator);
    // The integer left after cutting trailing non-digits ("150rpm" gives 150, "s" 0);
    // nothing when what is left is no 32-bit integer.
    static std::optional<qint32> parseTrailingNumber(const QString& text);
    // The number of a text of one or two digits, else -1.
    static qint32 parseInstrumentNumber(const QString& text);
    // 1 offset hh'mm'ss, 2 offset in seconds sss.sss, 3 time of day hh:mm:ss, 4 a date item
    // followed by a time of day, 0 none.
    static int detectTimeFormat(const QString& line);

private:
    // A run being read from the current file.
    struct TImportRun
    {
        qint64 key = 0;
        TDateTime processStart = 0;
        // Its actual values, and their file once it is written.
        TActualValueSamples samples;
        QString actualValuePath;
    };

    using TStoreWaits = TLockWaitSeries<TRunManager>;
    qint32 importFile(const QString& path, TStoreWaits& storeWaits);
    bool readImportFile(const QString& path);
    void notifyWindows(int index) const;

    // --- The file's layers ---
    bool isEncryptedImportFile() const;
    bool importChecksumIsValid();
    bool decryptImportFile();
    const QByteArray& cipherStartingRegister();
    bool detectImportFileVersion();
    bool detectDataSeparator();

    // --- The sections ---
    // The lines of the sections with that marker, in file order; of the first one only
    // when asked.
    QStringList sectionLines(const QString& marker, bool firstOnly) const;
    bool isSectionMarker(int index) const;
    QStringList splitLine(const QString& line) const { return splitDataLine(line, dataSeparator); }
    // The items of a line, an empty last item counted where the line ends with the
    // separator (the export writes an empty description or comment so).
    int itemCount(const QString& line, const QStringList& items) const;

    void importProcessData(TImportRun& run);
    void readInstrument(const QString& item, qint64 key);
    TDateTime readProcessStart(const QString& item);
    void importErrorData(const TImportRun& run);
    void importErrorLine(const QString& line, const TImportRun& run);
    void importFindingsData(const TImportRun& run);
    void importFindingLine(const QString& line, const TImportRun& run);
    void importCommentData(const TImportRun& run);
    void importCommentLine(const QString& line, const TImportRun& run);
    template <class TFinding>
    TFinding newFinding(const QString& comment) const;
    void importActualValues(TImportRun& run);
    // The time of an event or sample line of that kind; a time that cannot be converted
    // is the process start (plus an offset of 0).
    TDateTime convertEventTime(const QString& line, int kind, TDateTime processStart) const;
    TDateTime timeOfDayAfterStart(const QString& text, TDateTime processStart) const;
    QString buildActualValueFileName(qint64 instrumentId, int counter, TDateTime processStart) const;
    // Whether the import named a file so for a run of the instrument and process start.
    bool isActualValueFileName(const QString& name, qint64 instrumentId, TDateTime processStart) const;
    // --- Notes of runs whose value file is written and which are not stored yet ---
    struct TNotedRun
    {
        qint64 instrumentId = 0;
        TDateTime processStart = 0;
    };
    // A note this program holds: one that an ended import left, while it is looked at, or
    // one of its own imports' whose store another program's lock refused, with the value
    // file written under it.
    struct THeldNote
    {
        THeldFile file;
        std::optional<TNotedRun> run;
        QString valueFilePath;
    };

    // Holds `note`, naming the run, from before the file is written.
    [[nodiscard]] bool writeActualValues(TImportRun& run, THeldFile& note);
    // The note and value file that an earlier import of this program left for the same
    // protocol under another program's lock, when there is one.
    bool takeUpEarlierTry(TImportRun& run, qint64 instrumentId, THeldFile& note);
    // The same of an import that has ended, of whatever program.
    bool takeUpEndedTry(TImportRun& run, qint64 instrumentId, THeldFile& note);
    // A value file of the run that holds exactly its values and that no earlier try of this
    // program holds; empty when there is none.
    QString valueFileHoldingValuesOf(const TImportRun& run, qint64 instrumentId) const;
    void storeImportedRun(TImportRun& run, TStoreWaits& storeWaits);
    // `lockRefused`: another program's lock refused the store, so nothing of it was committed
    // and no stored run names the file.
    void dropUnstoredValueFile(const TImportRun& run, THeldFile& note, bool lockRefused);
    // What removeValueFilesOfEndedImports() does, holding on to the notes of ended imports
    // that it leaves (endedTries).
    bool settleEndedImports();
    // The paths of the notes this program holds: of earlier tries and of ended imports.
    QStringList heldNotes() const;

    static QString noteName(int counter);
    static QByteArray noteText(qint64 instrumentId, TDateTime processStart);
    static std::optional<TNotedRun> readNote(const QByteArray& text);
    // Of a note that another program holds, or of the earlier layout: nothing when it is no
    // file or names no run.
    static std::optional<TNotedRun> readNoteFile(const QString& path);
    static bool isSameRun(const TNotedRun& run, const TNotedRun& other);
    static bool isNotedIn(const TNotedRun& run, const std::vector<TNotedRun>& notes);
    static std::vector<TNotedRun> runsNotedElsewhere(const QString& folder, const QStringList& own);
    // The note of the earlier layout with the value files of its run.
    bool removeEarlierLayoutNote(const QString& folder, const QStringList& own);
    // The value files of the noted run that no stored run names, unless another program holds
    // a note of that run; `own` are the notes this program holds.
    bool removeValueFilesOfNotedRun(const TNotedRun& run, const QStringList& own);

    TRunImportLinks links;
    const TClock& clock;
    // Made once from the pass phrase: the key, and the cipher's starting register when
    // first needed.
    QByteArray cipherKey;
    QByteArray startingRegister;

    std::vector<QPointer<QObject>> notificationWindows;
    std::vector<qint32> statuses;
    bool importing = false;
    // Those whose store another program's lock refused and whose value file could not go.
    std::vector<THeldNote> earlierTries;
    // The notes of ended imports whose files could not go, held from the clean-up that
    // begins an import to its end, for the import of the same protocol to take up.
    std::vector<THeldNote> endedTries;

    // The file being imported.
    QString currentFilePath;
    int currentFileIndex = 0;
    QByteArray fileBytes;
    QList<QByteArray> rawLines;
    QStringList lines;
    qint32 status = 0;
    quint8 fileVersion = 0;
    QStringList markers;
    QChar dataSeparator;
};

// Created and released by the program body, with the managers it stores runs through.
extern TAsciiImportHandler* AsciiImportHandler;
