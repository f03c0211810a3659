/*
 * Creates the document of one chapter from one requirement of the order. CreateChapterTool::run
 * first goes through its refusals, then builds the text as a list of parts in a Gathered: the
 * requirement's title as the heading, followed either by what gather reads from the given sources
 * or by the placeholders of subpointParts. The joined text goes to tp::writeChapterChecked, and
 * tail adds the follow-up advice to the result. Foreign names found in the sources are recorded
 * for the order only after that write has succeeded.
 */
#include "domains/tp/writing/chapterframe.h"
#include "core/bgcount.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/writing/chaptertools.h"
#include "domains/tp/writing/chapterwrite.h"
#include "domains/tp/checks/foreigncontent.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/chapters/sectionops.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QJsonArray>

namespace createchapter_detail {

const QString kRequirementsId = QStringLiteral("tp/iziskvania");

// What the sources of one run brought.
struct Gathered
{
    // run puts the heading in before gather adds to it, so this list can't tell whether there were
    // any sources.
    QStringList parts;
    // One label for each source read; an empty list is how run knows that no source was given.
    QStringList labels;
    int proveri = 0;
    int images = 0;
    // readSource gets a pointer to this total itself, while proveri and images are summed by
    // gather.
    int chuzhdo = 0;
    QList<QString> names;
    QStringList notes; // copies or the list of sources left unwritten
};

// A missing or fractional number comes out as 0, which run refuses and writesDocument raises to 1.
int requirementOf(const QJsonObject &input)
{
    return input.value(QStringLiteral("requirement")).toInt();
}

// The style must be written before the first chapter of a unified-style order.
QString styleFirst(const ToolContext &c)
{
    // There is no objection for a sub-agent (non-empty scope), before the map is approved, without
    // a unified style, or once the style has text. An empty string means go on.
    if (!c.scope.isEmpty() || !c.store->isApproved(c.orderId, QStringLiteral("tp/karta"))
        || !tp::edinenStil(c.store, c.orderId) || !tp::stilNaPoruchkata(c.store, c.orderId).isEmpty())
        return QString();
    return QStringLiteral("Първо стилът на ТП (write_style) — от чие име се пише, време и залог, "
                          "изреченията, списъците, термините и един образцов абзац; главите се "
                          "пишат по него.");
}

// Reads every source in order; the first failure ends the run.
QString gather(const ToolContext &c, const QJsonArray &sources, Gathered *g)
{
    for (const QJsonValue &value : sources) {
        QString label;
        QString error;
        // Fresh counters for each source, added to the totals only when the source has passed both
        // steps.
        int proveri = 0;
        int images = 0;
        const QString text = tp::readSource(c.store, c.orderId, value.toObject(), &label, &error,
                                            &g->names, &proveri, &images, &g->chuzhdo,
                                            &g->notes, tp::noteKeyOf(c));
        if (!error.isEmpty())
            return error;
        // Level 1 belongs to the requirement's title, so the copied headings are relevelled with
        // 2.
        const QString relevelled = tp::relevel(text, 2, &error, false);
        if (!error.isEmpty())
            return error;
        g->labels << label;
        // Trimmed because run puts exactly one blank line between parts.
        g->parts << relevelled.trimmed();
        g->proveri += proveri;
        g->images += images;
    }
    return QString();
}

// Subpoints A and B give the parts "## A" and "## B", each with its marker below; a requirement
// without subpoints gives the bare marker, so the list is never empty.
QStringList subpointParts(const tp::Requirement &requirement)
{
    QStringList parts;
    for (const tp::Requirement &sub : requirement.subpoints)
        parts << QStringLiteral("## %1\n\n⟦ОПИСАНИЕ⟧").arg(sub.title);
    if (parts.isEmpty())
        parts << QStringLiteral("⟦ОПИСАНИЕ⟧");
    return parts;
}

QString tail(const Gathered &g, int baseChars, const QString &text, int n)
{
    QString out;
    // The pieces built here begin with their own line break, since the whole is appended to the
    // text of a finished result.
    for (const QString &note : g.notes)
        out += QLatin1Char('\n') + note;
    // Either count is enough: two pictures and no marked line still bring this sentence.
    if (g.proveri > 0 || g.images >= 1)
        out += QStringLiteral("\nОт базата: %1; %2 с ⟦ПРОВЕРИ⟧ — фактите на чуждия "
                              "обект (количества, места, дати, фирми): сверете ги с документите "
                              "на ТАЗИ поръчка и пренапишете.")
                   .arg(bgnum::counted(g.images, QStringLiteral("снимка"), QStringLiteral("снимки")), bgnum::counted(g.proveri, QStringLiteral("ред"), QStringLiteral("реда")));
    if (g.chuzhdo >= 1)
        out += tp::foreignLinesNote(g.chuzhdo);
    out += QStringLiteral("\nОт основата: %1 (контролът на обема е спрямо тях).\nСъдържание:\n"
                          "%2\nСледва: редакции на място — заглавията по подточките, ⟦ПРОВЕРИ⟧ "
                          "спрямо тази поръчка, ⟦ГРАФИК…⟧ → генерираните таблици, „Позиция N“ от "
                          "графика (insert_block с pozicii).")
               .arg(bgnum::counted(baseChars, QStringLiteral("знак"), QStringLiteral("знака")), tp::outlineLines(text, n));
    return out;
}

} // namespace createchapter_detail

using namespace createchapter_detail;

QString CreateChapterTool::name() const
{
    return QStringLiteral("create_chapter");
}

QString CreateChapterTool::sections() const
{
    return QStringLiteral("03");
}

QString CreateChapterTool::description() const
{
    return QStringLiteral(
        "Създава глава на ТП по изискване N (tp/glava-NN): заглавието „# …“ е изискването дословно "
        "от iziskvania.md, под него — разделите, копирани от основата (sources: tp/osnova-NN и по "
        "избор раздел) или от вариантите в базата (sources: {baza: N}), с наместени нива и "
        "⟦ПРОВЕРИ⟧ на фактите на чуждия обект. Без sources — подточките на изискването като „## …“ "
        "с ⟦ОПИСАНИЕ⟧. Главата НЕ се пише наново в отговор — после се редактира на място с "
        "edit_chapter, insert_block, move_section. Само по одобрена карта.");
}

QJsonObject CreateChapterTool::schema() const
{
    // The schema can only set the lower bound; the upper one depends on the order's requirements
    // and is checked in run.
    const QJsonObject requirement{
        {QStringLiteral("type"), QStringLiteral("integer")},
        {QStringLiteral("minimum"), 1},
        {QStringLiteral("description"),
         QStringLiteral("Номерът на изискването в iziskvania.md = номерът на главата")}};
    const QJsonObject sources{{QStringLiteral("type"), QStringLiteral("array")},
                              {QStringLiteral("items"), tp::sourceArgSchema()}};
    // sources is left out of the required list because its absence selects the placeholders.
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("requirement"), requirement},
                         {QStringLiteral("sources"), sources}}},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("requirement")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString CreateChapterTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    return tp::chapterDocKey(context, TpChapterDocument::chapterId(qMax(1, requirementOf(input))));
}

QString CreateChapterTool::icon() const
{
    return QStringLiteral("article");
}

QString CreateChapterTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Създава глава %1").arg(requirementOf(input));
}

ToolResult CreateChapterTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!tp::orderBound(context))
        return ToolResult::error(tp::notBoundText());
    const QString style = styleFirst(context);
    if (!style.isEmpty())
        return ToolResult::error(style);
    const int n = requirementOf(input);
    const tp::Requirements reqs =
        tp::parseRequirements(context.store->document(context.orderId, kRequirementsId));
    const int count = int(reqs.items.size());
    // n counts from 1: with 5 requirements 1 to 5 pass and 6 is refused, which keeps at(n - 1)
    // below within the list.
    if (n < 1 || n > count)
        return ToolResult::error(
            count > 0 ? QStringLiteral("Изискванията са %1 — няма изискване %2.").arg(count).arg(n)
                      : QStringLiteral("Няма изисквания — първо write_requirements."));
    const QString chapterId = TpChapterDocument::chapterId(n);
    // A chapter that has a written version is refused, so creating doesn't replace text that is
    // already there.
    if (context.store->version(context.orderId, chapterId) >= 1)
        return ToolResult::error(QStringLiteral("Глава „%1“ вече има — редактирайте я с "
                                                "edit_chapter / insert_block / move_section.")
                                     .arg(chapterId));
    Gathered g;
    g.parts << QStringLiteral("# ") + reqs.items.at(n - 1).title;
    const QString failed = gather(context, input.value(QStringLiteral("sources")).toArray(), &g);
    if (!failed.isEmpty())
        return ToolResult::error(failed);
    if (g.labels.isEmpty())
        g.parts << subpointParts(reqs.items.at(n - 1));
    const QString text = g.parts.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
    // The base size for the volume control is taken from the joined text, heading included, after
    // bezChuzhdiRedove; a chapter of placeholders has 0.
    const int baseChars =
        g.labels.isEmpty() ? 0 : tp::parseChapter(tp::bezChuzhdiRedove(text), 1).chars;
    const QString labels = g.labels.join(QStringLiteral(", "));
    ToolResult result = tp::writeChapterChecked(
        context, chapterId, text,
        labels.isEmpty() ? QStringLiteral("нова глава") : QStringLiteral("от ") + labels, 0,
        QStringLiteral("Създадена."), baseChars, labels);
    // A failed write returns before the next step, so names from a chapter that was not saved are
    // not recorded.
    if (result.isError)
        return result;
    tp::addForeignNames(context.store, context.orderId, g.names);
    result.text += tail(g, baseChars, text, n);
    return result;
}
