/*
 * Puts the rule books behind two tools that are described by a JSON schema and run on a JSON
 * input: one lists, outlines or quotes a book, the other searches. Each run turns its input into
 * plain strings, resolves the book with pipsmr::findBook and leaves the work to the pipsmr
 * functions; the tools keep no state of their own. A search result names a book code and a unit
 * label, which the first tool takes as book and ref to return the text. Failures are returned as
 * ToolResult::error.
 */
#include "domains/akt/rulebooktools.h"

#include "domains/akt/rulebooks.h"
#include "domains/akt/rulesearch.h"

#include <QJsonDocument>

QString PipsmrTool::name() const
{
    return QStringLiteral("pipsmr");
}

QString PipsmrTool::description() const
{
    // The text tells the caller what run does with and without book and ref, and which reference
    // forms it may send, so it has to change together with pipsmr::excerpt.
    return QStringLiteral(
        "ПИПСМР — правилниците за изпълнение и приемане на строителните и монтажните работи (книгите К001–К020: "
        "земни, бетонови, стоманени, зидани, дървени конструкции, бояджийски, мазачески и облицовъчни работи, ВиК, "
        "електро, КИПиА, тръбопроводи, ОВК, комини, пещи, съобщения, хидромелиорации, хидротехника, външни ВиК "
        "мрежи). Текстът е разпознат от печатното издание (възможни грешки в числата) и е само за справки. Без "
        "book — списъкът на книгите; с book — съдържанието (раздели р1…, членове); с ref — откъс: „р5“, „чл. 12“, "
        "„чл. 12, ал. 2“, „таблица 3“.");
}

QJsonObject PipsmrTool::schema() const
{
    // Parsed on the first call and shared after that. Nothing is required, because an input
    // without book is the request for the list. A syntax error in the literal would give an empty
    // object without any message.
    static const QJsonObject kSchema = QJsonDocument::fromJson(R"json({
  "type": "object",
  "properties": {
    "book": {"type": "string", "description": "Книгата: „К001“ (или част от заглавието: „земни“)"},
    "ref": {"type": "string", "description": "„съдържание“, „р5“, „чл. 12“, „чл. 12, ал. 2“, „таблица 3“"}
  },
  "additionalProperties": false
})json").object();
    return kSchema;
}

QString PipsmrTool::icon() const
{
    return QStringLiteral("menu_book");
}

QString PipsmrTool::title(const QJsonObject &input) const
{
    const QString book = input.value(QStringLiteral("book")).toString();
    const QString ref = input.value(QStringLiteral("ref")).toString();
    // A ref without a book is left out of the title, just as run ignores it.
    if (book.isEmpty())
        return QStringLiteral("ПИПСМР — книгите");
    // The two-argument arg fills both places in one pass, so a "%2" typed in book is not taken for
    // a marker. „К008“ with „чл. 12“ gives „ПИПСМР К008 — чл. 12“.
    return QStringLiteral("ПИПСМР %1%2").arg(book, ref.isEmpty() ? QString() : QStringLiteral(" — ") + ref);
}

ToolResult PipsmrTool::run(const QJsonObject &input, const ToolContext &)
{
    // Tested before the name, so that an empty folder is reported as such and not as an unknown
    // book.
    if (pipsmr::books().isEmpty())
        return ToolResult::error(QStringLiteral("Книгите на ПИПСМР липсват в инсталацията."));
    // An absent value and one that is not a string both become empty here and lead to the list.
    const QString name = input.value(QStringLiteral("book")).toString().trimmed();
    ToolResult result;
    if (name.isEmpty()) {
        result.text = pipsmr::overview();
        result.detail = QStringLiteral("%1 книги").arg(pipsmr::books().size());
        return result;
    }
    // Points into the kept list of books, which setRoot drops, so it must not be stored beyond
    // this call.
    const pipsmr::Book *book = pipsmr::findBook(name);
    // The list goes with the message, so the caller can pick a valid code for the next call.
    if (!book)
        return ToolResult::error(QStringLiteral("Няма книга „%1“.\n%2").arg(name, pipsmr::overview()));
    // Failure is told by this message and not by an empty answer.
    QString error;
    const QString answer = pipsmr::excerpt(*book, input.value(QStringLiteral("ref")).toString(), &error);
    if (!error.isEmpty())
        return ToolResult::error(error);
    result.text = answer + QStringLiteral("\n[ПИПСМР — разпознат текст, само за справка; провери дали разпоредбата е в сила.]");
    // Taken from answer, before the closing note, so the detail is the first line of the excerpt,
    // at most 120 characters.
    result.detail = answer.section(u'\n', 0, 0).left(120);
    return result;
}

QString SearchPipsmrTool::name() const
{
    return QStringLiteral("search_pipsmr");
}

QString SearchPipsmrTool::description() const
{
    return QStringLiteral(
        "Търсене в ПИПСМР (всички книги или една — book): първо целият израз, после всички думи в един член. Без "
        "значение главни/малки и латински/кирилски букви с еднакъв вид („cm“ = „см“). Пиши корена на думата "
        "(„мазилк“, „уплътн“). Връща книгата, члена (или раздела рN), заглавието и реда — после прочети члена с "
        "pipsmr.");
}

QJsonObject SearchPipsmrTool::schema() const
{
    static const QJsonObject kSchema = QJsonDocument::fromJson(R"json({
  "type": "object",
  "properties": {
    "query": {"type": "string"},
    "book": {"type": "string", "description": "Само в тази книга („К008“)"},
    "max": {"type": "integer", "minimum": 1, "maximum": 60}
  },
  "required": ["query"],
  "additionalProperties": false
})json").object();
    return kSchema;
}

QString SearchPipsmrTool::icon() const
{
    return QStringLiteral("menu_book");
}

QString SearchPipsmrTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Търси в ПИПСМР: „%1“").arg(input.value(QStringLiteral("query")).toString());
}

ToolResult SearchPipsmrTool::run(const QJsonObject &input, const ToolContext &)
{
    const QString name = input.value(QStringLiteral("book")).toString().trimmed();
    QString code;
    if (!name.isEmpty()) {
        const pipsmr::Book *book = pipsmr::findBook(name);
        // An unknown name must stop here: an empty code would make search go through all the
        // books.
        if (!book)
            return ToolResult::error(QStringLiteral("Няма книга „%1“.").arg(name));
        // search compares codes exactly, so a part of a title such as „земни“ has to become the
        // book's code first.
        code = book->code;
    }
    int total = 0;
    // total counts the hits before the cut at max (20 when absent): 45 found give 20 hits and the
    // head line „45 места (първите 20):“.
    const QList<pipsmr::Hit> hits = pipsmr::search(input.value(QStringLiteral("query")).toString(), code,
                                                   input.value(QStringLiteral("max")).toInt(20), &total);
    ToolResult result;
    if (hits.isEmpty()) {
        result.text = QStringLiteral("Няма намерено. Опитай с корена на думата, с по-малко думи или в друга книга "
                                     "(pipsmr без book дава списъка).");
        result.detail = QStringLiteral("няма");
        return result;
    }
    QStringList lines{QStringLiteral("%1 места%2:")
                          .arg(total)
                          .arg(hits.size() < total ? QStringLiteral(" (първите %1)").arg(hits.size()) : QString())};
    for (const pipsmr::Hit &h : hits)
        lines << QStringLiteral("— %1, %2 (%3): %4").arg(h.book, h.label, h.title.left(80), h.line);
    result.text = lines.join(u'\n');
    result.detail = QStringLiteral("%1 места").arg(total);
    return result;
}
