/*
 * Collects what the rule set reads about an order into one CheckInput. gatherCheckInput sets up a
 * Gathering with the order's identity and input records, then passes it through the read steps,
 * which fill its parts in turn. Their order matters: the map step extends chapters already read,
 * the bill step looks at the schedule and the bill text, and the norm step goes through the base
 * chapters. An imported proposal takes other branches: no map, no base chapters, a schedule
 * possibly read from its inputs, and foreign names filtered against the order's own texts.
 */
#include "domains/tp/checks/ordercheck.h"

#include "core/safepath.h"
#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/documents/proposalmap.h"
#include "domains/kss/billload.h"
#include "domains/tp/checks/mapvolume.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/checks/stylesources.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/documents/importrecord.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace ocinput {

// A file that cannot be opened reads the same as an empty one, so a missing list simply adds no
// names.
QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The file of an input record inside the order folder; empty when the
// record's "file" would lead out of it.
QString inputPath(const OrderStore *store, const QString &orderId, const QJsonObject &input)
{
    const QString file = input.value(QStringLiteral("file")).toString();
    if (file.isEmpty())
        return QString();
    return safepath::join(store->orderDir(orderId), file);
}

// The working state of one gathering. The fields from the store to the imported file must be set
// before the first step runs; the steps then add to the versions and the input. The store is only
// borrowed.
struct Gathering
{
    const OrderStore *store = nullptr;
    QString orderId;
    bool imported = false;
    QString folder;
    QJsonArray inputs;
    QString importedFile; // "file" of the imported proposal's input record
    QJsonObject versions;
    CheckInput input;
};

// Sorts the order's documents into chapters and base chapters. For an imported proposal the base
// size stays 0 and base chapters are left out, so later steps see an empty list there.
void readDocuments(Gathering &g)
{
    for (const QString &id : g.store->documentIds(g.orderId)) {
        if (TpChapterDocument::isChapterId(id)) {
            ChapterEntry e;
            e.id = id;
            e.text = g.store->document(g.orderId, id);
            e.baseChars = g.imported ? 0 : chapterBaseChars(g.store, g.orderId, id);
            g.input.chapters.append(e);
            g.versions.insert(id, g.store->version(g.orderId, id));
        } else if (TpBaseChapterDocument::isBaseId(id) && tpDocNumber(id) > 0 && !g.imported) {
            ChapterEntry e;
            e.id = id;
            e.text = g.store->document(g.orderId, id);
            g.input.osnova.append(e);
        }
    }
}

// Adds the planned volumes to the chapters, so it has to run after readDocuments.
void readMap(Gathering &g)
{
    if (g.imported)
        return;
    const Map map = parseMap(g.store->document(g.orderId, QStringLiteral("tp/karta")));
    for (ChapterEntry &e : g.input.chapters) {
        // Chapters are paired with the map by number, not by place in the list: chapter 3 takes
        // the map entry at index 2. A chapter whose number the map does not reach keeps its
        // default volumes.
        const int n = TpChapterDocument::chapterNumber(e.id);
        if (n <= 0 || n > map.chapters.size())
            continue;
        const MapChapter &chapter = map.chapters.at(n - 1);
        e.mapChars = mapChapterChars(g.store, g.orderId, chapter);
        e.topics = mapTopicVolumes(g.store, g.orderId, chapter);
    }
}

// An imported proposal without stored tasks takes its schedule from the
// first other input that reads as a schedule with tasks.
void readSchedule(Gathering &g)
{
    g.input.schedule = loadSchedule(g.store, g.orderId);
    if (!g.imported || !g.input.schedule.tasks.isEmpty())
        return;
    for (const QJsonValue &v : g.inputs) {
        const QJsonObject record = v.toObject();
        // The imported proposal itself is passed over; only the other inputs may supply the
        // schedule.
        if (record.value(QStringLiteral("file")).toString() == g.importedFile)
            continue;
        const QString path = inputPath(g.store, g.orderId, record);
        if (path.isEmpty() || !isScheduleFile(path))
            continue;
        Schedule s = readScheduleFile(path);
        if (!s.tasks.isEmpty()) {
            g.input.schedule = s;
            return;
        }
    }
}

// Decides whether a line from the imported list counts as foreign: it must look like a place or a
// parcel number, carry no company form, and not occur in the order's own texts.
bool keepImportedName(const QString &line, const QString &corpus)
{
    // The "^" binds only the first group, so a place word must open the line, while a number such
    // as "68134.905" may stand anywhere; "12.5" has too few digits before the dot.
    static const QRegularExpression address(
        QStringLiteral("^(?:гр\\.|с\\.|ул\\.|бул\\.|кв\\.|ж\\.к\\.|община|област|ПИ\\b|УПИ|"
                       "поземлен|местност)|\\d{3,}\\.\\d+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Matched case-sensitively, unlike the addresses. The Unicode option makes "\b" treat Cyrillic
    // letters as word characters; without it the forms would not be found as whole words.
    static const QRegularExpression companyForm(QStringLiteral("\\b(?:ЕООД|ООД|ЕАД|АД|ЕТ|ДЗЗД)\\b"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    if (corpus.contains(line, Qt::CaseInsensitive))
        return false;
    return address.match(line).hasMatch() && !companyForm.match(line).hasMatch();
}

// Fills the foreign names from the list files in the proposal folder: one list for an imported
// proposal, two for one written here. Only the imported list is filtered against the corpus.
void readForeignNames(Gathering &g)
{
    QString corpus;
    QStringList lists;
    if (g.imported) {
        for (const QJsonValue &v : g.inputs) {
            const QJsonObject record = v.toObject();
            // The imported proposal's own text must stay out of the corpus: names taken from it
            // would be found there and dropped as the order's own.
            if (record.value(QStringLiteral("file")).toString() == g.importedFile)
                continue;
            corpus += g.store->inputText(g.orderId, record.value(QStringLiteral("id")).toString())
                      + QLatin1Char('\n');
        }
        corpus += g.store->document(g.orderId, QStringLiteral("params"));
        lists << QStringLiteral("/vnos/chuzhdi-vnos.txt");
    } else {
        lists << QStringLiteral("/osnova/chuzhdi-osnova.txt") << QStringLiteral("/glavi/chuzhdi-baza.txt");
    }
    for (const QString &list : lists) {
        const QStringList lines = readUtf8(g.folder + list).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (g.imported && !keepImportedName(line, corpus))
                continue;
            // Repeats, within a list or across the two lists, and names too general to point at
            // another order are left out.
            if (g.input.foreignNames.contains(line) || genericForeignName(line))
                continue;
            g.input.foreignNames.append(line);
        }
    }
}

void readParams(Gathering &g)
{
    const QMap<QString, QString> params =
        ParamsDocument::parse(g.store->document(g.orderId, QStringLiteral("params")));
    // A parameter that is not filled in still adds an empty string, so readers of the own names
    // must expect empty entries.
    for (const char *label : {"Наименование", "Обект", "Възложител", "Местоположение", "Участник"})
        g.input.ownNames.append(params.value(QString::fromUtf8(label)));
    g.input.ownNames.append(g.store->orderName(g.orderId));
    g.input.category = params.value(QStringLiteral("Категория на строежа"));
    bool ok = false;
    // Only a plain whole number is accepted: "90" gives 90, while "90 дни" or a missing value
    // gives 0.
    const int days = params.value(QStringLiteral("Срок за изпълнение, дни")).toInt(&ok, 10);
    g.input.deadlineDays = ok ? days : 0;
}

// A spreadsheet whose head names the unit and quantity columns and which
// does not read as a schedule with tasks is a bill of quantities.
bool sheetIsBill(const Gathering &g, const QJsonObject &record, const QString &text)
{
    // The unit must stand alone between separators, as in "№;м-ка;к-во", so that the short forms
    // do not match inside longer words.
    static const QRegularExpression unitColumn(
        QStringLiteral("(?:^|[|\\t;,\\s])(?:м-ка|мярка|ед\\.\\s*м|ед\\.)(?:[|\\t;,\\s]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression qtyColumn(
        QStringLiteral("к-во|кол-во|количество|видове работи|вид работа|вид на работата|"
                       "ед\\.\\s*цена|единична цена"),
        QRegularExpression::CaseInsensitiveOption);
    // The column titles are looked for in the first 6000 characters only.
    const QString head = text.left(6000);
    if (!unitColumn.match(head).hasMatch() || !qtyColumn.match(head).hasMatch())
        return false;
    // A schedule can carry unit and quantity columns too, so a file that yields tasks is not taken
    // as a bill. Without a usable path the columns alone decide.
    const QString path = inputPath(g.store, g.orderId, record);
    return path.isEmpty() || readScheduleFile(path).tasks.isEmpty();
}

// Goes once through the inputs and collects the cited norms, the contract text and the bill text.
// One input can serve several of these, and its norms count whatever its kind.
void readInputs(Gathering &g)
{
    static const QRegularExpression contract(QStringLiteral("договор"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The last letter of the short form may be Cyrillic or Latin, as the two look alike in a file
    // name.
    static const QRegularExpression bill(QStringLiteral("кс[сc]|количествен"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QJsonValue &v : g.inputs) {
        const QJsonObject record = v.toObject();
        const QString name = record.value(QStringLiteral("name")).toString();
        // A name without a dot has an empty suffix and so is not treated as a spreadsheet.
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot >= 0 ? name.mid(dot + 1).toLower() : QString();
        const bool sheet = suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")
                           || suffix == QLatin1String("csv");
        const QString text = g.store->inputText(g.orderId, record.value(QStringLiteral("id")).toString());
        for (const NormCitation &c : normCitations(text))
            g.input.normKeys.insert(c.key);
        if (contract.match(name).hasMatch() && !sheet)
            g.input.contractText += text + QLatin1Char('\n');
        // A telling name is enough for any file type; the contents are examined only for
        // spreadsheets named otherwise.
        if (bill.match(name).hasMatch() || (sheet && sheetIsBill(g, record, text)))
            g.input.kssText += text + QLatin1Char('\n');
    }
    // Each input adds a line break even when its text is empty; trimming lets readBill's emptiness
    // test see such a bill as missing.
    g.input.kssText = g.input.kssText.trimmed();
}

// The bill's source as a path: the "file" of the input it was read from
// (the bill names its input by the name it was attached under), else the
// label as it is.
QString kssSourceFile(const Gathering &g, const QString &source)
{
    for (const QJsonValue &v : g.inputs) {
        const QJsonObject record = v.toObject();
        if (!source.isEmpty() && record.value(QStringLiteral("name")).toString() == source)
            return record.value(QStringLiteral("file")).toString();
    }
    return source;
}

// Loads the bill's positions only when no schedule tasks were found, so it must follow
// readSchedule, and readInputs as well for the bill text. With tasks present, the positions and
// the source stay empty.
void readBill(Gathering &g)
{
    if (!g.input.schedule.tasks.isEmpty())
        return;
    const Kss kss = loadKss(g.store, g.orderId, true);
    for (const KssPosition &p : kss.positions)
        g.input.kssPositions.append(p.name);
    g.input.kssSource = kssSourceFile(g, kss.file);
    // With no bill text among the inputs, the position names stand in for it, one to a line.
    if (g.input.kssText.isEmpty()) {
        for (const QString &name : std::as_const(g.input.kssPositions))
            g.input.kssText += name + QLatin1Char('\n');
    }
}

// Builds the test for whether a relative path names an existing file in the proposal folder, its
// two subfolders or the library roots. The folder list is captured by value because the function
// is called after the gathering has ended.
std::function<bool(const QString &)> filePredicate(const QString &folder, const QStringList &roots)
{
    QStringList dirs{folder, folder + QStringLiteral("/glavi"), folder + QStringLiteral("/grafik")};
    dirs += roots;
    return [dirs](const QString &path) {
        if (!isSafeRelativePath(path))
            return false;
        for (const QString &dir : dirs) {
            // An empty join means the path cannot be placed under this folder, so the next one is
            // tried.
            const QString full = safepath::join(dir, path);
            if (!full.isEmpty() && QFileInfo(full).isFile())
                return true;
        }
        return false;
    };
}

// Adds the norms cited in the base chapters to those readInputs found, then sets the lookup in the
// library's norms. Without library norms the lookup stays unset, and callers must test it before
// use.
void readNormKeys(Gathering &g)
{
    for (const ChapterEntry &e : std::as_const(g.input.osnova)) {
        for (const NormCitation &c : normCitations(e.text))
            g.input.normKeys.insert(c.key);
    }
    if (!haveBaseNormKeys())
        return;
    const QSet<QString> known = baseNormKeys();
    g.input.normKnown = [known](const NormCitation &c) {
        if (known.contains(c.key))
            return true;
        // A "nar:" key without a slash is known when some library key continues it: "nar:3" is met
        // by "nar:3/2004". The slash added to the prefix keeps "nar:31/2004" from matching. A key
        // that has its own slash must match exactly.
        if (!c.key.startsWith(QLatin1String("nar:")) || c.key.contains(QLatin1Char('/')))
            return false;
        const QString prefix = c.key + QLatin1Char('/');
        return std::any_of(known.cbegin(), known.cend(),
                           [&prefix](const QString &k) { return k.startsWith(prefix); });
    };
}

} // namespace ocinput

CheckInput gatherCheckInput(const OrderStore *store, const QString &orderId,
                            const QStringList &roots, QJsonObject *versions)
{
    using namespace ocinput;
    // For an unknown order the caller's versions object is left untouched.
    if (!store || !store->hasOrder(orderId))
        return CheckInput();
    Gathering g;
    g.store = store;
    g.orderId = orderId;
    g.imported = isImported(store, orderId);
    g.folder = tp::tpDir(store, orderId);
    g.inputs = store->inputs(orderId);
    g.importedFile = importInfo(store, orderId).value(QStringLiteral("file")).toString();
    readDocuments(g);
    readMap(g);
    for (const char *id : {"tp/karta", "tp/iziskvania", "tp/grafik", "params"})
        g.versions.insert(QString::fromUtf8(id), store->version(orderId, QString::fromUtf8(id)));
    const QString reqId = QStringLiteral("tp/iziskvania");
    // The stored version decides, not the parsed content, so a stored document that parses to
    // nothing still counts as present.
    g.input.haveRequirements = store->version(orderId, reqId) > 0;
    g.input.requirements = parseRequirements(store->document(orderId, reqId));
    readSchedule(g);
    readForeignNames(g);
    readParams(g);
    readInputs(g);
    readBill(g);
    g.input.fileExists = filePredicate(g.folder, roots);
    readNormKeys(g);
    if (versions)
        *versions = g.versions;
    return g.input;
}

} // namespace tp
