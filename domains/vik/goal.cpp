/*
 * Decides from the message history and the order's stored document whether the agent gets another
 * message or a closing note. goalContinuation requires an order, writing calls in the history and
 * a document version of at least 1, then recomputes the book and compares issues, progress and
 * version with GoalState, which it updates for the next check; the caller must keep that state
 * between checks. progressNote builds the message for it and for goalNote, which needs neither
 * history nor state. Unfinished items are sorted by their Bulgarian wording, so the texts matched
 * here must stay in step with those in Result.
 */
#include "domains/vik/goal.h"

#include "domains/vik/book.h"
#include "domains/vik/compute.h"
#include "domains/vik/document.h"
#include "orders/orderstore.h"

#include <QSet>

namespace vik {

namespace {

// The tools whose calls show water and sewer work; the checking and viewing
// tools are not among them.
const QSet<QString> &writingTools()
{
    // A tool left out of this set does not wake the guard: with calls of that tool alone, vikWork
    // returns false and goalContinuation returns an empty continuation.
    static const QSet<QString> tools{
        QStringLiteral("set_vik_pages"),      QStringLiteral("set_vik_scope"),
        QStringLiteral("set_vik_trenches"),   QStringLiteral("write_vik_route"),
        QStringLiteral("delete_vik_routes"),  QStringLiteral("write_vik_sections"),
        QStringLiteral("write_vik_items"),    QStringLiteral("mark_vik_items"),
        QStringLiteral("set_vik_sheet"),      QStringLiteral("place_vik_route"),
        QStringLiteral("set_vik_reference")};
    return tools;
}

// Only stopNote is set and message keeps its default, which sets the closing returns of
// goalContinuation apart from its last one.
AgentLoop::Continuation ending(const QString &note)
{
    AgentLoop::Continuation c;
    c.stopNote = note;
    return c;
}

// The text of the unfinished item that says a route is not placed yet.
const QString &notPlacedText()
{
    // progressNote searches for this text literally, dash and parentheses included, so an item
    // worded differently falls among the other items there.
    static const QString text =
        QStringLiteral("още не е посочено върху ситуацията — place_vik_route (листът и оста му)");
    return text;
}

// A case-sensitive prefix test. Items that pass are listed first in progressNote, get 700
// characters instead of 400 and do not count towards its limit of eight other items.
bool groupA(const QString &item)
{
    static const QString starts[] = {
        QStringLiteral("Неописани страници"), QStringLiteral("Надлъжни профили без трасета"),
        QStringLiteral("Непреписани надлъжни профили"),
        QStringLiteral("Ситуации и монтажни планове")};
    for (const QString &s : starts)
        if (item.startsWith(s))
            return true;
    return false;
}

} // namespace

bool vikWork(const QList<llm::Message> &history)
{
    for (const llm::Message &m : history) {
        for (const llm::ContentBlock &b : m.blocks) {
            // The name of the call is enough; whether the call succeeded is not looked at.
            if (b.kind == llm::ContentBlock::ToolUse && writingTools().contains(b.toolName))
                return true;
            // After compaction the calls may survive only as names in a text note. Without this
            // test a long chat would stop counting as water and sewer work.
            if (b.kind == llm::ContentBlock::Text && AgentLoop::compactionNamesTool(b.text, writingTools()))
                return true;
        }
    }
    return false;
}

QString cutText(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // The mark comes on top of the limit: 401 characters with a limit of 400 return 402.
    return text.left(limit) + QStringLiteral(" …");
}

QString progressNote(const Book &book, const Result &r)
{
    // Warnings are not looked at, so a result that has only warnings gives an empty note too.
    if (r.errors.isEmpty() && r.unfinished.isEmpty())
        return {};
    QStringList paragraphs;
    paragraphs << QStringLiteral(
        "Количествата за външните ВиК мрежи още не са готови — продължи работата сам, не спирай "
        "и не питай дали да продължиш. Няма бюджет от стъпки или време: обектът се работи "
        "докрай, колкото и стъпки да иска.");
    // The first arg call fills %1 to %9 in one pass and the second fills %10 and %11, because arg
    // replaces the lowest-numbered markers that are left.
    if (r.pageCount >= 1)
        paragraphs << QStringLiteral(
                          "Докъде е: описани страници %1 от %2 · трасета по описа %3, записани %4 · "
                          "ситуации и монтажни планове %5, калибрирани %6, прегледани листове %7 "
                          "от %8 · участъци върху ситуацията %9 от %10 · отбелязани места на "
                          "броеното %11.")
                          .arg(QString::number(r.pageCount - r.undescribedPages),
                               QString::number(r.pageCount), QString::number(r.inventoryRoutes),
                               QString::number(r.writtenRoutes), QString::number(r.sheetPages),
                               QString::number(r.calibratedPages), QString::number(r.sheetsDone),
                               QString::number(r.sheetCount), QString::number(r.placedSpans))
                          .arg(QString::number(r.spanCount), QString::number(r.markedPlaces));
    if (!r.errors.isEmpty()) {
        QStringList shown;
        // With nine errors the list shows six and closes with a line for the other 3, while the
        // heading still says 9.
        for (qsizetype i = 0; i < std::min<qsizetype>(r.errors.size(), 6); ++i)
            shown << cutText(r.errors.at(i), 400);
        paragraphs << QStringLiteral("Грешки (%1):\n- %2%3")
                          .arg(QString::number(r.errors.size()), shown.join(QStringLiteral("\n- ")),
                               r.errors.size() > 6
                                   ? QStringLiteral("\n- … и още %1").arg(r.errors.size() - 6)
                                   : QString());
    }
    bool unviewed = false;
    QStringList notPlaced;
    if (!r.unfinished.isEmpty()) {
        QStringList lines, others;
        for (const QString &item : r.unfinished) {
            // This flag only serves the choice of the next step; the item itself still goes into
            // one of the lists below.
            if (item.startsWith(QStringLiteral("Лист ")) && item.contains(QStringLiteral("прегледан")))
                unviewed = true;
            // The first match decides. A route that is not placed is cut down to the text before "
            // още не е", so that many routes share one line, and the rest wait in others. The
            // lines thus come out as groupA items, then routes, then others.
            if (groupA(item))
                lines << cutText(item, 700);
            else if (item.contains(notPlacedText()))
                notPlaced << item.left(item.indexOf(QStringLiteral(" още не е")));
            else
                others << cutText(item, 400);
        }
        // Twelve routes give ten names and an ellipsis, with 12 in the parentheses.
        if (!notPlaced.isEmpty())
            lines << QStringLiteral("Не са посочени върху ситуацията (%1): %2%3 — place_vik_route "
                                    "за всяко: листът и оста му.")
                         .arg(QString::number(notPlaced.size()),
                              notPlaced.mid(0, 10).join(QStringLiteral("; ")),
                              notPlaced.size() > 10 ? QStringLiteral(" …") : QString());
        lines << others.mid(0, 8);
        if (others.size() > 8)
            lines << QStringLiteral("… и още %1 (check_vik ги показва всички)").arg(others.size() - 8);
        // The heading counts the items of the result, not the lines, since routes are joined and
        // others are capped.
        paragraphs << QStringLiteral("Незавършено (%1):\n- %2")
                          .arg(QString::number(r.unfinished.size()), lines.join(QStringLiteral("\n- ")));
    }
    // Names one step only, the first incomplete one in working order. With all pages described,
    // trenches set and 3 of 5 routes written, it asks for the next profile even if sheets are
    // uncalibrated too. The last branch is left for issues that none of these counts shows.
    QString next;
    if (r.undescribedPages >= 1)
        next = QStringLiteral("довърши описа на страниците (set_vik_pages): всяка неописана "
                              "страница се оглежда цялата (view_drawing), а името на трасето се "
                              "чете от заглавието на профила с увеличение");
    else if (book.trenches.isEmpty())
        next = QStringLiteral("траншеите (set_vik_trenches)");
    else if (r.writtenRoutes < r.inventoryRoutes)
        next = QStringLiteral("препиши следващия надлъжен профил от описа (write_vik_route) — "
                              "страница по страница, докато не останат непреписани");
    else if (r.calibratedPages < r.sheetPages)
        next = QStringLiteral("калибрирай ситуациите и монтажните планове (set_vik_sheet)");
    else if (!notPlaced.isEmpty())
        next = QStringLiteral("посочи трасетата върху ситуацията (place_vik_route)");
    else if (unviewed)
        next = QStringLiteral("прегледай листовете парче по парче и отбележи броеното "
                              "(mark_vik_items)");
    else
        next = QStringLiteral("check_vik и поправка на останалото");
    paragraphs << QStringLiteral("Следва: %1.").arg(next);
    paragraphs << QStringLiteral(
        "Което не може да се довърши по чертежите (лист, който не се чете и след увеличение; "
        "клон без профил и без надписана дължина), се записва в обхвата (set_vik_scope — "
        "missing или assumptions) и в бележката на страницата му (set_vik_pages), за да не стои "
        "като незавършено и сметката да не мълчи за него; каквото потребителят е поискал да "
        "остане извън сметката, е „извън“ в обхвата. Нужен ли е отговор от потребителя — само с "
        "ask_user, не с въпрос в текста.");
    return paragraphs.join(QLatin1Char('\n'));
}

QString goalNote(const OrderStore *store, const QString &orderId)
{
    if (!store || !store->hasOrder(orderId))
        return {};
    int version = 0;
    // open hands the version back through the pointer; below 1 there is no document to report on,
    // and compute is not run.
    const Book book = open(store, orderId, &version);
    if (version < 1)
        return {};
    return progressNote(book, compute(book));
}

AgentLoop::Continuation goalContinuation(const QList<llm::Message> &history,
                                         const OrderStore *store, const QString &orderId,
                                         int n, GoalState &state)
{
    // Returning here leaves state untouched, so a check without this work does not count as a try.
    if (!store || !store->hasOrder(orderId) || !vikWork(history))
        return {};
    int version = 0;
    const Book book = open(store, orderId, &version);
    if (version < 1)
        return {};
    const Result r = compute(book);
    const qint32 issues = qint32(r.errors.size() + r.unfinished.size());
    // Grows with work done, whatever it uncovers: 4 described pages, 2 written routes and 1
    // calibrated page make 7. A newly written route therefore counts as movement even when it
    // brings new unfinished items.
    const qint32 progress = (r.pageCount - r.undescribedPages) + r.writtenRoutes
                            + r.calibratedPages + r.sheetsDone + r.placedSpans + r.markedPlaces;
    if (issues == 0) {
        // Later work starts with no memory of this round. With n below 1 no continuation was made
        // since the user's message, so the run ends without a note.
        state = GoalState();
        if (n < 1)
            return {};
        return ending(QStringLiteral("Количествата за външните ВиК мрежи са готови: няма грешки и "
                                     "незавършено%1.")
                          .arg(r.warnings.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" (%1 предупреждения за преглед)")
                                         .arg(r.warnings.size())));
    }
    const QString counts = QStringLiteral("(%1 грешки, %2 незавършени)")
                               .arg(QString::number(r.errors.size()),
                                    QString::number(r.unfinished.size()));
    // The first check after a user message counts as moving whatever the state holds. Later, one
    // gain is enough: from 10 issues and progress 20, a check with 12 issues and progress 21 still
    // moves.
    const bool moving = n == 0 || state.issues < 0 || issues < state.issues
                        || progress > state.progress;
    // A higher version means the document was saved, though without gain. Such checks get eight
    // tries instead of three: after a moving check at version 5, versions 6 to 13 without progress
    // end the run at the eighth.
    if (!moving && version > state.version) {
        state.idleTries = 0;
        if (++state.stalledTries >= 8) {
            state = GoalState();
            return ending(QStringLiteral("Работата по количествата спря: осем поредни опита с "
                                         "промени, но без напредък %1. Вижте „Отвори количествата“ "
                                         "и пишете в чата как да продължи.")
                              .arg(counts));
        }
    } else if (!moving) {
        // Here the version has not risen either, so nothing was saved since the last check.
        if (++state.idleTries >= 3) {
            state = GoalState();
            return ending(QStringLiteral("Работата по количествата спря: три поредни опита без "
                                         "промени в документа %1. Вижте „Отвори количествата“ и "
                                         "пишете в чата как да продължи.")
                              .arg(counts));
        }
    } else {
        state.idleTries = 0;
        state.stalledTries = 0;
    }
    // Stored after checks without movement too, so the next one compares with this check and not
    // with the best so far: issues going 5, 7, 6 count as moving at the 6.
    state.issues = issues;
    state.progress = progress;
    state.version = version;
    // issues is above 0 here, so progressNote cannot return an empty text.
    AgentLoop::Continuation c;
    c.message = progressNote(book, r);
    c.note = r.pageCount >= 1
                 ? QStringLiteral("Количествата още не са готови (описани страници %1 от %2, "
                                  "трасета %3 от %4, %5 незавършени) — работата продължава.")
                       .arg(QString::number(r.pageCount - r.undescribedPages),
                            QString::number(r.pageCount), QString::number(r.writtenRoutes),
                            QString::number(r.inventoryRoutes),
                            QString::number(r.unfinished.size()))
                 : QStringLiteral("Количествата още не са готови %1 — работата продължава.")
                       .arg(counts);
    return c;
}

} // namespace vik
