/*
 * Reports whether one chapter of an order's proposal is ready, as text for the calling agent. The
 * run resolves the chapter argument and refuses early when there is no bound order or no stored
 * version of the chapter. It then collects findings from two places, the chapter parser and the
 * control that looks at the chapter within its order, and merges them into one list ordered by
 * line. The control also supplies the summary and the volume figures that head the report.
 */
#include "domains/tp/checks/checktools.h"
#include "core/bgcount.h"

#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/writing/chapterframe.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/checks/stylesources.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace checkchaptertool_detail {

// Limit on the entries printed in one report. With 75 findings the heading still says 75, 60 are
// listed and the last line counts the other 15.
constexpr int kShown = 60;

// The entries of the findings, the parser's before the control's on a line;
// in the fast variant each quotes its line.
QStringList entriesOf(QList<tp::Issue> findings, const QStringList &fastLines)
{
    // Stability matters here: the caller appends the control's issues after the parser's, and an
    // unstable sort could mix the two on equal line numbers.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const tp::Issue &a, const tp::Issue &b) { return a.line < b.line; });
    QStringList out;
    for (const tp::Issue &i : findings) {
        // The three values go in through one call, so a "%1" inside a message stays as it is
        // instead of being replaced by a later argument.
        QString entry = QStringLiteral("- ред %1: %2%3")
                            .arg(QString::number(i.line),
                                 i.severity == 0 ? QStringLiteral("ГРЕШКА: ") : QString(), i.message);
        if (!fastLines.isEmpty() && !i.code.startsWith(QStringLiteral("barzo-")) && i.line >= 1
            && i.line <= fastLines.size() && !fastLines.at(i.line - 1).trimmed().isEmpty()) {
            entry += QStringLiteral("\n    текстът на реда: ")
                     + tp::redZaSpisak(fastLines.at(i.line - 1), -1, 260);
        }
        out << entry;
    }
    return out;
}

} // namespace checkchaptertool_detail

QString CheckChapterTool::name() const
{
    return QStringLiteral("check_chapter");
}

QString CheckChapterTool::sections() const
{
    return QStringLiteral("03");
}

QString CheckChapterTool::description() const
{
    return QStringLiteral(
        "Контролът на глава на ТП (умението, стъпка 5.9): обем ≥ 80 % от копираното от основата, 0 "
        "маркера ⟦…⟧, заглавието е изискването дословно, подточките са заглавия, „Позиция N“ "
        "съвпада с графика, генерираните таблици ги има, синтаксисът е без забележки. Главата е "
        "готова само при всичко изпълнено.");
}

QJsonObject CheckChapterTool::schema() const
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject{{QStringLiteral("chapter"), tp::chapterArgSchema()}}},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("chapter")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString CheckChapterTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString CheckChapterTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Контрол на ") + tp::chapterArg(input);
}

ToolResult CheckChapterTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = checkchaptertool_detail;
    const OrderStore *store = context.store;
    const QString &orderId = context.orderId;
    if (!store || !store->hasOrder(orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const QString chapterId = tp::chapterArg(input);
    // The error repeats the raw argument because chapterId is empty when the argument names no
    // chapter.
    if (chapterId.isEmpty() || store->version(orderId, chapterId) < 1) {
        return ToolResult::error(
            QStringLiteral("Няма глава „%1“.").arg(input.value(QStringLiteral("chapter")).toString()));
    }
    const tp::ChapterControl control = tp::chapterControlInOrder(store, orderId, chapterId, true);
    const QString text = store->document(orderId, chapterId);
    const int n = TpChapterDocument::chapterNumber(chapterId);
    const tp::Chapter chapter = tp::parseChapter(text, n < 1 ? 1 : n);
    // An empty list switches quoting off. The split keeps empty lines, so positions still match
    // the issue line numbers.
    const QStringList fastLines =
        tp::barzoTP(store, orderId) ? text.split(QLatin1Char('\n')) : QStringList();
    const QStringList entries = d::entriesOf(chapter.issues + control.issues, fastLines);
    const QString summary = tp::controlSummary(control);
    ToolResult r;
    r.text = QStringLiteral("Контрол на „%1“ (версия %2): %3.")
                 .arg(chapterId, QString::number(store->version(orderId, chapterId)), summary);
    if (control.baseChars >= 1) {
        r.text += QStringLiteral("\nОбем: %1 спрямо %2 от основата.")
                      .arg(bgnum::counted(control.chars, QStringLiteral("знак"), QStringLiteral("знака")))
                      .arg(control.baseChars);
    }
    if (!entries.isEmpty()) {
        r.text += QStringLiteral("\n%1 за решаване:\n").arg(entries.size())
                  + entries.mid(0, d::kShown).join(QLatin1Char('\n'));
        if (entries.size() > d::kShown)
            r.text += QStringLiteral("\n… и още %1").arg(entries.size() - d::kShown);
    }
    r.detail = summary;
    return r;
}
