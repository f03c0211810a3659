#pragma once
// An order with PDF drawings attached, for the inspection, the montage PDF
// and the montage tools: "план.pdf" (two A4 pages with a word and a line
// each), "ръб.pdf" (one page of 612.34 × 500 pt), "голям.pdf" (one page of
// 5000 × 5000 pt) and "смета.xlsx", which is no PDF.
#include "domains/sgl/document.h"
#include "domains/sgl/model.h"
#include "orders/orderstore.h"
#include "pdf/pdffixtures.h"
#include "support/tempdataroot.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace orderfix {

// A vector drawing, one A4 page per word: the word at (100, 120) in 12 pt and
// a line from (80, 140) to (300, 140).
inline QByteArray drawing(const QStringList &words)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(QPen(Qt::black, 1));
        for (int i = 0; i < words.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(QPointF(100, 120), words[i]);
            painter.drawLine(QPointF(80, 140), QPointF(300, 140));
        }
    }
    return bytes;
}

struct Order
{
    TempDataRoot root;
    OrderStore store{root.ordersDir()};
    QString order;

    Order()
    {
        store.addType(new sgl::SglobkaDocument);
        // The drawings' texts are not looked at here.
        store.setInputReader([](const QString &) {
            InputReading reading;
            reading.ok = true;
            return reading;
        });
        order = store.create(QStringLiteral("Склад"));
        attach(QStringLiteral("план.pdf"), drawing({QStringLiteral("ОСИ"), QStringLiteral("ШАХТА")}));
        attach(QStringLiteral("ръб.pdf"), pdffix::onePage("1 w 10 10 m 600 490 l S", {}, {}, "[0 0 612.34 500]"));
        attach(QStringLiteral("голям.pdf"), pdffix::onePage("1 w 10 10 m 4990 4990 l S", {}, {}, "[0 0 5000 5000]"));
        attach(QStringLiteral("смета.xlsx"), QByteArray("PK\x03\x04 not really a workbook"));
    }

    void attach(const QString &name, const QByteArray &bytes)
    {
        QString why;
        const QString path = root.writeFile(QStringLiteral("src/") + name, bytes);
        if (store.addInput(order, path, &why).isEmpty())
            qWarning("%s not attached: %s", qPrintable(name), qPrintable(why));
        store.waitForExtractions();
    }

    // Drops an input from the order's record and its copy from the order.
    void forget(const QString &name)
    {
        QJsonObject record = store.orderRecord(order);
        QJsonArray kept;
        for (const QJsonValue &v : record.value(QLatin1String("inputs")).toArray()) {
            if (v.toObject().value(QLatin1String("name")).toString() != name)
                kept << v;
            else
                QFile::remove(store.orderDir(order) + QLatin1Char('/') + v.toObject().value(QLatin1String("file")).toString());
        }
        record.insert(QStringLiteral("inputs"), kept);
        root.writeFile(QStringLiteral("orders/%1/%2").arg(order, OrderStore::RecordFile),
                       QJsonDocument(record).toJson());
        store.reload();
    }
};

inline sgl::Clip cut(const QString &file, const QRectF &region, int page = 1)
{
    sgl::Clip c;
    c.title = QStringLiteral("C");
    c.file = file;
    c.page = page;
    c.region = region;
    return c;
}

// One sheet per list of clips, titled "T".
inline sgl::Montage sheets(const QList<QList<sgl::Clip>> &sheets, bool landscape = true)
{
    sgl::Montage m;
    m.title = QStringLiteral("T");
    m.landscape = landscape;
    for (const QList<sgl::Clip> &clips : sheets) {
        sgl::Sheet s;
        s.title = QStringLiteral("Л");
        s.clips = clips;
        m.sheets << s;
    }
    return m;
}

inline bool haveTools()
{
    for (const char *t : {"pdfinfo", "pdfimages", "pdftotext"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(t)).isEmpty())
            return false;
    return true;
}

inline QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace orderfix
