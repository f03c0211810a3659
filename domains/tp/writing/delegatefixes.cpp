/*
 * Turns the errors of the full check into correction tasks for chapter sub-agents.
 * DelegateTpTool::fixTasks takes the errors from lastErrors, sets aside those already tried more
 * than once, groups the rest by document and lets chapterTasks make one whole-chapter task or
 * several section batches from each chapter. What no sub-agent may or can take goes to forMain,
 * and tasks above the limit are named in dropped. When no task comes out, ended is set and result
 * holds the answer to give at once.
 */
#include "domains/tp/chapters/chapters.h"
#include "core/bgcount.h"
#include "domains/tp/checks/checkhistory.h"
#include "domains/tp/checks/checkreport.h"
#include "domains/tp/writing/delegatetools.h"
#include "domains/tp/checks/fullcheck.h"
#include "domains/tp/checks/corrections.h"
#include "domains/tp/documents/reqcheck.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace tp_delegatefixes_detail {

const QString &opening()
{
    static const QString s =
        QStringLiteral("Поправи грешките от пълната проверка в обхвата си — всяка е с реда и текста му:\n\n");
    return s;
}

// The errors of the last full check, or of a check run now when that one is
// stale or missing.
QList<tp::CheckIssue> lastErrors(const OrderStore *store, const QString &orderId)
{
    // The tasks are cut by line number, so a stale check won't do: an edit since then may have
    // moved the lines.
    const QJsonObject last = tp::lastCheck(store, orderId);
    QList<tp::CheckIssue> issues;
    if (last.isEmpty() || last.value(QStringLiteral("stale")).toBool())
        issues = tp::palnaProverkaTiho(store, orderId);
    else
        issues = tp::CheckReport::issuesFromJson(last.value(QStringLiteral("issues")).toArray());
    QList<tp::CheckIssue> errors;
    for (const tp::CheckIssue &i : std::as_const(issues))
        if (i.error)
            errors << i;
    return errors;
}

QString placeLine(const QString &doc, const tp::Popravka &p)
{
    // The three-argument arg fills all places in one pass, so a "%1" inside the message is not
    // taken for a place.
    return QStringLiteral("%1, ред %2: %3").arg(doc, QString::number(p.line), p.message.left(200));
}

// A task in the making: sections and texts grow together, one entry per section, and count is the
// number of corrections in them.
struct Batch
{
    QJsonArray sections;
    QStringList texts;
    int count = 0;
};

// The sections a large chapter is split along: its top-level sections, or
// the subsections of its only one.
QList<tp::Section> splitSections(const QString &text, int number)
{
    const tp::Chapter chapter = tp::parseChapter(text, number < 1 ? 1 : number);
    const QList<tp::Section> &top = chapter.root.children;
    // A chapter with a single top-level section would give nothing to divide, so its children are
    // used; that list may be empty, and the caller then falls back to a whole task.
    return top.size() == 1 ? top.first().children : top;
}

// Appends the tasks of one chapter to out. Few corrections make one whole task; many are batched
// along sections, and those lying in no section go to the main agent.
void chapterTasks(const OrderStore *store, const QString &orderId, const QList<tp::PopravkiGlava> &groups,
                  const tp::PopravkiGlava &group, DelegateTpTool::Fixes &out)
{
    static const QRegularExpression dots(QStringLiteral("\\.+$"));
    const int m = int(group.popravki.size());
    QList<tp::Section> sections;
    if (m > DelegateTpTool::MaxWholeFixes)
        sections = splitSections(store->document(orderId, group.doc), TpChapterDocument::chapterNumber(group.doc));
    if (m <= DelegateTpTool::MaxWholeFixes || sections.size() < 2) {
        out.tasks.append(QJsonObject{{QStringLiteral("chapter"), group.doc},
                                     {QStringLiteral("whole"), true},
                                     {QStringLiteral("brief"), opening() + tp::popravkiTekst(groups, group.doc, 80, 0, 0)}});
        return;
    }
    // Integer division with a floor of 10: 90 corrections give batches of 15, while 25 give 4 and
    // so 10.
    const int threshold = m / 6 > 10 ? m / 6 : 10;
    const auto close = [&](Batch &b) {
        // An empty batch adds no task, which lets the final call after the loop run
        // unconditionally.
        if (b.count > 0)
            out.tasks.append(QJsonObject{{QStringLiteral("chapter"), group.doc},
                                         {QStringLiteral("sections"), b.sections},
                                         {QStringLiteral("brief"), opening() + b.texts.join(QStringLiteral("\n\n"))}});
        b = Batch();
    };
    Batch batch;
    int inSections = 0;
    for (const tp::Section &s : std::as_const(sections)) {
        int k = 0;
        for (const tp::Popravka &p : group.popravki)
            k += p.line >= s.line && p.line <= s.endLine ? 1 : 0;
        // A section without corrections stays out of the sub-agent's scope.
        if (k == 0)
            continue;
        // remove changes the string in place, hence the copy of the number.
        batch.sections.append(QString(s.number).remove(dots));
        batch.texts << tp::popravkiTekst(groups, group.doc, 80, s.line, s.endLine);
        batch.count += k;
        inSections += k;
        // A section is never divided, so a batch may pass the threshold: with 10, sections of 6
        // and 7 corrections become one task of 13.
        if (batch.count >= threshold)
            close(batch);
    }
    close(batch);
    if (inSections >= m)
        return;
    for (const tp::Popravka &p : group.popravki) {
        const bool inside = std::any_of(sections.cbegin(), sections.cend(), [&p](const tp::Section &s) {
            return p.line >= s.line && p.line <= s.endLine;
        });
        if (!inside)
            out.forMain << placeLine(group.doc, p);
    }
}

QString taskName(const QJsonObject &task)
{
    // A whole task has no sections key, which reads as an empty array.
    const QJsonArray sections = task.value(QStringLiteral("sections")).toArray();
    if (sections.isEmpty())
        return QStringLiteral("%1 (цялата)").arg(task.value(QStringLiteral("chapter")).toString());
    QStringList numbers;
    for (const QJsonValue &v : sections)
        numbers << v.toString();
    return QStringLiteral("%1 (раздели %2)")
        .arg(task.value(QStringLiteral("chapter")).toString(), numbers.join(QStringLiteral(", ")));
}

// Having nothing to hand out is an ordinary answer, so this doesn't go through ToolResult::error.
ToolResult ended(const QString &text)
{
    ToolResult r;
    r.text = text;
    r.detail = QStringLiteral("няма задачи");
    return r;
}

} // namespace tp_delegatefixes_detail

DelegateTpTool::Fixes DelegateTpTool::fixTasks(const OrderStore *store, const QString &orderId)
{
    namespace d = tp_delegatefixes_detail;
    Fixes out;
    const QHash<QString, int> counts = tp::opitiNaGreshkite(store, orderId);
    QList<tp::CheckIssue> toFix;
    int persistent = 0;
    for (const tp::CheckIssue &e : d::lastErrors(store, orderId)) {
        // A key without a record counts 0. Errors with 0 or 1 recorded attempts are handed out;
        // from 2 on they count as persistent and are only reported.
        if (counts.value(tp::greshkaKluch(e.code, e.doc, e.message)) > 1)
            ++persistent;
        else
            toFix << e;
    }
    const QList<tp::PopravkiGlava> groups = tp::popravkiPoGlavi(store, orderId, toFix, counts);
    for (const tp::PopravkiGlava &group : groups) {
        if (group.doc.isEmpty()) {
            for (const tp::Popravka &p : group.popravki)
                out.forMain << QStringLiteral("общо за ТП: %1").arg(p.message.left(200));
        } else if (!TpChapterDocument::isChapterId(group.doc)) {
            // The map, the requirements and the other documents are the main
            // agent's: a chapter sub-agent may not write them.
            for (const tp::Popravka &p : group.popravki)
                out.forMain << d::placeLine(group.doc, p);
        } else {
            d::chapterTasks(store, orderId, groups, group, out);
        }
    }
    if (out.tasks.isEmpty()) {
        out.ended = true;
        // Persistent errors decide the message first, then leftovers for the main agent, and only
        // then the all-clear that sends it to run_check.
        if (persistent > 0)
            out.result = d::ended(QStringLiteral("Няма какво да се възложи: останалите %1 са упорити (не се "
                                                 "поправят с още опити) — кажи ги на потребителя с причината; ако трябват "
                                                 "данни — ask_user.")
                                      .arg(bgnum::counted(persistent, QStringLiteral("грешка"), QStringLiteral("грешки"))));
        else if (!out.forMain.isEmpty())
            out.result = d::ended(QStringLiteral("По главите няма грешки; остават общите за ТП — оправи ги сам:\n- ")
                                  + out.forMain.join(QStringLiteral("\n- ")));
        else
            out.result = d::ended(QStringLiteral("Няма грешки по главите за поправяне — пусни run_check."));
        return out;
    }
    // Tasks are dropped from the end, so the last is named first; the reversal below puts the
    // names back in task order.
    while (out.tasks.size() > MaxTasks) {
        out.dropped << d::taskName(out.tasks.last().toObject());
        out.tasks.removeLast();
    }
    std::reverse(out.dropped.begin(), out.dropped.end());
    return out;
}
