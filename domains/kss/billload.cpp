/*
 * Finds the bill of quantities of an order and describes where it came from. Loading goes through
 * the order's spreadsheet inputs and either returns the file named in the order parameter at once
 * or keeps the candidate with the highest score. Stored documents are asked last, when no input
 * gave positions. The describing text relies on the sheet names and reports left in the bill by
 * the workbook reading, which let it tell used sheets from the others.
 */
#include "domains/kss/billload.h"
#include "core/bgcount.h"

#include "core/safepath.h"
#include "domains/kss/log.h"
#include "domains/kss/sheetschedule.h"
#include "formats/isolatedread.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace tp {

namespace {

// Searched anywhere in the file name. The bracket holds the Cyrillic letter and its Latin
// look-alike, so a name typed with either one matches.
const QRegularExpression &kssLoadBillName()
{
    static const QRegularExpression re(QStringLiteral("кс[сc]|количествен"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &kssLoadNewer()
{
    static const QRegularExpression re(QStringLiteral("ново|нова|актуал"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// An order document as the bill (the engineering estimate "ksc", the
// analyses book "ksa"), through the document kind registered for it;
// nothing when the order has no such document.
Kss kssFromDocument(const OrderStore &store, const QString &orderId, const QString &docId)
{
    // The cast gives null both for a null kind and for a kind that does not implement
    // KssDocumentSource, so both cases reach the check below.
    const auto *source = dynamic_cast<const KssDocumentSource *>(store.type(docId));
    if (source)
        return source->kssFromDocument(store, orderId);
    if (store.version(orderId, docId) >= 1) {
        // A stored document that no registered kind can read: a wiring fault.
        qCWarning(lcKss) << "no document kind reads" << docId << "as a bill of quantities";
        // Where Qt assertions are compiled out, control goes on to the empty bill, and loadKss
        // sees a document without positions.
        Q_ASSERT_X(false, "tp::loadKss", "a bill document kind is not registered");
    }
    return Kss();
}

} // namespace

Kss loadKss(const OrderStore *store, const QString &orderId, bool withAnalyses)
{
    if (!store || !store->hasOrder(orderId))
        return Kss();

    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    const KssChoice choice = parseKssChoice(params.value(QStringLiteral("КСС")));

    const QString dir = store->orderDir(orderId);
    Kss best;
    qint64 bestScore = -1;
    for (const QJsonValue &v : store->inputs(orderId)) {
        const QJsonObject in = v.toObject();
        const QString name = in.value(QStringLiteral("name")).toString();
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("xls")
            && suffix != QLatin1String("xlsm") && suffix != QLatin1String("csv"))
            continue;
        // An input whose reading failed is not read again at every call.
        if (in.value(QStringLiteral("status")).toString() == QLatin1String("error"))
            continue;
        // The record's path stays inside the order folder.
        const QString path = safepath::join(dir, in.value(QStringLiteral("file")).toString());
        if (path.isEmpty())
            continue;
        const QHash<QString, KssColumns> mappings =
            columnsFromJson(in.value(QStringLiteral("columns")).toObject());

        const DocContent content = formats::readIsolated(path);
        if (!content.ok)
            continue;
        // The named file wins without scoring and before the schedule test, so later inputs are
        // not even read. When it gives no positions here, it goes on as an ordinary candidate,
        // with the sheet choice dropped.
        if (!choice.file.isEmpty() && choice.file.compare(name, Qt::CaseInsensitive) == 0) {
            Kss chosen = kssFromBook(content.sheets, name, choice.sheets, 1, mappings);
            if (!chosen.positions.isEmpty())
                return chosen;
        }

        // A spreadsheet that reads as a schedule is not the bill, unless the
        // agent has mapped its columns as one. The sheets are the ones just
        // read; the schedule import reads a table by these suffixes only.
        if (mappings.isEmpty() && isScheduleTableFile(path)
            && !parseScheduleSheets(content.sheets, QString()).tasks.isEmpty())
            continue;

        const bool billName = kssLoadBillName().match(name).hasMatch();
        // A telling file name or a mapping lets a sheet with a single position count; otherwise a
        // sheet needs three, which keeps stray small tables out.
        const int minPositions = billName || !mappings.isEmpty() ? 1 : 3;
        Kss candidate = kssFromBook(content.sheets, name, {}, minPositions, mappings);
        if (candidate.positions.isEmpty())
            continue;
        // The bonuses outweigh the count for bills below a million positions, so the name decides
        // first: „КСС ново.xlsx“ with 12 positions scores 3000012 and beats „КСС.xlsx“ with 400,
        // at 2000400. On equal scores the input listed first stays, as the comparison is strict.
        qint64 score = candidate.positions.size();
        if (billName)
            score += 2000000;
        if (kssLoadNewer().match(name).hasMatch())
            score += 1000000;
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    if (!best.positions.isEmpty())
        return best;
    // An engineering estimate is its own bill; the analyses book comes last.
    Kss engineering = kssFromDocument(*store, orderId, QStringLiteral("ksc"));
    if (!engineering.positions.isEmpty() || !withAnalyses)
        return engineering;
    Kss analyses = kssFromDocument(*store, orderId, QStringLiteral("ksa"));
    return analyses.positions.isEmpty() ? engineering : analyses;
}

QString kssChoiceHint()
{
    return QStringLiteral(
        "Листовете са намерени от програмата — свери ги с целия файл (read_input, всички части): "
        "КСС може да е в няколко листа, а някои листове да не са КСС (рекапитулация, "
        "спецификация, указания). Запиши избора с update_order_params kss („файл.xlsx › Лист1; "
        "Лист2“) — всички умения ползват само тези листове.");
}

QString kssSourceText(const Kss &kss)
{
    if (kss.positions.isEmpty())
        return QString();
    QStringList used;
    QStringList others;
    for (const KssSheetReport &r : kss.sheetReports) {
        // A sheet outside the bill may still have positions, for instance when it was not chosen
        // or had fewer than the minimum.
        if (kss.sheets.contains(r.sheet))
            used << QStringLiteral("„%1“ (%2 поз.)").arg(r.sheet, QString::number(r.positions));
        else if (r.positions < 1)
            others << QStringLiteral("„%1“ (без таблица на КСС)").arg(r.sheet);
        else
            others << QStringLiteral("„%1“ (%2 като позиции)").arg(r.sheet, bgnum::counted(r.positions, QStringLiteral("ред"), QStringLiteral("реда")));
    }
    // A bill without reports for its sheets still lists the sheet names, only without counts.
    if (used.isEmpty()) {
        for (const QString &s : kss.sheets)
            used << QStringLiteral("„%1“").arg(s);
    }
    // The arg overload with several strings fills all places in one pass, so a file or sheet name
    // that itself contains %1 is left as written.
    QString out = QStringLiteral("КСС: „%1“ — %2 %3 (%4)")
                      .arg(kss.file,
                           used.size() == 1 ? QStringLiteral("лист") : QStringLiteral("листове"),
                           used.join(QStringLiteral(", ")),
                           kss.chosen ? QStringLiteral("по параметъра „КСС“")
                                      : QStringLiteral("намерени от програмата"));
    if (!others.isEmpty())
        out += QStringLiteral("; другите листове: ") + others.join(QStringLiteral(", "));
    out += QLatin1Char('.');
    QStringList notes;
    // Notes of sheets left aside are dropped, since their columns do not affect the bill.
    // kssFromBook writes no note for a mapped sheet, so the request to set the columns is gone
    // when the bill is loaded with mappings.
    for (const KssSheetReport &r : kss.sheetReports) {
        if (kss.sheets.contains(r.sheet) && !r.note.isEmpty())
            notes << QStringLiteral("„%1“ — %2").arg(r.sheet, r.note);
    }
    if (!notes.isEmpty())
        out += QStringLiteral(" КОЛОНИТЕ НЕ СА РАЗЧЕТЕНИ ДОКРАЙ: %1. Виж листа с kss_columns и "
                              "определи колоните сам — не карай потребителя да поправя файла и "
                              "не го питай за това.")
                   .arg(notes.join(QStringLiteral("; ")));
    return out;
}

} // namespace tp
