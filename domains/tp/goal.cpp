/*
 * Decides, when the agent would stop, whether it is sent back to the proposal or the work is
 * closed with a note. Each call measures the progress of the order and compares it with the score
 * and version sum kept in GoalState from the call before. A lower score counts as progress; turns
 * without it are counted until a limit ends the work. Endings reset the state, so the next call
 * starts without a baseline.
 */
#include "domains/tp/goal.h"
#include "core/bgcount.h"

#include "domains/tp/progress.h"
#include "orders/orderstore.h"

#include <QSet>

namespace tp {

namespace goal_detail {

// Using one of these tools marks a conversation as proposal work. A proposal tool not listed here
// does not bring the guard into play by itself.
const QSet<QString> &proposalTools()
{
    static const QSet<QString> tools{
        QStringLiteral("write_requirements"), QStringLiteral("write_map"),       QStringLiteral("request_approval"),
        QStringLiteral("decompose_base"),     QStringLiteral("select_variants"), QStringLiteral("own_development"),
        QStringLiteral("read_order_file"),    QStringLiteral("import_schedule"), QStringLiteral("schedule_table"),
        QStringLiteral("create_chapter"),     QStringLiteral("edit_chapter"),    QStringLiteral("insert_block"),
        QStringLiteral("move_section"),       QStringLiteral("check_chapter"),   QStringLiteral("run_check"),
        QStringLiteral("set_cover"),          QStringLiteral("assemble_preview"), QStringLiteral("fill_position"),
        QStringLiteral("org_scheme"),         QStringLiteral("rezhim_b"),        QStringLiteral("delegate_tp")};
    return tools;
}

// Only the stop note is filled; without a message there is no prompt to go on with.
AgentLoop::Continuation ending(const QString &note)
{
    AgentLoop::Continuation c;
    c.stopNote = note;
    return c;
}

} // namespace goal_detail

// Text blocks are checked too, because after a compaction the tool calls themselves may be gone
// and only the note still names them.
bool proposalWork(const QList<llm::Message> &messages)
{
    namespace d = goal_detail;
    for (const llm::Message &m : messages) {
        for (const llm::ContentBlock &b : m.blocks) {
            if (b.kind == llm::ContentBlock::ToolUse && d::proposalTools().contains(b.toolName))
                return true;
            if (b.kind == llm::ContentBlock::Text && AgentLoop::compactionNamesTool(b.text, d::proposalTools()))
                return true;
        }
    }
    return false;
}

// The tests run from the most to the least final: finished, only persistent errors left, stalled,
// and otherwise go on. The fixAll flag changes the first two and has to be set in the state before
// the call.
AgentLoop::Continuation goalContinuation(const QList<llm::Message> &messages, const OrderStore *store,
                                         const QString &orderId, const QList<QString> &imageRoots, int turn,
                                         GoalState &state, const QByteArray &wordTemplate)
{
    namespace d = goal_detail;
    // Without an order there is nothing to measure.
    if (!store || orderId.isEmpty() || !store->hasOrder(orderId) || !proposalWork(messages))
        return {};
    const TpProgress progress = tpProgress(store, orderId, imageRoots, wordTemplate, state.fixAll);
    if (progress.done) {
        // Read before the reset on the next line, which clears it; the choice of the closing note
        // still needs it.
        const bool fixAll = state.fixAll;
        state = GoalState();
        if (fixAll)
            return d::ending(QStringLiteral("„Поправи всичко“: проверката е чиста — 0 грешки, 0 внимание."));
        // Already finished with no continuation prompt sent: the user's own turn ends without a
        // closing note.
        if (turn <= 0)
            return {};
        return d::ending(QStringLiteral("Техническото предложение е готово: всички глави, проверката — 0 грешки%1.")
                             .arg(progress.warnings > 0
                                      ? QStringLiteral(" (%1 внимание — за преглед)").arg(progress.warnings)
                                      : QString()));
    }
    // Stops only when no step is left and each remaining error is a persistent one: 3 errors with
    // 3 persistent end the work, 3 with 2 go on. With fixAll set this way out is closed, and only
    // the stall limits below can end unfinished work.
    if (!state.fixAll && progress.steps.isEmpty() && progress.errors > 0
        && progress.persistentErrors >= progress.errors) {
        state = GoalState();
        return d::ending(QStringLiteral("Техническото предложение е написано, но остават %1, които не се поправят "
                                        "с още опити (всяка е останала след %2 опита). Вижте ги в панела „Проверка“ и в "
                                        "документи/тп/popravki.md и напишете в чата как да постъпя — с какви данни да "
                                        "ги поправя или кои да оставя.")
                             .arg(bgnum::counted(progress.errors, QStringLiteral("грешка"), QStringLiteral("грешки")), QString::number(2)));
    }
    // One number for the state of all documents of the order: a sum above the last one is taken as
    // a change.
    qint64 sum = 0;
    for (const QString &id : store->documentIds(orderId))
        sum += store->version(orderId, id);
    const QString counts = QStringLiteral("(%1, %2 внимание)")
                               .arg(bgnum::counted(progress.errors, QStringLiteral("грешка"), QStringLiteral("грешки")), QString::number(progress.warnings));
    // Turn 0 follows a message of the user, so both counts start afresh whatever happened before.
    if (turn == 0) {
        state.idleTurns = 0;
        state.stagnantTurns = 0;
    } else if (state.lastScore < 0 || progress.score < state.lastScore) {
        // The score fell, or there is no baseline to compare with; both count as a new start.
        state.idleTurns = 0;
        state.stagnantTurns = 0;
    } else if (sum > state.lastVersionSum) {
        state.idleTurns = 0;
        // The test sees the value before the increment: 0 to 6 pass, and the eighth such turn
        // finds 7 and ends the work. An idle turn in between does not clear this count; only a
        // lower score, a missing baseline or turn 0 does.
        if (state.stagnantTurns++ >= 7) {
            state = GoalState();
            return d::ending(QStringLiteral("Работата по ТП спря: осем поредни опита с промени, но без по-малко грешки и "
                                            "внимание %1. Вижте панела „Проверка“ и пишете в чата как да продължи.")
                                 .arg(counts));
        }
    } else if (state.idleTurns++ >= 2) {
        // Here 0 and 1 have passed, and the third idle turn finds 2. A change to the documents
        // sets this count back to 0 in the branch above, even when the score does not improve.
        state = GoalState();
        return d::ending(QStringLiteral("Работата по ТП спря: три поредни опита без промени в документите %1. Вижте "
                                        "панела „Проверка“ и пишете в чата как да продължи.")
                             .arg(counts));
    }
    // Stored only when the work goes on, as the baseline for the next call.
    state.lastScore = progress.score;
    state.lastVersionSum = sum;
    AgentLoop::Continuation c;
    c.message = progress.message;
    // With steps left, the note names the first one; without them, only errors and warnings remain
    // and their counts are shown.
    c.note = progress.steps.isEmpty()
                 ? QStringLiteral("ТП още не е готово %1 — работата продължава.").arg(counts)
                 : QStringLiteral("ТП още не е готово — следва: %1").arg(progress.steps.first());
    return c;
}

} // namespace tp
