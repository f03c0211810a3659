/*
 * Builds the text report of a timber book and exposes it as a tool that takes no arguments. run()
 * loads the book of the current order, checks it once and hands the issues to woodReport(), which
 * writes totals, timber sections, kinds per section, scope and issues in that order. The same
 * issues then decide whether the export hint and its buttons are added, so text and buttons cannot
 * disagree. An order without markups ends in an error before any report is made.
 */
#include "domains/kol/woodreport.h"
#include "core/bgcount.h"

#include "domains/kol/arhbook.h"
#include "domains/kol/documents.h"
#include "domains/kol/drawingpages.h"
#include "domains/kol/num.h"
#include "domains/kol/woodbook.h"
#include "domains/kol/woodquantities.h"
#include "domains/kol/woodschedule.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace kol {

// For callers that hold no check result; it runs the check itself.
QString woodReport(const WoodBook &book)
{
    return woodReport(book, check(book));
}

QString woodReport(const WoodBook &book, const Issues &issues)
{
    QStringList lines{QStringLiteral("Листове: %1, маркировки: %2.")
                          .arg(book.sheets.size())
                          .arg(book.items.size())};
    QString lastGroup;
    bool first = true;
    for (const WoodTotal &t : woodTotals(book)) {
        // woodTotals() returns the rows of a group next to each other, so a change of key is
        // enough to start a heading. The flag covers the first row, whose key could equal the
        // still empty lastGroup.
        if (first || t.group != lastGroup) {
            const WoodGroup *group = woodGroup(t.group);
            // A key without a table entry is printed as it stands.
            lines << (group ? group->name : t.group) + QLatin1Char(':');
            lastGroup = t.group;
            first = false;
        }
        QString line;
        if (t.allBoards) {
            // Passing the strings in one arg() call fills the places in a single pass, so a
            // percent sign followed by a digit inside a kind name is not taken for a placeholder.
            line = QStringLiteral("- %1: %2 m², %3 m³").arg(t.kind, num(t.area, 3), num(t.volume, 3));
        } else {
            line = QStringLiteral("- %1: %2 парчета, %3 m, %4 m³")
                       .arg(t.kind, QString::number(t.pieces), num(t.length, 2), num(t.volume, 3));
            // In a mixed row the area comes from series fields and boards only; plain members
            // leave it at zero and the note is dropped.
            if (t.area > 0)
                line += QStringLiteral(" (площ %1 m²)").arg(num(t.area, 3));
        }
        // A single level would only repeat the total of the line.
        if (t.byLevel.size() > 1) {
            QStringList levels;
            for (const auto &level : t.byLevel)
                levels << QStringLiteral("%1 %2").arg(level.first, num(level.second, 3));
            line += QStringLiteral(" · по нива: ") + levels.join(QStringLiteral("; "));
        }
        lines << line;
    }

    // These volumes can differ slightly from the totals above, because the schedule rounds each
    // piece to whole centimetres. A hundred pieces of 3.456 m at 0.08 × 0.14 give 3.871 m³ above
    // and 3.875 m³ here.
    const TimberSchedule schedule = timberSchedule(book);
    if (!schedule.totals.isEmpty()) {
        QStringList sections;
        for (const TimberSectionTotal &s : schedule.totals)
            sections << QStringLiteral("%1 — %2 m³").arg(s.section, num(s.volume, 3));
        lines << QStringLiteral("Дървен материал по сечения: %1; общо %2 m³ (%3 реда в "
                                "спецификацията).")
                     .arg(sections.join(QStringLiteral(", ")), num(schedule.totalVolume(), 3),
                          QString::number(schedule.rows.size()));
    }

    // One kind of element should carry one name on every sheet: the kinds
    // met with each section, sections and kinds in the order of first use.
    QStringList sections;
    // Runs parallel to sections: kinds[k] belongs to sections[k], so both lists must grow
    // together.
    QList<QStringList> kinds;
    for (const WoodItem &item : book.items) {
        // A board has only a thickness to describe, so its b is ignored.
        const QString section = item.method == WoodMethod::Board
                                    ? describeThickness(item.h)
                                    : describeSection(item.b, item.h);
        qsizetype at = sections.indexOf(section);
        if (at < 0) {
            sections << section;
            kinds << QStringList();
            at = sections.size() - 1;
        }
        const QString kind = item.kind.trimmed();
        // Kinds are compared with case intact, so two spellings of one name both appear and the
        // difference shows. The schedule, in contrast, merges names that differ only in case.
        if (!kinds[at].contains(kind))
            kinds[at] << kind;
    }
    if (!book.items.isEmpty()) {
        QStringList entries;
        for (qsizetype k = 0; k < sections.size(); ++k)
            entries << QStringLiteral("%1: %2").arg(sections.at(k),
                                                    kinds.at(k).join(QStringLiteral(", ")));
        lines << QStringLiteral("Видовете по сечения (един вид елемент — едно име на всички "
                                "листове): ")
                     + entries.join(QStringLiteral(" · "));
    }

    const QStringList scope = scopeLines(book.scope);
    if (!scope.isEmpty())
        lines << QStringLiteral("Обхват:\n- ") + scope.join(QStringLiteral("\n- "));
    // Errors come before warnings, and neither list is shortened here.
    for (const QString &e : issues.errors)
        lines << QStringLiteral("ГРЕШКА: ") + e;
    for (const QString &w : issues.warnings)
        lines << QStringLiteral("ВНИМАНИЕ: ") + w;
    return lines.join(QLatin1Char('\n'));
}

} // namespace kol

QString CheckWoodTool::name() const
{
    // icon() and title() look up their values by this name, so changing it affects them too.
    return QStringLiteral("check_timber");
}

QString CheckWoodTool::description() const
{
    return QStringLiteral("Отчетът на дървените конструкции: по раздели и видове — парчета, "
                          "дължина, площ и обем (по нива), спецификацията на дървения материал по "
                          "сечения, грешките и предупрежденията, листовете без маркировки. Когато "
                          "няма грешки — бутонът „Запази в Zamrik…“ (.zmq за „%1“; файла го пише "
                          "програмата).")
        .arg(kol::quantitiesModuleName());
}

QJsonObject CheckWoodTool::schema() const
{
    // An empty property list with additional properties forbidden: the order comes from the
    // context, not from the input.
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), QJsonObject()},
                       {QStringLiteral("additionalProperties"), false}};
}

QString CheckWoodTool::icon() const
{
    return kol::familyIcon(name());
}

QString CheckWoodTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return kol::familyTitle(name());
}

ToolResult CheckWoodTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    // Must precede the load, which needs the order id.
    if (!kol::hasOrder(context))
        return ToolResult::error(kol::noOrderMessage());
    const kol::WoodBook book = kol::loadWood(context.store, context.orderId);
    if (book.items.isEmpty())
        return ToolResult::error(QStringLiteral("Още няма маркировки на дървените конструкции."));
    const kol::Issues issues = kol::check(book);
    ToolResult r;
    r.text = kol::woodReport(book, issues);
    // Appended outside woodReport(), so callers of that function do not get the line about unused
    // sheets.
    r.text += kol::unusedSheetsLine(book.sheets, book.items);
    // Warnings alone do not hold back the export; a single error does.
    if (issues.errors.isEmpty()) {
        r.text += QStringLiteral("\nКажи на потребителя, че може да изтегли количествата с бутона "
                                 "под този инструмент — „Запази в Zamrik…“ (.zmq за „%1“: "
                                 "чертежите с маркировките с материал „Дърво“, по страница за "
                                 "всеки раздел; там е и спецификацията „Дървен материал“). Ти не "
                                 "записваш файлове.")
                      .arg(kol::quantitiesModuleName());
        // The action names are identifiers for the interface, not text shown to the user.
        r.ui = QVariantMap{{QStringLiteral("actions"),
                            QVariantList{QStringLiteral("open-kold"), QStringLiteral("save-zmq-wood")}}};
    }
    // The short summary: number of markups, the schedule's volume rather than the sum of the group
    // totals, and the error count when there is one.
    r.detail = QStringLiteral("%1 · %2 m³%3")
                   .arg(bgnum::counted(book.items.size(), QStringLiteral("маркировка"), QStringLiteral("маркировки")),
                        kol::num(kol::timberSchedule(book).totalVolume(), 3),
                        issues.errors.isEmpty()
                            ? QString()
                            : QStringLiteral(" · грешки %1").arg(issues.errors.size()));
    // At most the first eight errors; mid() simply returns fewer when the list is shorter. The
    // full list is in the report text.
    r.lines = issues.errors.mid(0, 8);
    return r;
}
