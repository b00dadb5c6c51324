#pragma once

#include "data/ProductManagerClass.h"
#include "data/UserManagerClass.h"
#include "tests/ui/management/ManagementWindowFixture.h"
#include "ui/main/AlignEdit.h"
#include "ui/main/DrawComboBox.h"
#include "ui/management/ProductManagementWindow.h"

#include <memory>

// The product window over a booted installation (products PRG001 to PRG008 of the Velocor
// K4), driven by a logged-on administrator; the window is shown once the test opens it.
template <class TBase>
class TProductWindowFixture : public TManagementWindowFixture<TWndProductManagement, TBase>
{
protected:
    void SetUp() override
    {
        TManagementWindowFixture<TWndProductManagement, TBase>::SetUp();
        if (this->HasFatalFailure())
            return;
        this->window = std::make_unique<TWndProductManagement>();
    }

    void select(const QString& barcode)
    {
        QStringList barcodes;
        for (const QString& line : this->window->listLines())
            barcodes << TProductEditor::parseEditListLine(line).barcode;
        this->selectRow(barcodes, barcode,
                        [this](int row) { return this->window->HGProductListSelectCell(row); });
    }

    // A set-up list chosen as a person would: the entry, then its change handler.
    void choose(QComboBox* list, const QString& entry)
    {
        const int index = list->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        list->setCurrentIndex(index);
        TWndProductManagement& w = *this->window;
        if (list == w.CbCentrifuge)
            w.CbCentrifugeChange();
        else if (list == w.CbEmulation)
            w.CbEmulationChange();
        else if (list == w.CbRotor)
            w.CbRotorChange();
        else if (list == w.CbBucket)
            w.CbBucketChange();
        else if (list == w.CbTimeSelect)
            w.CbTimeSelectChange();
        else if (list == w.CbSpeedSelect)
            w.CbSpeedSelectChange();
    }

    // The limit input of a code (1 to 24).
    TAlignEdit* limit(int code) const { return this->window->EdLimits[std::size_t(code - 1)]; }

    // The stored product with the barcode, after a commit.
    static std::unique_ptr<TProductInformation> storedProduct(const QString& barcode)
    {
        auto product = std::make_unique<TProductInformation>();
        product->ID = ProductManager->getProductIdByBarcode(barcode);
        if (product->ID == 0 || !ProductManager->getProduct(*product))
            product.reset();
        return product;
    }
};
