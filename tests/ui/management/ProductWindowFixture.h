#pragma once

#include "data/ProductManagerClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/WindowPictures.h"
#include "tests/ui/management/UserWindowFixture.h"
#include "ui/main/AlignEdit.h"
#include "ui/main/DrawComboBox.h"
#include "ui/management/ProductManagementWindow.h"

#include <memory>

// The product window over a booted installation (products PRG001 to PRG008 of the Velocor
// K4), driven by a logged-on administrator; the window is shown once the test opens it.
template <class TBase>
class TProductWindowFixture : public TBase
{
protected:
    void SetUp() override
    {
        TBase::SetUp();
        if (this->HasFatalFailure())
            return;
        logOnTemplateAdministrator(this->programFolder());
        window = std::make_unique<TWndProductManagement>();
    }

    void TearDown() override
    {
        if (window) {
            saveWindowPicture(*window);
            window.reset();
        }
        TBase::TearDown();
    }

    void open() { window->show(); }

    int rowOf(const QString& barcode) const
    {
        const QStringList& lines = window->listLines();
        for (int row = 0; row < lines.size(); ++row) {
            if (TProductEditor::parseEditListLine(lines[row]).barcode == barcode)
                return row;
        }
        return -1;
    }

    void select(const QString& barcode)
    {
        const int row = rowOf(barcode);
        ASSERT_GE(row, 0) << barcode.toStdString();
        ASSERT_TRUE(window->HGProductListSelectCell(row)) << barcode.toStdString();
    }

    // A set-up list chosen as a person would: the entry, then its change handler.
    void choose(QComboBox* list, const QString& entry)
    {
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
        if (list == window->CbCentrifuge)
            window->CbCentrifugeChange();
        else if (list == window->CbEmulation)
            window->CbEmulationChange();
        else if (list == window->CbRotor)
            window->CbRotorChange();
        else if (list == window->CbBucket)
            window->CbBucketChange();
        else if (list == window->CbTimeSelect)
            window->CbTimeSelectChange();
        else if (list == window->CbSpeedSelect)
            window->CbSpeedSelectChange();
    }

    // The limit input of a code (1 to 24).
    TAlignEdit* limit(int code) const { return window->EdLimits[std::size_t(code - 1)]; }

    // The stored product with the barcode, after a commit.
    static std::unique_ptr<TProductInformation> storedProduct(const QString& barcode)
    {
        auto product = std::make_unique<TProductInformation>();
        product->ID = ProductManager->getProductIdByBarcode(barcode);
        if (product->ID == 0 || !ProductManager->getProduct(*product))
            product.reset();
        return product;
    }

    QStringList shownTexts() const { return textsOf(this->boxes); }

    TScriptedFileDialogs fileDialogs;
    TScriptedModalDialogs modalDialogs;
    TRecordingHelpViewer help;
    std::unique_ptr<TWndProductManagement> window;
};
