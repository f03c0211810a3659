/*
 * Finds the Markdown files of the base and cuts their text into variants. baseFiles gathers the
 * candidates of each root, drops the left-out names and keeps those a mask accepts. parseVariants
 * takes a file's text, already read by the caller, and splits it at its source lines, and meta
 * breaks one such line into fields. Nothing is kept between calls except compiled patterns, and
 * file contents are never opened here.
 */
#include "domains/tp/knowledge/corpus.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace tp::varianti {

namespace korpusimpl {

// A file mask as a regular expression over the whole text: "*" any run
// ("/" included), "?" one character, "[…]" a class ("[!…]" negated).
QString maskPattern(const QString &mask)
{
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == u'*') {
            out += QStringLiteral(".*");
        } else if (c == u'?') {
            out += QLatin1Char('.');
        } else if (c == u'[' && mask.indexOf(u']', i + 2) > i) {
            // The search for "]" starts two places on, so a class holds at least one character,
            // and a "[" without a closing bracket falls through to the literal branch. For
            // "0[5-8]-*" i is 1, close is 5 and inner is "5-8", and the mask accepts "07-a.md" but
            // not "09-a.md".
            const qsizetype close = mask.indexOf(u']', i + 2);
            QString inner = mask.mid(i + 1, close - i - 1);
            const bool negated = inner.startsWith(u'!');
            if (negated)
                inner.remove(0, 1);
            inner.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
            out += QLatin1Char('[') + (negated ? QStringLiteral("^") : QString()) + inner
                   + QLatin1Char(']');
            i = close;
        } else {
            out += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression::anchoredPattern(out);
}

bool leftOut(const QString &fileName)
{
    return fileName.startsWith(QLatin1String("00-")) || fileName.startsWith(QLatin1String("01-"))
           || fileName.startsWith(QLatin1String("katalog"));
}

void appendMarkdown(const QString &folder, QStringList *paths)
{
    // The name filter ignores case, subfolders are not entered, and a folder that does not exist
    // gives an empty list.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.md")}, QDir::Files);
    for (const QString &name : names)
        paths->append(folder + QLatin1Char('/') + name);
}

QStringList candidatePaths(const QString &root)
{
    QStringList paths;
    appendMarkdown(root, &paths);
    const QStringList archives = QDir(root).entryList({QStringLiteral("tehnologii-arhiv*")},
                                                      QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &dir : archives)
        appendMarkdown(root + QLatin1Char('/') + dir, &paths);
    appendMarkdown(root + QStringLiteral("/razrabotki-inzhenering"), &paths);
    // The candidates come from several folders one after another, so sorting the full paths gives
    // one fixed order. corpusKey depends on it, since it lists the files in this order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

const QRegularExpression &sourceStart()
{
    static const QRegularExpression re(QStringLiteral("^\\*\\*ИЗТОЧНИК:"),
                                       QRegularExpression::MultilineOption);
    return re;
}

QString chopTrailingSpace(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1) == QChar(0x85)))
        --end;
    text.truncate(end);
    return text;
}

QString firstCapture(const QRegularExpression &re, const QString &text)
{
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The whole file of "razrabotki-inzhenering" that holds no source line.
Variant wholeFileVariant(const QString &path, const QString &text)
{
    static const QRegularExpression heading(QStringLiteral("^#{1,4}\\s+(.+)$"),
                                            QRegularExpression::MultilineOption);
    const QString name = QFileInfo(path).fileName();
    Variant v;
    v.number = 1;
    v.line = 1;
    // A made-up source line without "|" lets meta treat the file like any variant: for "a.md" it
    // yields "a.md" as "fail", "poruchka" and "вид".
    v.source = QStringLiteral("**ИЗТОЧНИК: %1**").arg(name);
    v.title = firstCapture(heading, text);
    if (!heading.match(text).hasMatch())
        v.title = name;
    v.text = text;
    return v;
}

} // namespace korpusimpl

bool maskMatches(const QString &mask, const QString &text)
{
    using namespace korpusimpl;
    return QRegularExpression(maskPattern(mask)).match(text).hasMatch();
}

QList<BaseFile> baseFiles(const QList<QString> &roots, const QList<QString> &masks)
{
    using namespace korpusimpl;
    QList<QRegularExpression> patterns;
    for (const QString &mask : masks)
        patterns.append(QRegularExpression(maskPattern(mask)));
    QList<BaseFile> files;
    for (const QString &root : roots) {
        for (const QString &path : candidatePaths(root)) {
            // Every candidate path begins with the root and "/", so cutting that much leaves the
            // relative path: "/b/razrabotki-inzhenering/a.md" under "/b" gives
            // "razrabotki-inzhenering/a.md" and the name "a.md".
            const QString rel = path.mid(root.size() + 1);
            const QString name = rel.section(QLatin1Char('/'), -1);
            if (leftOut(name))
                continue;
            const bool taken = patterns.isEmpty()
                               || std::any_of(patterns.cbegin(), patterns.cend(), [&](const auto &re) {
                                      return re.match(name).hasMatch() || re.match(rel).hasMatch();
                                  });
            if (taken)
                files.append(BaseFile{root, rel, path});
        }
    }
    return files;
}

QList<Variant> parseVariants(const QString &path, const QString &text)
{
    using namespace korpusimpl;
    static const QRegularExpression title(QStringLiteral("^#{2,4}\\s+(.+)$"),
                                          QRegularExpression::MultilineOption);
    QList<qsizetype> starts;
    auto it = sourceStart().globalMatch(text);
    while (it.hasNext())
        starts.append(it.next().capturedStart());
    QList<Variant> variants;
    if (starts.isEmpty()) {
        if (path.contains(QLatin1String("razrabotki-inzhenering")))
            variants.append(wholeFileVariant(path, text));
        return variants;
    }
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // A variant runs up to the next source line or the end of the text; text before the first
        // source line belongs to no variant.
        const qsizetype end = i + 1 < starts.size() ? starts.at(i + 1) : text.size();
        Variant v;
        v.text = chopTrailingSpace(text.mid(starts.at(i), end - starts.at(i)));
        // Numbered before build drops short variants, so a number may be missing from the corpus
        // but still names the same source line of the file.
        v.number = int(i + 1);
        v.line = int(QStringView(text).left(starts.at(i)).count(QLatin1Char('\n')) + 1);
        v.source = v.text.section(QLatin1Char('\n'), 0, 0);
        v.title = firstCapture(title, v.text);
        variants.append(v);
    }
    return variants;
}

// For example, "**ИЗТОЧНИК: a.pdf | вид: улица | обект: ремонт**" gives "fail" = "a.pdf", "вид" =
// "улица", "обект" = "ремонт" and, with no "поръчка" field, "poruchka" = "ремонт".
QMap<QString, QString> meta(const QString &source)
{
    QString line = source;
    while (line.startsWith(QLatin1Char('*')))
        line.remove(0, 1);
    while (line.endsWith(QLatin1Char('*')))
        line.chop(1);
    line.remove(QStringLiteral("ИЗТОЧНИК:"));
    line.remove(QStringLiteral("**"));
    const QStringList fields = line.trimmed().split(QLatin1Char('|'));
    QMap<QString, QString> m;
    m.insert(QStringLiteral("fail"), fields.first().trimmed());
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QString field = fields.at(i).trimmed();
        // Only the first colon divides key from value, so a value may hold further colons; a field
        // without a colon is dropped.
        const qsizetype colon = field.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            m.insert(field.left(colon).trimmed(), field.mid(colon + 1).trimmed());
    }
    const QString order = m.value(QStringLiteral("поръчка"));
    m.insert(QStringLiteral("poruchka"), !order.isEmpty() ? order : m.value(QStringLiteral("обект")));
    // With one field alone, that field also serves as order and kind, so makeEntry still has text
    // to derive the kinds from.
    if (fields.size() == 1) {
        m.insert(QStringLiteral("poruchka"), fields.first().trimmed());
        m.insert(QStringLiteral("вид"), fields.first().trimmed());
    }
    return m;
}

} // namespace tp::varianti
