/*
 * Defines the kinds of documents that make up a proposal: how their ids map to numbers and file
 * names, which texts are accepted and when a chapter may be written. Each validate runs the parser
 * for its kind and lets tpErrorMessages turn the errors into messages, while warnings do not
 * block. For a chapter, writeBlocked looks at the map's approval first and then at the sample
 * chapter through sampleBlocked; an empty answer means that writing may go on.
 */
#include "domains/tp/documents/tpkinds.h"

#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/proposalmap.h"
#include "domains/tp/documents/requirements.h"
#include "orders/orderstore.h"

#include <QRegularExpression>

namespace {

// Whole-id patterns end at \z: "$" would also accept a final line break.
QRegularExpression tpIdPattern(const QString &pattern)
{
    QRegularExpression p(pattern);
    p.optimize();
    return p;
}

// Takes exactly two digits: "tp/glava-07" matches, "tp/glava-7" and "tp/glava-100" do not.
const QRegularExpression &chapterIdPattern()
{
    static const QRegularExpression p = tpIdPattern(QStringLiteral("\\Atp/glava-(\\d{2})\\z"));
    return p;
}

const QRegularExpression &baseIdPattern()
{
    static const QRegularExpression p = tpIdPattern(QStringLiteral("\\Atp/osnova-\\d{2}\\z"));
    return p;
}

const QRegularExpression &docNumberPattern()
{
    static const QRegularExpression p = tpIdPattern(QStringLiteral("-(\\d{2})\\z"));
    return p;
}

// Pads but does not cut: 7 gives "07" and 100 gives "100", which the id patterns reject. Numbers
// meant for ids therefore have to stay within two digits.
QString tpTwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// "ред N: …" for every error of a parser, in its order; warnings give nothing.
bool tpErrorMessages(const QList<tp::Issue> &issues, QStringList *messages)
{
    QStringList found;
    for (const tp::Issue &issue : issues) {
        if (issue.severity == 0)
            found << QStringLiteral("ред %1: %2").arg(issue.line).arg(issue.message);
    }
    // The list is replaced even when nothing was found, so messages of an earlier call do not
    // linger.
    if (messages)
        *messages = found;
    return found.isEmpty();
}

bool tpValidateMarkup(const QString &text, QStringList *messages)
{
    return tpErrorMessages(tp::parseChapter(text, 1).issues, messages);
}

const QString &tpMapId()
{
    static const QString id = QStringLiteral("tp/karta");
    return id;
}

QString tpNoMapMessage()
{
    return QStringLiteral("Няма карта на ТП — главите се пишат по одобрена карта (write_map, после "
                          "request_approval).");
}

} // namespace

// Reads the two digits that end an id, whatever its kind. The answer for no number is -1, because
// 0 is a valid one: "tp/osnova-00" is the start of the base.
int tpDocNumber(const QString &docId)
{
    const QRegularExpressionMatch m = docNumberPattern().match(docId);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// ---- TpRequirementsDocument ------------------------------------------------

QString TpRequirementsDocument::fileName(const QString &) const
{
    return QStringLiteral("тп/iziskvania.md");
}

bool TpRequirementsDocument::validate(const QString &text, QStringList *messages) const
{
    return tpErrorMessages(tp::parseRequirements(text).issues, messages);
}

// ---- TpMapDocument ---------------------------------------------------------

QString TpMapDocument::fileName(const QString &) const
{
    return QStringLiteral("тп/karta.md");
}

bool TpMapDocument::validate(const QString &text, QStringList *messages) const
{
    return tpErrorMessages(tp::parseMap(text).issues, messages);
}

// ---- TpScheduleDocument ----------------------------------------------------

QString TpScheduleDocument::fileName(const QString &) const
{
    return QStringLiteral("тп/grafik/grafik.md");
}

bool TpScheduleDocument::validate(const QString &text, QStringList *messages) const
{
    return tpValidateMarkup(text, messages);
}

// ---- TpChapterDocument -----------------------------------------------------

bool TpChapterDocument::isChapterId(const QString &docId)
{
    // Number 0 doubles as the sign of no match, so "tp/glava-00" is not a chapter id.
    return chapterNumber(docId) > 0;
}

int TpChapterDocument::chapterNumber(const QString &docId)
{
    const QRegularExpressionMatch m = chapterIdPattern().match(docId);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString TpChapterDocument::chapterId(int n)
{
    return QStringLiteral("tp/glava-") + tpTwoDigits(n);
}

QString TpChapterDocument::fileName(const QString &docId) const
{
    // Drops "tp/" from the id: "tp/glava-07" becomes "тп/glavi/glava-07.md".
    return QStringLiteral("тп/glavi/") + docId.mid(3) + QStringLiteral(".md");
}

QString TpChapterDocument::titleFor(const QString &docId) const
{
    return QStringLiteral("Глава ") + tpTwoDigits(chapterNumber(docId));
}

QStringList TpChapterDocument::dependsOn() const
{
    return {QStringLiteral("tp/iziskvania"), tpMapId(), QStringLiteral("tp/grafik")};
}

bool TpChapterDocument::validate(const QString &text, QStringList *messages) const
{
    // A blank chapter is refused here, whatever the parser would say of it.
    if (text.trimmed().isEmpty()) {
        if (messages)
            *messages = QStringList{QStringLiteral("главата е празна")};
        return false;
    }
    return tpValidateMarkup(text, messages);
}

QString TpChapterDocument::writeBlocked(const OrderStore *store, const QString &orderId,
                                        const QString &docId) const
{
    if (!store)
        return tpNoMapMessage();
    // Approval is asked about before the version, so the next test is left with a map that exists
    // but has no standing approval.
    if (store->isApproved(orderId, tpMapId()))
        return sampleBlocked(store, orderId, docId);
    if (store->version(orderId, tpMapId()) >= 1)
        return QStringLiteral("Картата на ТП е променена след одобрението или още не е одобрена — "
                              "главите се пишат по одобрена карта (покажете я на потребителя и "
                              "поискайте одобрение с request_approval).");
    return tpNoMapMessage();
}

QString TpChapterDocument::sampleBlocked(const OrderStore *store, const QString &orderId,
                                         const QString &docId)
{
    // Only the writing of a new chapter is held back.
    if (!store || store->version(orderId, docId) >= 1)
        return QString();
    const QString requirements = store->document(orderId, QStringLiteral("tp/iziskvania"));
    // With one or two requirements no sample is asked for; sub-points do not count towards the
    // limit.
    if (tp::parseRequirements(requirements).items.size() <= 2)
        return QString();
    QStringList waiting;
    for (const QString &id : store->documentIds(orderId)) {
        if (!isChapterId(id) || store->version(orderId, id) < 1)
            continue;
        // One approved chapter is enough to free the others, so the chapters gathered so far no
        // longer matter.
        if (!store->approval(orderId, id).isEmpty())
            return QString();
        waiting << id;
    }
    // With no written chapter, this one may become the sample; exactly one unapproved chapter
    // holds the others back. With two or more, none stands out as the sample, and writing goes on.
    if (waiting.size() != 1)
        return QString();
    return QStringLiteral("Главата-образец %1 още не е одобрена — следващите глави се пишат след "
                          "одобрението ѝ (умението v5: карта → глава-образец → останалите, "
                          "паралелно с подагенти — delegate_tp). Довърши я (check_chapter без "
                          "грешки) и поискай одобрение с request_approval (document: %1).")
        .arg(waiting.constFirst());
}

// ---- TpBaseChapterDocument -------------------------------------------------

bool TpBaseChapterDocument::isBaseId(const QString &docId)
{
    return baseIdPattern().match(docId).hasMatch();
}

QString TpBaseChapterDocument::baseId(int n)
{
    return QStringLiteral("tp/osnova-") + tpTwoDigits(n);
}

QString TpBaseChapterDocument::fileName(const QString &docId) const
{
    // The last two characters are the number: "tp/osnova-03" becomes "тп/osnova/g03.md".
    return QStringLiteral("тп/osnova/g") + docId.right(2) + QStringLiteral(".md");
}

QString TpBaseChapterDocument::titleFor(const QString &docId) const
{
    const int n = tpDocNumber(docId);
    return n == 0 ? QStringLiteral("Основа · начало") : QStringLiteral("Основа · гл. ") + tpTwoDigits(n);
}

bool TpBaseChapterDocument::validate(const QString &text, QStringList *messages) const
{
    return tpValidateMarkup(text, messages);
}
