// The files of the proposal library under its root: the state file, the
// document files, the pictures and the per-topic variant files.
#include "domains/tp/knowledge/library.h"
#include "domains/tp/knowledge/librarydata.h"
#include "domains/tp/chapters/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>

namespace tp::biblioteka {

namespace {

// Keys that are absent or of another type fall back to empty, zero or false, so a damaged record
// loads as a document that was not accepted instead of stopping the read.
Razrabotka bibfailRecord(const QJsonObject &o)
{
    Razrabotka r;
    r.folder = o.value(QStringLiteral("folder")).toString();
    r.rel = o.value(QStringLiteral("rel")).toString();
    // JSON numbers are read as doubles here, exact for whole numbers up to 2^53, far above file
    // sizes and millisecond times met in practice.
    r.size = static_cast<qint64>(o.value(QStringLiteral("size")).toDouble());
    r.mtime = static_cast<qint64>(o.value(QStringLiteral("mtime")).toDouble());
    r.no = o.value(QStringLiteral("no")).toInt();
    r.ok = o.value(QStringLiteral("ok")).toBool();
    r.why = o.value(QStringLiteral("why")).toString();
    r.varianti = o.value(QStringLiteral("varianti")).toInt();
    r.chars = o.value(QStringLiteral("chars")).toInt();
    r.snimki = o.value(QStringLiteral("snimki")).toInt();
    for (const QJsonValue &v : o.value(QStringLiteral("temi")).toArray())
        r.temi.append(v.toString());
    return r;
}

// The key names have to match those in bibfailRecord; a key changed on one side alone reads back
// as its default.
QJsonObject bibfailRecordJson(const Razrabotka &r)
{
    return {{QStringLiteral("folder"), r.folder},
            {QStringLiteral("rel"), r.rel},
            {QStringLiteral("size"), r.size},
            {QStringLiteral("mtime"), r.mtime},
            {QStringLiteral("no"), r.no},
            {QStringLiteral("ok"), r.ok},
            {QStringLiteral("why"), r.why},
            {QStringLiteral("varianti"), r.varianti},
            {QStringLiteral("chars"), r.chars},
            {QStringLiteral("snimki"), r.snimki},
            {QStringLiteral("temi"), QJsonArray::fromStringList(r.temi)}};
}

// A one-line field of a source line: no separators, stars or line breaks.
QString bibfailClean(QString s)
{
    // The source line separates its fields with "|" and is wrapped in "**", so these characters
    // inside a path or title would break it apart: "a|b" becomes "a b".
    s.replace(QLatin1Char('|'), QLatin1Char(' '));
    s.replace(QLatin1Char('*'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s.simplified();
}

// Rule lines and source lines of a variant text become empty lines.
QString bibfailCleanText(QString text)
{
    // With the multiline option the anchors hold at each line. A rule line left in the text would
    // look like the separator zapishiVarianti puts between variants, and a source line like the
    // start of another variant.
    static const QRegularExpression rule(QStringLiteral("^(?:---+|\\*\\*ИЗТОЧНИК:.*)$"),
                                         QRegularExpression::MultilineOption);
    text.replace(rule, QString());
    return text;
}

// What the blocks of one document share, collected once before its variants are walked.
struct BibfailDoc
{
    QString rel;
    QString kinds;
    int no = 0;
};

// The index is the variant's position in the document file and goes into its id, so reordering the
// variants there changes their ids. folderName is expected already cleaned, as zapishiVarianti
// passes it.
QString bibfailBlock(const BibfailDoc &doc, const QJsonObject &v, int index, const QString &folderName)
{
    const QString base = QFileInfo(doc.rel).completeBaseName();
    // All values go in through one arg call, so a "%1" within a path or title is not taken for a
    // placeholder.
    const QString head =
        QStringLiteral("**ИЗТОЧНИК: %1 | поръчка: %2 | вид: %3 | формат: Word | абзаци: %4 | снимки: %5 | "
                       "папка: %6 | ид: %7** — %8")
            .arg(bibfailClean(doc.rel), bibfailClean(base), doc.kinds,
                 QString::number(v.value(QStringLiteral("abzaci")).toInt()),
                 QString::number(v.value(QStringLiteral("snimki")).toInt()), folderName,
                 QString::number(idNaVariant(doc.no, index)),
                 bibfailClean(v.value(QStringLiteral("title")).toString()));
    return head + QStringLiteral("\n\n")
           + bibfailCleanText(v.value(QStringLiteral("text")).toString()) + QLatin1Char('\n');
}

// Topic id → variant blocks of the folder's accepted documents.
QMap<QString, QStringList> bibfailBlocks(const QString &root, const QString &key,
                                         const QString &folderName, const Opis &opis)
{
    QMap<QString, QStringList> blocks;
    for (const Razrabotka &r : opis.docs) {
        if (r.folder != key || !r.ok)
            continue;
        // A document file that is missing or unreadable gives an empty object and so adds no
        // blocks, although its record says it was accepted.
        const QJsonObject doc = chetiJson(failNaRazrabotka(root, key, r.no));
        QStringList kinds;
        for (const QJsonValue &k : doc.value(QStringLiteral("kinds")).toArray())
            kinds.append(k.toString());
        const BibfailDoc d{r.rel, kinds.join(QStringLiteral(", ")), r.no};
        const QJsonArray variants = doc.value(QStringLiteral("variants")).toArray();
        for (int i = 0; i < variants.size(); ++i) {
            const QJsonObject v = variants.at(i).toObject();
            // Within a topic the blocks follow the order of the records, then the order of the
            // variants in each document.
            blocks[v.value(QStringLiteral("tema")).toString()].append(
                bibfailBlock(d, v, i, folderName));
        }
    }
    return blocks;
}

} // namespace

// An unreadable file, invalid JSON and a root that is not an object all give the same empty
// object; callers cannot tell them apart.
QJsonObject chetiJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}

Opis chetiOpis(const QString &root)
{
    const QJsonObject o = chetiJson(root + QStringLiteral("/state.json"));
    Opis opis;
    // Without a state file nextNo reads as 0 and is raised to 1, the first document number.
    opis.nextNo = qMax(1, o.value(QStringLiteral("nextNo")).toInt());
    for (const QJsonValue &v : o.value(QStringLiteral("docs")).toArray())
        opis.docs.append(bibfailRecord(v.toObject()));
    return opis;
}

QJsonObject opisJson(const Opis &opis)
{
    QJsonArray docs;
    for (const Razrabotka &r : opis.docs)
        docs.append(bibfailRecordJson(r));
    return {{QStringLiteral("nextNo"), opis.nextNo}, {QStringLiteral("docs"), docs}};
}

QString failNaRazrabotka(const QString &root, const QString &key, int no)
{
    return QStringLiteral("%1/%2/docs/%3.json").arg(root, key, QString::number(no));
}

// Removes the document's JSON file and its picture folder only. The state record is left to the
// caller, and the topic files keep the document's blocks until zapishiVarianti runs again.
void iztriiRazrabotka(const QString &root, const QString &key, int no)
{
    QFile::remove(failNaRazrabotka(root, key, no));
    QDir(QStringLiteral("%1/%2/images/%3").arg(root, key, QString::number(no))).removeRecursively();
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves
// the former file whole. Missing parent folders are created first.
bool zapishiFail(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// Each document has room for 1000 indexes: document 3, index 2 gives 10003003, while index 1000
// would give 10004001, the id of document 4, index 0.
int idNaVariant(int no, int index)
{
    return 10000001 + 1000 * no + index;
}

// Characters outside the set are dropped, not replaced: "снимка 1.png" becomes "1.png".
QString chistoImeNaSnimka(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'.' || c == u'_' || c == u'-')
            out.append(c);
    }
    // A name of dots alone would leave the picture folder.
    if (out.isEmpty() || out.count(QLatin1Char('.')) == out.size())
        return QString();
    return out;
}

// Rebuilds the topic files of one folder from its document files, so those and the records in opis
// must be up to date before the call.
void zapishiVarianti(const QString &root, const folders::Folder &folder, const Opis &opis)
{
    const QString key = klyuchNaPapka(folder.id);
    const QString dir = root + QLatin1Char('/') + key;
    const QString name = bibfailClean(folder.name);
    const QMap<QString, QStringList> blocks = bibfailBlocks(root, key, name, opis);
    const QStringList present =
        QDir(dir).entryList({QStringLiteral("*-p.md")}, QDir::Files | QDir::Hidden);
    for (const QString &file : present) {
        // The suffix "-p.md" is five characters long: "90-drugi-p.md" gives topic "90-drugi". A
        // file whose topic has no blocks any more is deleted, otherwise its old variants would
        // stay in the library.
        const QString tema = file.size() < 5 ? file : file.left(file.size() - 5);
        if (!blocks.contains(tema))
            QFile::remove(dir + QLatin1Char('/') + file);
    }
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it) {
        // The blocks are joined on after arg has run, so percent signs in proposal texts stay as
        // they are. Each block ends with a line break, which leaves an empty line before the "---"
        // that follows.
        const QString text =
            QStringLiteral("# %1 — от папка „%2“\n\nРазработки на потребителя от закачената папка „%2“ (%3 "
                           "варианта). Всеки вариант започва с ред `**ИЗТОЧНИК: …**`. Имената, числата и "
                           "сроковете са на други обекти — заменят се с тези на новата поръчка.\n\n---\n")
                .arg(zaglavieNaTema(it.key()), name, QString::number(it.value().size()))
            + it.value().join(QStringLiteral("\n---\n"));
        // A failed topic is logged and the loop goes on with the rest; its former file, if there
        // was one, stays.
        if (!zapishiFail(QStringLiteral("%1/%2-p.md").arg(dir, it.key()), text.toUtf8()))
            qCWarning(lcTp) << "topic file not written" << it.key();
    }
}

} // namespace tp::biblioteka
