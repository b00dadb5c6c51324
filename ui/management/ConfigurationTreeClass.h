#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

// The pages of the configuration window, in the order of its page stack.
enum class TConfigurationPage
{
    Default,
    SystemGeneral,
    SystemUser,
    DeviceAccess,
    DeviceProcess,
    BarcodesUser,
    BarcodesSample,
    BarcodesSpecial,
    DeviceErrors,
    RunLogFile,
    ExportFile,
};
constexpr int configurationPageCount = int(TConfigurationPage::ExportFile) + 1;

// A node of the configuration window's category tree.  Level 1 nodes are roots; a node's
// parent is the nearest node before it with a smaller level.
struct TConfigurationNode
{
    const char* text;
    int level;
    TConfigurationPage page;
    // The privilege bit that unlocks the page; 0 for the pages without options.
    quint32 right;
    const char* helpTopic;
};

constexpr int configurationNodeCount = 14;

// The category tree of the configuration window: which page each node shows, which right
// unlocks it and which help topic belongs to it.
class TConfigurationTree
{
public:
    static const std::array<TConfigurationNode, configurationNodeCount>& nodes();
    // -1 for a root.
    static int parentOf(int node);
    // The node's text after those of its ancestors, each followed by " / ".
    static QString headerOf(int node);
    static quint32 rightOf(TConfigurationPage page);
    // Whether a user with these rights may change the page's options; the pages without
    // options are never locked.
    static bool isPageEnabled(TConfigurationPage page, const std::function<bool(quint32 mask)>& hasRight);
};
