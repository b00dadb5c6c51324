/*
 * Specialises TTableRow for the product record and its setup, settings and limits parts, each
 * naming the table it lives in. The matching source file defines how each record is read from a
 * row and written as columns.
 */
#pragma once

// How the row operations reach a product and its three parts: the setup, the program
// steps and the tolerance limits.
#include "data/LimitsInformationClass.h"
#include "data/ProductInformationClass.h"
#include "data/RecordTables.h"
#include "data/SettingsInformationClass.h"
#include "data/SetupInformationClass.h"

template <>
struct TTableRow<TProductInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::Products;
    static void readRecord(TResultTable& row, TProductInformation& record);
    static void writeColumns(const TProductInformation& record, TSqlColumns& columns);
};

template <>
struct TTableRow<TSetupInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::Setups;
    static void readRecord(TResultTable& row, TSetupInformation& record);
    static void writeColumns(const TSetupInformation& record, TSqlColumns& columns);
};

template <>
struct TTableRow<TSettingsInformation>
{
    // The numeric and flag columns of a settings row are walked from the field tables of
    // TSettingsInformation, not listed one by one.
    static constexpr DatabaseTable table = DatabaseTable::Settings;
    static void readRecord(TResultTable& row, TSettingsInformation& record);
    static void writeColumns(const TSettingsInformation& record, TSqlColumns& columns);
};

template <>
struct TTableRow<TLimitsInformation>
{
    static constexpr DatabaseTable table = DatabaseTable::Limits;
    static void readRecord(TResultTable& row, TLimitsInformation& record);
    static void writeColumns(const TLimitsInformation& record, TSqlColumns& columns);
};
