/*
 * Answers the document view with plain maps: it takes a text, parses it as a chapter, a list of
 * requirements or a map, runs the checks that need the order, and returns the content with sorted
 * issues and counts. For stored documents, document chooses the path by the type's viewer and
 * hands the text to chapterWith, requirements or map; the latter two and chapter also take a text
 * directly. The methods keep no results between calls, so each call parses again and reads the
 * store's current state. An issue of severity 0 is an error, and all others are counted as
 * warnings.
 */
#include "models/tpbridge.h"

#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/documents/proposalmap.h"
#include "domains/tp/checks/mapcheckorder.h"
#include "domains/tp/chapters/markers.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/documents/verbatim.h"
#include "models/tpblocks.h"
#include "orders/documenttype.h"
#include "orders/orderstore.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>

#include <algorithm>

// A resource path, so findInDirs accepts files from it without the link check that folders on disk
// get.
const QString TpBridge::SampleFolder = QStringLiteral(":/qt/qml/ZMOffice/data/primer");

namespace {

const QString kTp = QStringLiteral("tp");

int countErrors(const QList<tp::Issue> &issues)
{
    return int(std::count_if(issues.cbegin(), issues.cend(),
                             [](const tp::Issue &i) { return i.severity == 0; }));
}

// The number of sections below a section, at every depth.
int descendants(const tp::Section &section)
{
    // Direct children are counted here and deeper ones by the recursion: two children, one of them
    // with three of its own, give 2 + 3 = 5.
    int n = int(section.children.size());
    for (const tp::Section &child : section.children)
        n += descendants(child);
    return n;
}

QVariantList outlineToList(const tp::Chapter &chapter)
{
    QVariantList out;
    out.reserve(chapter.outline.size());
    for (const tp::OutlineEntry &entry : chapter.outline) {
        QStringList anc;
        // Climbs the parent indexes and prepends each number, so the outermost section comes
        // first: an entry 1.2.3 under 1.2 under 1 gets "1", "1.2". A negative or out-of-range
        // parent ends the climb.
        for (int p = entry.parent; p >= 0 && p < chapter.outline.size(); p = chapter.outline.at(p).parent)
            anc.prepend(chapter.outline.at(p).number);
        const tp::Section *section = chapter.section(entry.number);
        // Adds the headings below the section to its total blocks: 10 blocks and 5 sections below
        // give 15. An entry whose number finds no section gets 0.
        const int hidden = section ? section->totalBlocks() + descendants(*section) : 0;
        // The outline carries plain text, neither escaped nor styled, so the emphasis asterisks
        // are simply removed.
        QString plain = entry.title;
        plain.remove(QLatin1Char('*'));
        out << QVariantMap{
            {QStringLiteral("id"), entry.number},
            {QStringLiteral("num"), entry.number},
            {QStringLiteral("text"), plain},
            {QStringLiteral("level"), entry.level},
            {QStringLiteral("depth"), entry.depth},
            {QStringLiteral("line"), entry.line},
            {QStringLiteral("parent"), entry.parent >= 0 ? chapter.outline.at(entry.parent).number : QString()},
            {QStringLiteral("anc"), anc},
            {QStringLiteral("children"), entry.childCount},
            {QStringLiteral("hidden"), hidden},
        };
    }
    return out;
}

QVariantMap statsOf(const tp::Chapter &c)
{
    return {{QStringLiteral("chars"), c.chars},         {QStringLiteral("headings"), c.headings},
            {QStringLiteral("paragraphs"), c.paragraphs}, {QStringLiteral("images"), c.images},
            {QStringLiteral("tables"), c.tables},       {QStringLiteral("includes"), c.includes},
            {QStringLiteral("measures"), c.measures},   {QStringLiteral("boxes"), c.boxes},
            {QStringLiteral("positions"), c.positions}, {QStringLiteral("markers"), c.markers}};
}

QVariantMap sourceToMap(const tp::MapSource &s)
{
    return {{QStringLiteral("kind"), s.kind},
            {QStringLiteral("ref"), s.ref},
            {QStringLiteral("docId"), s.docId},
            {QStringLiteral("section"), s.section}};
}

// Builds the requirement and sub-point maps from one call's found table.
struct RequirementMaps
{
    // A reference, not a copy: the table must outlive this object and be filled before the maps
    // are built.
    const QHash<QString, QString> &found;
    // False when there were no input texts to compare with, which lets an empty found text mean
    // "not compared" as well as "not found".
    bool checked;

    // The key joins kind and text with a bar, just as requirements fills the table. A pair that is
    // absent gives an empty string, the same as a pair that was not found.
    QString foundFor(const QString &kind, const QString &text) const
    {
        return found.value(kind + QLatin1Char('|') + text);
    }

    // Without a check every chip is ok, so texts that were never compared do not look like
    // failures.
    QVariantList chips(const QString &kind, const QStringList &texts) const
    {
        QVariantList out;
        for (const QString &t : texts)
            out << QVariantMap{{QStringLiteral("t"), t},
                               {QStringLiteral("ok"), !checked || !foundFor(kind, t).isEmpty()}};
        return out;
    }

    // Looks up the raw title, since the styled one holds tags and would not match the key.
    // Sub-points at every depth use the same kind; the kind words here must equal those in the
    // hits of the verbatim check, or the lookup comes back empty.
    QVariantMap of(const tp::Requirement &r, const QString &kind) const
    {
        QVariantList subpoints;
        for (const tp::Requirement &s : r.subpoints)
            subpoints << of(s, QStringLiteral("подточка"));
        return {{QStringLiteral("title"), TpBridge::styled(r.title)},
                {QStringLiteral("line"), r.line},
                {QStringLiteral("checked"), checked},
                {QStringLiteral("found"), foundFor(kind, r.title)},
                {QStringLiteral("attributes"), chips(QStringLiteral("атрибут"), r.attributes)},
                {QStringLiteral("risks"), chips(QStringLiteral("риск"), r.risks)},
                {QStringLiteral("aspects"), chips(QStringLiteral("аспект"), r.aspects)},
                {QStringLiteral("notes"), r.notes},
                {QStringLiteral("subpoints"), subpoints}};
    }
};

} // namespace

// The store and the image roots may be unset; the methods test them before use.
TpBridge::TpBridge(TpBridgeDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
}

QVariantList TpBridge::issuesToList(const QList<tp::Issue> &issues)
{
    QList<tp::Issue> sorted = issues;
    // Sorts by line and puts errors before warnings on the same line. Being stable, it keeps the
    // order of discovery for equal issues: a warning on 12, an error on 12 and a warning on 3 come
    // out as 3, the error on 12, the warning on 12.
    std::stable_sort(sorted.begin(), sorted.end(), [](const tp::Issue &a, const tp::Issue &b) {
        return a.line != b.line ? a.line < b.line : a.severity < b.severity;
    });
    QVariantList out;
    out.reserve(sorted.size());
    for (const tp::Issue &i : std::as_const(sorted))
        out << QVariantMap{{QStringLiteral("sev"), i.severity == 0 ? QStringLiteral("error")
                                                                    : QStringLiteral("warning")},
                           {QStringLiteral("line"), i.line},
                           {QStringLiteral("code"), i.code},
                           {QStringLiteral("message"), i.message}};
    return out;
}

QVariantMap TpBridge::controlToMap(const tp::ChapterControl &control)
{
    // A negative percent skips the threshold, so such a chapter is ready once it has no markers
    // and no errors. Otherwise 80 passes and 79 does not.
    const bool ready = control.markers == 0 && control.errors == 0
                       && (control.percent < 0 || control.percent >= 80);
    return {{QStringLiteral("percent"), control.percent},
            {QStringLiteral("chars"), control.chars},
            {QStringLiteral("baseChars"), control.baseChars},
            {QStringLiteral("markers"), control.markers},
            {QStringLiteral("ready"), ready},
            {QStringLiteral("summary"), tp::controlSummary(control)}};
}

QVariantMap TpBridge::chapter(const QString &text, const QString &orderId, int startNumber) const
{
    return chapterWith(text, orderId, startNumber, {});
}

// Parses the text, chooses the search folders, converts the blocks and then joins the issues of
// the parser, of the conversion and of the caller. An order id the store does not hold gives no
// folders of its own, so its tables and includes read as missing.
QVariantMap TpBridge::chapterWith(const QString &text, const QString &orderId, int startNumber,
                                  const QList<tp::Issue> &extra) const
{
    const tp::Chapter chapter = tp::parseChapter(text, startNumber);

    tpblocks::BlockContext ctx;
    ctx.chapterIssues = chapter.issues;
    if (orderId.isEmpty()) {
        // The sample: its tables and legend are resources, its pictures are
        // absent on purpose and shown as placeholders without a warning.
        ctx.includeDirs = {SampleFolder};
        ctx.imageDirs = {SampleFolder};
        ctx.reportMissingImages = false;
    } else if (m_deps.store && m_deps.store->hasOrder(orderId)) {
        // Only an order the store holds gives folders: its id then names a
        // folder inside the orders folder.
        const QString dir = tp::tpDir(m_deps.store, orderId);
        // The first folder holding a name wins, and the two lists differ in order: a name present
        // in both subfolders is taken from grafik as an include and from glavi as a picture.
        ctx.includeDirs = {dir, dir + QStringLiteral("/grafik"), dir + QStringLiteral("/glavi")};
        ctx.imageDirs = {dir, dir + QStringLiteral("/glavi"), dir + QStringLiteral("/grafik")};
    }
    // The shared roots come last, so a picture of the order itself is preferred to one of the same
    // name there.
    if (m_deps.imageRoots)
        ctx.imageDirs << m_deps.imageRoots();

    QVariantList blocks;
    blocks.reserve(chapter.blocks.size());
    // The loop keeps the index into chapter.blocks because pathTo needs it; skipped comments make
    // positions in the output list differ.
    for (qsizetype i = 0; i < chapter.blocks.size(); ++i) {
        const tp::Block &block = chapter.blocks.at(i);
        if (block.kind == tp::Block::Comment)
            continue;
        QVariantMap record = tpblocks::blockToMap(block, ctx, 0);
        QList<int> path = chapter.pathTo(int(i));
        // The path of a heading ends with its own section, which is removed so that a heading does
        // not count as lying inside itself. Heading 1.2 gets "1", while a paragraph below it gets
        // "1" and "1.2".
        if (block.kind == tp::Block::Heading && !path.isEmpty())
            path.removeLast();
        QStringList secs;
        for (int index : std::as_const(path))
            secs << chapter.outline.at(index).number;
        record.insert(QStringLiteral("secs"), secs);
        blocks << record;
    }

    QList<tp::Issue> issues = chapter.issues;
    // Must follow the block loop, since blockToMap fills foundIssues as it runs.
    issues << ctx.foundIssues << extra;
    const int errors = countErrors(issues);
    return {{QStringLiteral("blocks"), blocks},
            {QStringLiteral("outline"), outlineToList(chapter)},
            {QStringLiteral("issues"), issuesToList(issues)},
            {QStringLiteral("errors"), errors},
            {QStringLiteral("warnings"), int(issues.size()) - errors},
            {QStringLiteral("stats"), statsOf(chapter)}};
}

// Parses the requirements and, when the order has input texts, looks for each text word for word
// in them. The hits fill the table that the requirement maps read, so the check has to finish
// before the maps are built.
QVariantMap TpBridge::requirements(const QString &text, const QString &orderId) const
{
    const tp::Requirements parsed = tp::parseRequirements(text);
    QList<tp::Issue> issues = parsed.issues;
    QHash<QString, QString> found;
    bool checked = false;
    int ok = 0;
    int total = 0;
    if (!orderId.isEmpty() && m_deps.store) {
        const QList<tp::NamedText> inputs = tp::inputTexts(m_deps.store, orderId);
        // With no input documents the check is skipped; otherwise every requirement would be
        // reported as not found.
        if (!inputs.isEmpty()) {
            checked = true;
            for (const tp::VerbatimHit &hit : tp::verbatimCheck(parsed, inputs)) {
                found.insert(hit.kind + QLatin1Char('|') + hit.text, hit.found);
                // Every hit counts towards the total, also when its kind and text repeat and share
                // one table entry. Ten hits with eight found give ok 8, total 10 and two warnings.
                ++total;
                if (!hit.found.isEmpty()) {
                    ++ok;
                    continue;
                }
                issues << tp::Issue::warning(
                    hit.line, QStringLiteral("verbatim"),
                    QStringLiteral("%1 „%2“ не е намерен(о) дословно във входящите документи.")
                        .arg(hit.kind, hit.text.left(90)));
            }
        }
    }

    const RequirementMaps maps{found, checked};
    QVariantList items;
    int subpoints = 0;
    for (const tp::Requirement &r : parsed.items) {
        items << maps.of(r, QStringLiteral("изискване"));
        // Adds the direct sub-points of the top-level requirements; deeper ones appear in the maps
        // but not in this count.
        subpoints += int(r.subpoints.size());
    }
    const int errors = countErrors(issues);
    return {{QStringLiteral("items"), items},
            {QStringLiteral("issues"), issuesToList(issues)},
            {QStringLiteral("errors"), errors},
            {QStringLiteral("warnings"), int(issues.size()) - errors},
            {QStringLiteral("subpoints"), subpoints},
            {QStringLiteral("verbatimChecked"), checked},
            {QStringLiteral("verbatimOk"), ok},
            {QStringLiteral("verbatimTotal"), total}};
}

// Parses the map and, given an order and a store, adds the findings of the order check and loads
// the requirements that chapters refer to. Without them the requirement list stays empty and the
// chapters keep their numbers without titles.
QVariantMap TpBridge::map(const QString &text, const QString &orderId) const
{
    const tp::Map parsed = tp::parseMap(text);
    QList<tp::Issue> issues = parsed.issues;
    tp::Requirements requirements;
    if (!orderId.isEmpty() && m_deps.store) {
        issues << tp::checkMapInOrder(m_deps.store, orderId, parsed, m_deps.baseRecordExists);
        // The document is read only for an order the store holds; the check above runs for any
        // non-empty id.
        if (m_deps.store->hasOrder(orderId))
            requirements = tp::parseRequirements(
                m_deps.store->document(orderId, QStringLiteral("tp/iziskvania")));
    }

    QVariantList chapters;
    for (const tp::MapChapter &c : parsed.chapters) {
        QVariantList topics;
        for (const tp::MapTopic &t : c.topics) {
            QVariantList sources;
            for (const tp::MapSource &s : t.sources)
                sources << sourceToMap(s);
            topics << QVariantMap{{QStringLiteral("text"), styled(t.text)},
                                  {QStringLiteral("level"), t.level},
                                  {QStringLiteral("line"), t.line},
                                  {QStringLiteral("sources"), sources}};
        }
        // Requirement numbers start at 1 while the list starts at 0, so 3 reads items.at(2). A
        // number of 0 or beyond the list gives an empty title instead of an invalid access.
        const bool known = c.requirement >= 1 && c.requirement <= requirements.items.size();
        chapters << QVariantMap{
            {QStringLiteral("title"), styled(c.title)},
            {QStringLiteral("line"), c.line},
            {QStringLiteral("requirement"), c.requirement},
            {QStringLiteral("requirementTitle"),
             known ? requirements.items.at(c.requirement - 1).title : QString()},
            {QStringLiteral("base"), c.base.kind.isEmpty() ? QVariant() : QVariant(sourceToMap(c.base))},
            {QStringLiteral("topics"), topics},
            {QStringLiteral("notes"), c.notes}};
    }
    const int errors = countErrors(issues);
    return {{QStringLiteral("chapters"), chapters},
            {QStringLiteral("issues"), issuesToList(issues)},
            {QStringLiteral("errors"), errors},
            {QStringLiteral("warnings"), int(issues.size()) - errors},
            {QStringLiteral("requirements"), int(requirements.items.size())}};
}

// An empty map means there is nothing to show: no store, an unknown order or type, or a document
// without a version. The revision has no effect on the result.
QVariantMap TpBridge::document(const QString &orderId, const QString &docId, int revision) const
{
    Q_UNUSED(revision)
    const OrderStore *store = m_deps.store;
    if (!store || !store->hasOrder(orderId))
        return {};

    // The whole proposal is put together on request from the chapters, in the order the store
    // lists their ids. Its version is the number of chapters joined, not a stored version, and its
    // issue lines count within the joined text.
    if (docId == kTp) {
        QStringList pieces;
        for (const QString &id : store->documentIds(orderId)) {
            if (TpChapterDocument::isChapterId(id))
                pieces << store->document(orderId, id).trimmed();
        }
        if (pieces.isEmpty())
            return {};
        // The blank line keeps the last paragraph of one chapter apart from the start of the next
        // when they are parsed as one text.
        const QString joined = pieces.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
        return {{QStringLiteral("docId"), kTp},
                {QStringLiteral("viewer"), kTp},
                {QStringLiteral("title"), QStringLiteral("Техническо предложение")},
                {QStringLiteral("version"), int(pieces.size())},
                {QStringLiteral("source"), joined},
                {QStringLiteral("whole"), true},
                {QStringLiteral("parsed"), chapterWith(joined, orderId, 1, {})}};
    }

    const DocumentType *type = store->type(docId);
    if (!type)
        return {};
    int version = 0;
    const QString text = store->document(orderId, docId, &version);
    // The version is filled in by the call above; a value below 1 is treated as no document, even
    // if the type is known.
    if (version < 1)
        return {};
    const QString viewer = type->viewer();
    QVariantMap result{{QStringLiteral("docId"), docId},
                       {QStringLiteral("viewer"), viewer},
                       {QStringLiteral("title"), type->titleFor(docId)},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("source"), text}};

    if (viewer == kTp) {
        const int number = tpDocNumber(docId);
        QList<tp::Issue> extra;
        if (TpChapterDocument::isChapterId(docId)) {
            // The control runs before the parse because its issues join the chapter's own as
            // extra. The filter affects just that list: controlToMap still gets the complete
            // control, with its own error and marker counts.
            const tp::ChapterControl control = tp::chapterControlInOrder(store, orderId, docId, false);
            for (const tp::Issue &issue : control.issues) {
                // A missing include is reported by the chapter view itself.
                if (issue.code != QLatin1String("chapter-include"))
                    extra << issue;
            }
            result.insert(QStringLiteral("control"), controlToMap(control));
        }
        // A chapter's headings are numbered from its document number, so number 3 starts at 3; a
        // number of 1 or less starts at 1.
        result.insert(QStringLiteral("parsed"), chapterWith(text, orderId, number > 1 ? number : 1, extra));
    } else if (viewer == QLatin1String("tp-req")) {
        result.insert(QStringLiteral("parsed"), requirements(text, orderId));
    } else if (viewer == QLatin1String("tp-map")) {
        result.insert(QStringLiteral("parsed"), map(text, orderId));
        // Fields absent from the approval read as 0 and empty strings. Whether the approval holds
        // is asked of the store separately, so a version here does not by itself mean approved.
        const QJsonObject approval = store->approval(orderId, docId);
        result.insert(QStringLiteral("approved"), store->isApproved(orderId, docId));
        result.insert(QStringLiteral("approvedVersion"), approval.value(QLatin1String("version")).toInt());
        result.insert(QStringLiteral("approvedTime"), approval.value(QLatin1String("time")).toString());
        result.insert(QStringLiteral("approvedBy"), approval.value(QLatin1String("by")).toString());
    }
    return result;
}

QString TpBridge::sampleChapter() const
{
    // A sample that cannot be opened gives an empty string, the same as an empty file.
    QFile file(SampleFolder + QStringLiteral("/primer-tp.md"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Entry n − 1 is the offset of line n in UTF-16 units: "ab\nc" gives 0 and 3. Empty text gives a
// single 0, and a final line break adds an entry equal to the text's length, for the empty last
// line.
QVariantList TpBridge::lineStarts(const QString &text) const
{
    QVariantList starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            starts << int(i + 1);
    }
    return starts;
}

QString TpBridge::markerHelp(const QString &marker) const
{
    return tp::markerHelp(marker);
}
