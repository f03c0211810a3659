/*
 * Writes a chapter and reports on the result, but first refuses texts that would do harm. The new
 * text is compared with the stored one by up to three guards: the sub-agent's scope, the loss of
 * found source text in the unified style, and the loss of map material where the base is
 * mandatory. Only then does the store write it against the expected version. After the write the
 * origin is recorded, the stored chapter is checked, and the report joins the notes, the pending
 * substitution note and the lists of remaining work.
 */
#include "domains/tp/writing/chapterwrite.h"
#include "core/bgcount.h"

#include "domains/tp/checks/chaptercontrol.h"
#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/writing/chapterframe.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/documents/mapsources.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/checks/stylesources.h"
#include "domains/tp/writing/subagentscope.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace chapterwrite_detail {

// In characters of source text: a loss of 399 passes and one of 400 is refused.
constexpr int kLeastSourceLoss = 400;
// A variant with fewer pairs than this is not judged at all, since in a small set a few pairs move
// the percentage a lot.
constexpr int kLeastVariantPairs = 60;
// Percentages of a variant's pairs found in the chapter. The two limits meet, so a fall from 30 to
// 29 already counts as thrown out.
constexpr int kTakenCoverage = 30;
constexpr int kThrownCoverage = 29;
// One limit for the parse's and the control's notes together, not for each.
constexpr int kMaxNotes = 10;
constexpr int kMaxRetelling = 8;
constexpr int kWorkingLines = 12;

// Counted in the old and the new text; a rise means the write brings in own text without a source.
const QString kNoSource = QStringLiteral("без източник");

// Own text put in place of found source text: refused in the unified style.
QString styleRefusal(const ToolContext &c, const QString &chapterId, const QString &current,
                     const QString &text)
{
    // Three things must hold together for a refusal: the order uses the unified style and has
    // source sentences, the phrase for missing source occurs more often than before, and enough
    // source text disappears. Deleting source text without adding that phrase is not stopped here.
    if (!tp::edinenStil(c.store, c.orderId))
        return QString();
    const QSet<unsigned long> sources = tp::iztochnikIzrechenia(c.store, c.orderId);
    if (sources.isEmpty() || text.count(kNoSource) <= current.count(kNoSource))
        return QString();
    // With 1000 source characters before and 650 after, the loss is 350 and the write passes; with
    // 600 after it is 400 and is refused. A text that gains source characters gives a negative
    // loss and passes.
    const int loss = tp::baseCharsInText(chapterId, sources, current)
                     - tp::baseCharsInText(chapterId, sources, text);
    if (loss < kLeastSourceLoss)
        return QString();
    return QStringLiteral(
               "Нищо не е записано: записът маха намерен текст от базата (%1 знака) и на негово "
               "място слага собствен с „без източник“. Намереният текст не се изхвърля — той е "
               "съдържанието; преразказва се в стила на ТП с rewrite_section (фактите, числата и "
               "произходът остават). „Без източник“ е само за част, за която базата няма "
               "материал; неприложимото се маха с „<!-- неприложимо: какво и защо -->“.")
        .arg(loss);
}

// The variants both taken by the chapter and prescribed by the map.
QList<long long> checkedVariants(const ToolContext &c, const QString &chapterId)
{
    // Picks the variant numbers out of the recorded origins of the chapter; one entry may name
    // several.
    static const QRegularExpression baza(QStringLiteral("база:\\s*(\\d+)"));
    QSet<long long> taken;
    for (const QJsonValue &entry : tp::chapterSources(c.store, c.orderId, chapterId))
        for (auto it = baza.globalMatch(entry.toObject().value(QStringLiteral("ot")).toString());
             it.hasNext();)
            taken.insert(it.next().captured(1).toLongLong());
    QList<long long> out;
    // Keeps the map's order and names each variant once. A variant taken but not in the map, or in
    // the map but not taken, is not guarded.
    const int number = TpChapterDocument::chapterNumber(chapterId);
    for (const tp::IztochnikPoKarta &s : tp::iztochniciPoKartata(c.store, c.orderId, number))
        if (taken.contains(s.baza) && !out.contains(s.baza))
            out << s.baza;
    return out;
}

// A map variant that the write would throw out: refused where the base is mandatory.
QString baseRefusal(const ToolContext &c, const QString &chapterId, const QString &current,
                    const QString &text)
{
    if (!tp::zadalzhitelnaBaza(c.store, c.orderId))
        return QString();
    const QList<long long> checked = checkedVariants(c, chapterId);
    if (checked.isEmpty())
        return QString();
    // The pairs of both texts are built once and serve all the variants in the loop.
    const QSet<unsigned long> before = tp::dvoikiNa(current);
    const QSet<unsigned long> after = tp::dvoikiNa(text);
    QStringList thrown;
    for (const long long n : checked) {
        const QSet<unsigned long> pairs = tp::dvoikiNaVariant(c.store, c.orderId, n);
        if (pairs.size() < kLeastVariantPairs)
            continue;
        // The variant must have been in the chapter and then be mostly gone. From 45 to 20 percent
        // is thrown out; from 80 to 35 passes as a partial cut; from 25 to 0 passes too, because
        // it never reached the level that counts as taken.
        const int w = tp::pokritie(pairs, before);
        const int x = tp::pokritie(pairs, after);
        if (w >= kTakenCoverage && x <= kThrownCoverage)
            thrown << QStringLiteral("база: %1 (от %2 % на %3 %)").arg(n).arg(w).arg(x);
    }
    if (thrown.isEmpty())
        return QString();
    return QStringLiteral(
               "Нищо не е записано: записът изхвърля съдържанието на материал от базата — %1. "
               "Материалът по картата остава в главата: преразказва се в стила на ТП със същото "
               "съдържание (rewrite_section), не се заменя със собствен текст. Неприложима част "
               "се маха с „<!-- неприложимо: какво и защо -->“, не целият материал; ако вариантът "
               "изобщо не е за тази поръчка, първо го замени в картата с друг от базата "
               "(write_map).")
        .arg(thrown.join(QStringLiteral("; ")));
}

// The guards in order: scope, unified style, mandatory base.
QString refusal(const ToolContext &c, const QString &chapterId, const QString &text)
{
    // For a chapter not stored yet the current text is empty. The scope is checked even then, but
    // the other two guards compare with earlier content and so need a stored version.
    const int version = c.store->version(c.orderId, chapterId);
    const QString current = version >= 1 ? c.store->document(c.orderId, chapterId) : QString();
    if (!c.scope.isEmpty()) {
        const QString outside = tp::scopeViolation(c.scope, chapterId, current, text);
        if (!outside.isEmpty())
            return outside;
    }
    if (version < 1)
        return QString();
    const QString style = styleRefusal(c, chapterId, current, text);
    return style.isEmpty() ? baseRefusal(c, chapterId, current, text) : style;
}

// "Забележки:" from the parse's and the control's issues, markers left out.
QString notes(const tp::Chapter &parsed, const tp::ChapterControl &control, int *kept)
{
    // The parse's issues come first and can use up the limit before the control's are reached.
    // Marker issues are skipped because the report gives their number on its own line. The count
    // of lines kept goes back to the caller, which uses it to tell whether some were left out.
    QStringList lines;
    for (const QList<tp::Issue> *list : {&parsed.issues, &control.issues})
        for (const tp::Issue &i : *list)
            if (!i.code.startsWith(QStringLiteral("marker-")) && lines.size() < kMaxNotes)
                lines << QStringLiteral("ред %1: %2").arg(i.line).arg(i.message);
    *kept = int(lines.size());
    return lines.isEmpty() ? QString()
                           : QStringLiteral("\nЗабележки:\n- ") + lines.join(QStringLiteral("\n- "));
}

// Gives the line ranges of a sub-agent's task in the new text. The list is empty when there is no
// scope or the scope takes in the whole chapter.
QList<QPair<int, int>> regionsOf(const ToolContext &c, const QString &text, int number)
{
    QList<QPair<int, int>> out;
    if (c.scope.isEmpty() || c.scope.value(QStringLiteral("whole")).toBool())
        return out;
    for (const tp::ScopeRegion &r : tp::scopeRegions(c.scope, text, number))
        out << qMakePair(r.firstLine, r.lastLine);
    return out;
}

QString retellingList(const tp::ChapterControl &control, const QList<QPair<int, int>> &regions)
{
    QStringList entries;
    // Takes the part of the message after its first "): ", so this depends on how the control
    // words these messages; a change there must be matched here.
    for (const tp::Issue &i : control.issues)
        if (i.code == QStringLiteral("barzo-stil") && tp::lineInRegions(i.line, regions))
            entries << i.message.mid(i.message.indexOf(QStringLiteral("): ")) + 3);
    const int n = int(entries.size());
    if (n < 1)
        return QString();
    // The number given is the full count, while the list stops at the limit: with 11 blocks, 8 are
    // listed and the last line speaks of 3 more.
    return QStringLiteral("\nНамерен текст за преразказ в стила на ТП — %1 %2. Преразкажи го СЕГА, "
                          "преди да пренесеш друг материал: за всеки по едно rewrite_section с "
                          "номера му (прочети го един път с read_document и го подай целия "
                          "наново):\n- %3%4")
        .arg(n)
        .arg(n == 1 ? QStringLiteral("блок") : QStringLiteral("блока"))
        .arg(entries.mid(0, kMaxRetelling).join(QStringLiteral("\n- ")))
        .arg(n > kMaxRetelling
                 ? QStringLiteral("\n… и още %1 — check_chapter ги дава всички.").arg(n - kMaxRetelling)
                 : QString());
}

// Variant B and text not yet retold: what remains, as working lists.
QString workingLists(const ToolContext &c, const QString &text, int number,
                     const tp::ChapterControl &control, int keptNotes)
{
    // Outside the fast proposal this adds something only when the control found style issues, and
    // then just the retelling list.
    const bool fast = tp::barzoTP(c.store, c.orderId);
    if (!fast && control.styleIssues < 1)
        return QString();
    QString out;
    // The note is only read here; the caller empties it once the report is built.
    const QString &pending = tp::pendingSubstitutionNote(tp::noteKeyOf(c));
    if (fast && !pending.isEmpty())
        out += QLatin1Char('\n') + pending;
    const QList<QPair<int, int>> regions = regionsOf(c, text, number);
    const QString working = fast ? tp::rabotenSpisak(text, regions, kWorkingLines) : QString();
    if (!working.isEmpty())
        out += QLatin1Char('\n') + working;
    out += retellingList(control, regions);
    // The pointer to the full check appears only when the notes above show fewer than all: with 10
    // shown out of 14 it is added, with 4 out of 4 it is not.
    const int all = control.errors + control.fullCheckIssues;
    if (fast && keptNotes < all)
        out += QStringLiteral("\nВсички %1 бележки на главата с редовете им — check_chapter.").arg(all);
    return out;
}

// Must run after the write, because it asks the store for the version and so shows the new one.
QString report(const ToolContext &c, const QString &chapterId, const QString &text,
               const QString &headline, int oldChars, const tp::ChapterControl &control)
{
    const int number = tp::parseNumberOf(chapterId);
    const tp::Chapter parsed = tp::parseChapter(text, number);
    QString out = QStringLiteral("%1 Глава „%2“ — версия %3; %4 (беше %5).\nКонтрол: %6.")
                      .arg(headline, chapterId)
                      .arg(c.store->version(c.orderId, chapterId))
                      .arg(bgnum::counted(control.chars, QStringLiteral("знак"), QStringLiteral("знака")))
                      .arg(oldChars)
                      .arg(tp::controlSummary(control));
    if (control.markers > 0)
        out += QStringLiteral("\nМаркери ⟦…⟧ за решаване: %1 (⟦ПРОВЕРИ⟧ — сверете с документите на "
                              "поръчката и пренапишете; ⟦ГРАФИК…⟧ — {{tablica: etap-N.json}}; "
                              "⟦ОПИСАНИЕ⟧ — технологията от основата за обекта).")
                   .arg(control.markers);
    int kept = 0;
    // The notes come before the working lists, which need the number of notes kept.
    out += notes(parsed, control, &kept);
    out += workingLists(c, text, number, control, kept);
    return out;
}

} // namespace chapterwrite_detail

namespace tp {

using namespace chapterwrite_detail;

ToolResult writeChapterChecked(const ToolContext &context, const QString &chapterId,
                               const QString &text, const QString &summary, int expectedVersion,
                               const QString &headline, int baseChars, const QString &sources)
{
    // The guards run before anything is changed, so a refusal leaves the chapter, its recorded
    // origins and the pending note as they were.
    const QString refused = refusal(context, chapterId, text);
    if (!refused.isEmpty())
        return ToolResult::error(refused);
    // The old size has to be taken before the write, or the report would compare the new text with
    // itself. A new chapter counts as 0.
    const int version = context.store->version(context.orderId, chapterId);
    const int oldChars =
        version >= 1 ? parseChapter(context.store->document(context.orderId, chapterId), 1).chars : 0;
    QString error;
    // When the store does not accept the write, its error is returned and the pending note stays
    // for the next successful one.
    if (!context.store->write(context.orderId, chapterId, text, context.by, summary,
                              expectedVersion, &error))
        return ToolResult::error(error);
    // The origin is recorded only after a successful write and only when the caller brought source
    // text in.
    if (baseChars >= 1)
        addChapterBase(context.store, context.orderId, chapterId, baseChars, sources);
    // The control gets the id and not the text, so it works on what the store now holds and must
    // follow the write.
    const ChapterControl control =
        chapterControlInOrder(context.store, context.orderId, chapterId, true);
    ToolResult result;
    result.text = report(context, chapterId, text, headline, oldChars, control);
    // Emptied only after the report has shown it; clearing it earlier would lose the
    // substitutions, and leaving it would repeat them in the next report.
    pendingSubstitutionNote(noteKeyOf(context)).clear();
    result.detail = controlSummary(control);
    return result;
}

// The expected version is read at this moment, so the caller should have built the text from the
// current chapter. The guards still apply, but the 0 means that no origin is recorded.
ToolResult zapishiGlava(const ToolContext &context, const QString &chapterId, const QString &text,
                        const QString &summary, const QString &headline)
{
    return writeChapterChecked(context, chapterId, text, summary,
                               context.store->version(context.orderId, chapterId), headline, 0,
                               QString());
}

// Adds up what each style block of the text counts as verbatim from the given source sentences.
// styleRefusal calls it for the old and the new text with the same set, so the difference is the
// source text lost.
int baseCharsInText(const QString &chapterId, const QSet<unsigned long> &sources,
                    const QString &text)
{
    int sum = 0;
    for (const StilBlok &b : stilBlokove(text, parseNumberOf(chapterId), sources))
        sum += b.doslovni;
    return sum;
}

} // namespace tp
