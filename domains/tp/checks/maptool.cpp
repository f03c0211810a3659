/*
 * Implements the tool that stores a new version of the map from its full text. run parses the
 * text, compares it with the stored map to protect chapters already written, checks it against the
 * order, and writes only when no error is left. A refusal at any step returns before the write, so
 * the stored map stays as it was. On success the report gives the counts, the warnings and the
 * version that awaits approval.
 */
#include "domains/tp/documents/reqtools.h"
#include "core/bgcount.h"

#include "domains/tp/documents/proposalmap.h"
#include "domains/tp/checks/mapcheckorder.h"
#include "domains/tp/documents/mapsources.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QSet>

namespace maptool_detail {

const QString kDocId = QStringLiteral("tp/karta");
// Both limits shorten titles in the tool's messages; the stored text keeps them whole.
constexpr int kMaxTopicTitle = 50;
constexpr int kMaxChapterTitle = 70;

// The distinct base variants the new map gives requirement k.
QSet<qint64> newVariants(const tp::Map &map, int k)
{
    // A set, because one variant may serve several topics and must count once. Chapters that share
    // requirement k are taken together.
    QSet<qint64> out;
    for (const tp::MapChapter &chapter : map.chapters) {
        if (chapter.requirement != k)
            continue;
        for (const tp::MapTopic &topic : chapter.topics)
            for (const tp::MapSource &source : topic.sources)
                if (source.kind == QStringLiteral("база") && source.variant != 0)
                    out.insert(source.variant);
    }
    return out;
}

// True when the new map's topic of that title, under requirement k, names a
// base variant that the stored map did not give the chapter: the lost
// variant was replaced in its own topic.
bool replacedInTopic(const tp::Map &map, int k, const QString &topicTitle,
                     const QSet<qint64> &oldIds)
{
    for (const tp::MapChapter &chapter : map.chapters) {
        if (chapter.requirement != k)
            continue;
        for (const tp::MapTopic &topic : chapter.topics) {
            // Titles must be equal apart from spaces at the ends, so a renamed topic does not
            // count as the place of a replacement.
            if (topic.text.trimmed() != topicTitle.trimmed())
                continue;
            // With old variants 10 and 20, a topic that loses 10 and now names 20 has gained
            // nothing new; naming 30 counts as a replacement.
            for (const tp::MapSource &source : topic.sources)
                if (source.kind == QStringLiteral("база") && source.variant >= 1
                    && !oldIds.contains(source.variant))
                    return true;
        }
    }
    return false;
}

// One line per written chapter that the new map takes base variants from.
// Every variant the stored map gave a written chapter stays, or is replaced
// by another in the same topic: more variants elsewhere do not make up for
// the material already copied from it.
QStringList thinnedChapters(const OrderStore &store, const QString &orderId, const tp::Map &map)
{
    // Must run before the new text is written, while the store still holds the map to compare
    // with. An empty result means that no written chapter loses a variant.
    QStringList lines;
    const int n = int(tp::parseRequirements(store.document(orderId, QStringLiteral("tp/iziskvania")))
                          .items.size());
    for (int k = 1; k <= n; ++k) {
        // A chapter that has not been written holds no copied material, so its sources may change
        // freely.
        if (store.version(orderId, TpChapterDocument::chapterId(k)) < 1)
            continue;
        const QSet<qint64> now = newVariants(map, k);
        const QList<tp::IztochnikPoKarta> old = tp::iztochniciPoKartata(&store, orderId, k);
        // The full set of old variants is needed before the loop below, since replacedInTopic must
        // tell a new variant from one moved from another topic.
        QSet<qint64> oldIds;
        for (const tp::IztochnikPoKarta &source : old)
            oldIds.insert(source.baza);
        QStringList items;
        // A variant counts as kept when it appears under requirement k at all, even in another
        // topic; the replacement is looked for just when it is gone.
        for (const tp::IztochnikPoKarta &source : old)
            if (!now.contains(source.baza) && !replacedInTopic(map, k, source.tema, oldIds))
                items << QStringLiteral("база: %1 („%2“)")
                             .arg(source.baza)
                             .arg(source.tema.left(kMaxTopicTitle));
        if (!items.isEmpty())
            lines << QStringLiteral("глава %1: от %2 на %3 от базата — %4")
                         .arg(QString::number(k), QString::number(old.size()),
                              bgnum::counted(now.size(), QStringLiteral("вариант"), QStringLiteral("варианта")), items.join(QStringLiteral(", ")));
    }
    return lines;
}

QString baseGuardRefusal(const QStringList &lines)
{
    return QStringLiteral(
               "Картата не е записана: маха материал от базата от вече написана глава — %1. Картата "
               "на написана глава не се изтънява: материалът се пренася в главата и се преразказва. "
               "Вариант, който не е за тази поръчка, се заменя с друг от базата („база: N“ за същата "
               "тема) — не с „ново“.")
        .arg(lines.join(QStringLiteral("; ")));
}

// The map's own issues, then those against the order, as "ред N: …".
void splitIssues(const QList<tp::Issue> &issues, QStringList *errors, QStringList *warnings)
{
    // Severity 0 marks an error, which blocks the write; any other value becomes a warning and is
    // shown after it.
    for (const tp::Issue &issue : issues) {
        const QString line = QStringLiteral("ред %1: %2").arg(issue.line).arg(issue.message);
        (issue.severity == 0 ? errors : warnings)->append(line);
    }
}

ToolResult report(const tp::Map &map, int version, const QStringList &warnings)
{
    ToolResult r;
    int topics = 0;
    // Counts sources, not topics: a topic with one „база“ and one „график“ adds one to each, so
    // the totals may exceed the number of topics.
    QMap<QString, int> kinds;
    for (const tp::MapChapter &chapter : map.chapters) {
        r.lines << QStringLiteral("%1 (изискване %2) — %3")
                       .arg(chapter.title.left(kMaxChapterTitle),
                            QString::number(chapter.requirement),
                            bgnum::counted(chapter.topics.size(), QStringLiteral("тема"), QStringLiteral("теми")));
        topics += int(chapter.topics.size());
        for (const tp::MapTopic &topic : chapter.topics)
            for (const tp::MapSource &source : topic.sources)
                ++kinds[source.kind];
    }
    // The first arg call fills %1 to %3; each later one fills the lowest placeholder left. The
    // four counts must therefore stay in the order of the text: основа, база, график, ново. A kind
    // that was not met gives 0.
    r.text = QStringLiteral("Картата е записана (версия %1): %2, %3; източници — основа "
                            "%4, база %5, график %6, ново %7.\n")
                 .arg(QString::number(version), bgnum::counted(map.chapters.size(), QStringLiteral("глава"), QStringLiteral("глави")),
                      bgnum::counted(topics, QStringLiteral("тема"), QStringLiteral("теми")))
                 .arg(kinds.value(QStringLiteral("основа")))
                 .arg(kinds.value(QStringLiteral("база")))
                 .arg(kinds.value(QStringLiteral("график")))
                 .arg(kinds.value(QStringLiteral("ново")));
    if (!warnings.isEmpty())
        r.text += QStringLiteral("Внимание:\n- ") + warnings.join(QStringLiteral("\n- "))
                  + QLatin1Char('\n');
    // Names the version just written, so that the approval is asked for this text and not for an
    // earlier one.
    r.text += QStringLiteral("Картата НЕ е одобрена. Тя се вижда в десния панел — опиши я накратко "
                             "на потребителя и поискай одобрение с request_approval (document: "
                             "tp/karta, version: %1). Главите се пишат само след одобрението.")
                  .arg(version);
    r.detail = QStringLiteral("версия %1 · %2 · %3 · чака одобрение")
                   .arg(QString::number(version), bgnum::counted(map.chapters.size(), QStringLiteral("глава"), QStringLiteral("глави")),
                        bgnum::counted(topics, QStringLiteral("тема"), QStringLiteral("теми")));
    return r;
}

} // namespace maptool_detail

// The function may be empty: run hands it on as it is, and the check of variant numbers is then
// left out.
WriteMapTool::WriteMapTool(VariantExists variantExists) : m_variantExists(std::move(variantExists))
{
}

QString WriteMapTool::name() const
{
    return QStringLiteral("write_map");
}

QString WriteMapTool::sections() const
{
    return QStringLiteral("03");
}

// Tells the caller the syntax of the map and the rules run applies, so a change to either needs
// the same change in this text.
QString WriteMapTool::description() const
{
    return QStringLiteral(
        "Записва картата на техническото предложение (tp/karta) — плана, по който се пишат "
        "главите: всяко изискване е глава „## <заглавие>“ с „изискване: N“ (номерът в "
        "iziskvania.md) и по избор „основа: tp/osnova-NN“; под нея темите „- тема → източник“ "
        "(вложени с отстъп), където източникът е „основа: tp/osnova-03 › 3.3“, „база: 412“ "
        "(вариант от search_base), „график: etap-1“ (генерира се от графика) или „ново: "
        "обяснение“; няколко източника се делят с „;“; „бележка: …“. Подточките на изискването се "
        "разпределят в теми. Типовите теми по метода (ЗБУТ, комуникация, рискове, качество, "
        "околна среда, площадка, материали, човешки ресурс, гаранции, приемане, обществеността) "
        "са с вариант от своя файл в базата („база: N“), не само „ново“ — пълен вариант за същия "
        "вид обект, не най-малкият; всички посочени варианти се пренасят в раздела на темата и "
        "проверката мери обема ѝ спрямо тях, а типовата тема — поне спрямо обичайния вариант в "
        "своя файл (вариант под половината от него при по-пълен за същия вид обект — забележка с "
        "примери). Картата се записва само ако покрива всички изисквания, основата съществува и "
        "типовите теми имат източник от базата. Всяка промяна изисква ново одобрение от "
        "потребителя (request_approval); без одобрена карта главите не се пишат.");
}

QJsonObject WriteMapTool::schema() const
{
    return tp::textDocumentSchema(QStringLiteral("Целият karta.md"));
}

// The key joins order and document, as in „<order>/tp/karta“. It does not depend on the input, so
// two calls for one order name the same document.
QString WriteMapTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    return context.orderId + QLatin1Char('/') + maptool_detail::kDocId;
}

QString WriteMapTool::icon() const
{
    return QStringLiteral("account_tree");
}

QString WriteMapTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Записва картата на ТП");
}

// The order of the steps matters: the order must exist before the store is read, the stored map
// must be compared before it is replaced, and the version in the report must be read after the
// write.
ToolResult WriteMapTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = maptool_detail;
    if (!context.store || !context.store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    OrderStore &store = *context.store;
    const QString &orderId = context.orderId;
    // The test applies just to calls with an empty scope; a call that carries one goes on without
    // it.
    if (context.scope.isEmpty() && tp::lipsvaVariant(&store, orderId))
        return ToolResult::error(tp::lipsvaVariantText());
    // A missing or non-string value becomes an empty text, which is parsed and checked like any
    // other.
    const QString text = input.value(QStringLiteral("text")).toString();
    const tp::Map map = tp::parseMap(text);
    // The first map of an order has nothing to be compared with, so the guard starts with the
    // second write.
    if (tp::zadalzhitelnaBaza(&store, orderId) && store.version(orderId, d::kDocId) >= 1) {
        const QStringList thinned = d::thinnedChapters(store, orderId, map);
        if (!thinned.isEmpty())
            return ToolResult::error(d::baseGuardRefusal(thinned));
    }
    QStringList errors;
    QStringList warnings;
    // The parser's own issues come first, followed by those against the order; checkMapInOrder
    // does not repeat them.
    d::splitIssues(map.issues + tp::checkMapInOrder(&store, orderId, map, m_variantExists), &errors,
                   &warnings);
    // All errors are returned together, so they can be corrected in one go. The warnings are left
    // out of a refusal.
    if (!errors.isEmpty())
        return ToolResult::error(QStringLiteral("Картата не е записана:\n- ")
                                 + errors.join(QStringLiteral("\n- ")));
    QString error;
    // The text is stored as it was received, not rebuilt from the parsed map. A missing
    // base_version is passed as 0, and a failed write returns the store's own message.
    if (!store.write(orderId, d::kDocId, text, context.by,
                     QStringLiteral("карта: ") + bgnum::counted(map.chapters.size(), QStringLiteral("глава"), QStringLiteral("глави")),
                     input.value(QStringLiteral("base_version")).toInt(0), &error))
        return ToolResult::error(error);
    return d::report(map, store.version(orderId, d::kDocId), warnings);
}
