/*
 * Decides whether a sub-agent gets another prompt. The open items of its scope become the message
 * of a continuation, and an empty continuation lets the sub-agent end. An item is open when the
 * scope names a chapter whose stored version is below 1.
 */
#include "domains/tp/subagentscope.h"

#include "orders/orderstore.h"

#include <QJsonValue>

namespace tp {

QString scopeChapter(const QJsonObject &scope)
{
    const QJsonValue v = scope.value(QStringLiteral("chapter"));
    // A missing "chapter" or one of another JSON type, such as a number, gives the same empty
    // string as a scope without a chapter.
    return v.isString() ? v.toString() : QString();
}

QStringList scopeRemaining(const OrderStore *store, const QString &orderId, const QJsonObject &scope,
                           bool withReview)
{
    Q_UNUSED(withReview);
    const QString chapter = scopeChapter(scope);
    if (!store || chapter.isEmpty())
        return {};
    if (store->version(orderId, chapter) < 1)
        return {QStringLiteral("главата %1 още не е създадена").arg(chapter)};
    // The checks inside a written chapter come with the chapter tools.
    return {};
}

AgentLoop::Continuation subagentContinuation(const OrderStore *store, const QString &orderId,
                                             const QJsonObject &scope, int count)
{
    // Counts 0 to 2 can still prompt; at 3 the loop ends even if the chapter is still not created.
    if (count >= 3)
        return {};
    const QStringList open = scopeRemaining(store, orderId, scope, false);
    if (open.isEmpty())
        return {};
    AgentLoop::Continuation c;
    c.message = QStringLiteral(
                    "Обхватът ти още не е готов:\n- %1\nДовърши ги в обхвата си (edit_chapter, fill_position, "
                    "insert_block), после check_chapter и кратък отчет. Каквото не може да се реши по "
                    "документите на поръчката — остави го и го кажи в отчета.")
                    .arg(open.join(QStringLiteral("\n- ")));
    c.note = QStringLiteral("Подагентът продължава: ") + open.first();
    return c;
}

} // namespace tp
