/*
 * Moves one section of a chapter to a new place relative to another section and saves the chapter
 * as a new text. The work happens in run, which turns the call's JSON into a chapter id, two
 * section numbers and a position, lets tp::moveSection build the new text in memory, and passes
 * that to tp::writeChapterChecked. The chapter is written only after the move itself has
 * succeeded. The reply ends with the new outline, because section numbers used before the move may
 * no longer fit.
 */
#include "domains/tp/writing/chapterframe.h"
#include "domains/tp/writing/chaptertools.h"
#include "domains/tp/writing/chapterwrite.h"
#include "domains/tp/chapters/sectionops.h"
#include "orders/orderstore.h"

#include <QJsonArray>

namespace movesection_detail {

// A missing key or a value that is not a string gives an empty string, so callers need no separate
// presence test.
QString arg(const QJsonObject &input, const char *key)
{
    return input.value(QLatin1String(key)).toString();
}

// Only the two exact words select Before and Inside; "след", an empty string and anything else
// fall through to After.
tp::MoveWhere whereOf(const QString &where)
{
    if (where == QStringLiteral("преди"))
        return tp::MoveWhere::Before;
    if (where == QStringLiteral("вътре"))
        return tp::MoveWhere::Inside;
    return tp::MoveWhere::After;
}

} // namespace movesection_detail

using namespace movesection_detail;

QString MoveSectionTool::name() const
{
    return QStringLiteral("move_section");
}

QString MoveSectionTool::sections() const
{
    return QStringLiteral("03");
}

QString MoveSectionTool::description() const
{
    return QStringLiteral(
        "Мести цял раздел (заглавието, съдържанието и подразделите) в главата на ТП — там, където "
        "изискването назовава темата: where преди / след раздела target (на неговото ниво) или "
        "вътре (последен подраздел). Нивата се наместват. Номерата на разделите се сменят — "
        "прочетете главата отново преди следващата промяна.");
}

QJsonObject MoveSectionTool::schema() const
{
    const auto str = [](const QString &description) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("description"), description}};
    };
    const QJsonObject where{
        {QStringLiteral("type"), QStringLiteral("string")},
        {QStringLiteral("enum"),
         QJsonArray{QStringLiteral("преди"), QStringLiteral("след"), QStringLiteral("вътре")}}};
    // The minimum of 1 matches run, which takes a stored version of 0 or less to mean that the
    // chapter does not exist.
    const QJsonObject baseVersion{{QStringLiteral("type"), QStringLiteral("integer")},
                                  {QStringLiteral("minimum"), 1}};
    // base_version is left out of the required list, so a call may omit it; run hands the whole
    // input to tp::expectedVersion to settle the version.
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{
                 {QStringLiteral("chapter"), tp::chapterArgSchema()},
                 {QStringLiteral("section"), str(QStringLiteral("Разделът, който се мести (напр. 3.4)"))},
                 {QStringLiteral("target"), str(QStringLiteral("Разделът, спрямо който се мести"))},
                 {QStringLiteral("where"), where},
                 {QStringLiteral("base_version"), baseVersion}}},
            {QStringLiteral("required"),
             QJsonArray{QStringLiteral("chapter"), QStringLiteral("section"),
                        QStringLiteral("target"), QStringLiteral("where")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString MoveSectionTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // Resolves the chapter with the same tp::chapterArg as run, so the key names the document that
    // run will write.
    return tp::chapterDocKey(context, tp::chapterArg(input));
}

QString MoveSectionTool::icon() const
{
    return QStringLiteral("swap_vert");
}

QString MoveSectionTool::title(const QJsonObject &input) const
{
    // The three values go into one arg call, which substitutes them in a single pass, so a "%1"
    // inside the input stays literal. Section 3.4, "след" and 3.2 give "Мести раздел 3.4 след
    // 3.2".
    return QStringLiteral("Мести раздел %1 %2 %3")
        .arg(arg(input, "section"), arg(input, "where"), arg(input, "target"));
}

ToolResult MoveSectionTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!tp::orderBound(context))
        return ToolResult::error(tp::notBoundText());
    const QString chapterId = tp::chapterArg(input);
    // The empty id is tested first, so the store is asked only about a chapter that was resolved.
    // The message quotes the raw argument, since chapterId may be empty here.
    if (chapterId.isEmpty() || context.store->version(context.orderId, chapterId) <= 0)
        return ToolResult::error(QStringLiteral("Няма глава „%1“.").arg(arg(input, "chapter")));
    const int number = tp::parseNumberOf(chapterId);
    QString error;
    const QString text = tp::moveSection(context.store->document(context.orderId, chapterId), number,
                                         arg(input, "section"), arg(input, "target"),
                                         whereOf(arg(input, "where")), &error);
    // The error string, not the returned text, decides whether the move failed; leaving here keeps
    // the stored chapter untouched.
    if (!error.isEmpty())
        return ToolResult::error(error);
    ToolResult result = tp::writeChapterChecked(
        context, chapterId, text,
        QStringLiteral("раздел %1 %2 %3")
            .arg(arg(input, "section"), arg(input, "where"), arg(input, "target")),
        tp::expectedVersion(input, context, chapterId), QStringLiteral("Разделът е преместен."), 0,
        QString());
    if (result.isError)
        return result;
    // The outline is built from the same text that was handed to the write, so it shows the
    // numbering to use in the next call.
    result.text += QStringLiteral("\nНовото съдържание:\n") + tp::outlineLines(text, number);
    return result;
}
