/*
 * Ties the recorded analysis to an order: it checks the text on writing, answers which files and
 * analyses are still outstanding, and builds the Word document. The queries parse the stored text
 * anew on each call and keep nothing between calls, so they follow the store's current content.
 * For Word, the record is rendered to text part by part, reshaped into chapter markup and handed
 * to the assembler that suits the template.
 */
#include "domains/tp/assembly/bidanalysisdocument.h"

#include "domains/tp/assembly/assembly.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace tp_analizdocument_detail {

// The names of the order's inputs, in their order.
QStringList inputNames(const OrderStore *store, const QString &orderId)
{
    QStringList names;
    if (!store || !store->hasOrder(orderId))
        return names;
    const QJsonArray inputs = store->inputs(orderId);
    for (const QJsonValue &v : inputs)
        names << v.toObject().value(QStringLiteral("name")).toString();
    return names;
}

// The section of one analysis as chapter markup: the part heading at level
// 1, findings and the clean-check list at level 2, field labels in bold.
QString partMarkup(const tp::analiz::Chast &part)
{
    // These labels must stay the same as those render writes; one missing here would be left
    // unbolded.
    static const QRegularExpression label(QStringLiteral("^(Обхват|Еталон|Тежест|Къде|Същност|Риск|Препоръка):"),
                                          QRegularExpression::MultilineOption);
    tp::analiz::Analiz one;
    // Rendering a record of a single part reuses the normal text form; the title and the summary
    // that come with it are cut off below.
    one.chasti = {part};
    QString text = tp::analiz::render(one, QString());
    const qsizetype at = text.indexOf(QStringLiteral("## Анализ "));
    text = text.mid(at < 0 ? 0 : at);
    // Lifts the headings one level. The line break in the pattern limits it to line starts, and
    // the part's own heading, now the first line, is handled next by replacing its three
    // characters "## " with "# ".
    text.replace(QStringLiteral("\n### "), QStringLiteral("\n## "));
    text = QStringLiteral("# ") + text.mid(3);
    // The text form writes "Обхват" and "Еталон" on adjacent lines; in the
    // chapter markup each field is a paragraph of its own.
    static const QRegularExpression adjacentField(
        QStringLiteral("(?<=[^\\n])\\n(?=(?:Обхват|Еталон|Тежест|Къде|Същност|Риск|Препоръка):)"));
    // Has to run before the labels are made bold, because the pattern looks for a bare label right
    // after the break. The lookbehind skips fields that already have a blank line above them.
    text.replace(adjacentField, QStringLiteral("\n\n"));
    text.replace(label, QStringLiteral("**\\1:**"));
    return text;
}

} // namespace tp_analizdocument_detail

using namespace tp_analizdocument_detail;

QString TpAnalysisDocument::fileName(const QString &) const
{
    return QStringLiteral("тп/analiz.md");
}

// Parses as an empty record, which validate accepts.
QString TpAnalysisDocument::initialText(const QString &) const
{
    return QStringLiteral("# Анализ на техническото предложение\n");
}

// Judges the parsed record, so lines that parse skips are not reported. `messages` may be null;
// otherwise its content is replaced, with an empty list on success.
bool TpAnalysisDocument::validate(const QString &text, QStringList *messages) const
{
    const tp::analiz::Analiz a = tp::analiz::parse(text);
    QStringList out;
    QSet<QString> files;
    for (const tp::analiz::Dokument &d : a.dokumenti) {
        if (files.contains(d.fayl))
            out << QStringLiteral("Документът „%1“ е записан два пъти.").arg(d.fayl);
        files.insert(d.fayl);
    }
    QSet<int> parts;
    for (const tp::analiz::Chast &c : a.chasti) {
        // parse lets any single digit through, so 0 and 4 to 9 are caught here.
        if (c.nomer < 1 || c.nomer > 3)
            out << QStringLiteral("Анализ %1: анализите са 1, 2 и 3.").arg(c.nomer);
        if (parts.contains(c.nomer))
            out << QStringLiteral("Анализ %1 е записан два пъти.").arg(c.nomer);
        parts.insert(c.nomer);
        for (const tp::analiz::Nahodka &n : c.nahodki) {
            if (n.tezhest.isEmpty())
                out << QStringLiteral("%1: тежестта е „висока“, „средна“, „ниска“ или „информативна“.").arg(n.id);
            // The risk is optional and therefore not tested.
            if (n.kade.trimmed().isEmpty() || n.sashtnost.trimmed().isEmpty() || n.preporaka.trimmed().isEmpty())
                out << QStringLiteral("%1: липсва „Къде“, „Същност“ или „Препоръка“.").arg(n.id);
        }
    }
    if (messages)
        *messages = out;
    return out.isEmpty();
}

namespace tp::analiz {

Analiz zapisan(const OrderStore *store, const QString &orderId)
{
    if (!store || !store->hasOrder(orderId))
        return parse(QString());
    return parse(store->document(orderId, docId()));
}

QString tsApi(const OrderStore *store, const QString &orderId)
{
    const QStringList names = inputNames(store, orderId);
    QStringList found;
    for (const Dokument &d : zapisan(store, orderId).dokumenti) {
        // The record may still list a file that has since left the order's inputs, hence the check
        // against the current names.
        if (d.vid == vidTsApi() && names.contains(d.fayl))
            found << d.fayl;
    }
    return found.join(QStringLiteral(", "));
}

QStringList nerazpoznati(const OrderStore *store, const QString &orderId)
{
    QSet<QString> listed;
    for (const Dokument &d : zapisan(store, orderId).dokumenti)
        listed.insert(d.fayl);
    QStringList out;
    for (const QString &name : inputNames(store, orderId)) {
        if (!listed.contains(name))
            out << name;
    }
    return out;
}

// Analyses 1 and 2 are asked for whatever the inputs are, even with a null store.
QList<int> nuzhni(const OrderStore *store, const QString &orderId)
{
    QList<int> out{1, 2};
    if (!tsApi(store, orderId).isEmpty())
        out << 3;
    return out;
}

QList<int> lipsvat(const OrderStore *store, const QString &orderId)
{
    const Analiz a = zapisan(store, orderId);
    QList<int> out;
    // With 1 and 3 recorded and the technical conditions among the inputs, the needed 1, 2, 3
    // leave just 2.
    for (int n : nuzhni(store, orderId)) {
        if (!a.chast(n))
            out << n;
    }
    return out;
}

tp::AssembleInput docxInput(const Analiz &a, const tp::Cover &cover, const QByteArray &wordTemplate)
{
    tp::AssembleInput input;
    input.templateDocx = wordTemplate;
    input.cover = cover;
    // The cover arrives filled for the proposal itself; its titles are replaced and its
    // attachment, introduction and closing texts emptied so that they do not appear here.
    input.cover.zaglavie = QStringLiteral("АНАЛИЗ НА ТЕХНИЧЕСКОТО ПРЕДЛОЖЕНИЕ");
    input.cover.podzaglavie = QStringLiteral("ОБОБЩЕН РЕЗУЛТАТ ОТ %1 ПРОВЕРКИ").arg(a.chasti.size());
    input.cover.prilozhenie.clear();
    input.cover.uvod.clear();
    input.cover.zakluchenie.clear();

    QString summary = obobshtenie(a);
    // Chapters begin with a level 1 heading, while the text form has the summary at level 2.
    summary.replace(QStringLiteral("## Обобщение"), QStringLiteral("# Обобщение"));
    if (!a.dokumenti.isEmpty()) {
        summary += QStringLiteral("\n## Проверени документи\n\n");
        for (const Dokument &d : a.dokumenti)
            summary += QStringLiteral("- %1 — %2\n").arg(d.fayl.simplified(), d.vid);
    }
    input.chapters.append({QStringLiteral("tp/analiz-0"), 1, summary});
    int number = 2;
    // The id follows the analysis number and the chapter number follows the position: a record
    // with analyses 1 and 3 gives "tp/analiz-1" as chapter 2 and "tp/analiz-3" as chapter 3.
    for (const Chast &c : a.chasti)
        input.chapters.append({QStringLiteral("tp/analiz-%1").arg(c.nomer), number++, partMarkup(c)});
    // The analysis has no pictures or included files.
    input.resolveFile = [](const QString &) { return QString(); };
    return input;
}

QByteArray docx(const OrderStore *store, const QString &orderId, const QByteArray &wordTemplate, QString *error)
{
    const Analiz a = zapisan(store, orderId);
    // A record that holds only classified files counts as nothing recorded. `error` may be null
    // and is left untouched on success.
    if (a.chasti.isEmpty()) {
        if (error)
            *error = QStringLiteral("Няма записан анализ на техническото предложение.");
        return {};
    }
    const tp::AssembleInput input = docxInput(a, tp::orderCover(store, orderId), wordTemplate);
    const tp::AssembleResult r = tp::isTemplateV5(wordTemplate) ? tp::assembleDocxV5(input)
                                                                 : tp::assembleDocx(input);
    if (r.ok)
        return r.docx;
    if (error)
        *error = r.error;
    return {};
}

} // namespace tp::analiz
