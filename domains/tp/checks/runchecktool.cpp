/*
 * Checks a whole proposal on request and turns the report into the text, short detail and error
 * lines that the tool returns. RunCheckTool::run collects the report and the facts about the
 * order, and runCheckAnswer builds the answer from those two alone, so the facts must be complete
 * before it is called. The answer has two forms: the fast one groups the errors by chapter and
 * points to popravki.md, which run writes, while the full one lists the errors themselves.
 */
#include "domains/tp/checks/checktools.h"

#include "core/bgcount.h"
#include "core/fileio.h"
#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/documents/importrecord.h"
#include "domains/tp/checks/checkhistory.h"
#include "domains/tp/checks/ordercheck.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/checks/fullcheck.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/checks/volume.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QJsonObject>

#include <cmath>

namespace tp {

namespace runchecktool_detail {

// The issues of a report as ready text lines, split by severity and kept in report order.
struct Entries
{
    QStringList errors;
    QStringList warnings;
};

Entries entriesOf(const CheckReport &report)
{
    Entries out;
    for (const CheckIssue &i : report.issues) {
        // An issue with no document concerns the proposal as a whole, as volume-total does, and
        // gets no place in front of its message.
        const QString where =
            i.doc.isEmpty() ? QString() : QStringLiteral("[%1, ред %2] ").arg(i.doc).arg(i.line);
        (i.error ? out.errors : out.warnings) << QStringLiteral("- ") + where + i.message;
    }
    return out;
}

// The first `limit` entries, and the line of the rest made from `more`.
QString listed(const QStringList &entries, int limit, const QString &more)
{
    // With 53 entries and a limit of 50, this gives 50 lines and then `more` with 3 in place of
    // its %1. Nothing is put between the two, so `more` has to bring its own line break.
    QString t = entries.mid(0, limit).join(QLatin1Char('\n'));
    if (entries.size() > limit)
        t += more.arg(entries.size() - limit);
    return t;
}

QString summary(const CheckReport &r)
{
    // The share is left out when the base has no text, which also avoids a division by zero. It is
    // rounded to the nearest percent: 41250 of 50000 is 82.5 and shows as 83.
    const QString share = r.osnovaChars >= 1
        ? QStringLiteral(" (%1 % от основата)")
              .arg(std::lround(double(r.chars) * 100.0 / double(r.osnovaChars)))
        : QString();
    return QStringLiteral("Проверка на ТП: %1 ГРЕШКИ, %2 ВНИМАНИЕ · глави %3 · знаци %4%5 · снимки на "
                          "основата %6 от %7.")
        .arg(QString::number(r.errors()), QString::number(r.warnings()), QString::number(r.chapters),
             QString::number(r.chars), share, QString::number(r.usedImages),
             QString::number(r.osnovaImages));
}

// Share of the proposal's characters that came from the base, as a whole percent cut down and held
// to at most 100: 30000 of 120000 gives 25, and 50000 against 40000 gives 100, not 125. An empty
// proposal gives 0. The product is 64-bit so that large counts do not overflow.
int baseShare(const CheckReport &r, int baseChars)
{
    if (r.chars < 1)
        return 0;
    return int(qMin<qint64>(100, qint64(baseChars) * 100 / r.chars));
}

// What the fast answer says about the corrections: one entry per group, the number of real
// chapters among them and the number of persistent corrections.
struct Groups
{
    QStringList entries;
    int chapters = 0;
    int persistent = 0;
};

Groups groupsOf(const QList<PopravkiGlava> &glavi)
{
    Groups g;
    for (const PopravkiGlava &glava : glavi) {
        int persistent = 0;
        // A correction is persistent once it has been tried more than once. Attempts of 1, 2, 3
        // and 1 in a chapter of four corrections give "4 (2 упорити)".
        for (const Popravka &p : glava.popravki)
            persistent += p.opiti > 1 ? 1 : 0;
        g.entries << QStringLiteral("%1 — %2%3")
                         .arg(glava.doc.isEmpty() ? QStringLiteral("общи за ТП") : glava.doc,
                              QString::number(glava.popravki.size()),
                              persistent > 0 ? QStringLiteral(" (%1 упорити)").arg(persistent) : QString());
        // The group with an empty document holds findings on the whole proposal. It is listed but
        // not counted as a chapter, so one chapter plus this group does not trigger the advice to
        // work on chapters in parallel.
        g.chapters += glava.doc.isEmpty() ? 0 : 1;
        g.persistent += persistent;
    }
    return g;
}

// The error part of the fast answer: the count per chapter, the corrections themselves, then
// advice that depends on how many chapters and persistent corrections there are. It reads the
// grouped corrections, so with none of them it adds nothing.
QString fastErrors(const CheckReport &r, const RunCheckFacts &f, const Groups &g)
{
    if (f.glavi.isEmpty())
        return QString();
    QString t = QStringLiteral("\nГРЕШКИТЕ ПО ГЛАВИ: %1.\nЦелият списък с текста на редовете и всички "
                               "срещания — документи/тп/popravki.md.\n\n%2")
                    .arg(g.entries.join(QStringLiteral("; ")), popravkiTekst(f.glavi, QString(), 30));
    // Two chapters are enough for the advice to delegate, and so are 15 errors in a single
    // chapter.
    if (g.chapters > 1 || r.errors() >= 15) {
        t += QStringLiteral("\n\nПоправките — по глави, едновременно: delegate_tp с popravki: true "
                            "(програмата сама прави задачите и брийфовете от този списък). После един "
                            "run_check.");
    }
    if (g.persistent > 0) {
        // The "2" in this text restates the `opiti > 1` test in groupsOf, so the two have to
        // change together. The closing sentence is added only when the persistent corrections are
        // at least as many as all the errors.
        t += QStringLiteral("\n\nУПОРИТИ: %1 остават след %2 и повече опита. Не ги поправяй "
                            "трети път по същия начин: ако трябват данни или решение — ask_user "
                            "(какво липсва, с вариантите); ако бележката е невярна за тази поръчка — "
                            "кажи го на потребителя с причината.%3")
                 .arg(bgnum::counted(g.persistent, QStringLiteral("грешка"), QStringLiteral("грешки")), QStringLiteral("2"),
                      g.persistent >= r.errors()
                          ? QStringLiteral(" Останали са само упорити — програмата няма да те връща "
                                           "повече към тях.")
                          : QString());
    }
    return t;
}

// The remark on low volume starts below 150 pages, not below the 200 that the sentence quotes: 149
// pages get the remark, 150 and more just a full stop.
QString volumeLine(int pages, int chars)
{
    return QStringLiteral("\nОбем: около %1 (%2). Техническите предложения са 200–400 "
                          "страници%3")
        .arg(bgnum::counted(pages, QStringLiteral("страница"), QStringLiteral("страници")),
             bgnum::counted(chars, QStringLiteral("знак"), QStringLiteral("знака")),
             pages < 150 ? QStringLiteral(" — това е малко: обемът идва от материала по картата и от "
                                          "технологичните карти от базата, не от собствен кратък текст.")
                         : QStringLiteral("."));
}

// The errors come from facts.glavi through fastErrors and not from e.errors, so a caller that
// wants them in the text must have filled the groups first.
RunCheckAnswer fastAnswer(const CheckReport &r, const RunCheckFacts &f, const Entries &e)
{
    const Groups g = groupsOf(f.glavi);
    RunCheckAnswer a;
    a.text = summary(r) + fastErrors(r, f, g);
    // Up to 12 warnings are shown; the closing line gives the number of the rest and the report
    // file to read them in.
    if (!e.warnings.isEmpty()) {
        a.text += QStringLiteral("\n\nВНИМАНИЕ (първите):\n")
                  + listed(e.warnings, 12, QStringLiteral("\n… и още %1 — otchet-proverka.md"));
    }
    if (r.docx) {
        a.text += QStringLiteral("\nПроверен е и сглобеният документ — не сглобявай черновата преди "
                                 "проверка (assemble_preview е само накрая).");
    }
    // Warnings do not hold this line back; only errors count.
    if (r.errors() == 0)
        a.text += QStringLiteral("\n0 ГРЕШКИ — ТП може да се сглоби.");
    const int pages = straniciPoZnaci(r.chars);
    const int share = baseShare(r, f.baseChars);
    a.text += volumeLine(pages, r.chars);
    // The long remark on newly written text appears below a share of 40 %; at 40 the sentence just
    // ends.
    a.text += QStringLiteral("\nМатериал от базата: %1 пренесени — %2 % от обема%3")
                  .arg(bgnum::counted(f.baseChars, QStringLiteral("знак"), QStringLiteral("знака")), QString::number(share),
                       share < 40 ? QStringLiteral(". Повечето текст е писан наново, а не взет от "
                                                   "базата: предложението трябва да стъпва на "
                                                   "материала по картата — пренеси го и го "
                                                   "пренапиши, вместо да пишеш собствен текст до "
                                                   "обема.")
                                  : QStringLiteral("."));
    a.detail = QStringLiteral("%1 · %2 внимание%3 · ≈ %4 стр. · от базата %5 %")
                   .arg(bgnum::counted(r.errors(), QStringLiteral("грешка"), QStringLiteral("грешки")), QString::number(r.warnings()),
                        g.persistent > 0 ? QStringLiteral(" · ") + bgnum::counted(g.persistent, QStringLiteral("упорита"), QStringLiteral("упорити")) : QString(),
                        QString::number(pages), QString::number(share));
    return a;
}

// The form for orders that are not fast. It lists the errors one by one and leaves the grouped
// corrections aside.
RunCheckAnswer fullAnswer(const CheckReport &r, const RunCheckFacts &f, const Entries &e)
{
    RunCheckAnswer a;
    a.text = summary(r);
    QString suffix;
    // Volume and base share are stated only for orders that must build on the base. For the others
    // the suffix stays empty and the detail holds just the two counts.
    if (f.zadalzhitelnaBaza) {
        const int pages = straniciPoZnaci(r.chars);
        const int share = baseShare(r, f.baseChars);
        a.text += QStringLiteral("\nОбем: около %1 (%2). Материал от базата: %3 "
                                 "пренесени — %4 % от обема%5")
                      .arg(bgnum::counted(pages, QStringLiteral("страница"), QStringLiteral("страници")),
                           bgnum::counted(r.chars, QStringLiteral("знак"), QStringLiteral("знака")),
                           bgnum::counted(f.baseChars, QStringLiteral("знак"), QStringLiteral("знака")),
                           QString::number(share),
                           share < 40 ? QStringLiteral(". Повечето текст е писан наново, а не взет "
                                                       "от базата: предложението трябва да стъпва на "
                                                       "материала по картата — пренеси го и го "
                                                       "преразкажи, вместо да пишеш собствен текст.")
                                      : QStringLiteral("."));
        suffix = QStringLiteral(" · ≈ %1 стр. · от базата %2 %").arg(pages).arg(share);
    }
    // Errors get more room than warnings, 50 lines against 20, because each one has to be
    // corrected.
    if (!e.errors.isEmpty()) {
        a.text += QStringLiteral("\nГРЕШКИ (поправи всяка):\n")
                  + listed(e.errors, 50, QStringLiteral("\n… и още %1 — в панела „Проверка“"));
    }
    if (!e.warnings.isEmpty())
        a.text += QStringLiteral("\nВНИМАНИЕ:\n") + listed(e.warnings, 20, QStringLiteral("\n… и още %1"));
    if (r.docx) {
        // With an imported file the answer names that file, since the document checked was not an
        // assembled draft.
        a.text += f.importedDocx.isEmpty()
                      ? QStringLiteral("\nПроверен е и сглобеният документ (proverka/tp-proverka.docx; "
                                       "отчетът по умението — proverka/otchet-docx.md).")
                      : QStringLiteral("\nПроверен е и внесеният документ (%1; отчетът по умението — "
                                       "proverka/otchet-docx.md).")
                            .arg(f.importedDocx);
    }
    if (r.errors() == 0)
        a.text += QStringLiteral("\n0 ГРЕШКИ — ТП може да се сглоби.");
    a.detail = QStringLiteral("%1 · %2 внимание").arg(bgnum::counted(r.errors(), QStringLiteral("грешка"), QStringLiteral("грешки")), QString::number(r.warnings()))
               + suffix;
    return a;
}

// Sums the characters taken from the base over the order's chapter documents; ids that are not
// chapters are skipped. The store is used without a test, so it must not be null, which run makes
// sure of first.
int orderBaseChars(const OrderStore *store, const QString &orderId)
{
    int sum = 0;
    for (const QString &id : store->documentIds(orderId)) {
        if (TpChapterDocument::isChapterId(id))
            sum += chapterBaseChars(store, orderId, id);
    }
    return sum;
}

} // namespace runchecktool_detail

RunCheckAnswer runCheckAnswer(const CheckReport &report, const RunCheckFacts &facts)
{
    namespace d = runchecktool_detail;
    const d::Entries e = d::entriesOf(report);
    RunCheckAnswer a = facts.barzo ? d::fastAnswer(report, facts, e) : d::fullAnswer(report, facts, e);
    // Both forms return the first six errors as lines, with no note about the rest; the full
    // number is in the detail.
    a.lines = e.errors.mid(0, 6);
    return a;
}

// Content of popravki.md. With nothing to correct it says so under the heading, so a reader can
// tell an empty list from an unfinished file.
QString popravkiFail(const QList<PopravkiGlava> &glavi)
{
    const QString text = popravkiTekst(glavi, QString(), 400);
    return QStringLiteral("# Поправки след проверката — по глави\n\n")
           + (text.isEmpty() ? QStringLiteral("Няма грешки.") : text) + QLatin1Char('\n');
}

} // namespace tp

// The two functions are kept and called on each run, so a change of image folders or template
// takes effect without a new tool. Either of them may be empty.
RunCheckTool::RunCheckTool(std::function<QStringList()> imageRoots,
                           std::function<QByteArray()> wordTemplate)
    : m_imageRoots(std::move(imageRoots))
    , m_wordTemplate(std::move(wordTemplate))
{
}

// The advice in fastErrors tells the reader to call run_check by this very name, so a rename has
// to reach that text too.
QString RunCheckTool::name() const
{
    return QStringLiteral("run_check");
}

QString RunCheckTool::sections() const
{
    return QStringLiteral("03");
}

// Tells the model when to call the tool and what it checks. The figures repeat rules set
// elsewhere, such as the 80 % of the base in checkTotalVolume, and must follow them when they
// change.
QString RunCheckTool::description() const
{
    return QStringLiteral(
        "Проверява цялото ТП преди сглобяване и предаване — СТОП-листът на умението с всички входове "
        "на поръчката: всяко изискване е глава със заглавието и подточките му, атрибутите и "
        "рисковете дословно, 0 маркера ⟦…⟧, обем ≥ 80 % от основата и всички снимки ѝ, „Позиция N“ "
        "и таблиците — от графика, всяка позиция от КСС/графика с технология и дословно от КСС, без "
        "имена на стария обект, срокът и въвеждането в експлоатация според поръчката. Сглобява и "
        "черновата в Word и я проверява цялата по proveri-tp.py на умението (колонтитули, свойства, "
        "таблици, снимки; числата срещу КСС/графика/ТС/договора и стария текст в stari/ — „Число от "
        "стария обект“ е ГРЕШКА). Отчетът е в панела „Проверка“, в otchet-proverka.md и "
        "proverka/otchet-docx.md. Поправи всяка ГРЕШКА (edit_chapter…) и провери отново — до 0 "
        "ГРЕШКИ; ВНИМАНИЕ се преглежда (не е задача за допълване).");
}

// The tool takes no arguments, and run ignores the object it is given.
QJsonObject RunCheckTool::schema() const
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject()},
            {QStringLiteral("additionalProperties"), false}};
}

QString RunCheckTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString RunCheckTool::title(const QJsonObject &) const
{
    return QStringLiteral("Проверка на ТП");
}

ToolResult RunCheckTool::run(const QJsonObject &, const ToolContext &context)
{
    namespace d = tp::runchecktool_detail;
    OrderStore *store = context.store;
    const QString &orderId = context.orderId;
    // This test comes before everything else because the helpers below use the store and the order
    // without asking again.
    if (!store || !store->hasOrder(orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    // Calling an empty std::function throws, so a missing one stands for an empty list or an empty
    // template.
    const QStringList roots = m_imageRoots ? m_imageRoots() : QStringList();
    const QByteArray wordTemplate = m_wordTemplate ? m_wordTemplate() : QByteArray();
    const tp::CheckReport report =
        tp::checkOrderWith(store, orderId, roots, wordTemplate, true, tp::checkAnalyses());
    tp::RunCheckFacts facts;
    facts.barzo = tp::barzoTP(store, orderId);
    facts.zadalzhitelnaBaza = tp::zadalzhitelnaBaza(store, orderId);
    facts.baseChars = d::orderBaseChars(store, orderId);
    // An imported DOCX is checked in place rather than an assembled draft.
    if (tp::isImported(store, orderId)) {
        const QJsonObject info = tp::importInfo(store, orderId);
        // For an import in another format the name stays empty, and the full answer then speaks of
        // the assembled document.
        if (info.value(QStringLiteral("format")).toString() == QLatin1String("docx"))
            facts.importedDocx = info.value(QStringLiteral("file")).toString();
    }
    QString writeError;
    if (facts.barzo) {
        // The attempt counts come first because popravkiPoGlavi needs them to tell persistent
        // corrections from new ones. For other orders this whole step is skipped and the groups
        // stay empty.
        const QHash<QString, int> attempts = tp::otbelezhiProverka(store, orderId, report.issues);
        facts.glavi = tp::popravkiPoGlavi(store, orderId, report.issues, attempts);
        // The answer points to the file: its folder is made for a proposal
        // that has none yet.
        QDir().mkpath(tp::tpDir(store, orderId));
        // Written on every fast run, even with no errors, so that corrections from an earlier run
        // do not stay in the file. If the write fails without giving a reason, a general one is
        // filled in, because the test further down looks only at writeError.
        if (!writeFileViaTemp(tp::tpDir(store, orderId) + QStringLiteral("/popravki.md"),
                              tp::popravkiFail(facts.glavi).toUtf8(), &writeError)
            && writeError.isEmpty())
            writeError = QStringLiteral("записът не успя");
    }
    const tp::RunCheckAnswer answer = tp::runCheckAnswer(report, facts);
    ToolResult r;
    r.text = answer.text;
    // A failed write does not fail the tool. The check itself is done and its result still
    // returned, with a warning that the file the answer points to was not written.
    if (!writeError.isEmpty()) {
        r.text += QStringLiteral("\nВНИМАНИЕ: документи/тп/popravki.md не е записан — %1").arg(writeError);
    }
    r.detail = answer.detail;
    r.lines = answer.lines;
    return r;
}
