/*
 * Keeps the category tree as one fixed table in display order and derives everything else from it
 * by position. Parents come from scanning back for a smaller level, headers chain ancestor texts,
 * and rights and enabling look a page up by its first matching node.
 */
#include "ui/management/ConfigurationTreeClass.h"

const std::array<TConfigurationNode, configurationNodeCount>& TConfigurationTree::nodes()
{
    using P = TConfigurationPage;
    // Built once on first call; order matters, since a node's parent is found by its position.
    static const std::array<TConfigurationNode, configurationNodeCount> table{{
        {"System", 1, P::Default, 0, "QXConfigSystem.htm"},
        {"Allgemein", 2, P::SystemGeneral, 0x40000, "QXConfigSystemGeneral.htm"},
        {"Anmeldung", 2, P::SystemUser, 0x100000, "QXConfigSystemUser.htm"},
        {"Zentrifuge", 1, P::Default, 0, "QXConfigCentrifuge.htm"},
        {"Anmeldung", 2, P::DeviceAccess, 0x200000, "QXConfigDeviceUser.htm"},
        {"Prozessablauf", 2, P::DeviceProcess, 0x80000, "QXConfigFlowControlProcess.htm"},
        {"Barcodes", 2, P::Default, 0, "QXConfigBarcodes.htm"},
        {"Anwender", 3, P::BarcodesUser, 0x20000, "QXConfigBarcodeUser.htm"},
        {"Proben", 3, P::BarcodesSample, 0x20000, "QXConfigBarcodeProduct.htm"},
        {"Sonderbarcodes", 3, P::BarcodesSpecial, 0x20000, "QXConfigBarcodeSpecial.htm"},
        {"Fehlerhandling", 2, P::DeviceErrors, 0x400000, "QXConfigErrorHandling.htm"},
        {"Datenspeicherung", 1, P::Default, 0, "QXConfigFiles.htm"},
        {"Laufprotokoll", 2, P::RunLogFile, 0x10000, "QXConfigFileRunLog.htm"},
        {"Exportdatei", 2, P::ExportFile, 0x10000, "QXConfigFileExport.htm"},
    }};
    return table;
}

int TConfigurationTree::parentOf(int node)
{
    // at() throws for a node outside 0 to 13; the loop below may use [] because before stays below
    // node.
    const int level = nodes().at(node).level;
    for (int before = node - 1; before >= 0; --before) {
        if (nodes()[before].level < level)
            return before;
    }
    return -1;
}

QString TConfigurationTree::headerOf(int node)
{
    QString header = QString::fromUtf8(nodes().at(node).text);
    // Node 8 "Proben" (level 3) gives parent 6 "Barcodes", then 3 "Zentrifuge", so "Zentrifuge /
    // Barcodes / Proben".
    for (int ancestor = parentOf(node); ancestor >= 0; ancestor = parentOf(ancestor))
        header = QString::fromUtf8(nodes()[ancestor].text) + QStringLiteral(" / ") + header;
    return header;
}

quint32 TConfigurationTree::rightOf(TConfigurationPage page)
{
    for (const TConfigurationNode& node : nodes()) {
        if (node.page == page)
            return node.right;
    }
    return 0;
}

bool TConfigurationTree::isPageEnabled(TConfigurationPage page,
                                       const std::function<bool(quint32 mask)>& hasRight)
{
    // For Default the check short-circuits, so hasRight is never called with its right of 0.
    return page == TConfigurationPage::Default || hasRight(rightOf(page));
}
