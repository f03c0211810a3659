// The last phase of the computation: row numbers and references, the stage
// warning, gaps in the numbering of names, the drawing inventory, the
// piece-by-piece viewing, the counters, the cross-check through the markings
// and the designer's bill.
#include "domains/kol/ks/results.h"
#include "domains/vik/compute.h"
#include "domains/vik/estimate.h"
#include "domains/vik/names.h"
#include "domains/vik/numbers.h"
#include "domains/vik/phases.h"
#include "domains/vik/viewing.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <set>

namespace vik {

namespace {

// Reads work.noStage, where stageLabel enters each owner once, so it has to run after the spans
// and structures have asked for their stages. In a book without any stage stageLabel enters
// nobody.
void stageWarning(Result &result, const Work &work)
{
    const qsizetype n = work.noStage.size();
    if (n < 1)
        return;
    // Ten names are written out and the rest only counted: 13 owners give ten names and "още 3".
    // One arg call takes all three texts and fills the markers in a single pass, so a percent sign
    // inside a name is not mistaken for a marker.
    result.warnings << QStringLiteral(
                           "Без етап: %1%2. Проектът е по етапи — дай етап на всяко (stage на "
                           "трасето или на точката, от която се сменя; stage на участъка без "
                           "профил; stage при mark_vik_items); в сметката те са „%3“.")
                           .arg(QStringList(work.noStage.mid(0, 10)).join(QStringLiteral("; ")),
                                n > 10 ? QStringLiteral(" и още %1").arg(n - 10) : QString(),
                                noStage());
}

// Numbers missing from the sequences of names with one prefix. The count of
// missing numbers is worked out from the range and the distinct numbers, and
// only a warning lists them, at most 30, so a name like "РШ 2000000000"
// costs nothing.
void numberingGaps(const QStringList &texts, Result &result)
{
    // The prefix is everything before the first digits, and only the first run of digits counts:
    // "РШ 12-3" gives "РШ" and 12. A name without digits does not match and is skipped.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([^\\d]*?)\\s*(\\d+)"));
    struct Group
    {
        QString prefix;
        std::set<int> numbers;
    };
    QList<Group> groups;
    // The index finds a group by its lower-case prefix, while the list keeps the groups, and so
    // the warnings, in order of first appearance.
    QHash<QString, int> index;
    for (const QString &text : texts) {
        const QRegularExpressionMatch m = pattern.match(text);
        if (!m.hasMatch())
            continue;
        const QString prefix = m.captured(1).simplified();
        // A name that starts with its number has no prefix to form a sequence with.
        if (prefix.isEmpty())
            continue;
        // toInt fails on a number too large for int, which then goes in as 0. The count of present
        // numbers below starts at 1 or higher, so this 0 is not taken for one of them.
        bool ok = false;
        int number = m.captured(2).toInt(&ok);
        if (!ok)
            number = 0;
        const QString key = prefix.toLower();
        auto it = index.constFind(key);
        if (it == index.cend()) {
            it = index.insert(key, int(groups.size()));
            groups << Group{prefix, {}};
        }
        groups[*it].numbers.insert(number);
    }
    const int shown = 30;
    for (const Group &g : std::as_const(groups)) {
        const qint64 distinct = qint64(g.numbers.size());
        // Fewer than six distinct numbers are not judged as a sequence. Repeated names do not help
        // to reach six, since the set holds a number once.
        if (distinct < 6)
            continue;
        const qint64 smallest = *g.numbers.begin();
        const qint64 largest = *g.numbers.rbegin();
        // A sequence whose smallest number is below 4 is taken to begin at 1, so that missing
        // first numbers are noticed too. With 3 to 10 recorded the range is 10 and the missing
        // ones are 1 and 2; with 7 to 15 the start stays 7.
        const qint64 start = smallest < 4 ? 1 : smallest;
        const qint64 range = largest - start + 1;
        const qint64 inRange = qint64(std::distance(g.numbers.lower_bound(int(start)), g.numbers.end()));
        const qint64 missing = range - inRange;
        // Only gaps of up to a quarter of the range are reported. 1 to 8 without 4 has one missing
        // out of 8 and gives a warning; 1 to 6 plus 20 has 13 missing out of 20 and stays silent.
        if (missing < 1 || range < 4 * missing)
            continue;
        QStringList list;
        qint64 expected = start;
        // expected climbs to the next recorded number, writing down what it passes, then moves to
        // one past it. With 1, 2 and 5 recorded it writes 3 and 4 on reaching 5 and goes on from
        // 6.
        for (auto it = g.numbers.lower_bound(int(start)); it != g.numbers.end() && list.size() < shown; ++it) {
            for (; expected < *it && list.size() < shown; ++expected)
                list << QString::number(expected);
            expected = qint64(*it) + 1;
        }
        QString missingText = list.join(QStringLiteral(", "));
        if (missing > shown)
            missingText += QStringLiteral(" и още %1").arg(missing - shown);
        result.warnings << QStringLiteral(
                               "Номерация „%1“: от %2 до %3 са записани %4 — липсват %5. Ако са на "
                               "чертежите, запиши ги (точка на профил, участък без профил или "
                               "mark_vik_items с label); ако ги няма и там — опиши го в обхвата.")
                               .arg(g.prefix, QString::number(start), QString::number(largest),
                                    QString::number(distinct), missingText);
    }
}

// Routes and stubs go into one list, so a branch recorded as a stub fills its number among the
// routes. Only names that begin with "кл", in either case, are taken.
void branchGaps(const Book &book, Result &result)
{
    QStringList names;
    const auto branch = [](const QString &name) {
        return name.simplified().toLower().startsWith(QStringLiteral("кл"));
    };
    for (const Route &route : book.routes)
        if (branch(route.name))
            names << route.name;
    for (const Stub &stub : book.stubs)
        if (branch(stub.name))
            names << stub.name;
    numberingGaps(names, result);
}

// Page numbers as runs in stored order: "3–5, 9".
QString pageRuns(const QList<int> &pages)
{
    QStringList runs;
    int i = 0;
    while (i < pages.size()) {
        // The run grows only while the next page is exactly one higher, so repeated or unordered
        // pages break it: 3, 3, 4 gives "3, 3–4".
        int j = i;
        while (j + 1 < pages.size() && pages.at(j + 1) == pages.at(j) + 1)
            ++j;
        runs << (j == i ? QString::number(pages.at(i))
                        : QStringLiteral("%1–%2").arg(pages.at(i)).arg(pages.at(j)));
        i = j + 1;
    }
    return runs.join(QStringLiteral(", "));
}

// What inventory gathers for one drawing file while it walks the pages. Each list feeds its own
// message, which can then name the pages file by file.
struct FileRecord
{
    QString file;
    QList<int> undescribed;
    QStringList noRoutes;
    QStringList untranscribed;
    QStringList uncalibrated;
};

// The member pointer picks which of the text lists to print, so one function serves several
// messages. The limit counts entries over all files together: with limit 12 and two files of 10
// and 5 entries it prints 10 and 2 and ends with "още 3". A file reached after the limit is
// counted but not named.
QString fileList(const QList<FileRecord> &files, QStringList FileRecord::*notes, int limit)
{
    QStringList parts;
    int shown = 0;
    int left = 0;
    for (const FileRecord &f : files) {
        const QStringList &list = f.*notes;
        if (list.isEmpty())
            continue;
        if (shown < limit) {
            const qsizetype take = std::min<qsizetype>(list.size(), limit - shown);
            parts << QStringLiteral("„%1“: %2").arg(f.file, QStringList(list.mid(0, take)).join(QStringLiteral("; ")));
            shown += int(take);
            left += int(list.size() - take);
        } else {
            left += int(list.size());
        }
    }
    QString text = parts.join(QStringLiteral(" · "));
    if (left > 0)
        text += QStringLiteral(" … и още %1").arg(left);
    return text;
}

// Pages, sheets and trenches alone are not content, so a book that has only these is not yet
// warned about a missing page list or viewing.
bool hasContent(const Book &book)
{
    return !book.routes.isEmpty() || !book.stubs.isEmpty() || !book.items.isEmpty();
}

void inventory(const Book &book, Result &result)
{
    // Without page entries there is nothing to compare the book with, so the page counts are left
    // alone. This is a warning and not unfinished work, so it does not hold back crossCheck.
    if (book.pages.isEmpty()) {
        if (!book.pagesListed && hasContent(book))
            result.warnings << QStringLiteral(
                "Няма опис на страниците на чертежите (set_vik_pages) — програмата не знае дали "
                "всички профили, ситуации и монтажни планове са обработени.");
        return;
    }
    result.pageCount = int(book.pages.size());
    QList<FileRecord> files;
    // Shared by all pages: a route drawn on several pages is counted once and, if it is not
    // written, reported at the first page that names it.
    QSet<QString> routeKeys;
    int noRoutes = 0;
    int untranscribed = 0;
    int uncalibrated = 0;
    for (const PageEntry &e : book.pages) {
        // Records are found by the exact file name. Appending may move the elements of the list,
        // so the iterator is taken again afterwards.
        auto it = std::find_if(files.begin(), files.end(),
                               [&e](const FileRecord &f) { return f.file == e.file; });
        if (it == files.end()) {
            files << FileRecord{e.file, {}, {}, {}, {}};
            it = files.end() - 1;
        }
        switch (e.kind) {
        case PageKind::None:
            ++result.undescribedPages;
            it->undescribed << e.page;
            break;
        case PageKind::Profile:
            ++result.profilePages;
            // Only a profile is reported for having no routes, but the names given on pages of any
            // kind are checked further down.
            if (e.routes.isEmpty()) {
                it->noRoutes << QStringLiteral("стр. %1").arg(e.page);
                ++noRoutes;
            }
            break;
        case PageKind::Plan:
            ++result.planPages;
            break;
        case PageKind::Assembly:
            ++result.assemblyPages;
            break;
        case PageKind::Detail:
            ++result.detailPages;
            break;
        case PageKind::Other:
            ++result.otherPages;
            break;
        }
        QStringList missing;
        for (const QString &name : e.routes) {
            const QString key = routeKey(name);
            if (key.isEmpty() || routeKeys.contains(key))
                continue;
            routeKeys.insert(key);
            ++result.inventoryRoutes;
            // hasBranch decides whether a route counts as written. Each new key raises
            // inventoryRoutes and then either writtenRoutes or the missing list, so the two
            // counters differ by the number reported as untranscribed.
            if (book.hasBranch(name))
                ++result.writtenRoutes;
            else
                missing << name;
        }
        if (!missing.isEmpty()) {
            it->untranscribed << QStringLiteral("стр. %1 — %2").arg(e.page).arg(missing.join(QStringLiteral(", ")));
            untranscribed += int(missing.size());
        }
        // Only plans and assembly pages need a calibrated sheet. The page number and the file
        // name, compared by keyEqual, must both fit, and one such sheet is enough.
        if (e.kind == PageKind::Plan || e.kind == PageKind::Assembly) {
            ++result.sheetPages;
            const bool calibrated = std::any_of(book.sheets.cbegin(), book.sheets.cend(),
                                                [&e](const kol::Sheet &s) {
                                                    return s.page == e.page && keyEqual(s.file, e.file);
                                                });
            if (calibrated) {
                ++result.calibratedPages;
            } else {
                const QString title = e.title.trimmed().isEmpty()
                                          ? QString()
                                          : QStringLiteral(" „%1“").arg(e.title.simplified().left(50));
                it->uncalibrated << QStringLiteral("стр. %1 (%2%3)").arg(e.page).arg(pageKindName(e.kind), title);
                ++uncalibrated;
            }
        }
    }
    // The messages from here on go to unfinished, so a single one of them keeps crossCheck from
    // running.
    if (result.undescribedPages >= 1) {
        QStringList perFile;
        for (const FileRecord &f : std::as_const(files))
            if (!f.undescribed.isEmpty())
                perFile << QStringLiteral("„%1“ — стр. %2").arg(f.file, pageRuns(f.undescribed));
        result.unfinished << QStringLiteral(
                                 "Неописани страници на чертежите (%1): %2. Огледай всяка "
                                 "(view_drawing) и я опиши със set_vik_pages — вид, заглавие, а за "
                                 "надлъжен профил и трасетата на нея: по описа програмата следи "
                                 "дали всичко е обработено.")
                                 .arg(result.undescribedPages)
                                 .arg(perFile.join(QStringLiteral("; ")));
    }
    if (noRoutes >= 1)
        result.unfinished << QStringLiteral(
                                 "Надлъжни профили без трасета в описа (%1 страници): %2 — кажи със "
                                 "set_vik_pages кои трасета са на всяка (routes — имената от "
                                 "заглавията на профилите).")
                                 .arg(noRoutes)
                                 .arg(fileList(files, &FileRecord::noRoutes, 40));
    if (untranscribed >= 1)
        result.unfinished << QStringLiteral(
                                 "Непреписани надлъжни профили (%1 трасета): %2 — write_vik_route "
                                 "за всяко, с името от описа; клон, чийто профил не се чете и след "
                                 "увеличение, се записва като участък без профил със същото име "
                                 "(write_vik_sections) и с причината в бележката.")
                                 .arg(untranscribed)
                                 .arg(fileList(files, &FileRecord::untranscribed, 12));
    if (uncalibrated >= 1)
        result.unfinished << QStringLiteral(
                                 "Ситуации и монтажни планове, които не са калибрирани като листове "
                                 "(%1): %2 — set_vik_sheet за всеки; лист само с трасетата, на "
                                 "който нищо не се брои — с counted: false.")
                                 .arg(uncalibrated)
                                 .arg(fileList(files, &FileRecord::uncalibrated, 12));
}

// The page list tells what kind of drawing a sheet lies on. A sheet whose page has no entry there
// does not count as assembly.
bool onAssemblyPage(const Book &book, const kol::Sheet &sheet)
{
    const PageEntry *entry = book.pageOf(sheet.file, sheet.page);
    return entry && entry->kind == PageKind::Assembly;
}

// What is asked for depends on what the book holds. Once any viewing is recorded, all sheets not
// marked notCounted must be covered piece by piece. With none recorded, only sheets on assembly
// pages must be; if there are none of those either, a warning is all that is given.
void viewing(const Book &book, Result &result)
{
    const bool anyAssembly = std::any_of(book.sheets.cbegin(), book.sheets.cend(),
                                         [&book](const kol::Sheet &s) { return onAssemblyPage(book, s); });
    if (!book.seen.isEmpty() || anyAssembly) {
        for (const kol::Sheet &sheet : book.sheets) {
            const Seen *seen = book.seenOf(sheet.id);
            if (seen && seen->notCounted)
                continue;
            if (book.seen.isEmpty() && !onAssemblyPage(book, sheet))
                continue;
            // A record without regions goes to the else branch and is treated like a sheet not yet
            // begun. Otherwise unseen gives the remaining pieces, of which eight at most are
            // written out beside their full number.
            if (seen && !seen->regions.isEmpty()) {
                const QList<QRectF> left = unseen(*seen);
                if (!left.isEmpty()) {
                    QStringList pieces;
                    for (qsizetype i = 0; i < std::min<qsizetype>(left.size(), 8); ++i)
                        pieces << regionText(left.at(i));
                    result.unfinished << QStringLiteral(
                                             "Лист %1 „%2“: непрегледани са %3 парчета (x y ширина "
                                             "височина, pt): %4%5 — огледай всяко (view_vik_plan) и "
                                             "го запиши с mark_vik_items.")
                                             .arg(sheet.id, sheet.drawing, QString::number(left.size()),
                                                  pieces.join(QStringLiteral("; ")),
                                                  left.size() > 8 ? QStringLiteral(" …") : QString());
                }
            } else {
                result.unfinished << QStringLiteral(
                                         "Лист %1 „%2“ още не е прегледан парче по парче — "
                                         "mark_vik_items с region за всяко парче от него (и за "
                                         "парче, в което няма нищо за отбелязване); ако на него "
                                         "нищо не се брои — set_vik_sheet с counted: false.")
                                         .arg(sheet.id, sheet.drawing);
            }
        }
    } else if (!book.sheets.isEmpty() && hasContent(book)) {
        result.warnings << QStringLiteral(
            "Листовете не са прегледани парче по парче (mark_vik_items с region) — няма как да се "
            "знае дали всичко от тях е записано.");
    }
}

void counters(const Book &book, Result &result)
{
    result.sheetCount = int(book.sheets.size());
    for (const kol::Sheet &sheet : book.sheets) {
        const Seen *seen = book.seenOf(sheet.id);
        if (!seen)
            continue;
        // A sheet is done if it is not counted, or if it has regions and unseen finds nothing
        // left. A sheet without a record is not done, even where viewing does not ask for it.
        if (seen->notCounted || (!seen->regions.isEmpty() && unseen(*seen).isEmpty()))
            ++result.sheetsDone;
    }
    result.spanCount = int(result.spans.size());
    // computeSpans leaves the line empty unless both ends have a place on the sheet, so two or
    // more points mean a placed span.
    result.placedSpans = int(std::count_if(result.spans.cbegin(), result.spans.cend(),
                                           [](const Span &s) { return s.planLine.size() >= 2; }));
    result.markedPlaces = 0;
    for (const Item &item : book.items)
        result.markedPlaces += item.spotCount();
}

// The hash keeps pointers into the rows, so the result that owns them must outlive it unchanged.
// Where a code occurs twice, the first row is kept.
void collectLines(const QList<kol::ks::RowResult> &rows, QHash<QString, const kol::ks::RowResult *> &out)
{
    for (const kol::ks::RowResult &row : rows)
        if (!out.contains(row.code))
            out.insert(row.code, &row);
}

// Obtains the quantities a second way, through scripted, and compares them with those in
// result.rows. It runs only when there are rows and neither errors nor unfinished work, so the
// phases that add to those lists must come before it.
void crossCheck(const Book &book, Result &result)
{
    if (!result.errors.isEmpty() || !result.unfinished.isEmpty() || result.rows.isEmpty())
        return;
    const kol::ks::Result calculated = scripted(book, result);
    QHash<QString, const kol::ks::RowResult *> lines;
    for (const kol::ks::SectionResult &section : calculated.sections)
        collectLines(section.rows, lines);
    const auto developer = [](const QString &text) { return text + QStringLiteral(" — съобщи на разработчика."); };
    for (const Row &row : std::as_const(result.rows)) {
        const QString name = row.name.left(40);
        // Rows are paired by their number, which numberRows must already have given.
        const kol::ks::RowResult *line = lines.value(row.number);
        if (!line || !line->error.isEmpty() || !line->hasQuantity) {
            const QString why = !line ? QStringLiteral("няма го в сметката")
                                : !line->error.isEmpty() ? line->error
                                                         : QStringLiteral("няма количество");
            result.unfinished << developer(QStringLiteral("Ред %1 „%2“: заявката не се смята (%3)")
                                               .arg(row.number, name, why));
            continue;
        }
        // The tolerance lets a rounding difference of 0.005 pass and catches a full hundredth:
        // 12.345 against 12.34 is accepted, 12.35 against 12.34 is not.
        if (std::abs(line->quantity - row.quantity) > 0.0051) {
            result.unfinished << developer(QStringLiteral("Ред %1 „%2“: по маркировките %3, по прякото смятане %4")
                                               .arg(row.number, name, num(line->quantity, 3),
                                                    num(row.quantity, 3)));
            continue;
        }
        if (row.parts.isEmpty())
            continue;
        // Totals can agree while the split by stage does not, so each group is also held against
        // the part of the same stage, or against 0 if there is none. The first difference ends the
        // loop, so a row gives one message at most.
        for (const kol::ks::RowResult &group : line->groups) {
            double ours = 0;
            for (const StagePart &part : row.parts)
                if (keyEqual(part.first, group.groupValue))
                    ours = part.second;
            const double theirs = group.hasQuantity ? group.quantity : 0;
            if (std::abs(theirs - ours) > 0.0051) {
                result.unfinished << developer(
                    QStringLiteral("Ред %1 „%2“, %3: по маркировките %4, по прякото смятане %5")
                        .arg(row.number, name, group.groupValue, num(theirs, 3), num(ours, 3)));
                break;
            }
        }
    }
    // The calculation's own errors count as unfinished work, its other messages as warnings.
    for (const kol::ks::ResultMessage &message : calculated.messages) {
        const QString text = QStringLiteral("Сметка%1: %2")
                                 .arg(message.code.isEmpty() ? QString() : QStringLiteral(", ред ") + message.code,
                                      message.text);
        if (message.error)
            result.unfinished << text;
        else
            result.warnings << text;
    }
}

// A found row is reported when it differs by 5 percent or more in either direction. One without a
// positive quantity from the designer is passed over, as there is nothing to measure against.
void designerBill(const Book &book, Result &result)
{
    for (const CompareRow &row : compare(book, result)) {
        if (row.found && row.theirs > 0) {
            const double p = compareDelta(row);
            if (std::abs(p) >= 5)
                result.warnings << QStringLiteral(
                                       "Разлика с проектанта: „%1“ — при нас %2 %3, при проектанта "
                                       "%4 (%5%6 %). Намери причината на чертежа; ако сметката на "
                                       "проектанта е различна по обхват, запиши го в бележката.")
                                       .arg(row.name, num(row.ours, 2), row.unit, num(row.theirs, 2),
                                            p > 0 ? QStringLiteral("+") : QString(), num(p, 1));
        } else if (!row.found && !row.key.isEmpty()) {
            result.warnings << QStringLiteral(
                                   "Сметка на проектанта: няма ред с ключ „%1“ при нас (ключовете "
                                   "са в check_vik).")
                                   .arg(row.key);
        }
    }
}

} // namespace

// A new group number starts whenever the group differs from that of the row before: A, A, B gives
// 1.1, 1.2, 2.1. Rows of one group must therefore stand together, since a group that came back
// later would get a new number.
void numberRows(Result &result)
{
    int g = 0;
    int i = 0;
    QString previous;
    for (Row &row : result.rows) {
        if (row.group != previous) {
            previous = row.group;
            ++g;
            i = 0;
        }
        ++i;
        row.number = QStringLiteral("%1.%2").arg(g).arg(i);
    }
}

// Turns each {ред:key} in a query into "РЕД " and the number of the row with that key, so the rows
// must be numbered first. An unknown key becomes 0, which leaves an operand in its place.
void resolveReferences(Result &result)
{
    static const QRegularExpression reference(QStringLiteral("\\{ред:([^}]*)\\}"));
    for (Row &row : result.rows) {
        for (;;) {
            // Each replacement shifts the text, so the search starts again from the beginning. It
            // ends because the new text holds no braces and every pass removes one marker.
            const QRegularExpressionMatch m = reference.match(row.query);
            if (!m.hasMatch())
                break;
            const Row *target = result.row(m.captured(1));
            row.query.replace(m.capturedStart(), m.capturedLength(),
                              target ? QStringLiteral("РЕД ") + target->number : QStringLiteral("0"));
        }
    }
}

// The order matters: references and crossCheck need the row numbers, and crossCheck must follow
// the phases that can report unfinished work. designerBill adds only warnings and runs whether or
// not crossCheck did.
void completeness(const Book &book, Result &result, Work &work)
{
    numberRows(result);
    resolveReferences(result);
    stageWarning(result, work);
    numberingGaps(work.structureNames + work.placeLabels, result);
    branchGaps(book, result);
    inventory(book, result);
    viewing(book, result);
    counters(book, result);
    crossCheck(book, result);
    designerBill(book, result);
}

} // namespace vik
