/*
 * Gathers what a proposal is built from and passes it to one of two assemblers, chosen by the
 * template. assembleOrder takes the cover from a side file, the order's parameters and fixed
 * texts, the chapters from the store, and the pictures through a resolver limited to a list of
 * root folders. Side files are optional: one that is missing or unreadable gives way to defaults
 * or to the next root. An order without chapters stops here with an error.
 */
#include "domains/tp/assembly/assembly.h"

#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace tp {

namespace {

const QString kNoChapters = QStringLiteral("ТП няма глави — няма какво да се сглоби.");

// Side files read whole (the cover, the forbidden list) are small; a larger
// one is not read.
constexpr qint64 kMaxSideFileBytes = 4LL * 1024 * 1024;

// Asks for one byte more than the limit, so a file that grows after the size test, or whose size
// is reported too low, is still caught by the last comparison.
[[nodiscard]] bool readSmallFile(const QString &path, QByteArray *out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSideFileBytes)
        return false;
    *out = f.read(kMaxSideFileBytes + 1);
    return out->size() <= kMaxSideFileBytes;
}

// A file that is missing, too large, malformed or not a JSON object gives an empty object, and the
// cover then takes all its defaults.
QJsonObject readCoverFile(const QString &path)
{
    QByteArray bytes;
    if (!readSmallFile(path, &bytes))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Only JSON strings count: "data": 2024 without quotes gives an empty text, the same as a missing
// key.
QString member(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// A value of spaces alone counts as empty. The value is returned trimmed, the fallback as given.
QString orDefault(const QString &value, const QString &fallback)
{
    const QString t = value.trimmed();
    return t.isEmpty() ? fallback : t;
}

// True when a segment of the path (either slash) begins with a dot.
bool hasHiddenSegment(const QString &path)
{
    // Backslashes are turned first, so "img\.git\a.png" splits into three segments and the hidden
    // one is found. The segments "." and ".." begin with a dot and are caught too.
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1Char('.')))
            return true;
    }
    return false;
}

// The file under root when it is a regular file of allowed size whose
// canonical path stays inside the canonical root.
bool isServedFile(const QString &root, const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxResolvedBytes)
        return false;
    // Canonical paths have their links resolved, so a link inside the root that leads outside it
    // fails the prefix test below.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps the match to whole folder names: without it, root "/o/12" would also
    // accept "/o/123/a.png".
    return !canonicalRoot.isEmpty() && !canonical.isEmpty()
        && canonical.startsWith(canonicalRoot + QLatin1Char('/'));
}

QList<AssembleChapter> orderChapters(const OrderStore *store, const QString &orderId)
{
    QList<AssembleChapter> chapters;
    for (const QString &id : store->documentIds(orderId)) {
        if (TpChapterDocument::isChapterId(id))
            chapters.append({id, TpChapterDocument::chapterNumber(id), store->document(orderId, id)});
    }
    return chapters;
}

} // namespace

// For most fields the side file wins over the order's parameter, and an empty or missing value
// falls through to it.
Cover orderCover(const OrderStore *store, const QString &orderId)
{
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    const QJsonObject file = readCoverFile(tpDir(store, orderId) + QStringLiteral("/korica.json"));
    const auto param = [&params](const char *label) {
        return params.value(QString::fromUtf8(label)).trimmed();
    };
    // The object's name is sought under two parameter labels and then taken from the order's name,
    // so it is ready as the fallback for "obekt" below.
    QString object = param("Обект");
    if (object.isEmpty())
        object = param("Наименование");
    if (object.isEmpty())
        object = store->orderName(orderId);

    Cover c;
    c.obekt = orDefault(member(file, "obekt"), object);
    c.zaglavie = orDefault(member(file, "zaglavie"), QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ"));
    c.podzaglavie = orDefault(member(file, "podzaglavie"),
                              QStringLiteral("ПРЕДЛОЖЕНИЕ ЗА ИЗПЪЛНЕНИЕ НА ПОРЪЧКАТА"));
    c.uchastnik = orDefault(member(file, "uchastnik"), param("Участник"));
    c.prilozhenie = orDefault(member(file, "prilozhenie"), QString());
    c.vazlozhitel = orDefault(member(file, "vazlozhitel"), param("Възложител"));
    c.data = orDefault(member(file, "data"), QString());
    // The introduction and the conclusion are taken untrimmed and have no fallback, so their
    // spacing stays as written.
    c.uvod = member(file, "uvod");
    c.zakluchenie = member(file, "zakluchenie");
    return c;
}

// The roots are captured by value, so the resolver stays usable after the caller's list is gone.
std::function<QString(const QString &)> fileResolver(const QStringList &roots)
{
    return [roots](const QString &p) -> QString {
        // The text of the path is checked before it is joined to a root; isServedFile then checks
        // the file actually found there.
        if (!isSafeRelativePath(p) || hasHiddenSegment(p))
            return {};
        // The first root with a fitting file wins, so the order of the roots decides between files
        // of the same name.
        for (const QString &root : roots) {
            const QString path = root + QLatin1Char('/') + p;
            if (isServedFile(root, path))
                return path;
        }
        return {};
    };
}

// A root whose list is missing, unreadable or too large is passed over.
QStringList forbiddenImages(const QStringList &extraRoots)
{
    QStringList list;
    for (const QString &root : extraRoots) {
        QByteArray bytes;
        if (!readSmallFile(root + QStringLiteral("/karti/ne-polzvai.txt"), &bytes))
            continue;
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Only a "#" in the first column marks a comment; after a space it is part of an
            // entry. Trimming also drops the carriage return of Windows line ends.
            if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
                continue;
            list.append(line.trimmed());
        }
        // Lists are not merged: the first one read ends the search, even if it holds no entries.
        break;
    }
    return list;
}

AssembleResult assembleOrder(const OrderStore *store, const QString &orderId,
                             const QByteArray &templateDocx, const QStringList &extraRoots)
{
    AssembleInput input;
    input.templateDocx = templateDocx;
    input.cover = orderCover(store, orderId);
    input.chapters = orderChapters(store, orderId);
    const QString dir = tpDir(store, orderId);
    // The order's own folders stand before the extra roots, so its files take precedence over
    // shared ones of the same relative path.
    QStringList roots {dir, dir + QStringLiteral("/glavi"), dir + QStringLiteral("/grafik")};
    roots += extraRoots;
    input.resolveFile = fileResolver(roots);
    // The result's ok is false by default, so setting the error is enough.
    if (input.chapters.isEmpty()) {
        AssembleResult result;
        result.error = kNoChapters;
        return result;
    }
    input.forbiddenImages = forbiddenImages(extraRoots);
    return isTemplateV5(templateDocx) ? assembleDocxV5(input) : assembleDocx(input);
}

} // namespace tp
