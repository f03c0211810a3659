// The view of one whole order behind the order hub: its record, parameters,
// inputs, documents and stale marks, read from the store on every call.
#include "models/ordersmodel.h"
#include "core/bgcount.h"

#include "core/fileio.h"
#include "domains/tp/checks/chaptercontrol.h"
#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/proposalmap.h"
#include "domains/tp/checks/mapcheckorder.h"
#include "domains/tp/knowledge/basechapterstore.h"
#include "domains/tp/documents/requirements.h"
#include "domains/kss/schedule.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/paramsdocument.h"

#include <QJsonArray>

namespace {

// Documents the hub shows through their own panels, not in the list: the
// proposal schedule and the chapters of the proposal base.
bool shownElsewhere(const QString &docId)
{
    // info() leaves these ids out of its document list, so the schedule reaches the hub through
    // scheduleView() and the base chapters through baseView().
    return docId == QLatin1String("tp/grafik") || TpBaseChapterDocument::isBaseId(docId);
}

// At most this many marked base lines are listed, each cut to this length.
constexpr int kCheckListMax = 400;
// The limit counts QString units and leaves out the ellipsis, so a cut text is 321 long.
constexpr int kCheckTextMax = 320;

// Turns a marked line into plain list text by dropping the check mark, then the leading heading or
// bullet signs. For example, "- ⟦ПРОВЕРИ⟧ срок 30 дни" becomes "- срок 30 дни" and then "срок 30
// дни".
QString checkLineText(const QString &line)
{
    // remove() edits in place, so it works on a copy of the line. The mark goes first because a
    // "#", "-" or "*" behind it would otherwise not be at the start when the loop looks. The loop
    // also ends on an empty text, so a line holding nothing but the mark gives an empty string.
    QString text = QString(line).remove(QStringLiteral("⟦ПРОВЕРИ⟧")).simplified();
    while (text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1Char('-'))
           || text.startsWith(QLatin1Char('*')))
        text = text.mid(1).trimmed();
    if (text.size() > kCheckTextMax)
        text = text.left(kCheckTextMax) + QStringLiteral("…");
    return text;
}

} // namespace

// The rows follow the order of ParamsDocument::fields(), not the order in the text. A field with
// no value in the text still gets a row with an empty value, and a parsed label that is not among
// the fields is dropped. The version is written through the pointer on every call, so it must not
// be null.
QVariantList OrdersModel::paramEntries(const QString &orderId, int *version) const
{
    // A document whose file is gone counts as none: no values, version 0.
    const QString docId = QStringLiteral("params");
    const QString path = m_store->docPath(orderId, docId);
    // Text alone cannot tell an empty file from a missing one, so this flag decides the version.
    // It stays false when the path is empty, as no read is tried then.
    bool read = false;
    const QString text = path.isEmpty() ? QString() : readTextFile(path, &read);
    *version = read ? m_store->version(orderId, docId) : 0;
    const QMap<QString, QString> values = ParamsDocument::parse(text);
    QVariantList list;
    for (const ParamsDocument::Field &f : ParamsDocument::fields()) {
        list.append(QVariantMap{{QStringLiteral("label"), f.label},
                                {QStringLiteral("value"), values.value(f.label)},
                                {QStringLiteral("hint"), f.hint},
                                {QStringLiteral("kind"), f.kind}});
    }
    return list;
}

// Joins what the document type knows (title, icon, viewer) with what the order record holds. An id
// without a type shows itself as title and gets an empty viewer, so addProposalKeys() adds nothing
// to it. An id missing from docs yields version 0 and empty strings.
QVariantMap OrdersModel::documentEntry(const QString &docId, const QJsonObject &docs) const
{
    const DocumentType *kind = m_store->type(docId);
    const QJsonObject doc = docs.value(docId).toObject();
    return QVariantMap{
        {QStringLiteral("id"), docId},
        {QStringLiteral("title"), kind ? kind->titleFor(docId) : docId},
        {QStringLiteral("icon"), kind ? kind->icon() : QString()},
        {QStringLiteral("viewer"), kind ? kind->viewer() : QString()},
        {QStringLiteral("version"), doc.value(QStringLiteral("version")).toInt()},
        {QStringLiteral("updated"), doc.value(QStringLiteral("updated")).toString()},
        {QStringLiteral("by"), doc.value(QStringLiteral("by")).toString()},
        {QStringLiteral("summary"), doc.value(QStringLiteral("summary")).toString()},
    };
}

// Severity 0 is an error and any other value a warning. The error counts in addProposalKeys() and
// scheduleView() use the same rule, so a change here must be made there too.
QVariantList OrdersModel::issueMaps(const QList<tp::Issue> &issues)
{
    QVariantList list;
    for (const tp::Issue &issue : issues)
        list.append(QVariantMap{
            {QStringLiteral("sev"), issue.severity == 0 ? QStringLiteral("error") : QStringLiteral("warning")},
            {QStringLiteral("message"), issue.message},
            {QStringLiteral("line"), issue.line}});
    return list;
}

// Adds to the entry in place, choosing the keys by the viewer that documentEntry() put there, so
// it has to run after that call. Entries with any other viewer stay as they are.
void OrdersModel::addProposalKeys(const QString &orderId, const QString &docId, QVariantMap &entry) const
{
    const QString viewer = entry.value(QStringLiteral("viewer")).toString();
    if (viewer == QLatin1String("tp")) {
        const tp::Chapter chapter = tp::parseChapter(m_store->document(orderId, docId), tpDocNumber(docId));
        // The first heading becomes the subtitle; a chapter without one gets no subtitle key at
        // all.
        for (const tp::Block &block : chapter.blocks) {
            if (block.kind == tp::Block::Heading) {
                entry.insert(QStringLiteral("subtitle"), block.text);
                break;
            }
        }
        const tp::ChapterControl control = tp::chapterControlInOrder(m_store.get(), orderId, docId, false);
        entry.insert(QStringLiteral("errors"), chapter.errors());
        entry.insert(QStringLiteral("warnings"), control.warnings);
        entry.insert(QStringLiteral("control"), tp::controlSummary(control));
        entry.insert(QStringLiteral("percent"), control.percent);
        entry.insert(QStringLiteral("ready"), control.ready());
        // Issues found by parsing the chapter come first, followed by those of the control within
        // the order.
        entry.insert(QStringLiteral("issues"), issueMaps(chapter.issues + control.issues));
    } else if (viewer == QLatin1String("tp-req")) {
        const tp::Requirements req = tp::parseRequirements(m_store->document(orderId, docId));
        entry.insert(QStringLiteral("subtitle"), QStringLiteral("%1 изисквания").arg(req.items.size()));
        entry.insert(QStringLiteral("errors"), req.errors());
        entry.insert(QStringLiteral("warnings"), req.warnings());
        entry.insert(QStringLiteral("issues"), issueMaps(req.issues));
    } else if (viewer == QLatin1String("tp-map")) {
        const tp::Map map = tp::parseMap(m_store->document(orderId, docId));
        // Parse issues and those from checking the map against its order are joined before
        // counting, so both totals cover the same list that is shown. Five issues with two of
        // severity 0 give 2 errors and 3 warnings.
        const QList<tp::Issue> issues = map.issues + tp::checkMapInOrder(m_store.get(), orderId, map, {});
        int errors = 0;
        for (const tp::Issue &issue : issues)
            errors += issue.severity == 0 ? 1 : 0;
        const QJsonObject approval = m_store->approval(orderId, docId);
        entry.insert(QStringLiteral("subtitle"), bgnum::counted(map.chapters.size(), QStringLiteral("глава"), QStringLiteral("глави")));
        entry.insert(QStringLiteral("errors"), errors);
        entry.insert(QStringLiteral("warnings"), int(issues.size()) - errors);
        entry.insert(QStringLiteral("issues"), issueMaps(issues));
        entry.insert(QStringLiteral("approved"), m_store->isApproved(orderId, docId));
        entry.insert(QStringLiteral("approvedVersion"), approval.value(QStringLiteral("version")).toInt());
        entry.insert(QStringLiteral("approvedTime"), approval.value(QStringLiteral("time")).toString());
    }
}

// Starts from the stored manifest and adds totals and the list of marked lines, replacing manifest
// keys of the same name. With an empty manifest the result is an empty map.
QVariantMap OrdersModel::baseView(const QString &orderId) const
{
    const QJsonObject manifest = tp::baseManifest(m_store.get(), orderId);
    if (manifest.isEmpty())
        return {};
    QVariantMap view = manifest.toVariantMap();
    int checks = 0;
    int chars = 0;
    QVariantList checkList;
    const QJsonArray chapters = manifest.value(QStringLiteral("chapters")).toArray();
    // The totals need their own pass, because the listing loop below stops at its cap. With
    // manifest counts of 300 and 250, checks is 550 while the list holds at most 400 lines.
    for (const QJsonValue &v : chapters) {
        const QJsonObject chapter = v.toObject();
        checks += chapter.value(QStringLiteral("checks")).toInt();
        chars += chapter.value(QStringLiteral("chars")).toInt();
    }
    for (const QJsonValue &v : chapters) {
        if (checkList.size() >= kCheckListMax)
            break;
        const QJsonObject chapter = v.toObject();
        // The manifest count spares loading the text of chapters without marks.
        if (chapter.value(QStringLiteral("checks")).toInt() < 1)
            continue;
        const QString id = chapter.value(QStringLiteral("id")).toString();
        const QStringList lines = m_store->document(orderId, id).split(QLatin1Char('\n'));
        // The cap is tested here as well, since a single chapter can reach it midway. A line with
        // several marks still makes one entry.
        for (qsizetype i = 0; i < lines.size() && checkList.size() < kCheckListMax; ++i) {
            if (!lines.at(i).contains(QStringLiteral("⟦ПРОВЕРИ⟧")))
                continue;
            checkList.append(QVariantMap{{QStringLiteral("doc"), id},
                                         {QStringLiteral("line"), int(i + 1)},
                                         {QStringLiteral("text"), checkLineText(lines.at(i))}});
        }
    }
    view.insert(QStringLiteral("checks"), checks);
    view.insert(QStringLiteral("chars"), chars);
    view.insert(QStringLiteral("checkList"), checkList);
    return view;
}

// A schedule without tasks gives an empty map. Otherwise the manifest is the base, and the keys
// inserted afterwards win over its own of the same name.
QVariantMap OrdersModel::scheduleView(const QString &orderId) const
{
    const tp::Schedule schedule = tp::loadSchedule(m_store.get(), orderId);
    if (schedule.tasks.isEmpty())
        return {};
    QVariantMap view = tp::scheduleManifest(m_store.get(), orderId).toVariantMap();
    const int deadline = tp::orderDeadline(m_store.get(), orderId);
    QVariantList issues;
    int errors = 0;
    // The deadline of the order is passed in, so the notes depend on the order as well as on the
    // schedule itself.
    for (const tp::ScheduleNote &note : tp::checkSchedule(schedule, deadline)) {
        errors += note.severity == 0 ? 1 : 0;
        issues.append(QVariantMap{
            {QStringLiteral("sev"), note.severity == 0 ? QStringLiteral("error") : QStringLiteral("warning")},
            {QStringLiteral("message"), note.text}});
    }
    view.insert(QStringLiteral("issues"), issues);
    view.insert(QStringLiteral("errors"), errors);
    view.insert(QStringLiteral("warnings"), int(issues.size()) - errors);
    view.insert(QStringLiteral("deadline"), deadline);
    view.insert(QStringLiteral("version"), m_store->version(orderId, QStringLiteral("tp/grafik")));
    view.insert(QStringLiteral("docId"), QStringLiteral("tp/grafik"));
    return view;
}

// Builds the whole view afresh; revision has no effect on the result.
QVariantMap OrdersModel::info(const QString &orderId, int revision) const
{
    Q_UNUSED(revision);
    // An order this model does not hold gives an empty map, before anything is read from the
    // store.
    if (!holds(orderId))
        return {};
    const QJsonObject rec = m_store->orderRecord(orderId);
    int paramsVersion = 0;
    const QVariantList params = paramEntries(orderId, &paramsVersion);

    const QJsonObject docs = rec.value(QStringLiteral("documents")).toObject();
    QVariantList documents;
    // The ids come from the store and not from the keys of docs, so a document without an entry in
    // the record is still listed, with version 0.
    for (const QString &docId : m_store->documentIds(orderId)) {
        if (shownElsewhere(docId))
            continue;
        QVariantMap entry = documentEntry(docId, docs);
        addProposalKeys(orderId, docId, entry);
        documents.append(entry);
    }

    // The keys are present for every held order; osnova and grafik are empty maps when there is no
    // base or no schedule.
    return QVariantMap{
        {QStringLiteral("id"), orderId},
        {QStringLiteral("name"), rec.value(QStringLiteral("name")).toString()},
        {QStringLiteral("created"), rec.value(QStringLiteral("created")).toString()},
        {QStringLiteral("updated"), rec.value(QStringLiteral("updated")).toString()},
        {QStringLiteral("osnova"), baseView(orderId)},
        {QStringLiteral("grafik"), scheduleView(orderId)},
        {QStringLiteral("params"), params},
        {QStringLiteral("paramsVersion"), paramsVersion},
        {QStringLiteral("inputs"), rec.value(QStringLiteral("inputs")).toArray().toVariantList()},
        {QStringLiteral("documents"), documents},
        {QStringLiteral("stale"), m_store->staleNotes(orderId)},
        {QStringLiteral("staleItems"), m_store->staleItems(orderId).toVariantList()},
        {QStringLiteral("dir"), m_store->orderDir(orderId)},
    };
}
