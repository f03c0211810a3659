// zmo-dev pdf info|words|lines|render|region|picture FILE PAGE …, pdf sample NAME OUT.pdf:
// the PDF engine's view of a drawing (pages counted from 1), the contour around
// a point, framed pictures with rulers, and the test PDFs; pdf stamp and pdf
// compose make new PDFs from drawing pages.
#include "devcommand.h"

#include "domains/kol/picture.h"
#include "domains/kol/region.h"
#include "domains/kol/scale.h"
#include "core/fileio.h"
#include "formats/pdfcompose.h"
#include "formats/pdfdocument.h"
#include "pdf/pdffixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Shows what the PDF engine reads from a drawing and makes new PDFs. devPdf sends sample, stamp
// and compose off first, because their arguments are not a file and a page to look at. For the
// rest it opens the document, turns the page number into a zero-based index, checks it and hands
// both to the subcommand's function. The argument list is passed on whole, so index 0 is the
// subcommand itself and 3 is the first argument after the page. Stamp and compose build their
// result in memory and finish in writeResult.
const QString kUsage = QStringLiteral(
    "pdf info FILE | pdf words FILE PAGE | pdf lines FILE PAGE [MINLEN] | "
    "pdf render FILE PAGE OUT.png [SCALE] [MAXPX] | pdf region FILE PAGE X Y [GAP_CLOSE] | "
    "pdf picture FILE PAGE OUT.png [X Y W H] [ROTATION] | pdf sample NAME OUT.pdf | "
    "pdf stamp PROJECT.pdf PAGE STAMP.pdf OUT.pdf | pdf compose SHEETS.json OUT.pdf");

// Fixed notation with two decimals, so 595.276 prints as 595.28.
QString num(double v)
{
    return QString::number(v, 'f', 2);
}

int info(const kol::PdfDocument &doc)
{
    devcmd::out(QStringLiteral("pages %1").arg(doc.pageCount()));
    for (int i = 0; i < doc.pageCount(); ++i) {
        const kol::PageInfo p = doc.pageInfo(i);
        // A negative page number marks a page that could not be read. It gets its own line and the
        // loop goes on, so the other pages are still listed.
        if (p.page < 0) {
            const QString error = doc.pageError(i);
            devcmd::out(QStringLiteral("%1: %2").arg(i + 1).arg(
                error.isEmpty() ? QStringLiteral("страницата не може да бъде прочетена") : error));
            continue;
        }
        // Each arg call fills the lowest markers still left, so the calls must stay in the order
        // of %1 to %9.
        devcmd::out(QStringLiteral("%1: %2 x %3 pt, rotation %4, box [%5 %6 %7 %8], scan %9")
                        .arg(i + 1).arg(num(p.size.width()), num(p.size.height()))
                        .arg(p.rotation)
                        .arg(num(p.box.x0), num(p.box.y0), num(p.box.x1), num(p.box.y1))
                        .arg(num(doc.scanScale(i))));
    }
    return 0;
}

int words(const kol::PdfDocument &doc, int page)
{
    // All the values go into one arg call, which replaces the markers in a single pass. In a chain
    // of calls, a word from the page such as "%2" would itself be taken for a marker.
    for (const kol::Word &w : doc.words(page))
        devcmd::out(QStringLiteral("%1\t%2 %3 %4 %5\t%6°\t%7 pt")
                        .arg(w.text, num(w.box.x()), num(w.box.y()), num(w.box.width()),
                             num(w.box.height()), num(w.angle), num(w.fontSize)));
    return 0;
}

// Prints one line per segment, with the optional marks as empty strings when they do not apply.
// Colours are padded to six hex digits, so the value 255 prints as #0000ff.
int lines(const kol::PdfDocument &doc, int page, double minLength)
{
    for (const kol::Segment &s : doc.segments(page, minLength))
        devcmd::out(QStringLiteral("%1\t%2 %3 – %4 %5\tw %6\t%7%8%9%10")
                        .arg(s.path).arg(num(s.a.x()), num(s.a.y()), num(s.b.x()), num(s.b.y()),
                                         num(s.width))
                        .arg(s.stroke ? QStringLiteral(" stroke #%1").arg(s.strokeColor, 6, 16, QLatin1Char('0')) : QString(),
                             s.fill ? QStringLiteral(" fill #%1").arg(s.fillColor, 6, 16, QLatin1Char('0')) : QString(),
                             s.dashed ? QStringLiteral(" dashed") : QString(),
                             s.curve ? QStringLiteral(" curve") : QString()));
    return 0;
}

int render(const kol::PdfDocument &doc, int page, const QStringList &args)
{
    // OUT.png is args[3], so four arguments are the least; SCALE and MAXPX may follow.
    if (args.size() < 4)
        return devcmd::fail(kUsage);
    const double scale = args.size() > 4 ? args[4].toDouble() : 1.0;
    const int maxPx = args.size() > 5 ? args[5].toInt() : 0;
    const QImage image = doc.render(page, QRectF(), scale, maxPx);
    if (image.isNull() || !image.save(args[3], "PNG"))
        return devcmd::fail(QStringLiteral("Страницата не може да бъде изобразена."));
    devcmd::out(QStringLiteral("%1 x %2 px").arg(image.width()).arg(image.height()));
    return 0;
}

// Numbers given on the command line; false when any is not a number.
bool numbers(const QStringList &texts, QList<double> *out)
{
    // An empty list gives true. On false the list already holds the values so far, with 0 for the
    // bad one, so callers must not use it.
    for (const QString &t : texts) {
        bool ok = false;
        out->append(t.toDouble(&ok));
        if (!ok)
            return false;
    }
    return true;
}

// The closed contour around X Y from the page's lines, as detect_region finds it.
int region(const kol::PdfDocument &doc, int page, const QStringList &args)
{
    QList<double> v;
    // From index 3 on come X, Y and perhaps GAP_CLOSE. The count is tested first, which guarantees
    // that v[0] and v[1] exist below.
    if (args.size() < 5 || args.size() > 6 || !numbers(args.mid(3), &v))
        return devcmd::fail(kUsage);
    kol::RegionOptions options;
    // Without GAP_CLOSE the option keeps the default of RegionOptions.
    if (v.size() > 2)
        options.gapClose = v[2];
    // The search asks for segments with a minimum length of 0.2, while "pdf lines" uses 0 by
    // default. Give that command 0.2 as MINLEN to list the same input.
    const kol::RegionResult r = kol::detectRegion(doc.segments(page, 0.2), doc.pageInfo(page).size,
                                                  QPointF(v[0], v[1]), options);
    if (!r.ok)
        return devcmd::fail(r.error);
    QStringList points;
    for (const QPointF &p : r.polygon)
        points << num(p.x()) + QLatin1Char(' ') + num(p.y());
    devcmd::out(QStringLiteral("points %1: %2").arg(r.polygon.size()).arg(points.join(QStringLiteral("; "))));
    devcmd::out(QStringLiteral("area %1 pt²").arg(num(r.area)));
    devcmd::out(QStringLiteral("snapped sides %1").arg(r.snappedSides));
    return 0;
}

// A region of the page (the whole page by default) framed with rulers and
// the grid, turned when a rotation is given, at most 1400 px and 12 px per pt.
int picture(const kol::PdfDocument &doc, int page, const QStringList &args)
{
    QList<double> v;
    const QStringList rest = args.mid(4);
    // After OUT.png come no numbers (whole page), one (rotation), four (region) or five (region,
    // then rotation).
    if (args.size() < 4 || (rest.size() != 0 && rest.size() != 1 && rest.size() != 4 && rest.size() != 5)
        || !numbers(rest, &v))
        return devcmd::fail(kUsage);
    const QSizeF size = doc.pageInfo(page).size;
    const QRectF region = v.size() >= 4 ? QRectF(v[0], v[1], v[2], v[3]) : QRectF(QPointF(), size);
    // An odd count, 1 or 5, means that the last number is the rotation. With "10 20 300 200 90"
    // the region starts at 10, 20, measures 300 x 200 and is turned by 90. Decimals are cut off.
    const int rotation = v.size() % 2 == 1 ? int(v.last()) : 0;
    if (!(region.width() > 0 && region.height() > 0))
        return devcmd::fail(QStringLiteral("Участъкът трябва да има ширина и височина над 0."));
    constexpr int LongestSide = 1400;
    // A region of 700 x 500 pt gets 1400 / 700 = 2 px per pt. One of 50 x 40 would get 28 and is
    // held at 12, so it comes out about 600 px wide.
    const double scale = std::min(LongestSide / std::max(region.width(), region.height()), 12.0);
    const QImage image = doc.render(page, region, scale, LongestSide);
    if (image.isNull())
        return devcmd::fail(QStringLiteral("Страницата не може да бъде изобразена."));
    const QImage framed = rotation != 0 ? kol::annotateTurned(image, region, rotation, true)
                                        : kol::annotate(image, region, {}, true);
    if (!framed.save(args[3], "PNG"))
        return devcmd::fail(QStringLiteral("Файлът „%1“ не може да се запише.").arg(args[3]));
    // The printed size is that of the framed picture, but the scale for the scan note comes from
    // the unframed image, as the rulers add pixels that show nothing of the page.
    devcmd::out(QStringLiteral("%1 x %2 px%3")
                    .arg(framed.width()).arg(framed.height())
                    .arg(kol::scanNote(doc.scanScale(page), image.width() / region.width(), LongestSide)));
    return 0;
}

// A wrong argument count leaves the bytes empty just as an unknown name does, so both end in the
// one message that lists the sample names.
int sample(const QStringList &args)
{
    const QByteArray bytes = args.size() == 3 ? pdffix::sample(args[1]) : QByteArray();
    if (bytes.isEmpty())
        return devcmd::fail(QStringLiteral("pdf sample NAME OUT.pdf (%1)")
                                .arg(pdffix::sampleNames().join(QStringLiteral(", "))));
    QFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return devcmd::fail(QStringLiteral("Файлът „%1“ не може да се запише.").arg(args[2]));
    return 0;
}

// The result tells whether the file could be opened; an empty file gives true and no bytes.
bool readWhole(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

// The common end of stamp and compose: writes the finished bytes and prints their size.
int writeResult(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!writeFileViaTemp(path, bytes, &error))
        return devcmd::fail(QStringLiteral("Файлът „%1“ не може да се запише.").arg(path));
    devcmd::out(QStringLiteral("%1 B").arg(bytes.size()));
    return 0;
}

// pdf stamp PROJECT.pdf PAGE STAMP.pdf OUT.pdf: page PAGE (from 1) of the
// project with the stamp's first page over it. Nothing is written on failure.
int stamp(const QStringList &args)
{
    if (args.size() != 5)
        return devcmd::fail(kUsage);
    QByteArray project, over;
    if (!readWhole(args[1], &project))
        return devcmd::fail(QStringLiteral("Файлът „%1“ не може да се прочете.").arg(args[1]));
    if (!readWhole(args[3], &over))
        return devcmd::fail(QStringLiteral("Файлът „%1“ не може да се прочете.").arg(args[3]));
    bool ok = false;
    // PAGE 3 becomes index 2. Text that is not a number gives -1 here, but ok stops it before it
    // is used.
    const int page = args[2].toInt(&ok) - 1;
    if (!ok)
        return devcmd::fail(kUsage);
    QString error;
    const QByteArray bytes = kol::stampPage(project, page, over, &error);
    // Empty bytes are the sign of failure, with the reason in error.
    if (bytes.isEmpty())
        return devcmd::fail(error);
    return writeResult(args[4], bytes);
}

// pdf compose SHEETS.json OUT.pdf, the JSON being
// {"sheets":[{"size":[W,H],"clips":[{"file":F,"page":N,"transform":[a,b,c,d,e,f],
// "rect":[X,Y,W,H]}]}],"marks":F}: zero-based pages, files relative to the
// JSON's folder, one reading of each file shared by its clips.
int compose(const QStringList &args)
{
    if (args.size() != 3)
        return devcmd::fail(kUsage);
    QByteArray json;
    if (!readWhole(args[1], &json))
        return devcmd::fail(QStringLiteral("Файлът „%1“ не може да се прочете.").arg(args[1]));
    QJsonParseError parseError{};
    // Taking the object before the error check does no harm: a failed parse gives a null document,
    // whose object is empty.
    const QJsonObject root = QJsonDocument::fromJson(json, &parseError).object();
    if (parseError.error != QJsonParseError::NoError)
        return devcmd::fail(QStringLiteral("„%1“ не е JSON: %2").arg(args[1], parseError.errorString()));
    const QDir base = QFileInfo(args[1]).absoluteDir();
    QHash<QString, QByteArray> files;
    QString unreadable;
    // Returns a file's bytes, keyed by absolute path. A failed read is kept as empty bytes and not
    // tried again, and the first such name is remembered in unreadable, because the lambda itself
    // cannot stop the loops that call it.
    const auto fileBytes = [&](const QString &name) {
        const QString path = base.absoluteFilePath(name);
        if (!files.contains(path)) {
            QByteArray bytes;
            if (!readWhole(path, &bytes) && unreadable.isEmpty())
                unreadable = name;
            files.insert(path, bytes);
        }
        return files.value(path);
    };
    // Hides the function of the same name above. It is lenient: an entry that is not a number
    // becomes 0, and a value that is not an array gives an empty list.
    const auto numbers = [](const QJsonValue &v) {
        QList<double> out;
        for (const QJsonValue &n : v.toArray())
            out << n.toDouble();
        return out;
    };
    QList<kol::ComposedSheet> sheets;
    for (const QJsonValue &s : root.value(QStringLiteral("sheets")).toArray()) {
        const QJsonObject sheet = s.toObject();
        const QList<double> size = numbers(sheet.value(QStringLiteral("size")));
        kol::ComposedSheet out;
        // value() gives 0 for a missing entry instead of reading past the end of a short list.
        out.size = QSizeF(size.value(0), size.value(1));
        for (const QJsonValue &c : sheet.value(QStringLiteral("clips")).toArray()) {
            const QJsonObject clip = c.toObject();
            const QList<double> t = numbers(clip.value(QStringLiteral("transform")));
            const QList<double> r = numbers(clip.value(QStringLiteral("rect")));
            kol::SheetClip piece;
            piece.pdf = fileBytes(clip.value(QStringLiteral("file")).toString());
            piece.page = clip.value(QStringLiteral("page")).toInt();
            // With any other count the clip keeps its initial transform. The last two numbers are
            // the shift: [1,0,0,1,50,20] moves the page by 50 and 20 without scaling it.
            if (t.size() == 6)
                piece.transform = QTransform(t[0], t[1], t[2], t[3], t[4], t[5]);
            piece.rect = QRectF(r.value(0), r.value(1), r.value(2), r.value(3));
            out.clips.append(piece);
        }
        sheets.append(out);
    }
    const QString marksFile = root.value(QStringLiteral("marks")).toString();
    // Marks use the same cache and folder as the clips. An empty name is skipped, since it would
    // resolve to the folder itself.
    const QByteArray marks = marksFile.isEmpty() ? QByteArray() : fileBytes(marksFile);
    // Must stay after the last fileBytes call and before composeSheets, so that a sheet is not
    // composed from the empty bytes of an unreadable file.
    if (!unreadable.isEmpty())
        return devcmd::fail(QStringLiteral("Файлът „%1“ не може да се прочете.").arg(unreadable));
    QString error;
    const QByteArray bytes = kol::composeSheets(sheets, marks, &error);
    if (bytes.isEmpty())
        return devcmd::fail(error);
    return writeResult(args[2], bytes);
}

int devPdf(DevContext &ctx)
{
    const QStringList &a = ctx.args;
    if (a.value(0) == u"sample")
        return sample(a);
    if (a.value(0) == u"stamp")
        return stamp(a);
    if (a.value(0) == u"compose")
        return compose(a);
    // Only info does without a page. The count is checked before a[1] and a[2] are read.
    if (a.size() < 2 || (a[0] != u"info" && a.size() < 3))
        return devcmd::fail(kUsage);
    kol::PdfDocument doc;
    QString error;
    if (!doc.open(a[1], &error))
        return devcmd::fail(error);
    if (a[0] == u"info")
        return info(doc);
    // Text that is not a number parses as 0 and becomes -1, so the range check below refuses it
    // together with a typed 0.
    const int page = a[2].toInt() - 1;
    if (page < 0 || page >= doc.pageCount())
        return devcmd::fail(QStringLiteral("Няма страница %1.").arg(a[2]));
    if (a[0] == u"words")
        return words(doc, page);
    if (a[0] == u"lines")
        return lines(doc, page, a.size() > 3 ? a[3].toDouble() : 0.0);
    if (a[0] == u"render")
        return render(doc, page, a);
    if (a[0] == u"region")
        return region(doc, page, a);
    if (a[0] == u"picture")
        return picture(doc, page, a);
    // An unknown subcommand gets here only after the file was opened and the page checked, so a
    // bad path or page is reported first.
    return devcmd::fail(kUsage);
}
// Framed pictures draw their ruler labels: the command needs fonts.
ZMO_DEV_GUI_COMMAND("pdf", "pdf info|words|lines|render|region|picture FILE PAGE … | pdf sample NAME OUT.pdf | pdf stamp|compose …", devPdf)

} // namespace
