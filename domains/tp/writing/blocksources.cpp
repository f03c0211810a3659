/*
 * Prepares and checks what goes into a proposal's chapters. It gathers the table input from the
 * order's parameters, contract and bill, holds back a new transfer while copied text still waits
 * to be retold, and compares a retelling with its source. It also finds which crew tables the
 * chapters include and writes the missing ones that a block names. The two checks answer with
 * text: an empty string means go on, anything else is the reason for the refusal.
 */
#include "domains/tp/writing/blocksources.h"

#include "domains/tp/chapters/chapters.h"
#include "domains/tp/schedule/crews.h"
#include "domains/kss/bill.h"
#include "domains/kss/billload.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/chapters/rewritecheck.h"
#include "domains/tp/checks/ordercheck.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/organisation/deadlines.h"
#include "domains/tp/schedule/stagetables.h"
#include "domains/tp/checks/stylesources.h"
#include "domains/tp/writing/subagentscope.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace tp_blocksources_detail {

QStringList expertsOf(const QString &value)
{
    // Just semicolons and line breaks separate experts, so a comma stays inside an entry, as in
    // "инж. Х, ръководител".
    static const QRegularExpression separators(QStringLiteral("[;\\n]"));
    QStringList experts;
    for (const QString &part : value.split(separators, Qt::SkipEmptyParts))
        experts << part.trimmed();
    return experts;
}

// The extracted texts of the inputs whose names hold "договор", each
// followed by a line break, in the order of the inputs.
QString contractText(const OrderStore *store, const QString &orderId)
{
    QString text;
    for (const QJsonValue &value : store->inputs(orderId)) {
        const QJsonObject input = value.toObject();
        if (!input.value(QStringLiteral("name")).toString().contains(QStringLiteral("договор"),
                                                                     Qt::CaseInsensitive))
            continue;
        // The line break keeps the last word of one document from running into the first word of
        // the next, which the searches in orderTableInput would otherwise read as one.
        text += store->inputText(orderId, input.value(QStringLiteral("id")).toString());
        text += QLatin1Char('\n');
    }
    return text;
}

// The last part of each position's group path, capitalised, without repeats.
QStringList kssGroupsOf(const tp::Kss &kss)
{
    static const QString separator = QStringLiteral(" › ");
    QStringList groups;
    for (const tp::KssPosition &p : kss.positions) {
        const qsizetype at = p.group.lastIndexOf(separator);
        // A path without the separator is used whole.
        const QString last = (at < 0 ? p.group : p.group.mid(at + separator.size())).trimmed();
        if (last.isEmpty())
            continue;
        // Evening out the case makes "ЗЕМНИ РАБОТИ" and "Земни работи" one group. The list keeps
        // the order in which the groups first appear.
        const QString group = last.left(1).toUpper() + last.mid(1).toLower();
        if (!groups.contains(group))
            groups << group;
    }
    return groups;
}

// The pending style blocks of the chapter, one line each; within `regions`
// when there are any.
QStringList pendingStyleLines(const QString &text, int n, const QSet<unsigned long> &sources,
                              const QList<tp::ScopeRegion> &regions)
{
    QStringList lines;
    for (const tp::StilBlok &b : tp::zaStil(tp::stilBlokove(text, n, sources), 50, 400)) {
        const bool counts = regions.isEmpty()
            || std::any_of(regions.begin(), regions.end(), [&b](const tp::ScopeRegion &r) {
                   return r.firstLine <= b.doRed && b.otRed <= r.lastLine;
               });
        if (counts)
            lines << tp::zaStilRed(b);
    }
    return lines;
}

QString transferRefusal(const QStringList &lines, bool inScope)
{
    // At most six blocks are listed, to keep the refusal short. With nine, six are shown and the
    // rest become "… и още 3".
    const QString more = lines.size() > 6
        ? QStringLiteral("\n… и още %1").arg(lines.size() - 6)
        : QString();
    // The lines quoted from the chapter go in with the last arg call, so a percent sign in them
    // cannot be taken for a placeholder still to be filled.
    return QStringLiteral("Нищо не е пренесено: преразказът се прави веднага след намирането на "
                          "оригинала, а в главата%1 вече има пренесен и непреразказан текст — %2 "
                          "%3:\n- %4%5\nПърво го преразкажи в стила на ТП (rewrite_section с "
                          "номера на раздела), после пренасяй следващия. Или внасяй материала "
                          "вече преразказан — източникът (from / {baza, section}) заедно с text.")
        .arg(inScope ? QStringLiteral(" (в обхвата ти)") : QString())
        .arg(lines.size())
        .arg(lines.size() == 1 ? QStringLiteral("блок") : QStringLiteral("блока"),
             lines.mid(0, 6).join(QStringLiteral("\n- ")), more);
}

// Puts the source's picture paths into the retelling where it names the same
// file under another folder.
QString keepPicturePaths(const QString &source, QString retelling)
{
    // The captured path ends at a space or the closing bracket, so a picture title after the path
    // is left out.
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)"));
    for (auto it = picture.globalMatch(source); it.hasNext();) {
        const QString path = it.next().captured(1);
        if (retelling.contains(path))
            continue;
        // Pictures are matched by file name alone. With "media/a/shema.png" in the source,
        // "img/shema.png" in the retelling becomes "media/a/shema.png". A path without a slash
        // counts as the file name, because lastIndexOf gives -1 and the cut starts at 0.
        const QString file = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        for (auto own = picture.globalMatch(retelling); own.hasNext();) {
            const QString other = own.next().captured(1);
            if (other.mid(other.lastIndexOf(QLatin1Char('/')) + 1) == file) {
                // Every occurrence of the other path is replaced. The search then stops, as its
                // remaining matches belong to the text before the replacement.
                retelling.replace(other, path);
                break;
            }
        }
    }
    return retelling;
}

// The texts of every chapter of the order, in the store's order.
QString allChapters(const ToolContext &context)
{
    QString all;
    for (const QString &id : context.store->documentIds(context.orderId))
        if (TpChapterDocument::isChapterId(id))
            all += context.store->document(context.orderId, id);
    return all;
}

} // namespace tp_blocksources_detail

namespace tp {

using namespace tp_blocksources_detail;

TablicaVhod orderTableInput(const OrderStore *store, const QString &orderId)
{
    TablicaVhod in;
    // Without a store or a known order the caller gets the default input rather than an error.
    if (!store || !store->hasOrder(orderId))
        return in;
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    in.eksperti = expertsOf(params.value(QStringLiteral("Ключови експерти")));
    // Lowercasing comes first so that "Обр." is removed as well: "Обр. 2а" becomes "2а".
    in.protokol = params.value(QStringLiteral("Протокол за откриване"))
                      .toLower()
                      .remove(QStringLiteral("обр."))
                      .trimmed();
    in.poPisma = normVidPoruchka(params.value(QStringLiteral("Вид на възлагането")))
        == QStringLiteral("vazlagatelno");
    // The contract is read once and serves both the deadlines and the search for the act below.
    const QString contract = contractText(store, orderId);
    in.srokove = srokoveOtDogovora(contract);
    // Accepts forms such as "акт обр. 15" and "акт образец № 15", or the act's name written out.
    // Any white space may stand between the words, so a phrase broken over two lines of extracted
    // text is still found.
    static const QRegularExpression act15(
        QStringLiteral("акт\\s+обр(?:азец)?\\.?\\s*(?:№\\s*)?15|констативен\\s+акт\\s+за\\s+"
                       "установяване\\s+годността"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    in.akt15 = act15.match(contract).hasMatch();
    in.grupi = kssGroupsOf(loadKss(store, orderId, true));
    return in;
}

QString transferGuard(const ToolContext &context, const QString &chapterId)
{
    const OrderStore *store = context.store;
    // There is nothing to hold back in a chapter not written yet, or when edinenStil says no for
    // the order; both let the transfer go on.
    if (!store || store->version(context.orderId, chapterId) < 1
        || !edinenStil(store, context.orderId))
        return QString();
    const QSet<unsigned long> sources = iztochnikIzrechenia(store, context.orderId);
    // Pending blocks are found by comparison with these source sentences, so with none the chapter
    // need not be read.
    if (sources.isEmpty())
        return QString();
    const QString text = store->document(context.orderId, chapterId);
    // A document number below 1 is raised to 1 before the style and scope functions get it.
    const int n = qMax(tpDocNumber(chapterId), 1);
    QList<ScopeRegion> regions;
    // A scope marked "whole" is treated like no scope: the entire chapter is examined and the
    // refusal does not mention a scope.
    const bool inScope = !context.scope.isEmpty()
        && !context.scope.value(QStringLiteral("whole")).toBool();
    if (inScope)
        regions = scopeRegions(context.scope, text, n);
    const QStringList lines = pendingStyleLines(text, n, sources, regions);
    return lines.isEmpty() ? QString() : transferRefusal(lines, inScope);
}

// Takes out the first heading when only blank lines and lines starting with "<!--" stand before
// it. From "<!-- x -->", "## Изкоп", "Текст" it returns the first and third lines and puts "##
// Изкоп" in `heading`. Other text before a heading ends the search: the text comes back unchanged
// and `heading` is empty. `heading` must not be null.
QString splitFirstHeading(const QString &text, QString *heading)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    heading->clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("<!--")))
            continue;
        if (!trimmed.startsWith(QLatin1Char('#')))
            break;
        *heading = trimmed;
        lines.removeAt(i);
        return lines.join(QLatin1Char('\n'));
    }
    return text;
}

// Returns the problems joined as list items, or an empty string when the retelling passes.
// `accepted` may be null and is written only on success; it gets the trimmed text with the
// source's picture paths, not the raw argument.
QString checkRetelling(const QString &source, const QString &retelling, QString *accepted)
{
    QString t = retelling.trimmed();
    if (t.isEmpty())
        return QStringLiteral("text е празен — без него разделът се пренася, както е");
    // The paths are restored before the comparison, so a picture moved to another folder does not
    // count as a difference.
    t = keepPicturePaths(source, t);
    QString heading;
    const QString body = splitFirstHeading(source, &heading);
    QString a = source;
    QString b = t;
    // When the source's heading does not appear word for word in the retelling, both sides are
    // compared without their first heading, so a reworded heading is not held against the text.
    // The accepted text still keeps its own heading.
    if (!heading.isEmpty() && !t.contains(heading)) {
        QString own;
        a = body;
        b = splitFirstHeading(t, &own);
    }
    QStringList problems = proveriPrenapisvane(a, b, false, 0).errors;
    const int share = obshtiDumi(a, b);
    // A share of 30 passes and 29 is refused. The message is added to the problems already found,
    // so the writer sees them all at once.
    if (share < 30)
        problems << QStringLiteral("текстът не е пренаписване на раздела от варианта: само %1 % от "
                                   "значещите му думи (термини, машини, материали) са в него — "
                                   "пренаписва се същото съдържание в стила на ТП")
                        .arg(share);
    if (!problems.isEmpty())
        return problems.join(QStringLiteral("\n- "));
    if (accepted)
        *accepted = t;
    return QString();
}

// The set holds indexes into the schedule's tasks, one for each front whose crew table is included
// in some chapter of the order.
QSet<int> includedCrewTables(const ToolContext &context, const Schedule &schedule)
{
    QSet<int> included;
    if (schedule.tasks.isEmpty())
        return included;
    const QString all = allChapters(context);
    for (const int g : frontGroups(schedule)) {
        const QString include =
            QStringLiteral("{{tablica: %1}}").arg(crewTableFile(schedule.tasks.at(g)));
        if (all.contains(include))
            included.insert(g);
    }
    return included;
}

void writeMissingCrewTables(const ToolContext &context, const Schedule &schedule, const QString &block)
{
    // Only includes whose file starts with "sastav-" and ends in ".json" are taken; other tables
    // named in the block are left alone.
    static const QRegularExpression include(
        QStringLiteral("\\{\\{\\s*tablica\\s*:\\s*(sastav-[^}\\s]+\\.json)\\s*\\}\\}"));
    const QString folder = grafikDir(context.store, context.orderId);
    const QList<int> fronts = frontGroups(schedule);
    for (auto it = include.globalMatch(block); it.hasNext();) {
        const QString file = it.next().captured(1);
        // A table already on disk is kept as it is and not built again from the schedule.
        if (QFileInfo::exists(folder + QLatin1Char('/') + file))
            continue;
        for (const int g : fronts) {
            // The file name is matched by working out each front's name again. A name that fits no
            // front writes nothing and reports nothing.
            if (crewTableFile(schedule.tasks.at(g)) != file)
                continue;
            QString error;
            // An empty result means the table was not written. That is just logged, so one failure
            // does not stop the remaining tables and the caller is not told.
            if (writeStageTable(context.store, context.orderId, schedule, g, false, 0, nullptr,
                                &error, QStringLiteral("sastav"))
                    .isEmpty())
                qCInfo(lcTp) << "crew table" << file << "not written:" << error;
        }
    }
}

} // namespace tp
