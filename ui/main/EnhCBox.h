#pragma once

#include <QComboBox>
#include <QPalette>
#include <QSize>
#include <optional>

class TExtentListView;

// A flat combo box: its border and drop-down button are drawn only while the control is
// hot (the mouse over it or the focus in it), and its list can size itself to the widest
// item on every drop-down.  Everything else is the platform's combo box.
class TCustomEnhComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TCustomEnhComboBox(QWidget* parent = nullptr);

    bool flat() const { return isFlat; }
    void setFlat(bool value);
    // The flat border also while the control is not hot.
    bool alwaysShowBorder() const { return borderAlways; }
    void setAlwaysShowBorder(bool value);
    // The border stays while the application is not the active one.
    bool showBorderWhenInactive() const { return borderWhenInactive; }
    void setShowBorderWhenInactive(bool value);
    // The button keeps its pushed look after the mouse button is released.
    bool buttonStaysPushed() const { return staysPushed; }
    void setButtonStaysPushed(bool value) { staysPushed = value; }
    // Excludes AutoHorizontalScroll.
    bool autoDropDownWidth() const { return autoWidth; }
    void setAutoDropDownWidth(bool value);
    // Excludes AutoDropDownWidth.
    bool autoHorizontalScroll() const { return autoScroll; }
    void setAutoHorizontalScroll(bool value);
    // Never less than the control's width.  Setting it closes an open list.
    int dropDownWidth() const;
    void setDropDownWidth(int value);
    // The scrollable width of the list.  Setting it closes an open list.
    int horizontalExtent() const;
    void setHorizontalExtent(int value);
    // The extended keyboard interface: Down opens the list, F4 does not.
    bool extendedInterface() const { return extendedUi; }
    void setExtendedInterface(bool value) { extendedUi = value; }
    // A cut-off item text becomes the control's hint.
    bool tooltip() const { return cutOffHint; }
    void setTooltip(bool value) { cutOffHint = value; }

    // Whether the flat border is drawn now.
    bool isBorderShown() const;
    bool isHot() const { return mouseOver; }
    bool isButtonPushed() const { return pushed; }
    // The system's scroll-bar width plus one.
    int buttonWidth() const;
    // Width and height of item `index`'s text in the control's font; none for -1.
    std::optional<QSize> itemExtent(int index) const;

    void showPopup() override;
    void hidePopup() override;

signals:
    // The list closed.
    void closeUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect buttonRect() const;
    int widestItem() const;
    void setPushed(bool value);
    void updateHint();
    void paintFlat();

    TExtentListView* list;
    bool isFlat = true;
    bool borderAlways = false;
    bool borderWhenInactive = false;
    bool staysPushed = false;
    bool autoWidth = false;
    bool autoScroll = false;
    int listWidth = 0;
    bool extendedUi = false;
    bool cutOffHint = false;
    bool mouseOver = false;
    bool pushed = false;
    // The look of the enabled control, kept while a disabled flat one wears its parent's colour.
    std::optional<QPalette> enabledLook;
};

// The combo box placed on forms.
class TEnhComboBox : public TCustomEnhComboBox
{
    Q_OBJECT

public:
    using TCustomEnhComboBox::TCustomEnhComboBox;
};
