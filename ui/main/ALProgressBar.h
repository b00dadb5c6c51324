#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <stdexcept>

enum class TProgressDirection
{
    pdLeftToRight,
    pdRightToLeft,
    pdBottomToTop,
    pdTopToBottom
};

enum class TBarColorStyle
{
    cs1Color,
    cs2Colors,
    cs3Colors
};

// A painted progress bar: one colour, a gradient through two or three colours, or a tiled
// picture, filling in one of four directions, with an optional position text.  Every
// setter repaints at once; a new position reuses the gradient picture, any other change
// builds it anew.  All drawing goes to an off-screen picture first.
class TALProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit TALProgressBar(QWidget* parent = nullptr);

    int position() const { return barPosition; }
    // A value outside min() to max(), or the current one, is ignored.
    void setPosition(int value);
    int min() const { return barMin; }
    void setMin(int value);
    int max() const { return barMax; }
    void setMax(int value);
    TProgressDirection direction() const { return barDirection; }
    void setDirection(TProgressDirection value);
    TBarColorStyle barColorStyle() const { return colorStyle; }
    void setBarColorStyle(TBarColorStyle value);
    QColor barColor1() const { return colors[0]; }
    void setBarColor1(const QColor& value);
    QColor barColor2() const { return colors[1]; }
    void setBarColor2(const QColor& value);
    QColor barColor3() const { return colors[2]; }
    void setBarColor3(const QColor& value);
    // Tiled as the bar instead of the colours while not empty.
    const QPixmap& barBitmap() const { return bitmap; }
    void setBarBitmap(const QPixmap& value);
    QColor backgroundColor() const { return background; }
    void setBackgroundColor(const QColor& value);
    bool showBorder() const { return border; }
    void setShowBorder(bool value);
    QColor borderColor1() const { return borderColors[0]; }
    void setBorderColor1(const QColor& value);
    QColor borderColor2() const { return borderColors[1]; }
    void setBorderColor2(const QColor& value);
    bool showPosText() const { return posText; }
    void setShowPosText(bool value);
    // The position text shows Position / Max * 100 instead of Position.
    bool percentage() const { return inPercent; }
    void setPercentage(bool value);
    QString posTextPrefix() const { return prefix; }
    void setPosTextPrefix(const QString& value);
    QString posTextSuffix() const { return suffix; }
    void setPosTextSuffix(const QString& value);

    // The length of the filled part in pixels, along the direction.
    int filledLength() const;
    QString positionText() const;

    // Line `index` (1 to `count`) of a gradient segment from `start` to `end`; raises a
    // range error for an index outside 1 to `count`.
    static QColor gradientColor(int index, int count, const QColor& start, const QColor& end);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The bar's look changed: the gradient or tiling picture is built anew at the next paint.
    void rebuild();
    template <typename T>
    void change(T& field, const T& value);
    bool isHorizontal() const;
    QRect innerRect() const;
    void buildBarPicture();
    void drawGradient(QPainter& painter, const QColor* order, int segments);
    void drawBar(QPainter& painter);
    void drawBorder(QPainter& painter) const;
    void drawPosText(QPainter& painter) const;

    int barPosition = 0;
    int barMin = 0;
    int barMax = 100;
    TProgressDirection barDirection = TProgressDirection::pdLeftToRight;
    TBarColorStyle colorStyle = TBarColorStyle::cs3Colors;
    QColor colors[3];
    QPixmap bitmap;
    QColor background;
    bool border = true;
    QColor borderColors[2];
    bool posText = true;
    bool inPercent = false;
    QString prefix;
    QString suffix;

    QImage offscreen;
    QImage barPicture;
    bool barPictureStale = true;
};
