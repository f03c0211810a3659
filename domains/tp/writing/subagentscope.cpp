/*
 * Turns a sub-agent's scope into line regions of the chapter text and uses them both to refuse
 * changes outside it and to list what is still open inside it. Regions are never stored: each call
 * parses the current text again and finds the sections and position headings by number. A change
 * is judged by comparing the old and new lines, locating the changed span in a region, and
 * checking that the region keeps its borders afterwards. Open items come from absent parts,
 * markers and chapter issues, and they feed the prompt that keeps the sub-agent working. The
 * patterns are the only state shared between calls.
 */
#include "domains/tp/writing/subagentscope.h"
#include "core/bgcount.h"

#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/chapters/markers.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace subagentscope_detail {

// optimize() has the pattern compiled right away, so the cost falls on building the shared set and
// not on the first match.
QRegularExpression scopePattern(const QString &pattern, QRegularExpression::PatternOptions options = {})
{
    QRegularExpression p(pattern, options);
    p.optimize();
    return p;
}

// Compiled once, on first use, and only read afterwards.
struct ScopePatterns
{
    // Matches the whole entry in either letter case, with or without a space: "позиция 7" gives 7,
    // while a plain "7" does not match and is treated as a KSS position.
    QRegularExpression scheduleEntry = scopePattern(QStringLiteral("^позиция\\s*(\\d+)$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    QRegularExpression scheduleHeading = scopePattern(QStringLiteral("^Позиция\\s+(\\d+)\\b"));
    // Tells a heading with a range, such as "(поз. 3–7)", from one that lists single numbers, such
    // as "(поз. 3, 7)"; hyphen, en dash and em dash all count.
    QRegularExpression rangedHeading =
        scopePattern(QStringLiteral("\\(поз\\.[^)]*\\d\\s*[–—-]\\s*\\d[^)]*\\)"));
    QRegularExpression positionList = scopePattern(QStringLiteral("\\(поз\\.\\s*([^)]*)\\)"));
    // The dotted form is tried first, so "1.2.1" stays one number. The Unicode option makes a
    // Cyrillic letter part of a word, which the closing boundary needs: without it "12а" would be
    // cut to "12".
    QRegularExpression positionNumber =
        scopePattern(QStringLiteral("\\d+(?:\\.\\d+)+|\\b\\d+[а-я]?\\b"),
                     QRegularExpression::UseUnicodePropertiesOption);
};

const ScopePatterns &scopePatterns()
{
    static const ScopePatterns patterns;
    return patterns;
}

// Does not convert: a number, null or object gives an empty string, so a section entry sent as the
// JSON number 3.2 is not found.
QString jsonText(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

// Any result below 2, zero and negative ones included, counts as chapter 1.
int chapterNumberOf(const QString &docId)
{
    const int n = tpDocNumber(docId);
    return n < 2 ? 1 : n;
}

// An entry is either the number itself or an object with a "number". Both are cleaned first, so
// "3.2." and "3.2" give the same key "s:3.2", by which scopeViolation finds the region again in
// the changed text.
void addSectionRegion(QList<ScopeRegion> &regions, const Chapter &chapter, const QJsonValue &entry,
                      QStringList *missing)
{
    const QString number =
        cleanSectionNumber(entry.isObject() ? jsonText(entry.toObject().value(QStringLiteral("number")))
                                            : jsonText(entry));
    const Section *s = number.isEmpty() ? nullptr : chapter.section(number);
    // A section of level 0 is not accepted as a scope part and is reported like an absent one.
    if (s && s->level > 0) {
        addScopeRegion(regions, ScopeRegion{QStringLiteral("раздел %1 „%2“").arg(number, s->title.left(80)),
                                            QStringLiteral("s:") + number, s->line, s->endLine});
    } else if (missing) {
        missing->append(QStringLiteral("раздел %1").arg(number));
    }
}

// The outline heading of a KSS position: with exact positions the most
// specific one (a heading that lists the number alone before one that lists
// a range, then the deeper one), otherwise the first. -1 for none.
int kssHeading(const Chapter &chapter, const QString &position, bool exact)
{
    int taken = -1;
    bool takenRanged = false;
    for (int i = 0; i < chapter.outline.size(); ++i) {
        const OutlineEntry &e = chapter.outline.at(i);
        // Only numbers written in the heading count: "(поз. 3–7)" is found for 3 and for 7, but
        // not for 5.
        if (!headingPositions(e.title).contains(position))
            continue;
        if (!exact)
            return i;
        const bool ranged = scopePatterns().rangedHeading.match(e.title).hasMatch();
        // A plain heading replaces a ranged one at any level, and a ranged one never replaces a
        // plain one. For position 3, "(поз. 3–7)" at level 3 gives way to "(поз. 3)" at level 2.
        // Between two of the same sort the deeper wins, and at equal depth the earlier stays.
        if (taken < 0 || (takenRanged && !ranged)
            || (takenRanged == ranged && e.level > chapter.outline.at(taken).level)) {
            taken = i;
            takenRanged = ranged;
        }
    }
    return taken;
}

// Compares the numbers as integers and returns the index in the outline of the first match, or -1
// when there is none.
int scheduleHeading(const Chapter &chapter, int number)
{
    for (int i = 0; i < chapter.outline.size(); ++i) {
        const QRegularExpressionMatch m =
            scopePatterns().scheduleHeading.match(chapter.outline.at(i).title.trimmed());
        if (m.hasMatch() && m.captured(1).toInt() == number)
            return i;
    }
    return -1;
}

void addPositionRegion(QList<ScopeRegion> &regions, const Chapter &chapter, const QJsonValue &entry,
                       bool exact, QStringList *missing)
{
    // A JSON number loses its fraction here (5 gives "5", 1.2 gives "1"), so dotted positions have
    // to come as strings.
    const QString position =
        entry.isDouble() ? QString::number(qint64(entry.toDouble())) : jsonText(entry).trimmed();
    int schedule = 0;
    const QRegularExpressionMatch m = scopePatterns().scheduleEntry.match(position);
    if (m.hasMatch()) {
        bool ok = false;
        schedule = m.captured(1).toInt(&ok);
        // Zero or a number too large for int leaves schedule at 0, and the entry is then looked up
        // as a KSS position by its full text.
        schedule = ok ? schedule : 0;
    }
    const int heading =
        schedule > 0 ? scheduleHeading(chapter, schedule) : kssHeading(chapter, position, exact);
    if (heading < 0) {
        if (missing)
            missing->append(schedule > 0 ? QStringLiteral("„Позиция %1“").arg(schedule)
                                         : QStringLiteral("картата на поз. %1").arg(position));
        return;
    }
    const OutlineEntry &e = chapter.outline.at(heading);
    const Section *s = chapter.section(e.number);
    // The key keeps the entry's own wording, so "позиция 7" and "7" stay two different parts. When
    // no section is found for the heading, the region shrinks to the heading line alone.
    addScopeRegion(regions, ScopeRegion{schedule > 0 ? QStringLiteral("„Позиция %1“").arg(schedule)
                                                     : QStringLiteral("карта поз. %1").arg(position),
                                        QStringLiteral("p:") + position, e.line,
                                        s ? s->endLine : e.line});
}

// One change of a text: its first changed line and the last changed line of
// the old and of the new text; old last below first means an insertion.
struct ChangeSpan
{
    int first = 0;
    int oldLast = 0;
    int newLast = 0;
};

// The change read from the common beginning first, and, when repeated lines
// make it ambiguous, also read from the common end first.
QList<ChangeSpan> changeSpans(const QStringList &before, const QStringList &after)
{
    const int o = int(before.size());
    const int w = int(after.size());
    // The limit keeps the index within both texts, so callers must pass no more than the shorter
    // length.
    auto leading = [&](int limit) {
        int k = 0;
        while (k < limit && before.at(k) == after.at(k))
            ++k;
        return k;
    };
    auto trailing = [&](int limit) {
        int k = 0;
        while (k < limit && before.at(o - 1 - k) == after.at(w - 1 - k))
            ++k;
        return k;
    };
    // The end may only match lines the beginning has not taken; otherwise a repeated line would be
    // counted on both sides and the span would come out too short.
    const int p = leading(std::min(o, w));
    const int s1 = trailing(std::min(o - p, w - p));
    QList<ChangeSpan> spans{{p + 1, o - s1, w - s1}};
    const int s2 = trailing(std::min(o, w));
    const int p2 = leading(std::min(o - s2, w - s2));
    if (s2 != s1 || p2 != p)
        spans.append({p2 + 1, o - s2, w - s2});
    return spans;
}

bool spanInRegion(const ChangeSpan &span, const ScopeRegion &region)
{
    if (span.oldLast < span.first)
        return region.firstLine < span.first && span.first <= region.lastLine + 1;
    // A replacement or deletion must lie wholly within the region; touching one line beyond it is
    // enough to fail.
    return region.firstLine <= span.first && span.oldLast <= region.lastLine;
}

QString outsideText(const QString &current, int chapterNumber, int line, const QList<ScopeRegion> &regions)
{
    const Chapter chapter = parseChapter(current, chapterNumber);
    QString where;
    // Keeps overwriting the name, so the last heading at or above the line remains, which is the
    // innermost section. A line before the first heading gets no section name.
    for (const OutlineEntry &e : chapter.outline) {
        if (e.line <= line)
            where = QStringLiteral(" (раздел %1 „%2“)").arg(cleanSectionNumber(e.number), e.title.left(60));
    }
    const QString names =
        regions.isEmpty() ? QStringLiteral("(обхватът го няма в главата)") : scopeNames(regions);
    return QStringLiteral("Извън обхвата: промяната е в ред %1%2, а ти пишеш само в: %3. Другите части ги "
                          "пишат други подагенти — не ги променяй; ако нещо там трябва да се смени, "
                          "кажи го в отчета си.")
        .arg(QString::number(line), where, names);
}

QString boundaryText(const QList<ScopeRegion> &regions)
{
    return QStringLiteral("Извън обхвата: промяната мести границата на раздела/картата ти (ново заглавие "
                          "от същото или по-горно ниво, махнато заглавие или номерът по КСС/„Позиция N“ "
                          "в него). Подразделите добавяй с по-ниско ниво, заглавието на обхвата не "
                          "махай. Обхватът ти: %1.")
        .arg(scopeNames(regions));
}

bool lineInRegions(int line, const QList<ScopeRegion> &regions)
{
    return std::any_of(regions.cbegin(), regions.cend(), [line](const ScopeRegion &r) {
        return r.firstLine <= line && line <= r.lastLine;
    });
}

// "N маркера ⟦…⟧ (ред 3: ⟦…⟧; …)" over the scope's lines; empty without markers.
QString markerLine(const QString &text, const QList<ScopeRegion> &regions, bool whole)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int count = 0;
    QStringList listed;
    // Counts lines from 1, as the regions do, hence the i - 1 when reading the list.
    for (int i = 1; i <= lines.size(); ++i) {
        if (!whole && !lineInRegions(i, regions))
            continue;
        const QStringList markers = findMarkers(lines.at(i - 1));
        count += int(markers.size());
        // Every marker is counted, but a line shows only its first one and at most six lines are
        // listed. Two markers on one line thus read as a count of 2, one example and a closing
        // "…".
        if (!markers.isEmpty() && listed.size() < 6)
            listed << QStringLiteral("ред %1: %2").arg(QString::number(i), markers.first().left(70));
    }
    if (count == 0)
        return {};
    return QStringLiteral("%1 ⟦…⟧ (%2%3)")
        .arg(bgnum::counted(count, QStringLiteral("маркер"), QStringLiteral("маркера")), listed.join(QStringLiteral("; ")),
             listed.size() < count ? QStringLiteral("; …") : QString());
}

// The first `max` items with their prefix and a closing count of the rest
// ("… и още 1 грешка", with the noun agreeing).
QStringList firstItems(const QStringList &items, int max, const QString &prefix, const QString &one,
                       const QString &many)
{
    QStringList out;
    for (qsizetype i = 0; i < items.size() && i < max; ++i)
        out << prefix + items.at(i);
    // With eight errors and a limit of six, this gives six lines and then "… и още 2 грешки".
    if (items.size() > max)
        out << QStringLiteral("… и още ") + bgnum::counted(items.size() - max, one, many);
    return out;
}

} // namespace subagentscope_detail

QString scopeChapter(const QJsonObject &scope)
{
    return subagentscope_detail::jsonText(scope.value(QStringLiteral("chapter")));
}

QString cleanSectionNumber(const QString &text)
{
    QString out = text.trimmed();
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

QStringList headingPositions(const QString &heading)
{
    namespace d = subagentscope_detail;
    // Only the first "(поз. …)" group of the heading is read; a heading without one gives an empty
    // list.
    const QRegularExpressionMatch list = d::scopePatterns().positionList.match(heading);
    if (!list.hasMatch())
        return {};
    QStringList out;
    for (auto it = d::scopePatterns().positionNumber.globalMatch(list.captured(1)); it.hasNext();)
        out << it.next().captured();
    return out;
}

void addScopeRegion(QList<ScopeRegion> &regions, const ScopeRegion &region)
{
    // The region added first wins. Sections are added before positions, so a section and a
    // position card that share a heading remain one region under the section's name and key.
    for (const ScopeRegion &r : std::as_const(regions)) {
        if (r.firstLine == region.firstLine)
            return;
    }
    regions.append(region);
}

QString scopeNames(const QList<ScopeRegion> &regions)
{
    QStringList names;
    for (const ScopeRegion &r : regions)
        names << r.name;
    return names.join(QStringLiteral("; "));
}

QList<ScopeRegion> scopeRegions(const QJsonObject &scope, const QString &text, int chapterNumber,
                                QStringList *missing)
{
    namespace d = subagentscope_detail;
    // A whole-chapter scope ignores its sections and positions, and nothing is parsed; the last
    // line is the number of line breaks plus one.
    if (scope.value(QStringLiteral("whole")).toBool()) {
        return {ScopeRegion{QStringLiteral("цялата глава"), QStringLiteral("whole"), 1,
                            int(text.count(QLatin1Char('\n'))) + 1}};
    }
    const Chapter chapter = parseChapter(text, chapterNumber);
    QList<ScopeRegion> regions;
    for (const QJsonValue entry : scope.value(QStringLiteral("sections")).toArray())
        d::addSectionRegion(regions, chapter, entry, missing);
    const bool exact = scope.value(QStringLiteral("tochniPozicii")).toBool();
    for (const QJsonValue entry : scope.value(QStringLiteral("positions")).toArray())
        d::addPositionRegion(regions, chapter, entry, exact, missing);
    std::stable_sort(regions.begin(), regions.end(), [](const ScopeRegion &a, const ScopeRegion &b) {
        return a.firstLine < b.firstLine;
    });
    return regions;
}

QString scopeViolation(const QJsonObject &scope, const QString &docId, const QString &current,
                       const QString &changed)
{
    namespace d = subagentscope_detail;
    // An empty scope means no restriction at all. The chapter is compared next, so a whole-chapter
    // scope still cannot write to another document.
    if (scope.isEmpty())
        return {};
    const QString chapter = scopeChapter(scope);
    if (docId != chapter) {
        return QStringLiteral("Извън обхвата: подагентът пише само в %1, а това е %2 — другите глави ги "
                              "пишат други подагенти или главният агент.")
            .arg(chapter, docId);
    }
    if (scope.value(QStringLiteral("whole")).toBool() || changed == current)
        return {};
    const int n = d::chapterNumberOf(docId);
    // The same scope is resolved against both texts, so that each region can be compared with
    // itself by key.
    const QList<ScopeRegion> before = scopeRegions(scope, current, n);
    const QList<ScopeRegion> after = scopeRegions(scope, changed, n);
    const QStringList oldLines = current.split(QLatin1Char('\n'));
    const QStringList newLines = changed.split(QLatin1Char('\n'));
    const QList<d::ChangeSpan> spans = d::changeSpans(oldLines, newLines);
    // Negative when lines were removed.
    const int growth = int(newLines.size() - oldLines.size());
    bool inside = false;
    // One reading of the change that fits one region is enough to accept it.
    for (const d::ChangeSpan &span : spans) {
        for (const ScopeRegion &region : before) {
            if (!d::spanInRegion(span, region))
                continue;
            inside = true;
            for (const ScopeRegion &moved : after) {
                if (moved.key == region.key && moved.firstLine == region.firstLine
                    && moved.lastLine == region.lastLine + growth)
                    return {};
            }
        }
    }
    // The edit lay within a region but moved its border, which needs other advice than an edit in
    // somebody else's part.
    if (inside)
        return d::boundaryText(before);
    // There is always at least one span, and its first line is a line of the old text, which is
    // the one the section name is looked up in.
    return d::outsideText(current, n, spans.first().first, before);
}

QStringList scopeRemaining(const OrderStore *store, const QString &orderId, const QJsonObject &scope,
                           bool withReview)
{
    namespace d = subagentscope_detail;
    const QString chapter = scopeChapter(scope);
    if (!store || chapter.isEmpty())
        return {};
    // Without a chapter there is nothing to parse, so this single line stands for all the open
    // items.
    if (store->version(orderId, chapter) < 1)
        return {QStringLiteral("главата %1 още не е създадена").arg(chapter)};
    const QString text = store->document(orderId, chapter);
    const int n = d::chapterNumberOf(chapter);
    QStringList missing;
    const QList<ScopeRegion> regions = scopeRegions(scope, text, n, &missing);
    const bool whole = scope.value(QStringLiteral("whole")).toBool();
    QStringList out;
    for (const QString &part : std::as_const(missing))
        out << QStringLiteral("%1 липсва в главата").arg(part);
    const QString markers = d::markerLine(text, regions, whole);
    if (!markers.isEmpty())
        out << markers;
    const QList<Issue> issues = parseChapter(text, n).issues
                                + chapterControlInOrder(store, orderId, chapter, true).issues;
    QStringList errors;
    QStringList review;
    for (const Issue &issue : issues) {
        // Markers are already reported by the marker line above, so their issues are skipped to
        // avoid naming them twice. Issues on lines outside the regions belong to other writers,
        // unless the scope is the whole chapter.
        if (issue.code.startsWith(QStringLiteral("marker")) || (!whole && !d::lineInRegions(issue.line, regions)))
            continue;
        const QString item = QStringLiteral("ред %1: %2").arg(QString::number(issue.line), issue.message.left(200));
        (issue.severity == 0 ? errors : review) << item;
    }
    // Severity 0 is an error; any other value only asks for review and is shown when the caller
    // wants it.
    out += d::firstItems(errors, 6, QStringLiteral("ГРЕШКА — "), QStringLiteral("грешка"), QStringLiteral("грешки"));
    if (withReview)
        out += d::firstItems(review, 5, QStringLiteral("за преглед — "), QStringLiteral("за преглед"),
                             QStringLiteral("за преглед"));
    return out;
}

AgentLoop::Continuation subagentContinuation(const OrderStore *store, const QString &orderId,
                                             const QJsonObject &scope, int count)
{
    // Counts 0, 1 and 2 can still give a prompt; the cap ends a sub-agent whose open items cannot
    // be resolved.
    if (count >= 3)
        return {};
    // Review items are left out, so they alone do not keep the sub-agent working.
    const QStringList open = scopeRemaining(store, orderId, scope, false);
    if (open.isEmpty())
        return {};
    AgentLoop::Continuation c;
    c.message = QStringLiteral(
                    "Обхватът ти още не е готов:\n- %1\nДовърши ги в обхвата си (edit_chapter, fill_position, "
                    "insert_block), после check_chapter и кратък отчет. Каквото не може да се реши по "
                    "документите на поръчката — остави го и го кажи в отчета.")
                    .arg(open.join(QStringLiteral("\n- ")));
    // The note carries only the first open item, while the message to the model lists them all.
    c.note = QStringLiteral("Подагентът продължава: ") + open.first();
    return c;
}

} // namespace tp
