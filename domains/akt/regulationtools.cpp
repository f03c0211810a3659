/*
 * Turns JSON input into answers from the text of the ordinance, either an excerpt for a reference
 * or a list of matching lines. Both run methods take the same path: pick() finds a readable
 * ordinance, the naredbi functions parse and search, and the outcome goes into a ToolResult with
 * the full answer in text and a short line in detail. Nothing is kept between calls apart from the
 * schemas, which are parsed once.
 */
#include "domains/akt/regulationtools.h"

#include "domains/akt/regulationtext.h"

#include <QJsonDocument>

namespace {

const QString kMissing = QStringLiteral("Текстът на наредбата липсва в инсталацията.");

// A missing act reads as an empty string, which findRegulation() resolves to the first entry. An
// unknown id and an empty text both give null, so run() can dereference the result after one
// check.
const naredbi::Regulation *pick(const QJsonObject &input)
{
    const naredbi::Regulation *r = naredbi::findRegulation(input.value(QStringLiteral("act")).toString());
    return r && !r->text().isEmpty() ? r : nullptr;
}

} // namespace

QString RegulationTool::name() const
{
    return QStringLiteral("regulation");
}

QString RegulationTool::description() const
{
    return QStringLiteral(
        "Дословният текст на Наредба № 3 от 31.07.2003 г. за съставяне на актове и протоколи по време на "
        "строителството (консолидиран, последно изменение ДВ, бр. 56 от 2017 г.; вграден в програмата). ref: "
        "„съдържание“ — главите, членовете и приложенията; „чл. 7“, „чл. 7, ал. 3“, „чл. 7, ал. 3, т. 12“, "
        "„чл. 7, ал. 3, т. 2, б. в“; „§ 1“; „ДР“, „ЗР“; „приложение 12“ (= образец 12). Отговаряй по този текст "
        "и цитирай позоваването — не по памет.");
}

QJsonObject RegulationTool::schema() const
{
    // The raw string needs its json delimiter because a description ends in a closing parenthesis
    // followed by a quote, which would terminate a plain one. Malformed JSON would raise no error
    // here, it would yield an empty object.
    static const QJsonObject kSchema = QJsonDocument::fromJson(R"json({
  "type": "object",
  "properties": {
    "act": {"type": "string", "enum": ["n3"],
            "description": "Нормативният акт: n3 — Наредба № 3 от 2003 г. (по подразбиране)"},
    "ref": {"type": "string", "description": "Позоваването или „съдържание“"}
  },
  "required": ["ref"],
  "additionalProperties": false
})json").object();
    return kSchema;
}

QString RegulationTool::icon() const
{
    return QStringLiteral("menu_book");
}

QString RegulationTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Наредба № 3 — %1").arg(input.value(QStringLiteral("ref")).toString());
}

ToolResult RegulationTool::run(const QJsonObject &input, const ToolContext &)
{
    const naredbi::Regulation *r = pick(input);
    if (!r)
        return ToolResult::error(kMissing);
    QString error;
    const QString answer = naredbi::excerpt(*r, input.value(QStringLiteral("ref")).toString(), &error);
    // The message decides between failure and success; the answer itself is not tested for being
    // empty.
    if (!error.isEmpty())
        return ToolResult::error(error);
    ToolResult result;
    result.text = answer;
    result.detail = answer.section(u'\n', 0, 0).left(120);
    return result;
}

QString SearchRegulationTool::name() const
{
    return QStringLiteral("search_regulation");
}

QString SearchRegulationTool::description() const
{
    return QStringLiteral(
        "Търсене в текста на Наредба № 3 (без значение главни/малки): първо целият израз, после всички думи в "
        "един абзац. Връща позоваването (чл., ал., т. / приложение) и абзаца — после прочети целия член с "
        "regulation.");
}

QJsonObject SearchRegulationTool::schema() const
{
    static const QJsonObject kSchema = QJsonDocument::fromJson(R"json({
  "type": "object",
  "properties": {
    "act": {"type": "string", "enum": ["n3"],
            "description": "Нормативният акт: n3 — Наредба № 3 от 2003 г. (по подразбиране)"},
    "query": {"type": "string", "description": "Думи или израз („скрити работи“, „заповедна книга заверява“)"},
    "max": {"type": "integer", "minimum": 1, "maximum": 60}
  },
  "required": ["query"],
  "additionalProperties": false
})json").object();
    return kSchema;
}

QString SearchRegulationTool::icon() const
{
    return QStringLiteral("menu_book");
}

QString SearchRegulationTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Търси в Наредба № 3: „%1“").arg(input.value(QStringLiteral("query")).toString());
}

ToolResult SearchRegulationTool::run(const QJsonObject &input, const ToolContext &)
{
    const naredbi::Regulation *r = pick(input);
    if (!r)
        return ToolResult::error(kMissing);
    int total = 0;
    // A max that is absent or not a whole number becomes 20.
    const QList<naredbi::Hit> hits = naredbi::search(*r, input.value(QStringLiteral("query")).toString(),
                                                     input.value(QStringLiteral("max")).toInt(20), &total);
    ToolResult result;
    // Finding nothing is a normal result that carries advice on rewording, not an error.
    if (hits.isEmpty()) {
        result.text = QStringLiteral("Няма намерено. Опитай с други думи (корен на думата: „закрива“, „репер“) или "
                                     "виж „съдържание“.");
        result.detail = QStringLiteral("няма");
        return result;
    }
    // With 45 matches and 20 of them returned this reads „45 места (първите 20):“; when all are
    // returned the bracket is left out.
    QStringList lines{QStringLiteral("%1 места%2:")
                          .arg(total)
                          .arg(hits.size() < total ? QStringLiteral(" (първите %1)").arg(hits.size()) : QString())};
    // Both values go into one arg() call, so a percent sign with a digit inside the label or text
    // is not taken for a placeholder.
    for (const naredbi::Hit &h : hits)
        lines << QStringLiteral("— %1: %2").arg(h.label, h.text);
    result.text = lines.join(u'\n');
    result.detail = QStringLiteral("%1 места").arg(total);
    return result;
}
