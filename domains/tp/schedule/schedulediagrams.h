#pragma once
#include "domains/kss/schedule.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The four diagrams of the proposal schedule drawn as PNG pictures: workers
// per day, machines per day, the stages as bars, and the organisation scheme
// of the key team and the crews. Nothing is kept between calls and no file
// is touched; painting needs a QGuiApplication (fonts). Every drawing
// function that takes `texts` appends to it, when given, each text it hands
// to the painter, in drawing order.
namespace tp {

// "diagrama-rabotna-raka", "diagrama-mehanizacia", "diagrama-etapi",
// "diagrama-ekip", in this order.
[[nodiscard]] QStringList scheduleDiagramKinds();

// The caption of a kind; empty for any other text.
[[nodiscard]] QString scheduleDiagramCaption(const QString &kind);

// The picture of a kind as PNG bytes; empty when there is nothing to draw
// (no days or tasks, no load, no stage, no expert) or the kind is unknown.
[[nodiscard]] QByteArray scheduleDiagramPng(const Schedule &schedule, const QString &kind);

// The picture of a kind; a null image where scheduleDiagramPng is empty.
[[nodiscard]] QImage scheduleDiagramImage(const Schedule &schedule, const QString &kind,
                                          QStringList *texts = nullptr);

// A load chart of per-day values with its average drawn as a dashed line at
// `average`.
[[nodiscard]] QImage loadDiagramImage(const DayLoad &load, const QString &title, const QString &axisLabel,
                                      const QString &lineLabel, const QString &subtitle, double average,
                                      QStringList *texts = nullptr);
[[nodiscard]] QByteArray loadDiagramPng(const DayLoad &load, const QString &title, const QString &axisLabel,
                                        const QString &lineLabel, const QString &subtitle, double average);

// A labelled day of a chart's day axis and the box of its number.
struct AxisTick
{
    int day = 0;
    QRectF box;
};

// The labelled days of a load chart over n day slots (day 1 and every
// step-th day) and of the stages chart over its days (every step-th day),
// the step growing with the length so that no two numbers touch.
[[nodiscard]] QList<AxisTick> loadAxisTicks(qsizetype n);
[[nodiscard]] QList<AxisTick> stageAxisTicks(int days);

// Arial at a pixel size, weight 700 when bold and 400 otherwise.
[[nodiscard]] QFont diagramFont(int pixelSize, bool bold);

// The image encoded as PNG; empty for a null image.
[[nodiscard]] QByteArray pngBytes(const QImage &image);

// n boxes 110 px high in a row from height y, centred on the canvas; more
// than 8 wrap onto further lines of equal width, 50 px apart.
[[nodiscard]] QList<QRectF> diagramBoxRow(qreal y, int n);

// The height the row of n boxes takes with its wrapped lines.
[[nodiscard]] qreal diagramBoxRowHeight(int n);

// A rounded box with its text wrapped and centred in the largest size from
// 22 px down to 15 px that fits (else 14 px).
void drawDiagramBox(QPainter &painter, const QRectF &box, const QString &text, const QColor &fill, bool bold,
                    QStringList *texts = nullptr);

// The elbow line from the bottom middle of `upper` to the top middle of `lower`.
void drawBoxConnector(QPainter &painter, const QRectF &upper, const QRectF &lower);

} // namespace tp
