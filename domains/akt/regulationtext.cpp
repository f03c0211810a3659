/*
 * Answers questions about an ordinance's text: its contents, an excerpt by reference, and a search
 * by words. The text is read from a resource or a replacement folder and split into units, such as
 * articles, paragraphs and appendices, by its "## " headings and the openings of its lines. The
 * contents, excerpts and search all work on those units. Texts and units are cached behind one
 * mutex, which each function holds only briefly and never while calling another that takes it.
 */
#include "domains/akt/regulationtext.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace naredbi {

namespace {

const QString kResourceFolder = QStringLiteral(":/naredbi");

// The text and unit caches. Filled once per path or id under the mutex and
// never changed afterwards (only a new text root drops them).
struct Caches
{
    QMutex mutex;
    QString root;
    QHash<QString, QString> texts;
    QHash<QString, QList<Unit>> units;
};

Caches &caches()
{
    static Caches c;
    return c;
}

struct Patterns
{
    // The captured number, with its letter if it has one, becomes part of the unit's key.
    QRegularExpression article{QStringLiteral("^Чл\\. (\\d+[а-я]?)\\.")};
    QRegularExpression paragraph{QStringLiteral("^§ (\\d+)\\.")};
    QRegularExpression appendix{QStringLiteral("^Приложение № (\\d+[а-я]?) ")};
    // The first alinea stands on the article's own line, as in "Чл. 7. (1) …", hence the optional
    // beginning.
    QRegularExpression alinea{QStringLiteral("^(?:Чл\\. \\S+\\. )?\\((\\d+)\\)")};
    QRegularExpression point{QStringLiteral("^(\\d+)\\.\\s")};
    QRegularExpression letter{QStringLiteral("^([а-я])\\)\\s")};
    QRegularExpression tocHead{QStringLiteral("^(Чл\\. \\S+\\.|§ \\d+\\.)\\s*")};
    // The patterns for references expect the lower-case text with single spaces that excerpt
    // prepares.
    QRegularExpression appendixRef{
        QStringLiteral("^(?:приложение|прил\\.?|образец|обр\\.?)\\s*(?:№\\s*)?(\\d+[а-я]?)$")};
    // Captures article, alinea, point and letter in that order: "чл. 7, ал. 3, т. 12" gives 7, 3
    // and 12, with the letter empty. Commas and the spaces between parts may be left out.
    QRegularExpression articleRef{QStringLiteral(
        "^(?:чл\\.?|член)\\s*(\\d+[а-я]?)(?:\\s*,?\\s*ал\\.?\\s*(\\d+))?(?:\\s*,?\\s*т\\.?\\s*(\\d+))?"
        "(?:\\s*,?\\s*(?:б\\.?|буква)\\s*([а-я]))?$")};
    // Groups 1 to 3 mean the same as in articleRef, so excerpt can read alinea and point from
    // whichever pattern matched.
    QRegularExpression paragraphRef{
        QStringLiteral("^§\\s*(\\d+)(?:\\s*,?\\s*ал\\.?\\s*(\\d+))?(?:\\s*,?\\s*т\\.?\\s*(\\d+))?$")};
};

const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

// Takes the mutex itself, so callers must not hold it. With the root "/tmp/t",
// ":/naredbi/naredba-3.md" becomes "/tmp/t/naredba-3.md"; a path outside the resource folder stays
// as it is.
QString resolvedPath(const QString &resource)
{
    Caches &c = caches();
    QMutexLocker lock(&c.mutex);
    if (c.root.isEmpty() || !resource.startsWith(kResourceFolder + u'/'))
        return resource;
    return c.root + resource.mid(kResourceFolder.size());
}

// The current heading decides what a line can open: articles only under "Глава", paragraphs only
// under the additional, final and transitional provisions. A line beginning "Чл. 5." inside an
// appendix is therefore plain text of that appendix.
QList<Unit> splitUnits(const QString &text)
{
    const Patterns &p = patterns();
    QList<Unit> out;
    // Index of the unit that takes the following lines, -1 when there is none. An index stays
    // right when the list grows and moves its elements, which a pointer would not.
    int open = -1;
    QString heading;
    bool body = false;
    for (const QString &line : text.split(u'\n')) {
        if (line.startsWith(QStringLiteral("## "))) {
            const QString title = line.mid(3).trimmed();
            Unit u;
            const QRegularExpressionMatch m = p.appendix.match(title);
            if (m.hasMatch()) {
                u.kind = UnitKind::Appendix;
                u.key = QStringLiteral("приложение ") + m.captured(1);
                // Keys of appendices must differ for an excerpt to find the right one. A number
                // seen before gets the longer key, so the plain number leads to the first.
                for (const Unit &seen : std::as_const(out)) {
                    if (seen.key == u.key) {
                        u.key += QStringLiteral(" (образец 3а, отменен)");
                        break;
                    }
                }
                u.chapter = title;
            } else if (title.startsWith(QStringLiteral("Разпоредби на изменящите"))) {
                u.kind = UnitKind::Amendments;
                u.key = QStringLiteral("разпоредби на изменящите наредби");
                u.chapter = title;
            } else {
                u.kind = UnitKind::Heading;
                u.key = title;
            }
            out << u;
            // Appendices and amendments collect the lines under them. A plain heading does not, so
            // lines between it and its first article or paragraph are left out.
            open = u.kind == UnitKind::Heading ? -1 : int(out.size() - 1);
            heading = title;
            body = true;
            continue;
        }
        // Lines before the first "## " belong to no unit; header() gives those.
        if (!body || line.trimmed().isEmpty())
            continue;
        QRegularExpressionMatch m;
        if (heading.startsWith(QStringLiteral("Глава")) && (m = p.article.match(line)).hasMatch()) {
            // The opening line is kept whole, number included, so that excerpts show it and the
            // alinea pattern can match it.
            out << Unit{UnitKind::Article, QStringLiteral("чл. ") + m.captured(1), heading, {line}};
            open = int(out.size() - 1);
        } else if ((heading.startsWith(QStringLiteral("Допълнителни"))
                    || heading.startsWith(QStringLiteral("Заключителни"))
                    || heading.startsWith(QStringLiteral("Преходни")))
                   && (m = p.paragraph.match(line)).hasMatch()) {
            out << Unit{UnitKind::Paragraph, QStringLiteral("§ ") + m.captured(1), heading, {line}};
            open = int(out.size() - 1);
        } else if (open >= 0) {
            out[open].lines << line;
        }
    }
    return out;
}

// The title of a form appendix: its first upper-case line and the next one.
QString appendixTitle(const Unit &u)
{
    for (int i = 0; i < u.lines.size(); ++i) {
        const QString t = u.lines.at(i).trimmed();
        // A line without letters also equals its upper-case form, so short ones, bracketed notes
        // and table rows are ruled out separately. If no line fits, the first line serves as the
        // title.
        if (t.size() >= 3 && t == t.toUpper() && !t.startsWith(u'(') && !t.contains(u'|'))
            return i + 1 < u.lines.size() ? t + u' ' + u.lines.at(i + 1).trimmed() : t;
    }
    return u.lines.value(0);
}

QString provisionsAnswer(const Regulation &r, const QList<Unit> &all, const QString &chapter, const QString &label)
{
    QStringList lines;
    for (const Unit &u : all) {
        if (u.kind == UnitKind::Paragraph && u.chapter.startsWith(chapter))
            lines << u.lines;
    }
    return QStringLiteral("%1 — %2:\n%3").arg(r.name, label, lines.join(u'\n'));
}

// Lets a caller report and leave in one statement; the empty result is what marks the failure.
QString fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return {};
}

} // namespace

QString Regulation::text() const
{
    // Resolved before the lock below, because resolvedPath takes the same mutex.
    const QString path = resolvedPath(resource);
    Caches &c = caches();
    {
        QMutexLocker lock(&c.mutex);
        const auto it = c.texts.constFind(path);
        if (it != c.texts.constEnd())
            return *it;
    }
    QString read;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        read = QString::fromUtf8(file.readAll());
    // The file is read without the lock, so two threads may both read it and the later result
    // replaces the earlier. A file that does not open is cached as empty text and is not tried
    // again until setTextRoot.
    QMutexLocker lock(&c.mutex);
    return *c.texts.insert(path, read);
}

const QList<Regulation> &regulations()
{
    static const QList<Regulation> catalogue{
        {QStringLiteral("n3"), QStringLiteral("Наредба № 3"),
         QStringLiteral("Наредба № 3 от 31 юли 2003 г. за съставяне на актове и протоколи по време на строителството"),
         QStringLiteral(":/naredbi/naredba-3.md")},
    };
    return catalogue;
}

const Regulation *findRegulation(const QString &id)
{
    const QString t = id.trimmed();
    const QList<Regulation> &all = regulations();
    // No id means the first regulation, so the list must never be empty.
    if (t.isEmpty())
        return &all.first();
    for (const Regulation &r : all) {
        if (r.id.compare(t, Qt::CaseInsensitive) == 0)
            return &r;
    }
    return nullptr;
}

void setTextRoot(const QString &folder)
{
    Caches &c = caches();
    QMutexLocker lock(&c.mutex);
    c.root = folder;
    c.texts.clear();
    // Units are cached by regulation id, not by path, so without this the split of the old
    // folder's text would still be returned.
    c.units.clear();
}

QString header(const Regulation &regulation)
{
    QStringList kept;
    for (const QString &line : regulation.text().split(u'\n')) {
        if (line.startsWith(QStringLiteral("## ")))
            break;
        if (line.trimmed().isEmpty())
            continue;
        kept << (line.startsWith(QStringLiteral("# ")) ? line.mid(2) : line);
    }
    return kept.join(u'\n');
}

QList<Unit> units(const Regulation &regulation)
{
    Caches &c = caches();
    {
        QMutexLocker lock(&c.mutex);
        const auto it = c.units.constFind(regulation.id);
        if (it != c.units.constEnd())
            return *it;
    }
    // Must run without the lock: text() takes the same mutex, which is not recursive, and would
    // wait for itself forever.
    const QList<Unit> split = splitUnits(regulation.text());
    QMutexLocker lock(&c.mutex);
    return *c.units.insert(regulation.id, split);
}

QString tableOfContents(const Regulation &regulation)
{
    const Patterns &p = patterns();
    QStringList lines{header(regulation), QString()};
    for (const Unit &u : units(regulation)) {
        switch (u.kind) {
        case UnitKind::Heading:
            lines << QString() << u.key;
            break;
        case UnitKind::Article:
        case UnitKind::Paragraph: {
            QString first = u.lines.value(0);
            // The key already shows the number, so "Чл. 7. (1) …" is listed as "чл. 7 — (1) …".
            first.remove(p.tocHead);
            lines << QStringLiteral("  %1 — %2").arg(u.key, shorten(first, 110));
            break;
        }
        case UnitKind::Appendix:
            lines << QStringLiteral("  %1 — %2").arg(u.key, shorten(appendixTitle(u), 110));
            break;
        case UnitKind::Amendments:
            lines << QString() << u.chapter;
            break;
        }
    }
    lines << QString()
          << QStringLiteral("Откъс: excerpt — „чл. 7, ал. 3, т. 12“, „§ 1“, „приложение 12“; търсене — по думи.");
    return lines.join(u'\n');
}

// Gives the half-open range from the line with the number up to the next line matching the
// pattern, whatever its number, or up to stop. For the lines "1. …", "а) …", "2. …" and the number
// "1", a search from 0 to 3 gives {0, 2}. {-1, -1} means not found.
QPair<int, int> findRange(const QStringList &lines, int start, int stop, const QRegularExpression &pattern,
                          const QString &number)
{
    int first = -1;
    for (int i = start; i < stop && i < lines.size(); ++i) {
        const QRegularExpressionMatch m = pattern.match(lines.at(i));
        if (!m.hasMatch())
            continue;
        // Tested before the number, so once the start is found the next match ends the range, even
        // if it repeats the same number.
        if (first >= 0)
            return {first, i};
        if (m.captured(1) == number)
            first = i;
    }
    return first >= 0 ? QPair<int, int>{first, stop} : QPair<int, int>{-1, -1};
}

QString excerpt(const Regulation &regulation, const QString &reference, QString *error)
{
    const Patterns &p = patterns();
    QString q = reference.toLower().simplified();
    // The keys are in Cyrillic, so a Latin "a" typed in "2a" would find nothing without this.
    q.replace(u'a', QChar(0x0430));
    q.remove(QChar(0x201E));
    q.remove(QChar(0x201C));
    q.remove(u'"');
    if (q.isEmpty() || q == QStringLiteral("съдържание") || q == QStringLiteral("toc"))
        return tableOfContents(regulation);

    const QList<Unit> all = units(regulation);
    if (q == QStringLiteral("др") || q.startsWith(QStringLiteral("допълнителни")))
        return provisionsAnswer(regulation, all, QStringLiteral("Допълнителни"), QStringLiteral("Допълнителни разпоредби"));
    if (q == QStringLiteral("зр") || q.startsWith(QStringLiteral("заключителни")))
        return provisionsAnswer(regulation, all, QStringLiteral("Заключителни"), QStringLiteral("Заключителни разпоредби"));
    // If the text has no such unit, the reference goes on to the patterns below and ends as one
    // not understood.
    if (q.startsWith(QStringLiteral("пзр")) || q.startsWith(QStringLiteral("разпоредби на изменящите"))) {
        for (const Unit &u : all) {
            if (u.kind == UnitKind::Amendments)
                return QStringLiteral("%1 — %2:\n%3").arg(regulation.name, u.chapter, u.lines.join(u'\n'));
        }
    }

    QRegularExpressionMatch m = p.appendixRef.match(q);
    if (m.hasMatch()) {
        const QString key = QStringLiteral("приложение ") + m.captured(1);
        for (const Unit &u : all) {
            if (u.kind == UnitKind::Appendix && u.key == key)
                return QStringLiteral("%1 — %2\n%3").arg(regulation.name, u.chapter, u.lines.join(u'\n'));
        }
        return fail(error, QStringLiteral("Няма „%1“ — приложенията са № 1, 2, 2а, 3–17.").arg(reference));
    }

    QString key, alinea, point, letter;
    if ((m = p.articleRef.match(q)).hasMatch()) {
        key = QStringLiteral("чл. ") + m.captured(1);
        letter = m.captured(4);
    } else if ((m = p.paragraphRef.match(q)).hasMatch()) {
        key = QStringLiteral("§ ") + m.captured(1);
    } else {
        return fail(error, QStringLiteral("Не разбирам позоваването „%1“. Пиши „чл. 7“, „чл. 7, ал. 3, т. 12“, "
                                          "„§ 1“, „приложение 12“ или „съдържание“.")
                               .arg(reference));
    }
    // A part left out of the reference is captured as empty, and its step below is skipped.
    alinea = m.captured(2);
    point = m.captured(3);

    const Unit *unit = nullptr;
    for (const Unit &u : all) {
        // The loop runs to the end, so if a key occurs more than once, as paragraph numbers may in
        // different provisions, the last one in the text is taken.
        if ((u.kind == UnitKind::Article || u.kind == UnitKind::Paragraph) && u.key == key)
            unit = &u;
    }
    if (!unit)
        return fail(error, QStringLiteral("Няма %1 в %2 (вж. „съдържание“).").arg(key, regulation.name));

    // The range from first up to end starts as the whole unit, and each given part narrows it. The
    // order alinea, point, letter matters: point 12 is looked for only inside the chosen alinea.
    // With no alinea given, the first such point in the unit is taken.
    int first = 0;
    int end = int(unit->lines.size());
    QString label = key;
    QString intro;
    if (!alinea.isEmpty()) {
        const QPair<int, int> r = findRange(unit->lines, first, end, p.alinea, alinea);
        if (r.first < 0)
            return fail(error, QStringLiteral("%1 няма ал. %2.").arg(key, alinea));
        first = r.first;
        end = r.second;
        label += QStringLiteral(", ал. ") + alinea;
    }
    if (!point.isEmpty()) {
        const QPair<int, int> r = findRange(unit->lines, first, end, p.point, point);
        if (r.first < 0)
            return fail(error, QStringLiteral("%1 няма т. %2.").arg(label, point));
        // Keeps the opening line of the alinea or article, which the point by itself would lack.
        // It must be read before first moves on.
        if (r.first != first)
            intro = unit->lines.at(first);
        first = r.first;
        end = r.second;
        label += QStringLiteral(", т. ") + point;
    }
    if (!letter.isEmpty()) {
        const QPair<int, int> r = findRange(unit->lines, first, end, p.letter, letter);
        if (r.first < 0)
            return fail(error, QStringLiteral("%1 няма буква „%2“.").arg(label, letter));
        // An opening line already taken for the point is kept, so for a letter inside a point the
        // reader still gets that of the alinea or article.
        if (r.first != first && intro.isEmpty())
            intro = unit->lines.at(first);
        first = r.first;
        end = r.second;
        label += QStringLiteral(", б. „%1“").arg(letter);
    }

    QStringList out{QStringLiteral("%1, %2 (%3):").arg(regulation.name, label, unit->chapter)};
    if (!intro.isEmpty())
        out << QStringLiteral("[въведение] ") + shorten(intro, 400);
    out << unit->lines.mid(first, end - first);
    return out.join(u'\n');
}

// Looks at one line at a time. A line hits by the whole phrase, or else by containing every word
// of the query, in any order and also as part of longer words.
QList<Hit> search(const Regulation &regulation, const QString &query, int limit, int *total)
{
    const Patterns &p = patterns();
    const QString phrase = normalize(query).remove(u'"');
    QStringList words;
    for (const QString &w : phrase.split(u' ', Qt::SkipEmptyParts)) {
        // Single characters occur in almost every line and would not narrow the search.
        if (w.size() >= 2)
            words << w;
    }
    QList<Hit> phraseHits, wordHits;
    for (const Unit &u : units(regulation)) {
        if (u.kind == UnitKind::Heading)
            continue;
        const bool numbered = u.kind == UnitKind::Article || u.kind == UnitKind::Paragraph;
        // The alinea and point last seen in this unit, so a hit on a line without a number of its
        // own is still labelled with its place.
        QString alinea, point;
        for (const QString &line : u.lines) {
            if (numbered) {
                QRegularExpressionMatch m = p.alinea.match(line);
                if (m.hasMatch()) {
                    alinea = m.captured(1);
                    // Points are numbered afresh in each alinea, so the old one must not stay in
                    // the label.
                    point.clear();
                } else if ((m = p.point.match(line)).hasMatch()) {
                    point = m.captured(1);
                }
            }
            const QString folded = normalize(line).remove(u'"');
            const bool phraseHit = !phrase.isEmpty() && folded.contains(phrase);
            bool wordHit = !words.isEmpty();
            for (const QString &w : std::as_const(words)) {
                if (!folded.contains(w)) {
                    wordHit = false;
                    break;
                }
            }
            if (!phraseHit && !wordHit)
                continue;
            QString label = u.key;
            if (!alinea.isEmpty() && numbered)
                label += QStringLiteral(", ал. ") + alinea;
            if (!point.isEmpty())
                label += QStringLiteral(", т. ") + point;
            (phraseHit ? phraseHits : wordHits) << Hit{label, shorten(line, 700)};
        }
    }
    // Word hits count only when no line has the whole phrase; the two kinds are not mixed. The
    // total is taken before the limit, so a caller can tell that there are more.
    const QList<Hit> &chosen = phraseHits.isEmpty() ? wordHits : phraseHits;
    if (total)
        *total = int(chosen.size());
    // A negative limit is raised to 0, because mid would read a length of -1 as the whole list.
    return chosen.mid(0, qMax(0, limit));
}

// The ellipsis comes on top of n, so the result can be n + 1 characters long. Spaces at the cut
// are dropped: "акт обр" with n = 4 gives "акт…".
QString shorten(const QString &text, int n)
{
    if (text.size() <= n)
        return text;
    return text.left(n).trimmed() + QChar(0x2026);
}

// Applied to the query and to the lines alike, so that case, Bulgarian quotation marks and runs of
// spaces do not prevent a match.
QString normalize(const QString &text)
{
    QString t = text.toLower();
    t.replace(QChar(0x201E), u'"');
    t.replace(QChar(0x201C), u'"');
    return t.simplified();
}

} // namespace naredbi
