#pragma once

#include "data/DatabaseHandlerClass.h"
#include "tests/support/DatabaseFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/InstalledSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

// The database of another installation set up from the same release: a copy of the template
// the installed program started from, or of the installed program's file as it stands (data
// taken over from it), whose rows that installation changes at times of its own.  A version
// it writes gets the next id of its table, as the installed program's does: the same id then
// names another row in each file.
class TAnotherInstallation
{
public:
    explicit TAnotherInstallation(const QString& file, const QString& from = DatabaseFiles::templatePath())
        : file(file)
    {
        QFile::remove(file);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        EXPECT_TRUE(QFile::copy(from, file)) << file.toStdString();
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        database.setFingerprintConstant(installedSettings().fingerprintConstant());
        EXPECT_TRUE(database.openDatabase(file));
    }
    ~TAnotherInstallation() { database.closeDatabase(); }
    TAnotherInstallation(const TAnotherInstallation&) = delete;
    TAnotherInstallation& operator=(const TAnotherInstallation&) = delete;

    // A new version of the active row with that barcode or bus address, a name of it changed
    // there, as that installation's editor writes it; the new row's id.
    qint64 changeProduct(const QString& barcode)
    {
        return change<TProductInformation>(QStringLiteral("PRODUCTS"), QStringLiteral("BARCODE = ?"), barcode,
                                           &TDatabaseHandler::getProduct, &TDatabaseHandler::modifyProduct,
                                           [](TProductInformation& row) { row.DESCRIPTION += u'*'; });
    }
    qint64 changeInstrument(qint32 busAddress)
    {
        return change<TInstrumentInformation>(
            QStringLiteral("INSTRUMENTS"), QStringLiteral("USE_FIELDBUS <> 0 AND FIELDBUS_ADDRESS = ?"),
            busAddress, &TDatabaseHandler::getInstrument, &TDatabaseHandler::modifyInstrument,
            [](TInstrumentInformation& row) { row.DESCRIPTION += u'*'; });
    }
    qint64 changeUser(const QString& barcode)
    {
        return change<TUserInformation>(QStringLiteral("USERS"), QStringLiteral("BARCODE = ?"), barcode,
                                        &TDatabaseHandler::getUser, &TDatabaseHandler::modifyUser,
                                        [](TUserInformation& row) { row.LAST_NAME += u'*'; });
    }

    const QString file;
    // Long before the installed program writes anything.
    TFakeClock clock{encodeDateTime(2024, 1, 10, 9, 30, 0)};
    TDatabaseHandler database{clock};

private:
    template <class TRecord>
    qint64 change(const QString& table, const QString& where, const TSqlValue& value,
                  bool (TDatabaseHandler::*get)(TRecord&),
                  bool (TDatabaseHandler::*modify)(TRecord&, TRecord&),
                  const std::function<void(TRecord&)>& edit)
    {
        TRecord old;
        old.ID =
            DatabaseFiles::select(
                file, QStringLiteral("SELECT ID FROM %1 WHERE DATASET_ACTIVE <> 0 AND %2").arg(table, where),
                {value})
                .fieldAsInteger(QStringLiteral("ID"));
        EXPECT_TRUE((database.*get)(old)) << table.toStdString();
        TRecord changed;
        changed.assign(old);
        edit(changed);
        EXPECT_TRUE((database.*modify)(old, changed)) << table.toStdString();
        return changed.ID;
    }
};
