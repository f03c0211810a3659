#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPainter;

// The pictures of the link types: two activities, А (the predecessor) and
// Б (the successor), as bars over a 12-day scale, joined by an arrow, the
// lag marked where there is one. Painting needs a QGuiApplication (fonts).
namespace tp::g5 {

// One picture: its id, file name and caption.
struct Shema
{
    QString id;
    QString fail;
    QString nadpis;
};

// The five pictures in the legend's order; built once, safe on any thread.
[[nodiscard]] const QList<Shema> &shemi();

// The picture of `id` as a 900 × 360 image; an unknown id draws the bars of
// "FS" without an arrow. When `texts` is given, every text handed to the
// painter is appended to it in drawing order.
[[nodiscard]] QImage nachertiVrazka(const QString &id, QStringList *texts = nullptr);

// One line of a colour and width, flat caps, round joins.
void nachertiLinia(QPainter &painter, const QPointF &from, const QPointF &to, const QColor &colour, qreal width);

// A 6 px polyline through the points with a filled arrow head at the last one.
void nachertiStrelka(QPainter &painter, const QList<QPointF> &points, const QColor &colour);

// The lag mark between x1 and x2 at height y: a dimension line with ticks
// and arrow heads, and its label above the middle or to the right.
void nachertiRazmer(QPainter &painter, qreal x1, qreal x2, qreal y, const QString &label, bool right,
                    QStringList *texts = nullptr);

} // namespace tp::g5
