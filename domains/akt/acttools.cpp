/*
 * Offers the acts of an order to the chat agent as tools that pass the work to the akt functions
 * and keep the results in the order's store. The usual path is set_site_data, then act_forms for a
 * skeleton filled from that data, then write_act with the completed text, then check_acts over the
 * whole order. Each run method first looks up its inputs and returns an error before anything is
 * written. The tools hold no state of their own: what one writes, the next reads back from the
 * store through the context. act_forms also works without an order, while the others refuse.
 */
#include "domains/akt/acttools.h"

#include "domains/akt/blocks.h"
#include "domains/akt/categories.h"
#include "domains/akt/crosscheck.h"
#include "domains/akt/documents.h"
#include "domains/akt/forms.h"
#include "domains/akt/identity.h"
#include "domains/akt/regulationtext.h"
#include "domains/akt/sitedata.h"
#include "domains/akt/skeleton.h"
#include "domains/akt/validation.h"
#include "orders/orderstore.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace {

// Used both by writesDocument and by run of SetSiteDataTool, so the document announced is the one
// that gets written.
const QString kSiteDoc = QStringLiteral("akt-danni");
const QString kNoOrder = QStringLiteral("Чатът не е към поръчка.");
// Ends with the first list dash. The messages are joined with "\n- ", which puts each of them on
// its own list line.
const QString kNothingWritten = QStringLiteral("Нищо не е записано:\n- ");

// The order of the tests matters: the store pointer is checked before it is used. After a true
// result the run methods use context.store without testing it again.
bool hasOrder(const ToolContext &context)
{
    return context.store && !context.orderId.isEmpty() && context.store->hasOrder(context.orderId);
}

QString findingLine(const akt::Finding &f)
{
    return (f.error ? QStringLiteral("ГРЕШКА: ") : QStringLiteral("ВНИМАНИЕ: ")) + f.message;
}

QJsonObject parseSchema(const char *json)
{
    // A mistake in the JSON literal does not fail here, it yields an empty object. After editing a
    // schema below, check that it still parses.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The act the text of a write_act call names: its form (null when none) and
// its number, the next free one for 0 or less when the order is at hand.
struct NamedAct
{
    const akt::Form *form = nullptr;
    int number = 0;
};

// Parses without collecting messages, because run parses the same text again and reports them. A
// null context, as title passes it, leaves the number as written, so no store is needed for a
// caption.
NamedAct namedAct(const QJsonObject &input, const ToolContext *context)
{
    const akt::Act act = akt::parseAct(input.value(QStringLiteral("text")).toString(), nullptr);
    NamedAct named{akt::findForm(act.form), act.number};
    if (named.form && named.number <= 0 && context && context->store)
        named.number = akt::nextNumber(context->store, context->orderId, named.form->id);
    return named;
}

// Every field name of the catalogue's forms, without section prefixes.
QSet<QString> formFieldNames()
{
    QSet<QString> names;
    for (const akt::Form &form : akt::forms())
        for (const akt::FormField &field : form.fields)
            names.insert(field.name);
    return names;
}

// The ordinance's own words on who draws the form up: the point of
// Art. 7(3) that the form's basis names, without the excerpt's heading lines.
QString drawnUpBy(const akt::Form &form)
{
    // The first point named in the basis is taken: "т. 5" gives "5", which becomes the reference
    // "чл. 7, ал. 3, т. 5" below. A basis without a point gives an empty result, and the guide
    // then shows its heading with nothing under it.
    static const QRegularExpression point(QStringLiteral("т\\.\\s*(\\d+)"));
    const QRegularExpressionMatch m = point.match(form.basis);
    if (!m.hasMatch())
        return QString();
    const naredbi::Regulation *regulation = naredbi::findRegulation(QString());
    if (!regulation)
        return QString();
    QStringList lines =
        naredbi::excerpt(*regulation, QStringLiteral("чл. 7, ал. 3, т. ") + m.captured(1)).split(u'\n');
    // Removes heading lines from the top until the first line of another kind. Later lines that
    // begin the same way are part of the quoted text and stay.
    while (!lines.isEmpty()
           && (lines.first().startsWith(QStringLiteral("Наредба")) || lines.first().startsWith(QStringLiteral("[въведение]"))))
        lines.removeFirst();
    return lines.join(u'\n');
}

} // namespace

// ---- act_forms ----

QString ActFormsTool::name() const
{
    return QStringLiteral("act_forms");
}

QString ActFormsTool::description() const
{
    return QStringLiteral(
        "Образците на актовете и протоколите по Наредба № 3. Без form — списъкът (кой образец за какво е, по коя "
        "точка на чл. 7, ал. 3) и задължителните по категорията (чл. 2, ал. 2). С form — кой го съставя (дословно "
        "от чл. 7, ал. 3), полетата с поясненията и мястото им в образеца, таблиците, скиците и готов скелет на "
        "акта за write_act с попълнените от „Строеж и участници“ полета и следващия свободен номер.");
}

QJsonObject ActFormsTool::schema() const
{
    // Static, so the literal is parsed at the first call and the same object is returned
    // afterwards. The other schemas below do the same.
    static const QJsonObject kSchema = parseSchema(R"json({
  "type": "object",
  "properties": {
    "form": {"type": "string", "description": "Образецът: „12“, „2а“, „15“"},
    "date": {"type": "string", "description": "Датата на акта за скелета (дд.мм.гггг)"}
  },
  "additionalProperties": false
})json");
    return kSchema;
}

QString ActFormsTool::icon() const
{
    return QStringLiteral("assignment");
}

QString ActFormsTool::title(const QJsonObject &input) const
{
    const QString form = input.value(QStringLiteral("form")).toString();
    return form.isEmpty() ? QStringLiteral("Образците по Наредба № 3") : QStringLiteral("Образец %1").arg(form);
}

// Has two answers: the list of forms when no form is given, and otherwise the guide to one form.
// An order adds to both, with the titles of its acts in the list and with a filled skeleton in the
// guide. Without an order these parts are left out and the call still succeeds.
ToolResult ActFormsTool::run(const QJsonObject &input, const ToolContext &context)
{
    const QString formText = input.value(QStringLiteral("form")).toString().trimmed();
    const bool withOrder = hasOrder(context);
    ToolResult result;
    QStringList lines;

    if (formText.isEmpty()) {
        lines << QStringLiteral("Образците по Наредба № 3 (приложенията към чл. 7, ал. 3):");
        for (const akt::Form &form : akt::forms())
            lines << QStringLiteral("— обр. %1 — %2 (%3)").arg(form.id, form.name, form.basis);
        lines << QString();
        // The mandatory forms are the same within a group of categories, so one category stands
        // for each group: 1 for I–III, 4 for IV–V and 6 for VI.
        lines << QStringLiteral("Задължителни (чл. 2, ал. 2): I–III категория — %1; IV–V — %2; VI — %3 (чл. 2, ал. 4: за "
                                "VI категория други не се съставят). Останалите — при необходимост (чл. 2, ал. 3).")
                     .arg(akt::mandatoryForms(1).join(QStringLiteral(", ")),
                          akt::mandatoryForms(4).join(QStringLiteral(", ")),
                          akt::mandatoryForms(6).join(QStringLiteral(", ")));
        if (withOrder) {
            QStringList titles;
            // An act whose form is not in the catalogue has no title to show and is passed over.
            for (const akt::LoadedAct &loaded : akt::loadActs(context.store, context.orderId))
                if (loaded.form)
                    titles << akt::actTitle(*loaded.form, loaded.act.number);
            if (!titles.isEmpty())
                lines << QStringLiteral("В поръчката: ") + titles.join(QStringLiteral(", "));
        }
        result.text = lines.join(u'\n');
        result.detail = QStringLiteral("%1 образеца").arg(akt::forms().size());
        return result;
    }

    const akt::Form *form = akt::findForm(formText);
    if (!form)
        return ToolResult::error(
            QStringLiteral("Няма образец „%1“ — образците са 1, 2, 2а, 3–17 (act_forms без form дава списъка).")
                .arg(formText));
    const QString date = input.value(QStringLiteral("date")).toString().trimmed();
    // An empty date is allowed and goes into the skeleton as such. A date that is given must be
    // valid, and it is tested before the skeleton is built so that a bad one does not end up in
    // it.
    if (!date.isEmpty() && !akt::validDate(date))
        return ToolResult::error(QStringLiteral("Датата е дд.мм.гггг."));

    lines << akt::formGuide(*form) << QString() << QStringLiteral("Съставя се (%1):").arg(form->basis)
          << drawnUpBy(*form);

    if (withOrder) {
        const akt::SiteData site = akt::loadSiteData(context.store, context.orderId, nullptr);
        // This number is a proposal written into the skeleton. write_act goes by the number in the
        // text it receives and asks for the next free one when that is below 1.
        const int number = akt::nextNumber(context.store, context.orderId, form->id);
        QList<QString> filled;
        const akt::Act act = akt::skeleton(*form, site, number, date, &filled);
        const QString text = akt::renderSkeleton(act, *form);
        // Counts the form's fields that are still blank, whether the key is missing from the act
        // or has an empty value. The agent sees from the count how much is left to fill in.
        int empty = 0;
        for (const akt::FormField &field : form->fields)
            if (act.fields.value(field.key).isEmpty())
                ++empty;
        const QString from = filled.isEmpty()
                                 ? QStringLiteral(", „Строеж и участници“ още няма — set_site_data")
                                 : QStringLiteral(", от „Строеж и участници“: %1 полета").arg(filled.size());
        // The skeleton stands between fence lines so that the agent can tell the act's text from
        // the explanations around it. Its own line breaks at both ends are trimmed so that no
        // blank lines appear inside the fence.
        lines << QString()
              << QStringLiteral("Скелет за write_act (номер %1%2; празни полета: %3):")
                     .arg(QString::number(number), from, QString::number(empty))
              << QStringLiteral("```") << text.trimmed() << QStringLiteral("```")
              << QStringLiteral("Празните полета се пишат в „## Полета“ / „## Раздел …“ като „Име: стойност“; "
                                "непопълненото остава с точки за попълване на ръка.");
    }
    result.text = lines.join(u'\n');
    result.detail = QStringLiteral("обр. %1 — %2 (%3)").arg(form->id, form->name, form->basis).left(120);
    return result;
}

// ---- set_site_data ----

QString SetSiteDataTool::name() const
{
    return QStringLiteral("set_site_data");
}

QString SetSiteDataTool::description() const
{
    // The tool that fills new acts from this document is act_forms.
    return QStringLiteral(
        "Записва „Строеж и участници (Наредба № 3)“ — целия документ: „## Строеж“ с редове „Име: стойност“ "
        "(Строеж, Местонахождение, Категория, Възложител, Строител, Проектант, Консултант (строителен надзор), "
        "Технически ръководител, Технически контрол за част \"Конструктивна\", Разрешение за строеж №, Разрешение "
        "за строеж от дата, Разрешение за строеж издадено от, Поземлен имот №, Квартал №…) и „## Лица“ — таблица "
        "| Роля | Име, длъжност | Бележка | с ролите като имената на полетата в образците (Представител на "
        "възложителя, Представител на строителя, Представител на проектанта, Представител на консултанта, "
        "Геодезист към надзора, ТПФЛ към надзора по част \"Конструктивна\", Проектант по част \"Конструктивна\", "
        "Проектант-конструктор, Инженер-геолог, Служител по чл. 223, ал. 2 ЗУТ…). Оттам act_forms попълва новите "
        "актове. Само данни от документите на поръчката или от потребителя.");
}

QJsonObject SetSiteDataTool::schema() const
{
    static const QJsonObject kSchema = parseSchema(R"json({
  "type": "object",
  "properties": {
    "text": {"type": "string", "description": "Целият документ (## Строеж, ## Лица)"}
  },
  "required": ["text"],
  "additionalProperties": false
})json");
    return kSchema;
}

// There is one such document per order, so the input plays no part in the identifier.
QString SetSiteDataTool::writesDocument(const QJsonObject &, const ToolContext &context) const
{
    return context.orderId + u'/' + kSiteDoc;
}

QString SetSiteDataTool::icon() const
{
    return QStringLiteral("groups");
}

QString SetSiteDataTool::title(const QJsonObject &) const
{
    return QStringLiteral("Строеж и участници");
}

// Stores the given text as the whole document. It is parsed and rendered again, and nothing is
// merged with the earlier content, so a field or person left out of the text is gone after the
// call.
ToolResult SetSiteDataTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!hasOrder(context))
        return ToolResult::error(kNoOrder);
    QList<QString> messages;
    const akt::SiteData data = akt::parseSiteData(input.value(QStringLiteral("text")).toString(), &messages);
    // One bad line is enough to refuse the whole document. Storing the rest would drop that line
    // silently, as the stored text is rendered from what was parsed.
    if (!messages.isEmpty())
        return ToolResult::error(kNothingWritten + QStringList(messages).join(QStringLiteral("\n- ")));
    if (data.fields.isEmpty() && data.persons.isEmpty())
        return ToolResult::error(QStringLiteral("Документът е празен — „## Строеж“ и „## Лица“."));

    // The skeleton takes its values by field name, so a name or role that no form has would not
    // reach an act. Such names are still stored, and are told to the agent so that a misspelling
    // can be seen.
    const QSet<QString> names = formFieldNames();
    QStringList unused;
    // "Категория" is not expected among the form fields: it serves to choose the mandatory forms,
    // so it is not reported as unused.
    for (auto it = data.fields.cbegin(); it != data.fields.cend(); ++it)
        if (it.key() != u"Категория" && !names.contains(it.key()))
            unused << it.key();
    for (const akt::Person &p : data.persons)
        if (!names.contains(p.role))
            unused << p.role;

    // The call is made for the version alone, so the returned text is discarded. The version is
    // then handed to write together with the new text.
    int version = 0;
    (void)context.store->document(context.orderId, kSiteDoc, &version);
    const QString counts = QStringLiteral("%1 данни, %2 лица").arg(data.fields.size()).arg(data.persons.size());
    QString error;
    if (!context.store->write(context.orderId, kSiteDoc, akt::renderSiteData(data), context.by, counts, version,
                              &error))
        return ToolResult::error(error);

    ToolResult result;
    result.text = QStringLiteral("„Строеж и участници“ е записан: %1.").arg(counts);
    if (!unused.isEmpty())
        result.text += QStringLiteral("\nНе са поле в нито един образец (няма да се попълват сами): ")
                       + unused.join(QStringLiteral(", "));
    // 0 means that no category could be read. The document is already stored at this point, so
    // this is a remark on the result and not a refusal.
    if (akt::parseCategory(data.fields.value(QStringLiteral("Категория"))) == 0)
        result.text += QStringLiteral("\nНяма „Категория:“ (I–VI) — без нея задължителните образци не се проверяват.");
    result.detail = QStringLiteral("%1 данни · %2 лица").arg(data.fields.size()).arg(data.persons.size());
    return result;
}

// ---- write_act ----

QString WriteActTool::name() const
{
    return QStringLiteral("write_act");
}

// This is the agent's description of the syntax that parseAct reads. The header names, section
// headings and attachment lines here must match the ones in the parser, or the agent will write
// acts that are refused.
QString WriteActTool::description() const
{
    return QStringList{
        QStringLiteral("Записва акт или протокол по образец на Наредба № 3 — целия текст във видимия синтаксис "
                       "(скелетът е от act_forms):"),
        QStringLiteral("# Акт обр. 12 № 3 — кратко наименование"),
        QStringLiteral("Образец: 12"),
        QStringLiteral("Номер: 3 (0 или празно — следващият)"),
        QStringLiteral("Дата: дд.мм.гггг"),
        QStringLiteral("Наименование: кратко (за списъка)"),
        QStringLiteral("[Само раздели: I, II — кои раздели да се отпечатат]"),
        QString(),
        QStringLiteral("## Полета"),
        QStringLiteral("Име: стойност (продължението — с два интервала отпред)"),
        QStringLiteral("## Раздел I — полетата на раздел I (протоколи 2, 2а, 16)"),
        QStringLiteral("## Таблица СМР"),
        QStringLiteral("| колоните на образеца |"),
        QStringLiteral("## Приложения"),
        QStringLiteral("- чертеж: файл.pdf, стр. N[, участък x y w h][, в <скица>] — надпис"),
        QStringLiteral("- документ: декларация за съответствие № …"),
        QStringLiteral("## Източници"),
        QStringLiteral("- откъде е всяко число (не се отпечатва)."),
        QStringLiteral("Записва се само без грешки (непознато поле, таблица с друг брой колони, грешна дата); празните "
                       "полета остават с точки. Номерът е по образеца (обр. 12 № 1, № 2…); същият номер заменя акта."),
    }
        .join(u'\n');
}

QJsonObject WriteActTool::schema() const
{
    static const QJsonObject kSchema = parseSchema(R"json({
  "type": "object",
  "properties": {
    "text": {"type": "string", "description": "Целият акт"}
  },
  "required": ["text"],
  "additionalProperties": false
})json");
    return kSchema;
}

// The identifier has to be known before run is called, so the text is parsed here too. A number
// below 1 is replaced by the next free one, as run does. With an unknown form run writes nothing,
// and the empty result says so.
QString WriteActTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    const NamedAct named = namedAct(input, &context);
    if (!named.form)
        return QString();
    return context.orderId + u'/' + akt::actDocId(named.form->id, named.number);
}

QString WriteActTool::icon() const
{
    return QStringLiteral("gavel");
}

QString WriteActTool::title(const QJsonObject &input) const
{
    const NamedAct named = namedAct(input, nullptr);
    if (!named.form)
        return QStringLiteral("Записва акт");
    // Without a positive number the caption names just the kind and the form, because the number
    // is chosen later, in run.
    if (named.number <= 0)
        return QStringLiteral("Записва %1 обр. %2").arg(named.form->kindWord().toLower(), named.form->id);
    return QStringLiteral("Записва %1").arg(akt::actTitle(*named.form, named.number));
}

// Goes from text to act, checks it, stores it, and then reports on the stored act. Everything up
// to the write can refuse the call, while the findings and the preview after it are information
// and leave the stored act as it is.
ToolResult WriteActTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!hasOrder(context))
        return ToolResult::error(kNoOrder);
    QList<QString> messages;
    akt::Act act = akt::parseAct(input.value(QStringLiteral("text")).toString(), &messages);
    const akt::Form *form = akt::findForm(act.form);
    // Validation and rendering both need the form, so an unknown one is reported at once, without
    // the messages gathered while parsing.
    if (!form)
        return ToolResult::error(
            QStringLiteral("Липсва или е непознат „Образец:“ („%1“) — образците са 1, 2, 2а, 3–17.").arg(act.form));
    // Must come before validation and before the document identifier is made, as both are given
    // the final number.
    if (act.number < 1)
        act.number = akt::nextNumber(context.store, context.orderId, form->id);
    // The findings of the validation join the parser's messages, so the agent gets them in one
    // answer and can correct the text in one go.
    messages.append(akt::validateAct(act, *form));
    if (!messages.isEmpty())
        return ToolResult::error(kNothingWritten + QStringList(messages).join(QStringLiteral("\n- ")));

    const QString docId = akt::actDocId(form->id, act.number);
    // Form and number make up the identifier, so writing form 12 number 3 again goes to the same
    // document. A version above 0 means that the act was there before, and the answer then says
    // "заменен" instead of "записан".
    int version = 0;
    (void)context.store->document(context.orderId, docId, &version);
    const QString title = akt::actTitle(*form, act.number);
    QString error;
    // The stored text is rendered from the parsed act, not copied from the input. It therefore has
    // the form's order and layout whatever the agent's spacing was. The act's name serves as the
    // note on the change, or the title when there is no name.
    if (!context.store->write(context.orderId, docId, akt::renderAct(act, *form), context.by,
                              act.name.isEmpty() ? title : act.name, version, &error))
        return ToolResult::error(error);

    QStringList findings;
    // Run after the write, because checkActs is given the store and not the act. It looks at the
    // whole order, and the findings on other acts are left to check_acts.
    for (const akt::Finding &f : akt::checkActs(context.store, context.orderId))
        if (f.docId == docId)
            findings << findingLine(f);
    ToolResult result;
    result.text = QStringLiteral("%1 е %2 (%3).")
                      .arg(title, version > 0 ? QStringLiteral("заменен") : QStringLiteral("записан"), docId);
    if (!findings.isEmpty())
        result.text += u'\n' + findings.join(u'\n');
    // The preview lets the agent see the act as the form lays it out. The cut at 2500 characters
    // keeps a long act from filling the answer.
    result.text += QStringLiteral("\nКак изглежда (без празните редове):\n")
                   + akt::plainText(akt::renderBlocks(act, *form)).left(2500);
    result.detail = act.name.isEmpty() ? title : title + QStringLiteral(" — ") + act.name;
    // Names the action offered under the tool's result in the chat. check_acts uses the same key
    // with a longer list.
    result.ui.insert(QStringLiteral("actions"), QStringList{QStringLiteral("open-akt")});
    return result;
}

// ---- delete_act ----

QString DeleteActTool::name() const
{
    return QStringLiteral("delete_act");
}

QString DeleteActTool::description() const
{
    return QStringLiteral("Изтрива акт от поръчката (по образец и номер) — само по изрично искане на потребителя.");
}

QJsonObject DeleteActTool::schema() const
{
    static const QJsonObject kSchema = parseSchema(R"json({
  "type": "object",
  "properties": {
    "form": {"type": "string"},
    "number": {"type": "integer", "minimum": 1}
  },
  "required": ["form", "number"],
  "additionalProperties": false
})json");
    return kSchema;
}

QString DeleteActTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    // The form is looked up so that different spellings lead to the same identifier as the one
    // write_act stored under. An unknown form gives an empty result, and run then deletes nothing.
    const akt::Form *form = akt::findForm(input.value(QStringLiteral("form")).toString());
    if (!form)
        return QString();
    return context.orderId + u'/' + akt::actDocId(form->id, input.value(QStringLiteral("number")).toInt());
}

QString DeleteActTool::icon() const
{
    return QStringLiteral("delete");
}

// Uses the form as the agent wrote it, without a lookup, so that the caption can also be shown for
// a form that run will refuse.
QString DeleteActTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Изтрива акт обр. %1 № %2")
        .arg(input.value(QStringLiteral("form")).toString(),
             QString::number(input.value(QStringLiteral("number")).toInt()));
}

ToolResult DeleteActTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!hasOrder(context))
        return ToolResult::error(kNoOrder);
    const akt::Form *form = akt::findForm(input.value(QStringLiteral("form")).toString());
    if (!form)
        return ToolResult::error(QStringLiteral("Непознат образец."));
    const int number = input.value(QStringLiteral("number")).toInt();
    const QString docId = akt::actDocId(form->id, number);
    const QString title = akt::actTitle(*form, number);
    // Tested before the removal, so that the agent is told which act is missing. A number left out
    // of the input reads as 0 and is looked up like any other.
    if (context.store->version(context.orderId, docId) < 1)
        return ToolResult::error(QStringLiteral("Няма %1.").arg(title));
    QString error;
    if (!context.store->remove(context.orderId, docId, context.by, &error))
        return ToolResult::error(error);
    ToolResult result;
    result.text = QStringLiteral("%1 е изтрит.").arg(title);
    result.detail = result.text;
    return result;
}

// ---- check_acts ----

QString CheckActsTool::name() const
{
    return QStringLiteral("check_acts");
}

QString CheckActsTool::description() const
{
    return QStringLiteral(
        "Актовете на поръчката и проверките им: непопълнени полета, датите в технологичния ред (обр. 1 → 2 → 5 → 6 "
        "→ 3, 7, 12… → 14 → 15 → 16), заверката на заповедната книга до 3 дни след раздел II на обр. 2 (2а), "
        "задължителните образци по категорията (чл. 2, ал. 2), разминаванията със „Строеж и участници“, "
        "приложените чертежи. Под него са бутоните „Отвори актовете“ и „Запази в Word…“.");
}

QJsonObject CheckActsTool::schema() const
{
    static const QJsonObject kSchema = parseSchema(R"json({
  "type": "object",
  "properties": {},
  "additionalProperties": false
})json");
    return kSchema;
}

QString CheckActsTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString CheckActsTool::title(const QJsonObject &) const
{
    return QStringLiteral("Проверка на актовете");
}

// Lists the acts first and then the findings of the whole order. It writes nothing, so it can be
// repeated after every change. Acts and findings are fetched separately, and the findings are
// reported even when no act is there.
ToolResult CheckActsTool::run(const QJsonObject &, const ToolContext &context)
{
    if (!hasOrder(context))
        return ToolResult::error(kNoOrder);
    const QList<akt::LoadedAct> acts = akt::loadActs(context.store, context.orderId);
    const QList<akt::Finding> findings = akt::checkActs(context.store, context.orderId);

    QStringList lines;
    if (acts.isEmpty())
        lines << QStringLiteral("В поръчката още няма актове.");
    for (const akt::LoadedAct &loaded : acts) {
        if (!loaded.form)
            continue;
        // The date is asked for through the form instead of being read from act.date, since the
        // form decides which of an act's dates counts.
        const QString date = akt::actDate(loaded.act, *loaded.form);
        lines << QStringLiteral("— %1%2 · %3")
                     .arg(akt::actTitle(*loaded.form, loaded.act.number),
                          loaded.act.name.isEmpty() ? QString() : QStringLiteral(" — ") + loaded.act.name,
                          date.isEmpty() ? QStringLiteral("без дата") : date);
    }
    // Errors are counted here and the warnings follow by subtraction: 5 findings with 2 errors are
    // shown as "грешки 2 · внимание 3".
    int errors = 0;
    for (const akt::Finding &f : findings) {
        lines << findingLine(f);
        if (f.error)
            ++errors;
    }

    ToolResult result;
    result.text = lines.join(u'\n');
    // The buttons act on the order's acts, so both the hint to the agent and the actions are left
    // out when there are none.
    if (!acts.isEmpty()) {
        result.text += QStringLiteral(
            "\nКажи на потребителя за бутоните под инструмента: „Отвори актовете“ и „Запази в Word…“ (всички актове, "
            "празните полета — с точки за попълване на ръка). Ти не записваш файлове.");
        result.ui.insert(QStringLiteral("actions"), QStringList{QStringLiteral("open-akt"),
                                                                QStringLiteral("save-akt-docx"),
                                                                QStringLiteral("save-akt-act")});
    }
    result.detail = QStringLiteral("%1 акта · грешки %2 · внимание %3")
                        .arg(acts.size())
                        .arg(errors)
                        .arg(findings.size() - errors);
    // The short list shows at most the first 8 messages, without the error or warning prefix. The
    // full list, with prefixes, is in result.text.
    for (qsizetype i = 0; i < findings.size() && i < 8; ++i)
        result.lines << findings.at(i).message;
    return result;
}
