/*
 * Asks for approval of one version of the proposal's map or of a sample chapter, and records it in
 * the order store. A request passes through run, which checks the order, the document and the
 * version before it either approves at once or returns a question. A pending question leaves the
 * store untouched: the chosen button text comes back to onAnswer, which compares it with the
 * approving option and only then writes. Both halves must therefore build that option through the
 * same helper.
 */
#include "domains/tp/documents/reqtools.h"

#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QJsonArray>

namespace approvaltool_detail {

// The one id outside the chapters that run accepts.
const QString kMapId = QStringLiteral("tp/karta");
const QString kChangesOption = QStringLiteral("Искам промени");
// Stored as the approver when the order approves without stopping. It begins with the same prefix
// that onAnswer looks for in the context's name.
const QString kWithoutStopping = QStringLiteral("ZM Office (без спиране за одобрения)");

// A missing or non-text "document" is read as an empty id.
bool isChapter(const QJsonObject &input)
{
    return TpChapterDocument::isChapterId(input.value(QStringLiteral("document")).toString());
}

// Opens sentences shared by both kinds of document. Both nouns are feminine, so endings such as
// "одобрена" agree with either.
QString labelOf(bool chapter)
{
    return chapter ? QStringLiteral("Главата") : QStringLiteral("Картата");
}

// This is both the button text and the text onAnswer expects back. If the wording changes, a
// question already shown with the old text will count as refused when it is answered.
QString approvingOption(bool chapter)
{
    return chapter ? QStringLiteral("Одобрявам главата-образец")
                   : QStringLiteral("Одобрявам картата");
}

// The refusal of the sample chapter that is not ready; empty when it is.
QString notReady(const OrderStore &store, const QString &orderId, const QString &chapterId)
{
    // Readiness is worked out from the store at the moment of the call, so a chapter edited since
    // an earlier check is judged as it now stands.
    const tp::ChapterControl control = tp::chapterControlInOrder(&store, orderId, chapterId, true);
    if (control.ready())
        return QString();
    return QStringLiteral("Главата-образец още не е готова (%1) — довърши я (check_chapter показва "
                          "какво остава), после поискай одобрение.")
        .arg(tp::controlSummary(control));
}

// The approval by the program itself, for orders that approve without
// stopping; the sample chapter only once it is ready.
ToolResult approveWithoutStopping(OrderStore &store, const QString &orderId, const QString &docId,
                                  int version)
{
    // The map has no readiness test here and goes straight to the store.
    const bool chapter = TpChapterDocument::isChapterId(docId);
    if (chapter) {
        const QString refusal = notReady(store, orderId, docId);
        if (!refusal.isEmpty())
            return ToolResult::error(refusal);
    }
    // The store can still refuse. Its reason goes into the error, so that the conversation does
    // not go on as if the approval had been written.
    QString error;
    if (!store.approve(orderId, docId, version, kWithoutStopping, &error))
        return ToolResult::error(QStringLiteral("Одобрението НЕ е записано: %1").arg(error));
    ToolResult r;
    r.text = QStringLiteral("%1 (версия %2) е одобрена от програмата — параметърът „Одобрения на "
                            "ТП“ е „без спиране“. Продължи по стъпките; потребителят я вижда в "
                            "десния панел и може да поиска промени по всяко време.")
                 .arg(labelOf(chapter))
                 .arg(version);
    r.detail = QStringLiteral("одобрена от програмата (без спиране) · версия %1").arg(version);
    return r;
}

// Builds the question without touching the store. The document and version are shown to the user
// here, but onAnswer takes them again from the tool's input.
ToolResult question(const QString &docId, int version)
{
    const bool chapter = TpChapterDocument::isChapterId(docId);
    ToolResult r;
    r.text = QStringLiteral("Чака одобрение от потребителя.");
    // Marks the result as one that waits for the user; the question and its buttons travel in the
    // ui object.
    r.asksUser = true;
    r.ui.insert(QStringLiteral("question"),
                chapter ? QStringLiteral("Одобрявате ли главата-образец (%1, версия %2)? Тя е в "
                                         "десния панел — по нейния подход, обем и вид се пишат "
                                         "останалите глави.")
                              .arg(docId)
                              .arg(version)
                        : QStringLiteral("Одобрявате ли картата на техническото предложение "
                                         "(версия %1)? Тя е в десния панел — главите ще се пишат "
                                         "по нея.")
                              .arg(version));
    // Only the first option is ever compared with the answer. The second needs no handling of its
    // own, because any other text is a refusal.
    r.ui.insert(QStringLiteral("options"), QStringList{approvingOption(chapter), kChangesOption});
    return r;
}

// The refusal for a document that is missing or at another version; empty
// when the asked version is the current one.
QString versionRefusal(const QString &docId, bool chapter, int current, int asked)
{
    // A version below 1 means there is no such document. This test comes first, since otherwise a
    // request for version 1 of a missing map would be told that the map is at version 0.
    if (current < 1)
        return chapter ? QStringLiteral("Няма глава „%1“ — първо create_chapter.").arg(docId)
                       : QStringLiteral("Няма карта — първо write_map.");
    // With the document at version 3 and a request for version 2, the request is refused, so the
    // user is not asked about a text that has since been replaced. A request for a later version
    // than the current one is refused too.
    if (current != asked)
        return QStringLiteral("%1 е във версия %2, а не %3 — прочети я и поискай одобрение за "
                              "текущата.")
            .arg(labelOf(chapter))
            .arg(current)
            .arg(asked);
    return QString();
}

} // namespace approvaltool_detail

QString RequestApprovalTool::name() const
{
    return QStringLiteral("request_approval");
}

QString RequestApprovalTool::sections() const
{
    return QStringLiteral("03");
}

QString RequestApprovalTool::description() const
{
    return QStringLiteral(
        "Иска от потребителя одобрение (бутони в чата): на картата на ТП (document: tp/karta) или "
        "на главата-образец (document: tp/glava-NN — първата написана глава при ТП с 3 и повече "
        "изисквания; по нея потребителят одобрява подхода, обема и вида на текста, преди да се "
        "пишат останалите). Подай version — версията, която си записал и описал. Одобрението се "
        "записва в програмата само ако потребителят натисне „Одобрявам …“; при „Искам промени“ "
        "попитай какво да се промени. Без одобрена карта главите не се пишат; без одобрена "
        "глава-образец — следващите глави.");
}

// Both members are required and no others are allowed. The minimum of 1 agrees with
// versionRefusal, which takes lower stored versions as a missing document; run still checks the
// values itself.
QJsonObject RequestApprovalTool::schema() const
{
    const QJsonObject document{
        {QStringLiteral("type"), QStringLiteral("string")},
        {QStringLiteral("description"), QStringLiteral("tp/karta или главата-образец tp/glava-NN")}};
    const QJsonObject version{{QStringLiteral("type"), QStringLiteral("integer")},
                              {QStringLiteral("minimum"), 1}};
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("document"), document}, {QStringLiteral("version"), version}}},
        {QStringLiteral("required"),
         QJsonArray{QStringLiteral("document"), QStringLiteral("version")}},
        {QStringLiteral("additionalProperties"), false}};
}

QString RequestApprovalTool::icon() const
{
    return QStringLiteral("verified");
}

// Any id that is not a chapter's gets the map's title, even one that run will then refuse.
QString RequestApprovalTool::title(const QJsonObject &input) const
{
    return approvaltool_detail::isChapter(input) ? QStringLiteral("Одобрение на главата-образец")
                                                 : QStringLiteral("Одобрение на картата");
}

// The checks run from the general to the particular: order, kind of document, version, existing
// approval. Each relies on those before it, and only after all of them is the way of approving
// chosen.
ToolResult RequestApprovalTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = approvaltool_detail;
    // The null test must stay first, because the store is dereferenced right after it and again
    // below.
    if (!context.store || !context.store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    OrderStore &store = *context.store;
    const QString docId = input.value(QStringLiteral("document")).toString();
    const bool chapter = TpChapterDocument::isChapterId(docId);
    if (!chapter && docId != d::kMapId) {
        return ToolResult::error(QStringLiteral("Одобрение се иска за картата (tp/karta) или за "
                                                "главата-образец (tp/glava-NN), не за „%1“.")
                                     .arg(docId));
    }
    // A missing, non-numeric or fractional version becomes 0. That can never equal a current
    // version of 1 or more, so versionRefusal turns it down without a separate test.
    const int asked = input.value(QStringLiteral("version")).toInt(0);
    const QString refusal =
        d::versionRefusal(docId, chapter, store.version(context.orderId, docId), asked);
    if (!refusal.isEmpty())
        return ToolResult::error(refusal);
    // A repeated request ends here, with neither a second question nor a second record. The
    // versions are known to match by now, so the asked number can be quoted as the current one.
    if (store.isApproved(context.orderId, docId)) {
        ToolResult r;
        r.text = QStringLiteral("%1 (версия %2) вече е одобрена от потребителя.")
                     .arg(d::labelOf(chapter))
                     .arg(asked);
        r.detail = QStringLiteral("вече е одобрена · версия %1").arg(asked);
        return r;
    }
    // The order's own setting decides whether the program approves by itself or the user is asked.
    if (tp::bezSpirane(&store, context.orderId))
        return d::approveWithoutStopping(store, context.orderId, docId, asked);
    return d::question(docId, asked);
}

// Takes the same input as run, together with the user's answer, and returns the text that tells
// how to go on. A failure is also reported as text, since there is no error result here.
QString RequestApprovalTool::onAnswer(const QJsonObject &input, const QString &answer,
                                      const ToolContext &context)
{
    namespace d = approvaltool_detail;
    const bool chapter = d::isChapter(input);
    const QString refused =
        chapter ? QStringLiteral("Главата-образец НЕ е одобрена — попитай потребителя какво да се "
                                 "промени.")
                : QStringLiteral("Картата НЕ е одобрена — попитай потребителя какво да се промени.");
    // The answer must match the approving option for this kind of document, apart from outer
    // spaces. An empty answer, free text or the map's option given for a chapter all leave the
    // store unchanged.
    if (!context.store || answer.trimmed() != d::approvingOption(chapter))
        return refused;
    // A name with the program's prefix is recorded as it stands, so approvals given by the program
    // can be told from a person's. Every other name is recorded simply as "потребителят".
    const QString approver = context.by.startsWith(QStringLiteral("ZM Office"))
                                 ? context.by
                                 : QStringLiteral("потребителят");
    // This is the version named in the question, not one read again from the store, so the record
    // refers to the text the user was asked about.
    const int version = input.value(QStringLiteral("version")).toInt(0);
    QString error;
    // The approval may fail even after a positive answer; the text then says so and gives the
    // store's reason.
    if (!context.store->approve(context.orderId, input.value(QStringLiteral("document")).toString(),
                                version, approver, &error))
        return QStringLiteral("Одобрението НЕ е записано: %1").arg(error);
    // The next step differs: after the sample chapter come the remaining chapters, after the map
    // the writing of chapters can begin.
    if (chapter)
        return QStringLiteral("Одобрението на главата-образец е записано (версия %1) — пиши "
                              "следващите глави по нейния подход, по една-две, с check_chapter след "
                              "всяка.")
            .arg(version);
    return QStringLiteral("Одобрението е записано в програмата (версия %1) — може да се пишат "
                          "главите.")
        .arg(version);
}
