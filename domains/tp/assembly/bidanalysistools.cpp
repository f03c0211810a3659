/*
 * Two agent tools that build up one analysis document per order. ClassifyTpFilesTool records what
 * kind each uploaded file is, after checking the agent's quote against the file's extracted text;
 * WriteTpAnalysisTool refuses to work until every upload is classified, then stores one numbered
 * analysis. Both read the document with its version, change the parsed form, render the whole of
 * it again and hand the text to the store with that version. The classification also decides
 * whether analysis 3 is allowed, so the tools depend on being run in that order.
 */
#include "domains/tp/assembly/bidanalysistools.h"
#include "core/bgcount.h"

#include "domains/tp/assembly/bidanalysis.h"
#include "domains/tp/assembly/bidanalysisdocument.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/chapters/log.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace tp_analiztools_detail {

using namespace tp::analiz;

// Returned by both run methods before anything is read, for a null store as well as for an unknown
// order.
const QString kNoOrder = QStringLiteral("Този чат не е свързан с поръчка.");

// Schema for one string property. A minLength of 0 is used for risk and rezultat, which may be
// sent empty.
QJsonObject text(int minLength, const QString &description)
{
    return {{QStringLiteral("type"), QStringLiteral("string")},
            {QStringLiteral("minLength"), minLength},
            {QStringLiteral("description"), description}};
}

// Serves both the enum and the required lists, so the values allowed by the schemas come straight
// from vidove() and tezhesti().
QJsonArray strings(const QStringList &list)
{
    QJsonArray out;
    for (const QString &s : list)
        out.append(s);
    return out;
}

// Schema for a closed object: with additionalProperties false, a misspelled key breaks the schema
// instead of being silently ignored.
QJsonObject object(const QJsonObject &properties, const QStringList &required)
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("required"), strings(required)},
            {QStringLiteral("additionalProperties"), false}};
}

// The text the document holds now and its version (0 when not written yet).
struct Stored
{
    int version = 0;
    Analiz analiz;
};

// Loads the document for a read-change-write round. The text is fetched only when a version
// exists; otherwise parse gets an empty string and the first writer starts from that. The version
// stays beside the parsed text because both run methods pass it to write along with what they
// render from it.
Stored readStored(const OrderStore *store, const QString &orderId)
{
    Stored s;
    s.version = store->version(orderId, docId());
    s.analiz = parse(s.version >= 1 ? store->document(orderId, docId()) : QString());
    return s;
}

QString objectName(const OrderStore *store, const QString &orderId)
{
    return tp::orderCover(store, orderId).obekt;
}

// Only exactly one takes the singular; zero takes the plural like the larger numbers.
QString plural(qsizetype n)
{
    return n == 1 ? QStringLiteral("констатация") : QStringLiteral("констатации");
}

// A line of the text that the document would read as a field or heading.
bool looksLikeField(const QString &s)
{
    // Unicode white space, as the reader trims every line before it looks.
    static const QRegularExpression guard(
        QStringLiteral("^\\s*(#|Обхват:|Еталон:|Тежест:|Къде:|Същност:|Риск:|Препоръка:)"),
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
    // In multiline mode ^ matches at the start of every line, so a label on the third line of a
    // long value is caught as well. "Риск: висок" at a line start matches, while "виж Риск: висок"
    // or "Риск" without the colon does not.
    return guard.match(s).hasMatch();
}

// who is the label of the field or the number of the finding, so that the agent knows which text
// to rephrase.
QString fieldMessage(const QString &who)
{
    return QStringLiteral("%1: ред в текста започва като поле или заглавие („Къде:“, „#“…) — преформулирай го").arg(who);
}

} // namespace tp_analiztools_detail

using namespace tp_analiztools_detail;

// ---------------------------------------------------------------- classify

QString ClassifyTpFilesTool::name() const
{
    return QStringLiteral("classify_tp_files");
}

QString ClassifyTpFilesTool::sections() const
{
    return QStringLiteral("03");
}

QString ClassifyTpFilesTool::description() const
{
    // Instructions for the agent, which have to stay in step with run: the promised check of the
    // quote is citatVTeksta, and the listed kinds have to be ones that normVid accepts.
    return QStringLiteral(
        "Разпознаване на качените документи при проверката на готово техническо предложение — прави се "
        "преди анализите. За ВСЕКИ качен файл казваш какъв е по СЪДЪРЖАНИЕТО му (отвори го с read_input; "
        "името на файла не е доказателство — файлът може да се казва как да е): fayl — името или номерът "
        "му; vid — „техническо предложение“, „линеен график“, „ценово предложение“, „ценови анализи“, "
        "„документация на поръчката“ (изискванията и техническата спецификация на самата поръчка, "
        "методиката, обяснителната записка, образците, проектът на договор, КСС), „ТС на АПИ“ (общата "
        "Техническа спецификация на Агенция „Пътна инфраструктура“ за пътни работи — редакция 2014, 2025 "
        "или друга — а НЕ техническата спецификация на тази поръчка) или „друго“; citat — дословен откъс "
        "от съдържанието на файла (заглавието, началото или друго характерно място), по който личи какъв "
        "е — програмата проверява, че го има в текста. От разпознаването зависи кои анализи се правят: "
        "анализ 3 се прави само ако някой файл е „ТС на АПИ“. Може да се вика пак — за нов файл или за да "
        "поправиш вид.");
}

// The minimum of 12 characters for citat matches the length named in run's rejection message;
// change the two together. At least one file is required, and the kinds are limited to vidove().
QJsonObject ClassifyTpFilesTool::schema() const
{
    const QJsonObject item = object(
        {{QStringLiteral("fayl"), text(1, QStringLiteral("Името или номерът на качения файл"))},
         {QStringLiteral("vid"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                             {QStringLiteral("enum"), strings(vidove())}}},
         {QStringLiteral("citat"),
          text(12, QStringLiteral("Дословен откъс от съдържанието на файла, по който личи какъв е"))}},
        {QStringLiteral("fayl"), QStringLiteral("vid"), QStringLiteral("citat")});
    const QJsonObject list{{QStringLiteral("type"), QStringLiteral("array")},
                           {QStringLiteral("minItems"), 1},
                           {QStringLiteral("items"), item}};
    return object({{QStringLiteral("fajlove"), list}}, {QStringLiteral("fajlove")});
}

// The key does not depend on the input and equals the one WriteTpAnalysisTool gives, since both
// tools rewrite the same document.
QString ClassifyTpFilesTool::writesDocument(const QJsonObject &, const ToolContext &context) const
{
    return context.orderId + QLatin1Char('/') + docId();
}

QString ClassifyTpFilesTool::icon() const
{
    return QStringLiteral("rule_folder");
}

// Counts the entries as sent, before run has accepted or rejected any of them.
QString ClassifyTpFilesTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Разпознаване на качените документи (%1)")
        .arg(input.value(QStringLiteral("fajlove")).toArray().size());
}

// Handles each entry on its own: a bad one is noted in rejected and skipped while the others are
// still recorded. Earlier classifications are kept, so the agent may send the files in several
// calls or correct a single one.
ToolResult ClassifyTpFilesTool::run(const QJsonObject &input, const ToolContext &context)
{
    OrderStore *store = context.store;
    const QString &orderId = context.orderId;
    if (!store || !store->hasOrder(orderId))
        return ToolResult::error(kNoOrder);
    const QJsonArray inputs = store->inputs(orderId);
    if (inputs.isEmpty())
        return ToolResult::error(QStringLiteral("По поръчката няма качени файлове."));

    // The whole document is loaded, not just the file list, because render writes it all back and
    // analyses recorded earlier have to survive a new classification.
    Stored stored = readStored(store, orderId);
    // A reference into stored, so that every change to the list ends up in what render gets below.
    QList<Dokument> &dokumenti = stored.analiz.dokumenti;
    QStringList rejected;
    for (const QJsonValue &v : input.value(QStringLiteral("fajlove")).toArray()) {
        const QJsonObject item = v.toObject();
        const QString fayl = item.value(QStringLiteral("fayl")).toString().trimmed();
        // Stays empty when neither id nor name equals what the agent sent; the comparison is
        // exact, including letter case.
        QJsonObject file;
        for (const QJsonValue &in : inputs) {
            const QJsonObject o = in.toObject();
            if (o.value(QStringLiteral("id")).toString() == fayl || o.value(QStringLiteral("name")).toString() == fayl)
                file = o; // the last match wins
        }
        if (file.isEmpty()) {
            rejected << QStringLiteral("„%1“: няма такъв качен файл").arg(fayl);
            continue;
        }
        // From here on the upload's own name is used, even when the agent gave the id, because the
        // recorded entries are keyed by name.
        const QString name = file.value(QStringLiteral("name")).toString();
        // An empty result marks a kind that is not in the list, and the entry is then rejected
        // with the allowed kinds spelled out.
        const QString vid = normVid(item.value(QStringLiteral("vid")).toString());
        if (vid.isEmpty()) {
            rejected << QStringLiteral("„%1“: видът е един от: %2").arg(name, vidove().join(QStringLiteral(", ")));
            continue;
        }
        QString citat = item.value(QStringLiteral("citat")).toString();
        citat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Collapses every run of white space to one space, so a quote taken across a line break,
        // such as "Техническо\r\n предложение", becomes a single line before it is compared and
        // stored.
        citat = citat.simplified();
        const QString fileText = store->inputText(orderId, file.value(QStringLiteral("id")).toString());
        // A quote can be checked only where text was extracted. A file without text is taken at
        // the agent's word for the other kinds, but not as the API specification: that kind opens
        // analysis 3, which would have nothing to compare with.
        if (!fileText.trimmed().isEmpty()) {
            if (!citatVTeksta(citat, fileText)) {
                rejected << QStringLiteral("„%1“: цитатът не е в съдържанието на файла — отвори го с read_input "
                                           "и препиши откъс дословно (поне 12 знака)")
                                .arg(name);
                continue;
            }
        } else if (vid == vidTsApi()) {
            rejected << QStringLiteral("„%1“: от файла няма извлечен текст — не може да се приеме за ТС на АПИ "
                                       "и с него не се сравнява")
                            .arg(name);
            continue;
        }
        // Removing the old entry first makes a repeated call a correction instead of a second row
        // for the same file.
        dokumenti.removeIf([&](const Dokument &d) { return d.fayl == name; });
        // The quote is shortened to 200 characters only now, after the full one has been checked.
        dokumenti.append({name, vid, citat.left(200)});
    }

    // The recorded files in the order of the inputs, one per input name.
    QList<Dokument> ordered;
    // Names already placed. Two uploads with the same name share one entry, and the second must
    // not repeat it. For inputs A, B, A and entries recorded as B, A the result is A, B.
    QStringList taken;
    for (const QJsonValue &in : inputs) {
        const QString name = in.toObject().value(QStringLiteral("name")).toString();
        if (taken.contains(name))
            continue;
        // Entries are looked up from the inputs' side, so one whose file is no longer among the
        // uploads finds no match and drops out of the document.
        for (const Dokument &d : std::as_const(dokumenti)) {
            if (d.fayl == name) {
                ordered << d;
                taken << name;
                break;
            }
        }
    }
    // Assigns through the reference, so render sees the new order.
    dokumenti = ordered;

    // With nothing recorded there is no write, so a first call whose entries are all rejected does
    // not create a document. Otherwise the version read at the start goes along with the text.
    if (!dokumenti.isEmpty()) {
        QString error;
        if (!store->write(orderId, docId(), render(stored.analiz, objectName(store, orderId)), context.by,
                          QStringLiteral("разпознати документи: %1").arg(dokumenti.size()), stored.version,
                          &error))
            return ToolResult::error(error);
    }

    // Both questions are put to the store, not to the list in memory, so they have to come after
    // the write to take this call's entries into account.
    const QStringList left = nerazpoznati(store, orderId);
    const QString ts = tsApi(store, orderId);
    QStringList lines;
    for (const Dokument &d : std::as_const(dokumenti))
        lines << QStringLiteral("%1 — %2").arg(d.fayl, d.vid);
    ToolResult r;
    r.text = QStringLiteral("Разпознати документи (%1):\n- %2")
                 .arg(QString::number(dokumenti.size()), lines.join(QStringLiteral("\n- ")));
    if (!rejected.isEmpty())
        r.text += QStringLiteral("\nНе са приети:\n- ") + rejected.join(QStringLiteral("\n- "));
    // Exactly one of three endings follows: files still unclassified, which blocks
    // write_tp_analysis; all classified with the API specification among them, which makes
    // analysis 3 due; or all classified without it, which leaves analyses 1 and 2.
    if (!left.isEmpty())
        r.text += QStringLiteral("\nОстават неразпознати: %1. Докато има неразпознат файл, анализ не се записва.")
                      .arg(left.join(QStringLiteral(", ")));
    else if (!ts.isEmpty())
        r.text += QStringLiteral("\nВсички качени файлове са разпознати. Техническата спецификация на АПИ е "
                                 "качена („%1“) — правят се анализ 1, 2 и 3.")
                      .arg(ts);
    else
        r.text += QStringLiteral("\nВсички качени файлове са разпознати. Техническа спецификация на АПИ няма "
                                 "сред тях — правят се анализ 1 и 2; анализ 3 не се прави и не се споменава "
                                 "като пропуск.");
    // An error only if something was rejected and no file at all is recorded. Entries kept from
    // earlier calls count too, so a call that is rejected whole can still return a normal result,
    // with the reasons in its text.
    r.isError = !rejected.isEmpty() && dokumenti.isEmpty();
    // The second and third pieces turn into empty strings when no file is left or no API
    // specification was found, and take their separators with them.
    r.detail = QStringLiteral("%1%2%3")
                   .arg(bgnum::counted(dokumenti.size(), QStringLiteral("разпознат"), QStringLiteral("разпознати")),
                        left.isEmpty() ? QString() : QStringLiteral(" · %1 %2").arg(bgnum::noun(left.size(), QStringLiteral("остава"), QStringLiteral("остават")), QString::number(left.size())),
                        ts.isEmpty() ? QString() : QStringLiteral(" · има ТС на АПИ"));
    // The short list stops at ten files; r.text names them all.
    r.lines = lines.mid(0, 10);
    return r;
}

// ------------------------------------------------------------------- write

QString WriteTpAnalysisTool::name() const
{
    return QStringLiteral("write_tp_analysis");
}

QString WriteTpAnalysisTool::sections() const
{
    return QStringLiteral("03");
}

QString WriteTpAnalysisTool::description() const
{
    // Instructions for the agent. The refusals they announce are made in run: analysis 3 without a
    // file recognised as the API specification, and any analysis while an upload is unclassified.
    // The numbering they promise is made there too.
    return QStringLiteral(
        "Записва един от анализите на готовото техническо предложение (документът tp/analiz) — заменя го "
        "целия. analiz: 1 — вътрешни противоречия в офертата (предложението, графикът, ценовото "
        "предложение и анализите помежду си); 2 — противоречия с документацията на поръчката "
        "(изискванията към изпълнението, методиката и базовите ѝ изисквания, обяснителната записка, "
        "образците, договора); 3 — противоречия с Техническата спецификация на АПИ: само когато "
        "потребителят я е качил (тогава е задължителен; без нея програмата го отказва). Преди първия "
        "анализ качените файлове се разпознават с classify_tp_files. obhvat — какво е сравнено и как; "
        "etalon — спрямо какво. nahodki — констатациите: zaglavie (едно изречение), tezhest (висока — "
        "комисията с голяма вероятност би го приела за основание за отстраняване; средна — при стриктен "
        "прочит или повод за разяснения; ниска — редакционно; информативна — не може да се провери с "
        "наличните документи), kade (къде точно в офертата — документ, страница, абзац, позиция в "
        "графика — и къде в еталона: точката или членът), sashtnost (противоречието с дословните цитати "
        "от двете места), risk (какво следва от него по методиката), preporaka (какво да се промени в "
        "оригинала). chisti — проверките без открити противоречия (proverka, rezultat): какво е "
        "проверено и е наред. Номерата (В-01, Д-01, С-01) и обобщението на трите анализа ги прави "
        "програмата. Констатация се пише само с цитат, който си видял в документите — не по памет.");
}

// The schema leaves risk optional and sets no minimum for nahodki, so an analysis without
// contradictions sends an empty array. The rule that such an analysis must then list its checks
// spans two fields and is enforced in run.
QJsonObject WriteTpAnalysisTool::schema() const
{
    const QJsonObject finding = object(
        {{QStringLiteral("zaglavie"), text(1, QStringLiteral("Констатацията в едно изречение"))},
         {QStringLiteral("tezhest"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                 {QStringLiteral("enum"), strings(tezhesti())}}},
         {QStringLiteral("kade"), text(1, QStringLiteral("Къде в офертата и къде в еталона"))},
         {QStringLiteral("sashtnost"), text(1, QStringLiteral("Противоречието, с дословните цитати"))},
         {QStringLiteral("risk"), text(0, QStringLiteral("Какво следва от него"))},
         {QStringLiteral("preporaka"), text(1, QStringLiteral("Какво да се промени в оригинала"))}},
        {QStringLiteral("zaglavie"), QStringLiteral("tezhest"), QStringLiteral("kade"), QStringLiteral("sashtnost"),
         QStringLiteral("preporaka")});
    const QJsonObject check = object({{QStringLiteral("proverka"), text(1, QStringLiteral("Какво е проверено"))},
                                      {QStringLiteral("rezultat"), text(0, QStringLiteral("Резултатът"))}},
                                     {QStringLiteral("proverka")});
    // The enum is what limits the number to the three analyses; run checks only whether number 3
    // is allowed.
    const QJsonObject number{{QStringLiteral("type"), QStringLiteral("integer")},
                             {QStringLiteral("enum"), QJsonArray{1, 2, 3}}};
    return object({{QStringLiteral("analiz"), number},
                   {QStringLiteral("obhvat"), text(1, QStringLiteral("Какво е сравнено и как"))},
                   {QStringLiteral("etalon"), text(1, QStringLiteral("Спрямо какво е сравнено"))},
                   {QStringLiteral("nahodki"),
                    QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), finding}}},
                   {QStringLiteral("chisti"),
                    QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), check}}}},
                  {QStringLiteral("analiz"), QStringLiteral("obhvat"), QStringLiteral("etalon"),
                   QStringLiteral("nahodki")});
}

QString WriteTpAnalysisTool::writesDocument(const QJsonObject &, const ToolContext &context) const
{
    return context.orderId + QLatin1Char('/') + docId();
}

QString WriteTpAnalysisTool::icon() const
{
    return QStringLiteral("fact_check");
}

QString WriteTpAnalysisTool::title(const QJsonObject &input) const
{
    const int n = input.value(QStringLiteral("analiz")).toInt();
    return QStringLiteral("Анализ %1 — %2").arg(QString::number(n), imeNaChast(n).toLower());
}

// Works in two stages. Missing preconditions return at once; faults in the content are gathered in
// messages, so the agent can correct them all in one go. The document is written only if both
// stages pass, hence a refused call leaves the earlier recording as it was.
ToolResult WriteTpAnalysisTool::run(const QJsonObject &input, const ToolContext &context)
{
    OrderStore *store = context.store;
    const QString &orderId = context.orderId;
    if (!store || !store->hasOrder(orderId))
        return ToolResult::error(kNoOrder);
    // The kinds of the files decide which analyses are due, so no analysis is accepted while one
    // file is still open.
    const QStringList unclassified = nerazpoznati(store, orderId);
    if (!unclassified.isEmpty())
        return ToolResult::error(QStringLiteral("Анализът не е записан: първо разпознай качените документи "
                                                "(classify_tp_files) — по съдържанието им, не по името. "
                                                "Неразпознати: %1.")
                                     .arg(unclassified.join(QStringLiteral(", "))));
    // Name of the upload classified as the API specification, empty if there is none. It decides
    // on analysis 3 here and is quoted in the closing message.
    const QString ts = tsApi(store, orderId);
    Chast part;
    part.nomer = input.value(QStringLiteral("analiz")).toInt();
    if (part.nomer == 3 && ts.isEmpty())
        return ToolResult::error(QStringLiteral(
            "Анализ 3 не се прави: сред качените документи няма разпознат като Техническа спецификация на "
            "АПИ. Сравнение с нея се прави само когато потребителят я е качил — не по памет. Ако някой от "
            "качените файлове все пак е тя, поправи вида му с classify_tp_files (с цитат от съдържанието)."));

    QStringList messages;
    part.obhvat = input.value(QStringLiteral("obhvat")).toString().trimmed();
    part.etalon = input.value(QStringLiteral("etalon")).toString().trimmed();
    // A heading or label line here would end the part early when read back
    // (a "## Анализ 2" line becomes a second part that no later write passes).
    if (looksLikeField(part.obhvat))
        messages << fieldMessage(QStringLiteral("Обхват"));
    if (looksLikeField(part.etalon))
        messages << fieldMessage(QStringLiteral("Еталон"));
    // Findings keep the order in which the agent sent them, and their numbers depend on it.
    const QJsonArray findings = input.value(QStringLiteral("nahodki")).toArray();
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const QJsonObject f = findings.at(i).toObject();
        Nahodka n;
        // Counts from 1 and pads to two digits: the third finding has i = 2 and gets "-03" after
        // the prefix, the hundredth "-100". Numbers come from position alone, so recording an
        // analysis again with a finding inserted or removed shifts those after it.
        n.id = QStringLiteral("%1-%2").arg(prefiks(part.nomer)).arg(i + 1, 2, 10, QLatin1Char('0'));
        // The title is forced onto one line, unlike the four longer fields below, which keep their
        // line breaks and therefore need the looksLikeField check.
        n.zaglavie = f.value(QStringLiteral("zaglavie")).toString().simplified();
        n.tezhest = normTezhest(f.value(QStringLiteral("tezhest")).toString());
        n.kade = f.value(QStringLiteral("kade")).toString().trimmed();
        n.sashtnost = f.value(QStringLiteral("sashtnost")).toString().trimmed();
        n.risk = f.value(QStringLiteral("risk")).toString().trimmed();
        n.preporaka = f.value(QStringLiteral("preporaka")).toString().trimmed();
        // normTezhest gives an empty string for a severity it does not know.
        if (n.tezhest.isEmpty())
            messages << QStringLiteral("%1: тежестта е „висока“, „средна“, „ниска“ или „информативна“").arg(n.id);
        // A finding with several such fields adds one message for each, all under the same number.
        for (const QString *field : {&n.kade, &n.sashtnost, &n.risk, &n.preporaka}) {
            if (looksLikeField(*field))
                messages << fieldMessage(n.id);
        }
        // Added even when it has faults, because messages then prevents the write.
        part.nahodki << n;
    }
    for (const QJsonValue &v : input.value(QStringLiteral("chisti")).toArray()) {
        const QJsonObject c = v.toObject();
        // Each check is reduced to one line for its name and one for its result; rezultat may be
        // empty.
        part.chisti.append({c.value(QStringLiteral("proverka")).toString().simplified(),
                            c.value(QStringLiteral("rezultat")).toString().simplified()});
    }
    // An empty list of findings is valid only together with at least one check.
    if (part.nahodki.isEmpty() && part.chisti.isEmpty())
        messages << QStringLiteral("без констатации трябва да е казано какво е проверено (chisti) — празен "
                                   "анализ не е анализ");
    if (!messages.isEmpty())
        return ToolResult::error(QStringLiteral("Анализът не е записан:\n- ") + messages.join(QStringLiteral("\n- ")));

    // Loaded only after the input has passed, which keeps the span between reading the version and
    // writing short.
    Stored stored = readStored(store, orderId);
    Analiz &a = stored.analiz;
    // The earlier recording of this analysis goes as a whole, its checks included, while the other
    // analyses and the file list stay.
    a.chasti.removeIf([&](const Chast &c) { return c.nomer == part.nomer; });
    a.chasti.append(part);
    // Brings the parts back into numeric order, whatever order they were recorded in: with 1 and 3
    // stored, adding 2 gives 1, 3, 2 and the sort makes it 1, 2, 3.
    std::stable_sort(a.chasti.begin(), a.chasti.end(),
                     [](const Chast &x, const Chast &y) { return x.nomer < y.nomer; });
    QString error;
    if (!store->write(orderId, docId(), render(a, objectName(store, orderId)), context.by,
                      QStringLiteral("анализ %1: %2 констатации").arg(part.nomer).arg(part.nahodki.size()),
                      stored.version, &error)) {
        qCWarning(lcTp) << "analysis" << part.nomer << "not written for order" << orderId;
        return ToolResult::error(error);
    }

    // Asked of the store after the write, so the analysis just recorded no longer counts as
    // missing.
    const QList<int> missing = lipsvat(store, orderId);
    const qsizetype found = part.nahodki.size();
    ToolResult r;
    r.text = QStringLiteral("Анализ %1 „%2“ е записан: %3 %4%5.")
                 .arg(QString::number(part.nomer), imeNaChast(part.nomer), QString::number(found), plural(found),
                      part.chisti.isEmpty()
                          ? QString()
                          : QStringLiteral(", ") + bgnum::counted(part.chisti.size(), QStringLiteral("проверка"), QStringLiteral("проверки")) + QStringLiteral(" без противоречия"));
    r.detail = QStringLiteral("анализ %1 · %2 %3").arg(QString::number(part.nomer), QString::number(found), plural(found));
    if (!missing.isEmpty()) {
        QStringList items;
        for (int n : missing)
            items << QStringLiteral("%1 — %2").arg(QString::number(n), imeNaChast(n).toLower());
        // The separator repeats the word for analysis: with 2 and 3 missing the text runs "анализ
        // 2 — …; анализ 3 — …". The sentence naming the API specification is added only when 3 is
        // among them.
        r.text += QStringLiteral("\nОстават: анализ %1.%2")
                      .arg(items.join(QStringLiteral("; анализ ")),
                           missing.contains(3) ? QStringLiteral(" Техническата спецификация на АПИ е качена "
                                                                "(„%1“) — анализ 3 е задължителен.")
                                                     .arg(ts)
                                               : QString());
    } else {
        // a still holds the content that was just written, so the summary needs no second read.
        const QString summary = obobshtenieRed(a);
        r.text += QStringLiteral("\nВсички анализи са записани. Обобщен резултат: %1.%2\nКажи на потребителя "
                                 "обобщението и за бутоните под инструмента: „Отвори анализа“ и „Запази в "
                                 "Word…“. Ти не записваш файлове.")
                      .arg(summary, ts.isEmpty() ? QStringLiteral(" Сравнение с ТС на АПИ не е правено — тя не "
                                                                  "е качена.")
                                                 : QString());
        r.detail += QStringLiteral(" · ") + summary;
        // The buttons are offered only in this branch, when no analysis is missing.
        r.ui.insert(QStringLiteral("actions"),
                    QVariantList{QStringLiteral("open-tp-analiz"), QStringLiteral("save-tp-analiz-docx")});
    }
    for (const Nahodka &n : std::as_const(part.nahodki)) {
        // The short list shows at most eight findings, with titles cut to 110 characters.
        if (r.lines.size() >= 8)
            break;
        r.lines << QStringLiteral("%1 (%2): %3").arg(n.id, n.tezhest, n.zaglavie.left(110));
    }
    return r;
}
