/*
 * Replaces excerpts in a stored chapter, edit by edit, and saves the outcome in a single write.
 * run loads the chapter into a Working value and tryEdit puts the edits on it in the order given,
 * so a later edit sees the text left by the accepted ones before it. A refused edit leaves that
 * text as it was and only adds a reason, so the others still go on. The call fails as a whole when
 * nothing was replaced; otherwise the reply carries the near matches, the refusals and the images
 * that disappeared.
 */
#include "domains/tp/writing/chapterframe.h"
#include "core/bgcount.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/writing/chaptertools.h"
#include "domains/tp/writing/chapterwrite.h"
#include "domains/tp/checks/foreigncontent.h"
#include "domains/tp/chapters/excerptedits.h"
#include "domains/tp/checks/scope.h"
#include "domains/tp/writing/subagentscope.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace editchapter_detail {

constexpr int kMaxForeign = 3;
// Caps only the paths listed in the warning: with 11 removed images it still says 11 but names the
// first 8.
constexpr int kMaxImages = 8;

// The state of one run: the text as the accepted edits left it.
struct Working
{
    QString text;
    // Error count of the current text, and the ceiling for the next edit. It starts from the
    // stored chapter's own errors, so a chapter that already has some can still be edited.
    int errors = 0;
    // Sum of the counts applyEdits reports, not the number of accepted edits: one edit can add
    // several.
    int replaced = 0;
    QStringList nearNotes;
    QStringList refusals;
    // Set once an edit is refused for foreign content, so that refusalsText adds the long
    // explanation a single time.
    bool foreign = false;
};

// The message of the single-edit operation, numbered as edit j of the call:
// only its leading "Промяна 1", so that a quoted excerpt stays as written.
QString renumbered(const QString &message, int j)
{
    // Edits reach applyEdits one at a time, so its messages call each of them number 1. For j = 3
    // a leading "Промяна 1" becomes "Промяна 3"; a message that starts otherwise is returned
    // unchanged.
    const QString first = QStringLiteral("Промяна 1");
    if (!message.startsWith(first))
        return message;
    return QStringLiteral("Промяна %1").arg(j) + message.mid(first.size());
}

// A missing or mistyped field turns into an empty string or false. The entry is kept even then, so
// positions in the list match the numbering of the call, which the messages rely on.
QList<tp::Edit> editsOf(const QJsonObject &input)
{
    QList<tp::Edit> edits;
    for (const QJsonValue &v : input.value(QStringLiteral("edits")).toArray()) {
        const QJsonObject o = v.toObject();
        edits << tp::Edit{o.value(QStringLiteral("old")).toString(),
                          o.value(QStringLiteral("new")).toString(),
                          o.value(QStringLiteral("all")).toBool()};
    }
    return edits;
}

// Tries edit j on the working text; keeps it only when it harms nothing.
void tryEdit(Working &w, const tp::Edit &edit, int j, int number, const ToolContext &c,
             const QString &chapterId, const tp::Obhvat &obhvat)
{
    QString error;
    int count = 0;
    QList<QString> notes;
    // A list of one edit keeps failures apart: an excerpt that isn't found costs only its own
    // edit.
    const QString changed = tp::applyEdits(w.text, {edit}, &error, &count, &notes);
    if (!error.isEmpty() || changed.isNull()) {
        w.refusals << renumbered(error, j);
        return;
    }
    const tp::Chapter parsed = tp::parseChapter(changed, number);
    // Compared with the count before the edit, not with zero: if the text has 2 errors, a result
    // with 2 or 1 passes and one with 3 is refused.
    if (parsed.errors() > w.errors) {
        w.refusals << QStringLiteral("Промяна %1 би дала грешка в синтаксиса — %2")
                          .arg(j)
                          .arg(tp::errorSummary(parsed.issues, 2));
        return;
    }
    // Scope and foreign content are judged on the difference this edit makes, from w.text to
    // changed, so the blame falls on the right edit number.
    const QString outside = tp::scopeViolation(c.scope, chapterId, w.text, changed);
    if (!outside.isEmpty()) {
        w.refusals << QStringLiteral("Промяна %1 — %2").arg(j).arg(outside);
        return;
    }
    const QStringList foreign = tp::noviChuzhdiRedove(w.text, changed, obhvat, kMaxForeign);
    if (!foreign.isEmpty()) {
        w.refusals << QStringLiteral("Промяна %1 оставя чуждо съдържание — %2")
                          .arg(j)
                          .arg(foreign.join(QStringLiteral(" | ")));
        w.foreign = true;
        return;
    }
    // The only place where the working text changes, reached after the checks have passed. The
    // error count must move with it: an edit that lowers it from 2 to 1 also lowers the limit for
    // the edits that follow.
    w.text = changed;
    w.errors = parsed.errors();
    w.replaced += count;
    for (const QString &note : notes)
        w.nearNotes << renumbered(note, j);
}

// Paths in order of first appearance, without duplicates, so an image used twice counts as lost
// only when both uses are gone.
QStringList imagePaths(const QString &text)
{
    // The path ends at the closing bracket and can't hold spaces: "![План](img/a.png)" gives
    // "img/a.png".
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)\\)"));
    QStringList out;
    for (auto it = image.globalMatch(text); it.hasNext();) {
        const QString path = it.next().captured(1);
        if (!out.contains(path))
            out << path;
    }
    return out;
}

// The first reason gets no bullet of its own; callers pass a heading that already ends in "- ".
QString refusalsText(const Working &w)
{
    QString out = w.refusals.join(QStringLiteral("\n- "));
    if (w.foreign)
        out += QLatin1Char('\n') + tp::chuzhdoPoyasnenie();
    return out;
}

// Returns an empty string when no image was lost, no edit matched nearly and none was refused, so
// the plain reply stays as the writer made it.
QString notesAfterWrite(const Working &w, const QStringList &removed)
{
    QString out;
    if (!removed.isEmpty())
        out += QStringLiteral("\nВНИМАНИЕ: промените махат %1: %2. Снимките на материала "
                              "остават под стъпката, която показват — върни реда „![надпис](път)“, "
                              "ако снимката не е от чужд обект (лого, печат, екран на чужда "
                              "програма); ако съзнателно отпада, остави на мястото ѝ „<!-- "
                              "неприложимо: снимка <път> — причина -->“.")
                   .arg(bgnum::counted(removed.size(), QStringLiteral("снимка"), QStringLiteral("снимки")), removed.mid(0, kMaxImages).join(QStringLiteral(", ")));
    if (!w.nearNotes.isEmpty())
        out += QStringLiteral("\nПриложени по близко място (откъсът не е дословен — следващия път "
                              "копирайте от главата):\n- ")
               + w.nearNotes.join(QStringLiteral("\n- "));
    if (!w.refusals.isEmpty())
        out += QStringLiteral("\nНЕ са приложени (повторете ги с точния текст от главата):\n- ")
               + refusalsText(w);
    return out;
}

} // namespace editchapter_detail

using namespace editchapter_detail;

QString EditChapterTool::name() const
{
    return QStringLiteral("edit_chapter");
}

QString EditChapterTool::sections() const
{
    return QStringLiteral("03");
}

QString EditChapterTool::description() const
{
    return QStringLiteral(
        "Редактира глава на ТП на място: всяка промяна заменя ТОЧЕН откъс от текста (old → new; "
        "прощават се разлики в интервалите и 1–2 букви в дума — числата точно, — ако мястото е "
        "едно, и отговорът казва коя дума се разминава); откъсът трябва да се среща веднъж (иначе "
        "по-дълъг откъс или all: true). Промените се прилагат поред; неточна промяна (или такава, "
        "която би развалила синтаксиса) се пропуска с причината и най-близкия ред, а другите се "
        "записват. Така се пренаписва ⟦ПРОВЕРИ⟧, сменя се {{tablica: ⟦ГРАФИК…⟧}} с {{tablica: "
        "etap-1.json}}, махат се чужди имена. Ред с ⟦ЧУЖДО: …⟧ се маха или пренаписва за "
        "поръчката — промяна, която оставя чуждото съдържание (или маха само маркера), не се "
        "записва. За триене — new: \"\". Не пиши главата наново.");
}

// An excerpt to look for can't be empty, but its replacement can, which is how text is deleted.
// Leaving out "all" reads as false in editsOf.
QJsonObject EditChapterTool::schema() const
{
    const auto type = [](const char *t) {
        return QJsonObject{{QStringLiteral("type"), QLatin1String(t)}};
    };
    QJsonObject old = type("string");
    old.insert(QStringLiteral("minLength"), 1);
    const QJsonObject item{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), QJsonObject{{QStringLiteral("old"), old},
                                                   {QStringLiteral("new"), type("string")},
                                                   {QStringLiteral("all"), type("boolean")}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("old"), QStringLiteral("new")}},
        {QStringLiteral("additionalProperties"), false}};
    const QJsonObject edits{{QStringLiteral("type"), QStringLiteral("array")},
                            {QStringLiteral("minItems"), 1},
                            {QStringLiteral("items"), item}};
    QJsonObject baseVersion = type("integer");
    baseVersion.insert(QStringLiteral("minimum"), 1);
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("chapter"), tp::chapterArgSchema()},
                         {QStringLiteral("edits"), edits},
                         {QStringLiteral("base_version"), baseVersion}}},
            {QStringLiteral("required"),
             QJsonArray{QStringLiteral("chapter"), QStringLiteral("edits")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString EditChapterTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    return tp::chapterDocKey(context, tp::chapterArg(input));
}

QString EditChapterTool::icon() const
{
    return QStringLiteral("edit");
}

// The singular word is used for exactly one edit; zero takes the plural.
QString EditChapterTool::title(const QJsonObject &input) const
{
    const qsizetype n = input.value(QStringLiteral("edits")).toArray().size();
    return QStringLiteral("Редактира %1 (%2 %3)")
        .arg(tp::chapterArg(input))
        .arg(n)
        .arg(n == 1 ? QStringLiteral("промяна") : QStringLiteral("промени"));
}

ToolResult EditChapterTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!tp::orderBound(context))
        return ToolResult::error(tp::notBoundText());
    const QString chapterId = tp::chapterArg(input);
    // A version of zero or less is treated as a chapter that doesn't exist, before its text is
    // read.
    if (chapterId.isEmpty() || context.store->version(context.orderId, chapterId) <= 0)
        return ToolResult::error(tp::noChapterText(input));
    const QList<tp::Edit> edits = editsOf(input);
    const int number = tp::parseNumberOf(chapterId);
    Working w;
    w.text = context.store->document(context.orderId, chapterId);
    w.errors = tp::parseChapter(w.text, number).errors();
    // Computed once and shared by the edits, since it depends on the order and not on the text.
    const tp::Obhvat obhvat = tp::obhvatNaPoruchkata(context.store, context.orderId);
    for (int j = 0; j < edits.size(); ++j)
        tryEdit(w, edits.at(j), j + 1, number, context, chapterId, obhvat);
    // Returns before the write, so the stored chapter keeps its text and version when no edit got
    // through.
    if (w.replaced == 0)
        return ToolResult::error(QStringLiteral("Нищо не е записано:\n- ") + refusalsText(w));
    const QStringList kept = imagePaths(w.text);
    QStringList removed;
    // Compares the final text with the stored one rather than edit by edit: an image that one edit
    // removes and a later one puts back is not reported. It has to run before the write, which
    // replaces the stored text.
    for (const QString &path : imagePaths(context.store->document(context.orderId, chapterId)))
        if (!kept.contains(path))
            removed << path;
    ToolResult result = tp::writeChapterChecked(
        context, chapterId, w.text, QStringLiteral("%1 замени").arg(w.replaced),
        tp::expectedVersion(input, context, chapterId),
        QStringLiteral("Заменени откъси: %1 от %2 промени.").arg(w.replaced).arg(edits.size()), 0,
        QString());
    // A failed write returns its own error alone; notes about applied edits would be untrue here.
    if (result.isError)
        return result;
    result.text += notesAfterWrite(w, removed);
    return result;
}
