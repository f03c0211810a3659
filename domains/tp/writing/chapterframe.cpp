/*
 * Turns a block source given as JSON into chapter text and holds the small helpers the chapter
 * tools share. readSource picks one of two paths: a document of the order, or a library variant,
 * which is first compared with the order by kind, then prepared, marked for foreign lines and, in
 * the fast proposal, given the order's names. The variant path also leaves files in the order's
 * folder and appends to a pending note kept in static memory. That note links reading to writing:
 * the reader fills it under a key, and the chapter write shows and empties it under the same key.
 */
#include "domains/tp/writing/chapterframe.h"
#include "core/bgcount.h"

#include "core/fileio.h"
#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/knowledge/basetext.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/knowledge/copycleaning.h"
#include "domains/tp/checks/foreigncontent.h"
#include "domains/tp/chapters/hygiene.h"
#include "domains/tp/checks/scope.h"
#include "domains/tp/knowledge/designations.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/chapters/sectionops.h"
#include "domains/tp/checks/stylesources.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/documents/chaptersources.h"
#include "domains/tp/knowledge/varianttexts.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace chapterframe_detail {

// Both entries are used by position: withoutGeneral drops the two, while kindMismatch also tests
// the second one alone, so their order matters.
const QString kGeneralKinds[] = {QStringLiteral("текущ ремонт/рамково"),
                                 QStringLiteral("инженеринг/проектиране")};

// A file that cannot be opened reads as empty text, so callers treat a missing list as one with no
// lines yet.
QString readFrameFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Leaves the kinds that say what is built; two orders that share just a general kind do not count
// as alike.
QList<QString> withoutGeneral(const QList<QString> &kinds)
{
    QList<QString> out;
    for (const QString &k : kinds)
        if (k != kGeneralKinds[0] && k != kGeneralKinds[1])
            out << k;
    return out;
}

// The kinds that the variant's source line names and the order lacks; empty
// when they agree or either side names none.
QString kindMismatch(const QString &sourceLine, const QList<QString> &orderKinds)
{
    // Captures what follows "| вид:" up to the next bar or asterisk, a comma-separated list of
    // kinds.
    static const QRegularExpression vid(QStringLiteral("\\|\\s*вид:\\s*([^|*]*)"));
    const QRegularExpressionMatch m = vid.match(sourceLine);
    // Without a kind on either side there is nothing to compare, and the variant passes.
    if (!m.hasMatch() || orderKinds.isEmpty())
        return QString();
    QList<QString> variantKinds;
    for (const QString &part : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The catch-all building kind says too little to prove a match or a mismatch, so it is
        // left out.
        const QString k = part.trimmed();
        if (!k.isEmpty() && k != QStringLiteral("сграда/друго"))
            variantKinds << k;
    }
    // This kind is tested first and in one direction. A variant with a shared kind plus this one
    // still mismatches an order that lacks it, although the overlap test below would have accepted
    // it. An order that has it may take a variant without it.
    if (variantKinds.contains(kGeneralKinds[1]) && !orderKinds.contains(kGeneralKinds[1]))
        return kGeneralKinds[1];
    const QList<QString> a = withoutGeneral(variantKinds);
    const QList<QString> b = withoutGeneral(orderKinds);
    if (a.isEmpty() || b.isEmpty())
        return QString();
    // One common kind is enough: a variant for A and B fits an order for B and C. Only when none
    // is shared are the variant's kinds returned.
    for (const QString &k : a)
        if (b.contains(k))
            return QString();
    return QStringList(a).join(QStringLiteral(", "));
}

// The mismatch and the order's kinds go in through one two-argument arg call, so a percent sign
// followed by a digit in the first is not taken as a place for the second.
QString kindRefusal(qint64 n, const QString &mismatch, const QList<QString> &orderKinds)
{
    return QStringLiteral("Вариант %1 е от поръчка за „%2“, а тази е за „%3“ — по умението не се "
                          "смесват варианти от различни видове поръчки (01, раздел 13.6): чуждите "
                          "видове работи, задължения и термини влизат в ТП. Изберете вариант за "
                          "същия вид (select_variants, list_variants — „като поръчката“); ако точно "
                          "този е нужен, подайте и drug_vid: „<защо е приложим>“.")
        .arg(n)
        .arg(mismatch, QStringList(orderKinds).join(QStringLiteral(", ")));
}

// The variant as taken: leading empty lines dropped, and without a section
// its title line.
QString rawVariantText(const QString &text, bool wholeVariant)
{
    // Only a whole variant loses its heading, and only when another line follows it, so a variant
    // of a single heading line does not become empty. A section keeps its own heading.
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (wholeVariant && lines.size() >= 2 && lines.first().startsWith(QLatin1Char('#')))
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

// In the fast proposal the unambiguous designations take the order's names.
QString substitute(const OrderStore *store, const QString &orderId, const QString &text,
                   int *proveri, const QString &noteKey)
{
    // The participant and the object come from the order's parameters; a missing parameter gives
    // an empty value, and an empty participant is also reported to the note builder.
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    const QString participant = params.value(QStringLiteral("Участник")).trimmed();
    tp::Zamestvane account;
    const QString out = tp::zamestiEdnoznachnoto(
        text, participant, params.value(QStringLiteral("Обект")), &account);
    // Replacing names can settle some of the checks counted while the text was prepared, so the
    // count drops by that number, but never below zero.
    if (proveri)
        *proveri = qMax(0, *proveri - account.padnaliProveri);
    const QString note = tp::zamestvaneOtchet(account, !participant.isEmpty());
    // The key has to be the one noteKeyOf gives for the calling context, since the chapter write
    // looks the note up by it. Several sources read before one write add their reports on separate
    // lines, and a report already present is not repeated.
    QString &pending = tp::pendingSubstitutionNote(noteKey);
    if (!note.isEmpty() && !pending.contains(note))
        pending += (pending.isEmpty() ? QString() : QStringLiteral("\n")) + note;
    return out;
}

// One variant on its way to the disk. The raw text is what the copy holds, while the prepared text
// is only measured for the list line, so the sizes in the list can differ from the copy.
struct CopyRecord
{
    qint64 n = 0;
    QString section;
    QString raw;
    QString text;
    QString sourceLine;
    tp::BaseSection variant;
};

// The copy of the variant in документи/тп/stari and its line in
// iztochnici.md; a failure to write either does not stop the reading but is
// said in `notes`, since the base guard reads both.
void recordCopy(const OrderStore *store, const QString &orderId, const CopyRecord &r,
                QStringList *notes)
{
    // Each run of other characters, Cyrillic letters included, becomes one hyphen, to make the
    // section fit for a file name. Section "3.2" of variant 17 gives baza-17-3.2.md, and "3.2/а"
    // gives baza-17-3.2-.md; without a section the name is baza-17.md.
    static const QRegularExpression unsafe(QStringLiteral("[^0-9A-Za-z.]+"));
    const QString dir = tp::tpDir(store, orderId);
    QDir().mkpath(dir + QStringLiteral("/stari"));
    QString section = r.section;
    section.replace(unsafe, QStringLiteral("-"));
    const QString copy = QStringLiteral("baza-%1%2.md")
                             .arg(r.n)
                             .arg(r.section.isEmpty() ? QString() : QStringLiteral("-") + section);
    QString error;
    // A failed copy does not return early: the list line is still written below, and the caller
    // learns of the failure through the notes, if it passed a list for them.
    if (!writeFileViaTemp(dir + QStringLiteral("/stari/") + copy,
                          tp::varianti::nadpisi(r.raw).toUtf8(), &error)
        && notes)
        *notes << QStringLiteral("Копието на вариант %1 („документи/тп/stari/%2“) не е записано "
                                 "(%3) — без него пазачът на базата не вижда материала му.")
                      .arg(r.n)
                      .arg(copy, error);
    const QString listPath = dir + QStringLiteral("/iztochnici.md");
    // The arrow before and the space after the name make the search exact, so the line of
    // baza-7.md is not mistaken for that of baza-17.md.
    const QString arrow = QStringLiteral("→ %1 ").arg(copy);
    QStringList kept;
    // Rebuilds the list without blank lines and without the earlier line for this copy, so reading
    // the same variant again replaces its entry instead of adding a second one.
    for (const QString &line : readFrameFile(listPath).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.contains(arrow))
            kept << line;
    // The source line is filled in last, so percent signs within it are not read as further places
    // to fill.
    kept << QStringLiteral("- %1 #%2 → %3 (%4 зн., %5 сн.): **ИЗТОЧНИК: %6**")
                .arg(QFileInfo(r.variant.file).fileName())
                .arg(r.variant.ord)
                .arg(copy)
                .arg(r.text.size())
                .arg(tp::varianti::snimki(r.text).size())
                .arg(r.sourceLine);
    if (!writeFileViaTemp(listPath, (kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                          &error)
        && notes)
        *notes << QStringLiteral("Списъкът на източниците „документи/тп/iztochnici.md“ не е "
                                 "записан (%1).")
                      .arg(error);
}

// Reads a chapter of the base or of the proposal that is already in the order. The checks run from
// the id to the stored version to the section, and each sets its own error and returns empty text.
QString readDocumentSource(const OrderStore *store, const QString &orderId, const QString &document,
                           const QString &section, QString *label, QString *error, int *chuzhdo)
{
    if (!TpBaseChapterDocument::isBaseId(document) && !TpChapterDocument::isChapterId(document)) {
        *error = QStringLiteral("Източникът „%1“ не е глава от основата (tp/osnova-NN) или на ТП "
                                "(tp/glava-NN).")
                     .arg(document);
        return QString();
    }
    if (store->version(orderId, document) < 1) {
        *error = QStringLiteral("Няма документ „%1“ — основата се разлага с decompose_base.")
                     .arg(document);
        return QString();
    }
    // The label names the origin for the caller: the document alone, or the document and the
    // section.
    const QString whole = store->document(orderId, document);
    *label = section.isEmpty() ? document : QStringLiteral("%1 › %2").arg(document, section);
    // Section numbers are looked up under the document's own chapter number, taken as at least 1.
    // A whole chapter comes without its title, since the receiving chapter has its own.
    QString text = section.isEmpty()
                       ? tp::bodyWithoutTitle(whole)
                       : tp::sectionText(whole, section, qMax(1, tpDocNumber(document)));
    // Only a section that was asked for and not found is an error here; a whole document with no
    // body gives empty text with the error untouched.
    if (text.isEmpty() && !section.isEmpty()) {
        *error = QStringLiteral("В „%1“ няма раздел %2 — вижте разделите с read_document.")
                     .arg(document, section);
        return QString();
    }
    // Only text from the base is cleaned and marked. A proposal chapter is handed over as it
    // stands, and the foreign line count does not change.
    if (TpBaseChapterDocument::isBaseId(document))
        text = tp::markCopiedText(store, orderId, chuzhdo, text);
    return text;
}

// Bundles where readVariantSource puts its results. The label and the error must be set, as they
// are written without a check; the names and the notes may be null.
struct VariantOut
{
    QString *label;
    QString *error;
    QList<QString> *names;
    int *proveri;
    int *images;
    int *chuzhdo;
    QStringList *notes;
    QString noteKey;
};

// Reads one library variant from lookup to record. Nothing is written to the order's folder until
// the variant is found and its kind accepted, so a refused variant leaves no copy and no list
// line.
QString readVariantSource(const OrderStore *store, const QString &orderId, const QJsonObject &source,
                          const QString &section, const VariantOut &out)
{
    CopyRecord r;
    // A value that is no integer becomes 0 here and goes to the lookup as such.
    r.n = source.value(QStringLiteral("baza")).toInteger();
    r.section = section;
    if (!tp::baseVariantSection(r.n, section, &r.variant, out.error))
        return QString();
    const QString drugVid = source.value(QStringLiteral("drug_vid")).toString().trimmed();
    const QList<QString> orderKinds = tp::orderKindsFromParams(store, orderId);
    const QString mismatch = kindMismatch(r.variant.source, orderKinds);
    r.sourceLine = r.variant.source;
    // A variant for another kind of order passes only with a stated reason; blanks alone do not
    // count, as the reason is trimmed.
    if (!mismatch.isEmpty() && drugVid.isEmpty()) {
        *out.error = kindRefusal(r.n, mismatch, orderKinds);
        return QString();
    }
    // The reason is added to the recorded source line, so the list of sources shows why a variant
    // of another kind was taken.
    if (!mismatch.isEmpty())
        r.sourceLine += QStringLiteral(" | друг вид (%1), взет: %2").arg(mismatch, drugVid);
    *out.label = r.variant.label;
    r.raw = rawVariantText(r.variant.text, section.isEmpty());
    // Stands in when the caller does not want the foreign names, because the preparation is always
    // given a list to fill.
    QList<QString> scratchNames;
    QString text = tp::prepareBaseText(r.raw, r.variant.dir, out.names ? out.names : &scratchNames,
                                       out.proveri, out.images, r.variant.root);
    // Marking comes before substitution, so the foreign lines are sought in the variant's own
    // wording, before the order's names go in.
    text = tp::markCopiedText(store, orderId, out.chuzhdo, text);
    if (tp::barzoTP(store, orderId))
        text = substitute(store, orderId, text, out.proveri, out.noteKey);
    r.text = text;
    // Recording comes last because the list line gives the length and the picture count of the
    // finished text.
    recordCopy(store, orderId, r, out.notes);
    return text;
}

} // namespace chapterframe_detail

namespace tp {

using namespace chapterframe_detail;

QJsonObject chapterArgSchema()
{
    return {{QStringLiteral("type"), QStringLiteral("string")},
            {QStringLiteral("description"), QStringLiteral("Главата: tp/glava-03 (или номерът ѝ)")}};
}

QString chapterArg(const QJsonObject &args)
{
    return chapterRef(args.value(QStringLiteral("chapter")).toString());
}

// A sub-agent's base_version is ignored even when given. For other callers a given value is passed
// on as it is, so a write based on an older reading can be told from a current one.
int expectedVersion(const QJsonObject &args, const ToolContext &context, const QString &chapterId)
{
    const int current = context.store->version(context.orderId, chapterId);
    if (!context.scope.isEmpty())
        return current;
    if (args.contains(QStringLiteral("base_version")))
        return args.value(QStringLiteral("base_version")).toInt();
    return current;
}

QJsonObject sourceArgSchema()
{
    // Builds a string property; the number of a variant starts from it too and then has its type
    // overwritten with integer.
    const auto str = [](const QString &description) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("description"), description}};
    };
    QJsonObject baza = str(QStringLiteral("Вместо document: вариант от базата (номерът от "
                                          "search_base / list_variants / картата)"));
    baza.insert(QStringLiteral("type"), QStringLiteral("integer"));
    baza.insert(QStringLiteral("minimum"), 1);
    // The schema marks no property as required and cannot say that document and baza exclude each
    // other; readSource checks that at run time.
    return {
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("document"), str(QStringLiteral("tp/osnova-NN (или tp/glava-NN)"))},
             {QStringLiteral("baza"), baza},
             {QStringLiteral("section"),
              str(QStringLiteral("Раздел, напр. 3.2; празно — цялата глава (целият вариант) без "
                                 "заглавието"))},
             {QStringLiteral("drug_vid"),
              str(QStringLiteral("Само за вариант от поръчка за друг вид обект: защо е приложим "
                                 "тук"))},
         }},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString readSource(const OrderStore *store, const QString &orderId, const QJsonObject &source,
                   QString *label, QString *error, QList<QString> *names, int *proveri,
                   int *images, int *chuzhdo, QStringList *notes, const QString &noteKey)
{
    const QString document = source.value(QStringLiteral("document")).toString().trimmed();
    const QString section = source.value(QStringLiteral("section")).toString().trimmed();
    // The presence of the key decides, not its value, so a null baza still takes the variant path.
    if (source.contains(QStringLiteral("baza"))) {
        if (!document.isEmpty()) {
            *error = QStringLiteral("Източникът е или document, или baza — не двете.");
            return QString();
        }
        // The values must follow the field order of VariantOut. Several are plain int pointers, so
        // a swap would compile and mix up the counters.
        return readVariantSource(store, orderId, source, section,
                                 {label, error, names, proveri, images, chuzhdo, notes, noteKey});
    }
    if (document.isEmpty()) {
        *error = QStringLiteral("Източникът е document (tp/osnova-NN) или baza (вариант от базата).");
        return QString();
    }
    // The names, checks, pictures, notes and note key play no part for a document, and what they
    // point to stays unchanged.
    return readDocumentSource(store, orderId, document, section, label, error, chuzhdo);
}

QString markCopiedText(const OrderStore *store, const QString &orderId, int *chuzhdo,
                       const QString &text)
{
    // Cleaning comes first, so the marking sees the text that will really go in. The count is
    // added to the caller's total, which lets one counter serve several sources.
    const QString cleaned = chistiGlifi(chistiKopiran(text));
    int marked = 0;
    const QString out = markirajChuzhdo(cleaned, obhvatNaPoruchkata(store, orderId), &marked);
    if (chuzhdo)
        *chuzhdo += marked;
    return out;
}

QString foreignLinesNote(int n)
{
    return QStringLiteral("\n%1 с ⟦ЧУЖДО: …⟧ — видове работи извън КСС, задължения извън "
                          "договора или факти на чужд обект. Те НЕ се „сверяват“: махнете реда "
                          "(edit_chapter, new: \"\") или го пренапишете за работите и документите "
                          "на ТАЗИ поръчка; маркерът не се маха, докато съдържанието остава.")
        .arg(bgnum::counted(n, QStringLiteral("ред"), QStringLiteral("реда")));
}

// Merges new names into the order's list, leaving out those already there and the generic ones.
// The file is written anew even when nothing was added, and a failed write is passed over.
void addForeignNames(const OrderStore *store, const QString &orderId, const QList<QString> &names)
{
    if (names.isEmpty())
        return;
    const QString dir = tp::tpDir(store, orderId) + QStringLiteral("/glavi");
    const QString path = dir + QStringLiteral("/chuzhdi-baza.txt");
    QStringList list = readFrameFile(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &name : names)
        if (!list.contains(name) && !genericForeignName(name))
            list << name;
    QDir().mkpath(dir);
    (void)writeFileViaTemp(path, (list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

QList<QString> orderKindsFromParams(const OrderStore *store, const QString &orderId)
{
    const QMap<QString, QString> p =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    // The kinds are recognised from the joined wording of the order's name and three parameters; a
    // missing parameter adds only a space.
    const QString text = QStringList{store->orderName(orderId), p.value(QStringLiteral("Обект")),
                                     p.value(QStringLiteral("Наименование")),
                                     p.value(QStringLiteral("Вид на възлагането"))}
                             .join(QLatin1Char(' '));
    return objectKindsOf(text);
}

bool orderBound(const ToolContext &context)
{
    // The store is tested first, since the last test calls it.
    return context.store && !context.orderId.isEmpty() && context.store->hasOrder(context.orderId);
}

QString notBoundText()
{
    return QStringLiteral("Този чат не е свързан с поръчка.");
}

QString noChapterText(const QJsonObject &args)
{
    return QStringLiteral("Няма глава „%1“ — създава се с create_chapter.")
        .arg(args.value(QStringLiteral("chapter")).toString());
}

QString chapterDocKey(const ToolContext &context, const QString &chapterId)
{
    return context.orderId + QLatin1Char('/') + chapterId;
}

QString outlineLines(const QString &text, int chapterNumber)
{
    QStringList lines;
    // The indent follows the depth, not the heading level: depth 0 starts at the margin and depth
    // 2 gets four spaces.
    for (const OutlineEntry &e : parseChapter(text, chapterNumber).outline)
        if (e.level <= 3)
            lines << QString(2 * e.depth, QLatin1Char(' ')) + e.number + QLatin1Char(' ') + e.title;
    return lines.join(QLatin1Char('\n'));
}

// Anything below 2 becomes 1, so an id that yields zero or a negative number still parses as
// chapter 1, while 3 stays 3.
int parseNumberOf(const QString &chapterId)
{
    const int n = tpDocNumber(chapterId);
    return n < 2 ? 1 : n;
}

// Asking for an unknown key creates an empty note. The reference points into the hash, so do not
// keep it across a call with another key, which may move the entries.
QString &pendingSubstitutionNote(const QString &key)
{
    static QHash<QString, QString> notes;
    return notes[key];
}

// The scope is part of the key so that sub-agents of one chat with different tasks do not see each
// other's notes. Without a scope the key ends in "|{}".
QString noteKeyOf(const ToolContext &context)
{
    return context.chatId + QLatin1Char('|')
           + QString::fromUtf8(QJsonDocument(context.scope).toJson(QJsonDocument::Compact));
}

} // namespace tp
