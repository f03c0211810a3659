// The picture of one figure and the check of an inquiry's figures. A clip
// figure is drawn from its montage, built once per cache; a scheme figure
// from its detail drawing.
#include "domains/zap/figures.h"

#include "core/bgcount.h"

#include "domains/zap/figuresources.h"

#include <QSet>

namespace zap {

namespace {

// What the montage builder may embed of the drawings for one inquiry.
constexpr qint64 kMontageBudget = 25165824;
constexpr int kCheckSizePx = 400;
constexpr double kClipMargin = 2.0;

// The text the inquiry writes after "Източник: ".
QString sourceKey(const Figura &f)
{
    // A montage name, when there is one, decides the form, as in figuraImage(). All values go
    // through one arg() call, so a "%2" inside a name is not replaced. Montage "a" with sheet 1
    // and clip 2 gives "сглобка a, лист 1, изрезка 2", which differs from clip 3 of that sheet.
    return !f.sglobka.isEmpty()
               ? QStringLiteral("сглобка %1, лист %2, изрезка %3")
                     .arg(f.sglobka, QString::number(f.list), QString::number(f.izrezka))
               : QStringLiteral("чертеж %1").arg(f.chertezh);
}

// A failed picture: a null image, with the reason.
QImage noImage(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return QImage();
}

// The cheap checks come first: the montage must load without problems and both numbers must be in
// range before a PDF is built. The legend and the caption are written last, once there is a
// picture.
QImage clipImage(const FiguraSources &src, const OrderStore *store, const QString &orderId,
                 const Figura &f, int sizePx, QList<QString> *legend, QString *source,
                 QString *error, FiguraCache &cache)
{
    const QString &name = f.sglobka;
    sgl::Stored stored;
    if (!src.loadOne(store, orderId, name, &stored))
        return noImage(error, QStringLiteral("няма сглобка „%1“ — направи я с write_montage").arg(name));
    if (!stored.problems.isEmpty())
        return noImage(error, QStringLiteral("сглобката „%1“ е с грешки: %2").arg(name, stored.problems.first()));
    const QList<sgl::Sheet> &sheets = stored.montage.sheets;
    // Figures count sheets from 1 and the list counts from 0, so this test is what makes at(f.list
    // - 1) valid. A figure whose sheet was never set holds 0 and stops here. The clip number is
    // treated the same way below.
    if (f.list < 1 || f.list > sheets.size())
        return noImage(error, QStringLiteral("сглобката „%1“ има %2 — няма лист %3")
                                   .arg(name, bgnum::counted(sheets.size(), QStringLiteral("лист"), QStringLiteral("листа")), QString::number(f.list)));
    const QList<sgl::Clip> &clips = sheets.at(f.list - 1).clips;
    if (f.izrezka < 1 || f.izrezka > clips.size())
        return noImage(error, QStringLiteral("лист %1 на сглобката „%2“ има %3 — няма изрезка %4")
                                   .arg(QString::number(f.list), name,
                                        bgnum::counted(clips.size(), QStringLiteral("изрезка"), QStringLiteral("изрезки")),
                                        QString::number(f.izrezka)));
    // The cache knows montages by name alone, so one cache may serve only one store and order. A
    // failed build is not stored, and the next clip of that montage tries it again.
    if (!cache.holds(name)) {
        QString why;
        QList<QList<QRectF>> placed;
        const QByteArray pdf =
            src.buildPdf(store, orderId, stored.montage, QString(), &why, &placed, nullptr, kMontageBudget);
        if (pdf.isEmpty())
            return noImage(error, QStringLiteral("сглобката „%1“ не може да се сглоби: %2").arg(name, why));
        cache.store(name, pdf, placed);
    }
    const QRectF rect = cache.placed(name, f.list, f.izrezka);
    // Written as negated comparisons, these turn away a NaN size as well as zero or negative ones.
    // A clip with no recorded rectangle arrives here as an empty one.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return noImage(error, QStringLiteral("изрезка %1 на лист %2 от сглобката „%3“ не е намерена")
                                   .arg(QString::number(f.izrezka), QString::number(f.list), name));
    // The margin goes on every side: a clip placed at (100, 50) with 200 by 80 points is rendered
    // as the region from (98, 48) with 204 by 84 points.
    const QRectF region = rect.adjusted(-kClipMargin, -kClipMargin, kClipMargin, kClipMargin);
    const QImage image = src.sheetImage(cache.pdf(name), f.list - 1, sizePx, region);
    if (image.isNull())
        return noImage(error, QStringLiteral("изрезката от сглобката „%1“ не може да се изрисува").arg(name));
    const sgl::Clip &clip = clips.at(f.izrezka - 1);
    if (legend) {
        int n = 0;
        for (const sgl::Mark &m : clip.marks) {
            // Skipped marks do not use up a number: marks labelled "A", "" and "B" give "1 — A"
            // and "2 — B". simplified() keeps a label with line breaks on one legend line.
            if (m.label.trimmed().isEmpty() || m.kind == QLatin1String("text"))
                continue;
            legend->append(QStringLiteral("%1 — %2").arg(QString::number(++n), m.label.simplified()));
        }
    }
    if (source)
        *source = QStringLiteral("%1, стр. %2").arg(clip.file, QString::number(clip.page));
    return image;
}

QImage schemeImage(const FiguraSources &src, const OrderStore *store, const QString &orderId,
                   const Figura &f, int sizePx, QString *source, QString *error)
{
    const QString &name = f.chertezh;
    det::StoredDrawing drawing;
    if (!src.loadDrawing(store, orderId, name, &drawing))
        return noImage(error, QStringLiteral("няма чертеж „%1“ — начертай го с write_drawing").arg(name));
    if (!drawing.errors.isEmpty())
        return noImage(error, QStringLiteral("чертежът „%1“ е с грешки: %2").arg(name, drawing.errors.first()));
    const QImage image = src.previewImage(store, orderId, drawing.document, sizePx, QRectF());
    if (image.isNull())
        return noImage(error, QStringLiteral("чертежът „%1“ не може да се изрисува").arg(name));
    if (source)
        *source = QStringLiteral("схема, начертана за запитването");
    return image;
}

} // namespace

FiguraCache::FiguraCache()
    : m_tables(std::make_shared<Tables>())
{
}

bool FiguraCache::holds(const QString &montage) const
{
    return m_tables->pdfs.contains(montage);
}

QByteArray FiguraCache::pdf(const QString &montage) const
{
    return m_tables->pdfs.value(montage);
}

QRectF FiguraCache::placed(const QString &montage, int sheet, int clip) const
{
    const auto it = m_tables->placed.constFind(montage);
    if (it == m_tables->placed.cend() || sheet < 1 || sheet > it->size())
        return {};
    const QList<QRectF> &clips = it->at(sheet - 1);
    return clip >= 1 && clip <= clips.size() ? clips.at(clip - 1) : QRectF();
}

void FiguraCache::store(const QString &montage, const QByteArray &pdf, const QList<QList<QRectF>> &placed)
{
    // Both tables are filled together, so holds(), which looks only at the PDFs, also answers for
    // the rectangles.
    m_tables->pdfs.insert(montage, pdf);
    m_tables->placed.insert(montage, placed);
}

QImage figuraImage(const OrderStore *store, const QString &orderId, const Figura &figura, int sizePx,
                   QList<QString> *legend, QString *source, QString *error, FiguraCache *cache)
{
    // Holding the pointer keeps these sources alive for the whole call, even if others are
    // installed meanwhile.
    const std::shared_ptr<const FiguraSources> src = figuraSources();
    if (figura.sglobka.isEmpty())
        return schemeImage(*src, store, orderId, figura, sizePx, source, error);
    FiguraCache own;
    // The clip's legend and caption are gathered in locals and handed over only with a picture,
    // which leaves the caller's outputs as they were on failure.
    QList<QString> lines;
    QString caption;
    const QImage image = clipImage(*src, store, orderId, figura, sizePx, legend ? &lines : nullptr,
                                   source ? &caption : nullptr, error, cache ? *cache : own);
    if (image.isNull())
        return image;
    if (legend)
        legend->append(lines);
    if (source)
        *source = caption;
    return image;
}

QList<QString> proveriFiguri(const OrderStore *store, const QString &orderId, const Zapitvane &zapitvane)
{
    QList<QString> out;
    FiguraCache cache;
    QSet<QString> seen;
    for (const Figura &f : zapitvane.figuri) {
        // Equal answers mean that both names are empty or both are filled in. Such a figure is not
        // drawn and does not enter the set of seen sources.
        if (f.sglobka.isEmpty() == f.chertezh.isEmpty()) {
            out << QStringLiteral("%1: фигурата е или изрезка от проекта (sglobka, list, izrezka), или "
                                  "начертана схема (chertezh) — точно едно от двете")
                       .arg(f.id);
            continue;
        }
        const QString key = sourceKey(f);
        // A repeated figure is still drawn, so it can yield two lines: one for the repetition and
        // one for a failed drawing.
        if (seen.contains(key))
            out << QStringLiteral("%1: същата фигура вече е в запитването (%2)").arg(f.id, key);
        seen.insert(key);
        QString error;
        if (figuraImage(store, orderId, f, kCheckSizePx, nullptr, nullptr, &error, &cache).isNull())
            out << QStringLiteral("%1: %2").arg(f.id, error);
    }
    return out;
}

} // namespace zap
