/*
 * Compiles and caches expressions, collects their matches, reads text files and lists, and cuts
 * excerpts. Failures turn into empty results: a file that cannot be opened gives an empty string,
 * and through it an empty list.
 */
#include "domains/tp/p5/tekst.h"

#include "domains/tp/log.h"
#include "domains/tp/p5/p5.h"

#include <algorithm>

#include <QFile>
#include <QHash>

namespace tp::p5 {

QRegularExpression izraz(const QString &pattern, bool ci, bool multiline)
{
    // One cache per thread needs no lock. Entries are not removed, so it grows with each distinct
    // pattern.
    thread_local QHash<QString, QRegularExpression> cache;
    // The options belong to the key, or a case-sensitive caller could get a case-insensitive
    // expression; both flags set give the prefix "3|".
    const QString key = QString::number((multiline ? 2 : 0) + (ci ? 1 : 0)) + QLatin1Char('|') + pattern;
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd())
        return *hit;
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ci)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (multiline)
        options |= QRegularExpression::MultilineOption;
    QRegularExpression re(pattern, options);
    if (!re.isValid())
        qCWarning(lcTp, "proverkav5: невалиден израз %s: %s", pattern.toLocal8Bit().constData(),
                  re.errorString().toLocal8Bit().constData());
    // An invalid expression is cached too, which keeps its warning to one per thread.
    cache.insert(key, re);
    return re;
}

QList<QRegularExpressionMatch> vsichkiSavpadenia(const QRegularExpression &re, const QString &text)
{
    QList<QRegularExpressionMatch> out;
    if (!re.isValid())
        return out;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext())
        out.append(it.next());
    return out;
}

QString chetiTekst(const QString &path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList redove(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = lf < 0 ? text.size() : lf + 1;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

QStringList chetiSpisak(const QString &path)
{
    QStringList entries;
    if (path.isEmpty())
        return entries;
    for (const QString &line : redove(chetiTekst(path))) {
        const QString trimmed = line.trimmed();
        // The "#" is looked for in the untrimmed line, so an indented "#" line is kept as an
        // entry.
        if (trimmed.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        entries.append(trimmed);
    }
    return entries;
}

QString izvadka(const QString &text, const QRegularExpressionMatch &match, int width)
{
    // The unclamped bounds decide the ellipses: a match at 10 to 15 with width 60 gives a = -50,
    // so the excerpt starts at 0 without a leading "…".
    const qsizetype a = match.capturedStart() - width;
    const qsizetype b = match.capturedEnd() + width;
    const qsizetype from = std::max<qsizetype>(0, a);
    const qsizetype to = std::min<qsizetype>(text.size(), b);
    QString excerpt = text.mid(from, to - from).trimmed();
    if (a > 0)
        excerpt.prepend(QChar(0x2026));
    if (b < text.size())
        excerpt.append(QChar(0x2026));
    return excerpt;
}

} // namespace tp::p5
