/*
 * Walks every widget below a window and measures each text with its control's font metrics and
 * style against the room the control or its style gives it. The walk picks one check by type for
 * each control shown in the window. Each check appends a line to faults naming the control by its
 * path of object names, the text, and the pixels it needs and has. Labels, buttons and grids are
 * also checked against the edges of each parent up to the window, and buttons against their
 * sibling buttons. textsThatDoNotFit builds one check, walks once and returns the lines.
 */
#include "tests/support/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>

namespace {

class TFitCheck
{
public:
    // Holds a reference, so the window must outlive the check; textsThatDoNotFit keeps both in one
    // call.
    explicit TFitCheck(const QWidget& window) : window(window) {}

    void walk()
    {
        // findChildren searches recursively, so controls inside groups, pages and scroll areas are
        // reached too; check boxes and radio buttons are QAbstractButtons, so checkButton tells
        // them apart itself.
        for (const QWidget* control : window.findChildren<const QWidget*>()) {
            // isVisibleTo fails when the control or any parent up to the window is hidden, such as
            // a page of a tab widget not on top; separate windows parented here, like dialogs, are
            // not part of this layout.
            if (!control->isVisibleTo(&window) || control->isWindow())
                continue;
            if (const auto* label = qobject_cast<const QLabel*>(control))
                checkLabel(*label);
            else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
                checkButton(*button);
            else if (const auto* box = qobject_cast<const QGroupBox*>(control))
                checkGroupTitle(*box);
            else if (const auto* tabs = qobject_cast<const QTabBar*>(control))
                checkTabs(*tabs);
            else if (const auto* header = qobject_cast<const QHeaderView*>(control))
                checkHeader(*header);
            else if (const auto* grid = qobject_cast<const QTableView*>(control)) {
                // A grid has no single text, so its object name stands in the fault line.
                checkInsideParents(*grid, grid->objectName());
                checkCells(*grid);
            }
        }
    }

    // One line per problem, in the order the walk met them; empty when everything fits.
    QStringList faults;

private:
    // The control's place in the window, by the names of the objects down to it.
    QString nameOf(const QObject& control) const
    {
        QStringList names;
        // Stops below the window, so its own name is left out, and skips unnamed and Qt-internal
        // objects: a label "name" in a group box "details" gives "details.name"; with no names at
        // all it falls back to the class, such as "QLabel".
        for (const QObject* object = &control; object && object != &window; object = object->parent()) {
            if (!object->objectName().isEmpty() && !object->objectName().startsWith(QLatin1String("qt_")))
                names.prepend(object->objectName());
        }
        if (names.isEmpty())
            names << QString::fromLatin1(control.metaObject()->className());
        return names.join(u'.');
    }

    void fault(const QObject& control, const QString& text, int needed, int has, const char* what = "px wide")
    {
        // The arguments fill %1 to %5 in turn, so a line reads like: details.name: "Batch" needs
        // 120 px wide, has 100.
        faults << QStringLiteral("%1: \"%2\" needs %3 %5, has %4")
                      .arg(nameOf(control), text)
                      .arg(needed)
                      .arg(has)
                      .arg(QLatin1String(what));
    }

    // A control cut by a parent's edge shows only part of its text, whatever its own room.
    void checkInsideParents(const QWidget& control, const QString& text)
    {
        // Starts in the control's own coordinates and is moved into each parent's in turn; at most
        // one fault per control, for the first parent that cuts it.
        QRect shown = control.rect();
        for (const QWidget* child = &control; child != &window && child->parentWidget();
             child = child->parentWidget()) {
            const QWidget& parent = *child->parentWidget();
            // Scrolled contents are meant to reach past the view.
            if (parent.objectName() == QLatin1String("qt_scrollarea_viewport"))
                return;
            // pos is relative to the parent, so after this shift the rectangle is in the parent's
            // coordinates, as parent.rect() is.
            shown = shown.translated(child->pos());
            // A control wholly outside is not shown at all (a window cut short on purpose).
            if (!parent.rect().intersects(shown))
                return;
            if (!parent.rect().contains(shown)) {
                faults << QStringLiteral("%1: \"%2\" reaches out of %3 (%4,%5 %6x%7 in %8x%9)")
                              .arg(nameOf(control), text, nameOf(parent))
                              .arg(shown.x())
                              .arg(shown.y())
                              .arg(shown.width())
                              .arg(shown.height())
                              .arg(parent.width())
                              .arg(parent.height());
                return;
            }
        }
    }

    void checkLabel(const QLabel& label)
    {
        const QString text = label.text();
        // Rich text is drawn by a document layout, not as plain metrics would measure it, so it is
        // left out.
        if (text.isEmpty() || Qt::mightBeRichText(text))
            return;
        checkInsideParents(label, text);
        const int margin = label.margin();
        // contentsRect already excludes the frame; the label's margin comes off each side, so
        // contents 100 wide with margin 4 leave 92.
        const QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
        const QFontMetrics metrics = label.fontMetrics();
        // A label treats '&' as a mnemonic only when it has a buddy; with the flag the ampersand
        // is not measured, without it the ampersand counts as a letter.
        const int mnemonic = label.buddy() ? Qt::TextShowMnemonic : 0;
        // A wrapped label may break between words, so only a single word wider than the room is a
        // fault, and the height is what the label needs at its present width.
        if (label.wordWrap()) {
            for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                if (metrics.horizontalAdvance(word) > room.width())
                    fault(label, word, metrics.horizontalAdvance(word), room.width());
            }
            const int height = label.heightForWidth(label.width());
            if (height > label.height())
                fault(label, text, height, label.height(), "px high");
            return;
        }
        // size() honours line breaks, so a text of several lines needs their total height.
        const QSize needed = metrics.size(mnemonic, text);
        if (needed.width() > room.width())
            fault(label, text, needed.width(), room.width());
        if (needed.height() > room.height())
            fault(label, text, needed.height(), room.height(), "px high");
    }

    void checkButton(const QAbstractButton& button)
    {
        const QString text = button.text();
        if (text.isEmpty())
            return;
        checkInsideParents(button, text);
        checkOverlaps(button);
        // The option is filled as for painting so that the style reports the same contents
        // rectangle it would draw into.
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = text;
        option.icon = button.icon();
        option.iconSize = button.iconSize();
        QRect room;
        int needed = button.fontMetrics().size(Qt::TextShowMnemonic, text).width();
        if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
            // The style reserves extra frame for a default or auto-default button, which narrows
            // its contents rectangle.
            if (push->autoDefault() || push->isDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
            // The letters keep a pixel from the button's frame.
            needed += 2;
            // An icon takes its width plus 4 px: a text 80 px wide with a 16 px icon needs 80 + 2
            // + 16 + 4 = 102.
            if (!option.icon.isNull())
                needed += option.iconSize.width() + 4;
        } else if (qobject_cast<const QCheckBox*>(&button)) {
            // The contents rectangle lies beside the indicator, so the box or circle takes no room
            // from the text.
            room = button.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &button);
        } else if (qobject_cast<const QRadioButton*>(&button)) {
            room = button.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, &button);
        } else {
            // Other buttons, such as tool buttons, have no room computed here; they were still
            // checked against parents and overlaps.
            return;
        }
        if (needed > room.width())
            fault(button, text, needed, room.width());
    }

    void checkOverlaps(const QAbstractButton& button)
    {
        const QWidget* parent = button.parentWidget();
        // Only direct siblings are compared, since their geometries share the parent's
        // coordinates; the button came from the window's children, so it has a parent.
        for (const QAbstractButton* other : parent->findChildren<const QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            if (other == &button || !other->isVisibleTo(&window) || other->text().isEmpty())
                continue;
            // Each pair once.
            if (other < &button && button.geometry().intersects(other->geometry()))
                faults << QStringLiteral("%1: \"%2\" overlaps \"%3\"").arg(nameOf(button), button.text(), other->text());
        }
    }

    void checkGroupTitle(const QGroupBox& box)
    {
        if (box.title().isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(&box);
        option.text = box.title();
        option.lineWidth = 1;
        // The label's rectangle depends on which parts are drawn; a checkable box puts its
        // indicator before the title, moving the label right.
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box.isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.textAlignment = box.alignment();
        const QRect title =
            box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
        // The last column holds the frame, so a label reaching it is cut: a box 200 wide with a
        // label ending at 205 needs 207 and has 200.
        if (title.right() >= box.width() - 1)
            fault(box, box.title(), title.right() + 2, box.width());
    }

    void checkTabs(const QTabBar& tabs)
    {
        // The padding the style adds to each tab beyond its text.
        const int space = tabs.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &tabs);
        for (int i = 0; i < tabs.count(); ++i) {
            if (!tabs.isTabVisible(i))
                continue;
            const QRect tab = tabs.tabRect(i);
            // A tab texted 70 px wide with a padding of 24 needs 94 of its rectangle.
            const int needed = tabs.fontMetrics().size(Qt::TextShowMnemonic, tabs.tabText(i)).width() + space;
            if (needed > tab.width())
                fault(tabs, tabs.tabText(i), needed, tab.width());
            // A tab past the bar's edge, as when the bar shows scroll buttons, is only partly
            // visible.
            if (!tabs.rect().contains(tab))
                faults << QStringLiteral("%1: tab \"%2\" (%3,%4 %5x%6) reaches out of its bar (%7x%8)")
                              .arg(nameOf(tabs), tabs.tabText(i))
                              .arg(tab.x())
                              .arg(tab.y())
                              .arg(tab.width())
                              .arg(tab.height())
                              .arg(tabs.width())
                              .arg(tabs.height());
        }
    }

    void checkHeader(const QHeaderView& header)
    {
        const QAbstractItemModel* model = header.model();
        if (!model)
            return;
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        for (int section = 0; section < header.count(); ++section) {
            // A section of size zero is collapsed and shows nothing to cut.
            if (header.isSectionHidden(section) || header.sectionSize(section) == 0)
                continue;
            const QString text = model->headerData(section, header.orientation()).toString();
            if (text.isEmpty())
                continue;
            // Flags 0 measure the text as drawn, with any '&' counted; the style's header margin
            // is added on each side.
            const QSize needed = header.fontMetrics().size(0, text) + QSize(2 * margin, 0);
            const int has = header.sectionSize(section);
            // Only horizontal headers are compared, where a section's size is the width its text
            // must fit into.
            if (header.orientation() == Qt::Horizontal && needed.width() > has)
                fault(header, text, needed.width(), has);
        }
    }

    void checkCells(const QTableView& grid)
    {
        const QAbstractItemModel* model = grid.model();
        if (!model)
            return;
        // The margin each side of a cell's text, as Qt's item views draw it.
        const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        // Every row of the model is checked, including those scrolled out of view.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (grid.isRowHidden(row))
                continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                if (grid.isColumnHidden(column) || grid.columnWidth(column) == 0)
                    continue;
                const QModelIndex index = model->index(row, column);
                const QString text = index.data().toString();
                if (text.isEmpty())
                    continue;
                const QVariant cellFont = index.data(Qt::FontRole);
                // A font the model gives a cell, such as bold for a total, replaces the grid's
                // font.
                const QFontMetrics metrics(cellFont.isValid() ? cellFont.value<QFont>() : grid.font());
                const QSize needed = metrics.size(0, text) + QSize(2 * margin, 0);
                // A text 90 px wide with a margin of 3 needs 96; a column 94 wide cuts it.
                if (needed.width() > grid.columnWidth(column))
                    fault(grid, text, needed.width(), grid.columnWidth(column));
                if (needed.height() > grid.rowHeight(row))
                    fault(grid, text, needed.height(), grid.rowHeight(row), "px high");
            }
        }
    }

    const QWidget& window;
};

} // namespace

// One walk collects every fault into one list.
QStringList textsThatDoNotFit(const QWidget& window)
{
    TFitCheck check(window);
    check.walk();
    return check.faults;
}
