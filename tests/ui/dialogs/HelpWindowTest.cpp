// "Hilfe aufrufen" on a machine without a browser: the program's own help window opens the
// help page at the window's topic.
#include "tests/support/BootFixture.h"

#include "ui/main/HelpViewerClass.h"
#include "ui/main/HelpWindow.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace {

class HelpWindow : public TBootFixture
{
protected:
    void TearDown() override
    {
        delete shownHelpWindow();
        TBootFixture::TearDown();
    }

    static TWndHelp* shownHelpWindow()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* help = qobject_cast<TWndHelp*>(window); help && help->isVisible())
                return help;
        }
        return nullptr;
    }
};

TEST_F(HelpWindow, OpensThePageAtTheTopicsSectionAndAgainAtAnother)
{
    installDataFolder();
    showHelpTopic(QStringLiteral("QXUserManagement.htm"));
    TWndHelp* help = shownHelpWindow();
    ASSERT_NE(help, nullptr) << "no help window";
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Quorlane Plus – Hilfe"));
    EXPECT_EQ(help->HelpText->source().toLocalFile(), ConfigurationHandler->getHelpFileName());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    const int atUsers = help->HelpText->verticalScrollBar()->value();
    EXPECT_GT(atUsers, 0) << "the page was not opened at the topic";

    // The same window goes to the next topic, and to the top for the whole page.
    showHelpTopic(QStringLiteral("QXProgramStart.htm"));
    EXPECT_EQ(shownHelpWindow(), help);
    EXPECT_NE(help->HelpText->verticalScrollBar()->value(), atUsers);
    showHelpTopic(QString());
    EXPECT_EQ(help->HelpText->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
