#pragma once

// One of the two result-code catalogues (bag codes, run codes) as the result-code manager
// keeps it: the stored codes for the lookups, the editing phase over them, and the list that
// network centrifuges receive.  The twins differ only in their record class, their database
// operations and their error codes, which the manager hands in.

#include "data/DatabaseHandlerClass.h"
#include "data/EditingPhaseClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SimpleJsonClass.h"
#include "platform/Windows1252.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <functional>

// The codes a catalogue collects.
struct TResultCodeErrors
{
    int listEmpty;
    int noSuchBarcode;
    int noSuchId;
    int barcodeUsed;
};

// The database handler's operations on one catalogue's table.
template <class TCode>
struct TResultCodeTable
{
    using TCodes = TOwnedRecords<TCode>;

    DatabaseTable databaseTable;
    bool (TDatabaseHandler::*add)(TCode&);
    bool (TDatabaseHandler::*modify)(TCode&, TCode&);
    bool (TDatabaseHandler::*remove)(TCode&);
    bool (TDatabaseHandler::*get)(TCode&);
    bool (TDatabaseHandler::*getActive)(TCodes&);
    bool (TDatabaseHandler::*getHistory)(const TCode&, TCodes&);
};

template <class TCode>
class TResultCodeCatalogue
{
public:
    using TCodes = TOwnedRecords<TCode>;

    // context: the name the manager's own refusals carry.
    TResultCodeCatalogue(TDatabaseHandler& handler, const TResultCodeTable<TCode>& table,
                         const TResultCodeErrors& errors, const QString& context)
        : handler(handler), table(table), errors(errors), context(context), phase(editingRules())
    {}
    // The editing rules point back at the catalogue.
    TResultCodeCatalogue(const TResultCodeCatalogue&) = delete;
    TResultCodeCatalogue& operator=(const TResultCodeCatalogue&) = delete;

    bool load() { return phase.load(writers()); }

    // --- Lookups on the stored codes; barcodes compare exactly ---
    void getBarcodes(QStringList& list) const
    {
        list.clear();
        for (const auto& code : stored())
            list.append(code->BARCODE);
        list.sort(Qt::CaseInsensitive);
    }

    // These three clear the collector first.
    bool barcodeExists(const QString& barcode) const
    {
        ProgramErrorHandler->clearErrors();
        return storedByBarcode(barcode) != nullptr;
    }
    qint64 getIdByBarcode(const QString& barcode) const
    {
        ProgramErrorHandler->clearErrors();
        const TCode* code = storedByBarcode(barcode);
        return code ? code->ID : 0;
    }
    QString getBarcodeById(qint64 id) const
    {
        ProgramErrorHandler->clearErrors();
        const TCode* code = storedById(id);
        return code ? code->BARCODE : QString();
    }

    // An older version or a deleted code is not in the stored list: the database has it.
    bool getCode(TCode& code) const
    {
        if (const TCode* found = storedById(code.ID)) {
            code.assign(*found);
            return true;
        }
        return (handler.*table.get)(code);
    }
    bool getHistory(const TCode& code, TCodes& list) const { return (handler.*table.getHistory)(code, list); }

    // --- Editing phase ---
    void startEditing() { phase.start(); }
    void cancelEditing() { phase.cancel(); }
    bool isEditing() const { return phase.isEditing(); }

    // "BARCODE","DESCRIPTION","ID" per active working entry; nothing is escaped.
    void getEditListLines(QStringList& lines) const
    {
        lines.clear();
        for (const auto& code : phase.getWorking()) {
            if (code->isActive())
                lines.append(QStringLiteral("\"%1\",\"%2\",\"%3\"")
                                 .arg(code->BARCODE, code->DESCRIPTION, QString::number(code->ID)));
        }
    }

    bool readEdit(TCode& code) const { return phase.readEntry(code); }
    bool checkUnique(const TCode& code) const { return phase.checkUnique(code); }
    bool addEdit(TCode& code) { return phase.add(code); }
    bool updateEdit(const TCode& code) { return phase.update(code); }
    bool deleteEdit(const TCode& code) { return phase.remove(code); }

    // A commit of this catalogue with the other's share written in the same transaction
    // (TEditingPhase::commit), and this catalogue as the other's share.
    using TCommitResult = typename TEditingPhase<TCode>::TCommitResult;
    [[nodiscard]] TCommitResult commit(const std::function<void()>& afterWrites, const TJoinedCommit& joined)
    {
        return phase.commit(writers(), afterWrites, joined);
    }
    TJoinedCommit joinedCommit(const std::function<void()>& afterWrites, TCommitResult& result)
    {
        return phase.joinedCommit(writers(), afterWrites, result);
    }

    // --- Network body ---
    // [{"id":..,"barcode":".."}, ...] in stored order; the descriptions stay at home.
    void buildJson(QByteArray& text) const
    {
        text = QByteArrayLiteral("[]");
        if (stored().empty())
            return;
        TJSONBuilder json;
        json.beginArray();
        for (const auto& code : stored()) {
            json.beginObject();
            json.addInteger("id", code->ID);
            json.addString("barcode", toWindows1252(code->BARCODE));
            json.endObject();
        }
        json.endArray();
        text = json.getText();
    }

private:
    // The index in the list, or -1 with the code of an empty list or of the missing key.
    int findIndexByBarcode(const TCodes& list, const QString& barcode) const
    {
        return findIndex(list, errors.noSuchBarcode,
                         [&barcode](const TCode& code) { return code.BARCODE == barcode; });
    }
    int findIndexById(const TCodes& list, qint64 id) const
    {
        return findIndex(list, errors.noSuchId, [id](const TCode& code) { return code.ID == id; });
    }

    const TCodes& stored() const { return phase.getStored(); }
    const TCode* storedByBarcode(const QString& barcode) const
    {
        return recordAt(stored(), findIndexByBarcode(stored(), barcode));
    }
    const TCode* storedById(qint64 id) const { return recordAt(stored(), findIndexById(stored(), id)); }

    template <class TMatch>
    int findIndex(const TCodes& list, int notFound, const TMatch& matches) const
    {
        if (list.empty()) {
            ProgramErrorHandler->addError(errors.listEmpty);
            return -1;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (matches(*list[i]))
                return int(i);
        }
        ProgramErrorHandler->addError(notFound);
        return -1;
    }

    TEditingRules<TCode> editingRules() const
    {
        return {
            [this](const TCodes& list, qint64 id) { return findIndexById(list, id); },
            [this](const TCode& candidate, const TCode& entry) {
                // Empty barcodes clash too: a code without a barcode cannot be scanned apart.
                if (candidate.BARCODE == entry.BARCODE)
                    ProgramErrorHandler->addError(context, errors.barcodeUsed);
            },
            [](TCode& edited, const TCode& original) { return edited.isEqual(original); },
        };
    }

    TEditingWriters<TCode> writers() const
    {
        return databaseWriters(handler, table.databaseTable, table.add, table.modify, table.remove,
                               table.getActive);
    }

    TDatabaseHandler& handler;
    const TResultCodeTable<TCode> table;
    const TResultCodeErrors errors;
    const QString context;
    TEditingPhase<TCode> phase;
};
