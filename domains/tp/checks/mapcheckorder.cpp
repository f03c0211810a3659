/*
 * Checks a map against one order by answering checkMap's questions from the order store and the
 * base. checkMapInOrder parses the requirements, fills a MapContext with callbacks and experts and
 * runs checkMap, then adds findings of its own: stage tables that are named but have no file, and
 * absent requirements. The callbacks keep the raw store pointer and the context points to the
 * local requirements, so the context must not outlive the call.
 */
#include "domains/tp/checks/mapcheckorder.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/checks/mapcheck.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tp {

namespace mapcheckorder_detail {

const QString kRequirementsId = QStringLiteral("tp/iziskvania");

// The distinct key experts of the schedule's tasks, in order of appearance.
QStringList scheduleExperts(const OrderStore *store, const QString &orderId)
{
    QStringList out;
    const Schedule schedule = loadSchedule(store, orderId);
    for (const ScheduleTask &task : schedule.tasks)
        for (const QString &part : task.experts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // A part of spaces alone survives SkipEmptyParts and becomes empty here, hence the
            // second test. Names are compared exactly after this, so a difference in case makes
            // two experts.
            const QString name = part.simplified();
            if (!name.isEmpty() && !out.contains(name))
                out.append(name);
        }
    return out;
}

void setOrderCallbacks(MapContext &context, const OrderStore *store, const QString &orderId)
{
    // A version of 1 or more is what counts as an existing document throughout these checks.
    context.hasDocument = [store, orderId](const QString &docId) {
        return store->version(orderId, docId) >= 1;
    };
    context.hasSection = [store, orderId](const QString &docId, const QString &section) {
        // Numbers below 2 are read as chapter 1. The document is parsed again on each call, which
        // checkSource makes only for a source that names a section.
        const int n = tpDocNumber(docId);
        const Chapter chapter = parseChapter(store->document(orderId, docId), n < 2 ? 1 : n);
        return chapter.section(section) != nullptr;
    };
}

void setBaseCallbacks(MapContext &context, const OrderStore *store, const QString &orderId)
{
    // With the callbacks left empty, checkMap skips the themes and volumes steps instead of
    // reporting every theme as missing from the base.
    if (!haveBaseFiles())
        return;
    context.variantFile = [](qint64 id) { return baseVariantFile(id); };
    context.hasBaseFile = [](const QString &prefix) { return baseHasFile(prefix); };
    context.variantChars = [](qint64 id) { return baseVariantChars(id); };
    context.familyMedian = [](const QString &file) { return baseFamilyMedian(file); };
    // Worked out once and captured by value, so the order's parameters are not parsed again for
    // each topic.
    const QStringList kinds = orderObjectKinds(store, orderId);
    context.suggestions = [kinds](const QString &topic, const QString &file) {
        return baseSuggestions(topic, file, kinds);
    };
}

const QRegularExpression &stageTablePattern()
{
    // Group 1 is the name without its ending, so „etap-1“ and „etap-1.json“ lead to the same
    // table. The pattern knows lower case alone; the caller lowers the text.
    static const QRegularExpression p(QStringLiteral(
        "^(etap-[0-9][0-9.]*|tablica|pozicii|legenda|opisanie|resursi)(\\.json|\\.md)?$"));
    return p;
}

// A warning for every "график: etap-…" source whose table file is missing;
// only once a schedule has been imported.
QList<Issue> stageTableIssues(const OrderStore *store, const QString &orderId, const Map &map)
{
    QList<Issue> out;
    const QString dir = grafikDir(store, orderId);
    if (dir.isEmpty() || !QFileInfo(dir + QStringLiteral("/grafik.json")).isFile())
        return out;
    for (const MapChapter &chapter : map.chapters)
        for (const MapTopic &topic : chapter.topics)
            for (const MapSource &source : topic.sources) {
                if (source.kind != QStringLiteral("график"))
                    continue;
                // A reference such as „ Etap-2.md “ is trimmed and lowered, gives „etap-2“ and is
                // looked for as etap-2.json. Other names, even those the pattern accepts, are left
                // unchecked.
                const QRegularExpressionMatch m =
                    stageTablePattern().match(source.ref.trimmed().toLower());
                if (!m.hasMatch() || !m.captured(1).startsWith(QStringLiteral("etap-")))
                    continue;
                if (QFileInfo::exists(dir + QLatin1Char('/') + m.captured(1) + QStringLiteral(".json")))
                    continue;
                out.append(Issue::warning(
                    topic.line, QStringLiteral("map-schedule-table"),
                    QStringLiteral("„график: %1“ — такава таблица няма; етапите са etap-1, etap-2…, "
                                   "а таблица на група се прави с schedule_table.")
                        .arg(source.ref)));
            }
    return out;
}

} // namespace mapcheckorder_detail

QList<Issue> checkMapInOrder(const OrderStore *store, const QString &orderId, const Map &map,
                             const std::function<bool(qint64)> &variantExists)
{
    namespace d = mapcheckorder_detail;
    if (!store)
        return {};
    const Requirements requirements = parseRequirements(store->document(orderId, d::kRequirementsId));
    const bool haveRequirements = store->version(orderId, d::kRequirementsId) >= 1;
    MapContext context;
    // A null pointer makes checkMap skip the requirement steps, so an order without requirements
    // gets the one error below and not a range error for each chapter.
    context.requirements = haveRequirements ? &requirements : nullptr;
    d::setOrderCallbacks(context, store, orderId);
    context.variantExists = variantExists;
    d::setBaseCallbacks(context, store, orderId);
    context.experts = d::scheduleExperts(store, orderId);
    QList<Issue> issues = checkMap(map, context);
    issues += d::stageTableIssues(store, orderId, map);
    if (!haveRequirements) {
        // Prepended after checkMap has sorted its issues, so it stays first; the stage table
        // warnings stay behind the sorted part.
        issues.prepend(Issue::error(
            1, QStringLiteral("map-no-requirements"),
            QStringLiteral("Няма изисквания (tp/iziskvania) — картата се прави по тях: първо "
                           "write_requirements.")));
    }
    return issues;
}

QStringList orderObjectKinds(const OrderStore *store, const QString &orderId)
{
    if (!store)
        return {};
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    // The newlines keep the last word of one text from joining the first of the next. An absent
    // parameter adds an empty line.
    const QString text = params.value(QStringLiteral("Наименование")) + QLatin1Char('\n')
                         + params.value(QStringLiteral("Обект")) + QLatin1Char('\n')
                         + store->orderName(orderId);
    return objectKindsOf(text);
}

} // namespace tp
