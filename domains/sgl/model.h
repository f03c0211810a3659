#pragma once
// The records of a montage: sheets of clips cut from the order's PDF
// drawings, with marks drawn over the clips; the tables of mark kinds and
// colours, and the number texts of montages (decimal comma). All coordinates
// are PDF points of the drawing page, origin top-left, y downward.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace sgl {

struct Mark
{
    QString kind; // an id of the kind table; unknown texts are kept as they are
    QList<QPointF> points; // page points, not clip points
    QString label;
    QString color; // an id of the colour table; empty stands for red
    bool fill = false;
};

struct Clip
{
    QString title;
    QString file; // the name of an attached PDF drawing
    int page = 1; // from 1
    QRectF region; // x, y, width, height on the page
    int rotate = 0; // clockwise degrees on the sheet; marks stay in page coordinates
    QList<Mark> marks;

    // The size on the sheet before scaling: width and height swap for 90 and 270.
    [[nodiscard]] QSizeF shownSize() const;
};

struct Sheet
{
    QString title;
    QString note;
    QList<Clip> clips;
};

struct Montage
{
    QString title;
    QString question;
    QString answer;
    QString format = QStringLiteral("A4"); // "A4" or "A3"; other texts are kept for the check
    bool landscape = true;
    QList<Sheet> sheets;

    // A3 only for exactly "A3", else A4; lying swaps width and height.
    [[nodiscard]] QSizeF sheetSize() const;
    [[nodiscard]] int clipCount() const;
    [[nodiscard]] int markCount() const;
};

struct Kind
{
    QString id;
    QString name;
    int minPoints = 0;
    int maxPoints = 0; // 0: no upper limit
};

struct Color
{
    QString id;
    QString name;
    QColor value;
};

// Both tables are built once and only read afterwards, from any thread.
[[nodiscard]] const QList<Kind> &kinds();
[[nodiscard]] const QList<Color> &colors();
// The row whose id or name equals the simplified, lower-cased text; null when none.
[[nodiscard]] const Kind *findKind(const QString &text);
// As findKind; a blank text gives the first row (red).
[[nodiscard]] const Color *findColor(const QString &text);

// Fixed notation; with decimals, trailing zeros and point cut; "-0" as "0";
// a decimal comma.
[[nodiscard]] QString num(double value, int decimals);
// Reads a number with a decimal comma or point (and U+2212 as minus); out is
// left untouched on failure.
[[nodiscard]] bool parseNum(QString text, double *out);

} // namespace sgl
