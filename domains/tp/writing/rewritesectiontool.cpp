/*
 * Replaces the body of one chapter section, or the text before the first heading, with a retold
 * version and saves the chapter. run gathers the chapter and arguments in a Body, locateIntro or
 * locateSection sets its line range, and the later helpers work from that range. The old and new
 * body are compared first, then the whole new chapter is checked, and zapishiGlava is called only
 * when neither step refuses. Helpers report a refusal as a non-empty text, so an empty string
 * means go on. Findings that do not block are added to the answer after saving.
 */
#include "domains/tp/writing/rewritesectiontool.h"
#include "core/bgcount.h"

#include "domains/tp/writing/chapterframe.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/writing/chapterwrite.h"
#include "domains/tp/checks/foreigncontent.h"
#include "domains/tp/checks/scope.h"
#include "domains/tp/chapters/rewritecheck.h"
#include "domains/tp/checks/stylesources.h"
#include "orders/orderstore.h"

#include <QJsonArray>

namespace tp_rewritesection_detail {

constexpr int kMostTextChars = 200000;
// In percent: a share of 30 passes, 29 is refused.
constexpr int kLeastWordShare = 30;
constexpr int kForeignLines = 4;
constexpr int kSyntaxErrors = 3;

// The piece of the chapter that the new text replaces.
struct Body
{
    QString chapterId;
    // Old and new text are parsed with the same number, so chapterRefusal can compare their error
    // counts.
    int number = 1;   // the chapter number every parse is given
    QString current;  // the chapter's current text
    tp::Chapter parsed;
    QStringList lines;
    QString section;  // trimmed, trailing points removed; empty before the first heading
    QString heading;  // the section's heading line, trimmed
    bool podrazdeli = false;
    // first and last count from 1 and both belong to the body; the start values 1 and 0 stand for
    // an empty range.
    int first = 1;    // j: first body line
    int last = 0;     // n: last body line
    int level = 0;
    QString label;
};

QString sectionArg(const QJsonObject &input)
{
    QString s = input.value(QStringLiteral("section")).toString().trimmed();
    while (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// The hint about subsections appears only without podrazdeli, as with it they were already part of
// the range.
QString emptyBodyText(const Body &b)
{
    return QStringLiteral("Под заглавието на %1 няма текст за пренаписване%2.")
        .arg(b.label, b.podrazdeli ? QString()
                                   : QStringLiteral(" (текстът е в подразделите му — пренапиши "
                                                    "тях или подай podrazdeli: true)"));
}

// The last line of the section headed at `line`: up to its first subsection,
// or with `whole` up to the next heading of its level or higher.
int sectionEnd(const Body &b, int line, int level, bool whole)
{
    for (const tp::OutlineEntry &e : b.parsed.outline)
        if (e.line > line && (!whole || e.level <= level))
            return e.line - 1;
    return int(b.lines.size());
}

// Finds the section's body; a refusal text when there is none.
QString locateSection(Body &b)
{
    const tp::Section *s = b.parsed.section(b.section);
    if (!s || s->level == 0)
        return QStringLiteral("В „%1“ няма раздел %2 — номерата са в съдържанието на главата "
                              "(read_document).")
            .arg(b.chapterId, b.section);
    b.label = QStringLiteral("раздел %1 „%2“").arg(b.section, s->title.left(70));
    b.heading = b.lines.value(s->line - 1).trimmed();
    b.last = sectionEnd(b, s->line, s->level, b.podrazdeli);
    // A subsection directly on the next line leaves nothing to replace: with the heading at 10 and
    // the subsection at 11, last is 10.
    if (b.last <= s->line)
        return emptyBodyText(b);
    b.first = s->line + 1;
    b.level = s->level;
    return QString();
}

// The text before the first heading; a refusal text when there is none.
QString locateIntro(Body &b)
{
    b.label = QStringLiteral("текстът преди първото заглавие");
    if (b.podrazdeli)
        return QStringLiteral(
            "podrazdeli иска номер на раздел — цяла глава не се пренаписва наведнъж.");
    b.last = b.parsed.outline.isEmpty() ? int(b.lines.size())
                                        : b.parsed.outline.first().line - 1;
    if (b.last <= 0)
        return emptyBodyText(b);
    b.first = 1;
    b.level = 0;
    return QString();
}

// The new text without trailing blanks and leading line breaks, and without
// the section's own heading line when the model repeated it.
QString cleanNewText(const QString &given, const Body &b)
{
    QString text = given;
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    // Leaves leading blanks alone, since indentation of the first line can matter in Markdown.
    const auto dropLeadingBreaks = [&text] {
        while (text.startsWith(QLatin1Char('\n')))
            text.remove(0, 1);
    };
    dropLeadingBreaks();
    // Without a section, heading is empty and would match a first line made of blanks, hence the
    // first test. Apart from outer blanks the line must equal the heading; a reworded one stays in
    // the text and goes on to the checks.
    if (!b.section.isEmpty() && text.section(QLatin1Char('\n'), 0, 0).trimmed() == b.heading) {
        const qsizetype br = text.indexOf(QLatin1Char('\n'));
        // No line break means the heading was all there was; run refuses the empty result.
        text = br < 0 ? QString() : text.mid(br + 1);
        dropLeadingBreaks();
    }
    return text;
}

// Adds the word-share objection to the other errors before refusing, so one answer lists them
// together. warnings must not be null and is filled even when the text is refused.
QString checkRefusal(const Body &b, const QString &oldText, const QString &newText,
                     QStringList *warnings)
{
    tp::RewriteFindings f = tp::proveriPrenapisvane(oldText, newText, b.podrazdeli, b.level);
    const int share = tp::obshtiDumi(oldText, newText);
    if (share < kLeastWordShare)
        f.errors << QStringLiteral("новият текст не е пренаписване на стария: само %1 % от "
                                   "значещите му думи (термини, машини, материали) са в новия — "
                                   "пренаписва се същото съдържание в стила на ТП, не се пише "
                                   "друг текст")
                        .arg(share);
    *warnings = f.warnings;
    if (f.errors.isEmpty())
        return QString();
    return QStringLiteral("Пренаписването на %1 не е записано:\n- %2\nПодай текста наново с "
                          "поправеното; старият текст е в главата (read_document с section).")
        .arg(b.label, f.errors.join(QStringLiteral("\n- ")));
}

QString newChapterText(const Body &b, const QString &newText)
{
    QStringList out = b.lines.mid(0, b.first - 1);
    // Blank lines around the old body were part of it and are gone, so one is put back after the
    // heading, unless the kept line is already blank or nothing comes before.
    if (!out.isEmpty() && !out.last().trimmed().isEmpty())
        out << QString();
    out << newText.split(QLatin1Char('\n'));
    // Used as an index from 0, last points at the first line after the body. That line gets a
    // blank one before it; at the end of the chapter none is added.
    if (b.last < b.lines.size() && !b.lines.at(b.last).trimmed().isEmpty())
        out << QString();
    out << b.lines.mid(b.last);
    return out.join(QLatin1Char('\n'));
}

// Syntax and foreign content of the new chapter; a refusal text or empty.
QString chapterRefusal(const ToolContext &c, const Body &b, const QString &text)
{
    const tp::Chapter parsed = tp::parseChapter(text, b.number);
    // Only an increase refuses: a chapter that already had two errors may be saved with two, but
    // not with three, so old errors do not block a rewrite.
    if (parsed.errors() > b.parsed.errors())
        return QStringLiteral("Пренаписването не е записано — дава грешка в синтаксиса: %1")
            .arg(tp::errorSummary(parsed.issues, kSyntaxErrors));
    const QStringList foreign =
        tp::noviChuzhdiRedove(b.current, text, tp::obhvatNaPoruchkata(c.store, c.orderId),
                              kForeignLines);
    if (!foreign.isEmpty())
        return QStringLiteral("Пренаписването не е записано — оставя чуждо съдържание: %1\n%2")
            .arg(foreign.join(QStringLiteral(" | ")), tp::chuzhdoPoyasnenie());
    return QString();
}

// The style blocks of the rewritten lines that are still mostly verbatim.
QString partlyRetold(const ToolContext &c, const Body &b, const QString &text,
                     const QString &newText)
{
    const QSet<unsigned long> hashes = tp::iztochnikIzrechenia(c.store, c.orderId);
    if (hashes.isEmpty())
        return QString();
    const int lastLine = b.first + int(newText.count(QLatin1Char('\n')));
    QString out;
    // text is the whole new chapter, so its blocks can be compared with chapter line numbers. A
    // block is reported when the two ranges overlap, even if it starts above or ends below the
    // rewritten lines.
    for (const tp::StilBlok &block : tp::zaStil(tp::stilBlokove(text, b.number, hashes), 50, 400))
        if (block.otRed <= lastLine && block.doRed >= b.first)
            out += QStringLiteral("\nОще е намерен текст: %1 — пренаписан е само отчасти.")
                       .arg(tp::zaStilRed(block));
    return out;
}

QString argText(const QJsonObject &input, const char *key)
{
    return input.value(QLatin1String(key)).toString();
}

} // namespace tp_rewritesection_detail

using namespace tp_rewritesection_detail;

QString RewriteSectionTool::name() const
{
    return QStringLiteral("rewrite_section");
}

QString RewriteSectionTool::sections() const
{
    return QStringLiteral("03");
}

QString RewriteSectionTool::description() const
{
    return QStringLiteral(
        "Преразказва раздел на глава в стила на ТП (stil.md) — със сверените факти; и "
        "при вариант А, и при вариант Б. Прави се веднага след пренасянето на раздела от "
        "базата или основата — преди следващото пренасяне. Вместо много дребни редакции: "
        "прочиташ раздела един път (read_document с section), сверяваш маркираното с "
        "документите на поръчката и подаваш целия текст наново. section — номерът на "
        "раздела (3.2.1; празно — текстът преди първото заглавие на главата); text — "
        "новият текст ПОД заглавието (без самото заглавие), до първия подраздел; с "
        "podrazdeli: true — целият раздел с подразделите му (заглавията им остават дума "
        "по дума). „Плосък“ копиран материал може да се подреди в подраздели: нови "
        "заглавия се приемат, ако са от по-ниско ниво от това на раздела (в раздел „##“ "
        "— „###“ и надолу). Преразказва се изречение по изречение, със същия тон в целия "
        "документ — не се съкращава и не се обобщава: всяка стъпка, изискване и "
        "подробност остава. Програмата не приема текста, ако липсват: заглавие, снимка "
        "или схема („![…](…)“), редове на таблица, генериран ред („{{…}}“, „:::“), знак "
        "за произход („<!-- от базата… -->“), повече от 10 % от числата, които не са "
        "били за сверка, или обемът е под половината; ако остава чуждо съдържание. "
        "Текст, който трябва да остане дословно (цитат от договора или нормативен акт, "
        "декларация от образеца), не се пренаписва — отбележи „<!-- стил: оставен — "
        "причина -->“ в началото на раздела.");
}

QJsonObject RewriteSectionTool::schema() const
{
    const auto typed = [](const char *type, const QString &description) {
        return QJsonObject{{QStringLiteral("type"), QLatin1String(type)},
                           {QStringLiteral("description"), description}};
    };
    QJsonObject text = typed("string", QStringLiteral("Новият текст под заглавието, във видимия "
                                                      "синтаксис на главата"));
    // Set before text goes into properties, which stores a copy. A text of blanks alone still
    // meets this minimum and is refused in run.
    text.insert(QStringLiteral("minLength"), 1);
    const QJsonObject properties{
        {QStringLiteral("chapter"),
         typed("string", QStringLiteral("Главата: tp/glava-03 (или номерът ѝ)"))},
        {QStringLiteral("section"),
         typed("string", QStringLiteral("Номерът на раздела (3.2.1); празно — текстът преди "
                                        "първото заглавие"))},
        {QStringLiteral("podrazdeli"),
         typed("boolean", QStringLiteral("Целият раздел с подразделите му (иначе само текстът под "
                                         "заглавието)"))},
        {QStringLiteral("text"), text}};
    // section and podrazdeli may be left out: that selects the text before the first heading, or a
    // section without its subsections.
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("chapter"), QStringLiteral("text")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString RewriteSectionTool::writesDocument(const QJsonObject &input,
                                           const ToolContext &context) const
{
    // Reads the chapter through the same chapterArg as run, so both interpret the argument alike.
    return tp::chapterDocKey(context, tp::chapterArg(input));
}

QString RewriteSectionTool::icon() const
{
    return QStringLiteral("edit_note");
}

QString RewriteSectionTool::title(const QJsonObject &input) const
{
    const QString section = argText(input, "section").trimmed();
    return QStringLiteral("Пренаписва %1%2 в стила на ТП")
        .arg(tp::chapterArg(input),
             section.isEmpty() ? QString() : QStringLiteral(" › ") + section);
}

ToolResult RewriteSectionTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!tp::orderBound(context))
        return ToolResult::error(tp::notBoundText());
    Body b;
    b.chapterId = tp::chapterArg(input);
    // Rewriting needs a stored chapter; a version of 0 or less is answered as a missing chapter.
    if (b.chapterId.isEmpty() || context.store->version(context.orderId, b.chapterId) <= 0)
        return ToolResult::error(tp::noChapterText(input));
    const QString given = argText(input, "text");
    if (given.size() > kMostTextChars)
        return ToolResult::error(
            QStringLiteral("Текстът е %1 знака — подай раздела на части.").arg(given.size()));
    b.number = tp::parseNumberOf(b.chapterId);
    b.current = context.store->document(context.orderId, b.chapterId);
    b.parsed = tp::parseChapter(b.current, b.number);
    b.section = sectionArg(input);
    b.podrazdeli = input.value(QStringLiteral("podrazdeli")).toBool();
    // Split from the same text that was parsed, so the outline's line numbers fit these lines. The
    // locate helpers need section, podrazdeli, parsed and lines to be set by now.
    b.lines = b.current.split(QLatin1Char('\n'));
    const QString located = b.section.isEmpty() ? locateIntro(b) : locateSection(b);
    if (!located.isEmpty())
        return ToolResult::error(located);
    // Turns the inclusive range counted from 1 into an index and a length: 6 to 9 becomes mid(5,
    // 4).
    const QString oldText = b.lines.mid(b.first - 1, b.last - b.first + 1).join(QLatin1Char('\n'));
    const QString newText = cleanNewText(given, b);
    if (newText.trimmed().isEmpty())
        return ToolResult::error(QStringLiteral(
            "Текстът е празен — раздел се маха с edit_chapter, не с пренаписване."));
    QStringList warnings;
    QString refused = checkRefusal(b, oldText, newText, &warnings);
    const QString text = newChapterText(b, newText);
    // The chapter-wide checks run only when the comparison passed, so an answer carries the
    // objections of one step.
    if (refused.isEmpty())
        refused = chapterRefusal(context, b, text);
    if (!refused.isEmpty())
        return ToolResult::error(refused);
    // Saving comes after both checks, so a refused text leaves the stored chapter as it was.
    ToolResult result = tp::zapishiGlava(
        context, b.chapterId, text,
        b.section.isEmpty() ? QStringLiteral("увод") : QStringLiteral("пренаписан ") + b.section,
        QStringLiteral("Пренаписан е %1 (%2 → %3).")
            .arg(b.label, QString::number(oldText.size()), bgnum::counted(newText.size(), QStringLiteral("знак"), QStringLiteral("знака"))));
    // After a failed save the notes below would describe text that is not in the chapter.
    if (result.isError)
        return result;
    // These findings did not block the save; they are passed on for a later look.
    if (!warnings.isEmpty())
        result.text += QStringLiteral("\nЗа преглед след пренаписването:\n- ")
                       + warnings.join(QStringLiteral("\n- "));
    result.text += partlyRetold(context, b, text, newText);
    return result;
}
