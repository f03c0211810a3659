#pragma once
// What the inquiry tests share: a drawing "plan.pdf" written with QPdfWriter
// (known words at known places; page 2 has only four words), montages and
// drawings of a stand-in source, and a sample inquiry.
#include "domains/zap/figuresources.h"
#include "domains/zap/inquiry.h"
#include "formats/pdfdocument.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <memory>

namespace zapfix {

struct PlacedText
{
    QPointF at; // baseline start, points from the top-left corner
    QString text;
};

// Page 1: a title, the section "A-A", counts and a few marks; page 2 four words.
inline const QList<QList<PlacedText>> &planPages()
{
    static const QList<QList<PlacedText>> pages{
        {{{60, 60}, QStringLiteral("ПЛАН")},
         {{200, 200}, QStringLiteral("A-A")},
         {{200, 300}, QStringLiteral("13 бр")},
         {{300, 300}, QStringLiteral("Ø12")},
         {{60, 400}, QStringLiteral("Ос")},
         {{400, 400}, QStringLiteral("Б1")},
         {{400, 500}, QStringLiteral("Разрез")}},
        {{{60, 60}, QStringLiteral("Лист")}, {{200, 60}, QStringLiteral("два")},
         {{60, 200}, QStringLiteral("без")}, {{200, 200}, QStringLiteral("думи")}},
    };
    return pages;
}

// "plan.pdf": A4 portrait, 72 dpi, no margins, 12 px DejaVu Sans. Needs a
// GUI application object (the writer's fonts).
inline QByteArray planPdf()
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
        bool first = true;
        for (const QList<PlacedText> &page : planPages()) {
            if (!first)
                writer.newPage();
            first = false;
            for (const PlacedText &t : page)
                painter.drawText(t.at, t.text);
        }
    }
    return bytes;
}

// The box of the first word with that text on a page (from 1), as the PDF
// engine reads it.
inline QRectF wordBox(const QByteArray &pdf, int page, const QString &text)
{
    kol::PdfDocument doc;
    if (!doc.openData(pdf, nullptr))
        return {};
    for (const kol::Word &w : doc.words(page - 1))
        if (w.text.trimmed() == text)
            return w.box;
    return {};
}

inline sgl::Mark mark(const char *kind, QList<QPointF> points, const QString &label = {})
{
    return sgl::Mark{QLatin1String(kind), std::move(points), label, {}, false};
}

inline sgl::Clip clip(const QRectF &area, QList<sgl::Mark> marks = {}, int page = 1)
{
    sgl::Clip c;
    c.file = QStringLiteral("plan.pdf");
    c.page = page;
    c.region = area;
    c.marks = std::move(marks);
    return c;
}

inline sgl::Stored montageOf(QList<QList<sgl::Clip>> sheets)
{
    sgl::Stored s;
    for (QList<sgl::Clip> &clips : sheets)
        {
        sgl::Sheet sheet;
        sheet.clips = std::move(clips);
        s.montage.sheets.append(sheet);
    }
    return s;
}

// Montages and drawings given by the test. A montage is "built" as the
// drawing itself, each clip placed at its own area of its page.
class FakeSources : public zap::FiguraSources
{
public:
    QHash<QString, sgl::Stored> montages;
    QHash<QString, det::StoredDrawing> drawings;
    QByteArray sheetPdf;
    QString buildError; // when set, building fails with it
    mutable int builds = 0;

    bool loadOne(const OrderStore *, const QString &, const QString &name, sgl::Stored *stored) const override
    {
        if (!montages.contains(name))
            return false;
        *stored = montages.value(name);
        return true;
    }
    QByteArray buildPdf(const OrderStore *, const QString &, const sgl::Montage &montage, const QString &,
                        QString *error, QList<QList<QRectF>> *placed, int *, qint64) const override
    {
        ++builds;
        if (!buildError.isEmpty()) {
            *error = buildError;
            return {};
        }
        placed->clear();
        for (const sgl::Sheet &s : montage.sheets) {
            QList<QRectF> rects;
            for (const sgl::Clip &c : s.clips)
                rects << c.region;
            placed->append(rects);
        }
        return sheetPdf;
    }
    bool loadDrawing(const OrderStore *, const QString &, const QString &name,
                     det::StoredDrawing *drawing) const override
    {
        if (!drawings.contains(name))
            return false;
        *drawing = drawings.value(name);
        return true;
    }
};

// Installs the fake for the life of the object, then the program's sources.
struct FakeSourcesInstalled
{
    std::shared_ptr<FakeSources> fake = std::make_shared<FakeSources>();
    FakeSourcesInstalled() { zap::installFiguraSources(fake); }
    ~FakeSourcesInstalled() { zap::installFiguraSources(std::make_shared<zap::FiguraSources>()); }
};

inline zap::Figura clipFigure(const QString &id, int list = 1, int izrezka = 1, const QString &montage = "m")
{
    zap::Figura f;
    f.id = id;
    f.nadpis = QStringLiteral("Детайл");
    f.sglobka = montage;
    f.list = list;
    f.izrezka = izrezka;
    return f;
}

// The inquiry of the examples: one position of the bill, scope over two lines.
inline zap::Zapitvane roofInquiry()
{
    zap::Zapitvane z;
    z.predmet = QStringLiteral("Хидроизолация на покрив");
    z.obekt = QStringLiteral("Училище");
    z.obhvat = QStringLiteral("Цялата хидроизолация\n  без ламарините");
    z.iztochnik = QStringLiteral("КСС.csv");
    z.pozicii = {{QStringLiteral("2.1"), QStringLiteral("Битумна мембрана"), QStringLiteral("м2"), 540,
                  QStringLiteral("Покрив")}};
    return z;
}

} // namespace zapfix
