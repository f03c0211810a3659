/*
 * Finds entries that stand in the wrong list of the requirements by matching Bulgarian word stems
 * in the entry and in the tender text just before it. proveriIziskvaniata first evens out the
 * white space of the tender texts, then passes each requirement and its sub-points through
 * reqCheckOne, whose three checks append messages to one shared list. Each check gets its context
 * from reqContext with a window of its own. greshkaKluch stands apart and builds a comparison key
 * for a message.
 */
#include "domains/tp/documents/reqcheck.h"

#include <QRegularExpression>

namespace tp {

namespace {

// Unicode properties are needed for Cyrillic: without them \b sees no word characters in "оферт",
// and "\bоферт" would not match after a space.
QRegularExpression reqPattern(const char *pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::UseUnicodePropertiesOption);
}

const QRegularExpression &reqExclusion()
{
    static const QRegularExpression re = reqPattern(
        "се\\s+отстранява(?:т)?\\s+(?:оферт|участни|предложени)|отстраняват\\s+оферт|"
        "ще\\s+бъд(?:е|ат)\\s+отстранен|ще\\s+отстрани|основани[ея]\\s+за\\s+отстраняване|"
        "отстраняване\\s+(?:на|от)\\s+(?:участни|оферт|процедурата|участие)|"
        "отстранен[аи]?\\s+от\\s+участие|предпоставка\\s+за\\s+отстраняване|чл\\.\\s*107");
    return re;
}

const QRegularExpression &reqOfferCondition()
{
    static const QRegularExpression re = reqPattern(
        "\\bоферт|участник,?\\s+(?:който|чийто|представил|предложил)|ако\\s+участник|"
        "(?:не\\s+)?представи\\s+предложение|които\\s+не\\s+отговарят\\s+на\\s+изискванията|"
        "като\\s+част\\s+от\\s+(?:които|съдържанието)|които\\s+съдържат");
    return re;
}

const QRegularExpression &reqRiskWord()
{
    static const QRegularExpression re = reqPattern("риск");
    return re;
}

const QRegularExpression &reqMeasureWord()
{
    static const QRegularExpression re = reqPattern("мярк|мерк");
    return re;
}

const QRegularExpression &reqFormCondition()
{
    static const QRegularExpression re = reqPattern(
        "оформен|приложение\\s*№|образец\\s*№|по\\s+образец|на\\s+български\\s+език|цяло\\s+число|"
        "в\\s+(?:календарни|работни)\\s+дни|^в\\s+години|не\\s+по-(?:кратък|дълъг|малък|голям)|"
        "минимално\\s+изискуем|задължителн[оа]\\s+по\\s+обхват|елемент\\s+от\\s+техническото|"
        "обвързващ\\s+за|само\\s+ако|ако\\s+е\\s+приложимо|подписан");
    return re;
}

const QRegularExpression &reqPlatform()
{
    static const QRegularExpression re = reqPattern(
        "отговори\\s+с\\s+[„\"“]?да[“\"”]?\\s+или|цаис|системен\\s+въпрос|съобразно\\s+относимото");
    return re;
}

bool reqMatches(const QRegularExpression &re, const QString &text)
{
    return re.match(text).hasMatch();
}

// Where an item stands in the tender texts: the text right before its first
// occurrence, at most `window` characters.
struct ReqContext
{
    QString before;
    bool found = false;
};

// Searches with the first 50 characters of the item, so a different ending does not matter. The
// texts must already be simplified, as the key is. The first text that holds the key decides. For
// a match at 1000 and a window of 600, `before` is characters 400 to 999; for a match at 200 it is
// the 200 characters from the start.
ReqContext reqContext(const QString &item, const QList<QString> &texts, int window)
{
    const QString key = item.simplified().left(50);
    // So short a key could match by chance in an unrelated place; the item is then judged without
    // context.
    if (key.size() < 12)
        return ReqContext();
    for (const QString &text : texts) {
        const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        const qsizetype from = qMax<qsizetype>(0, at - window);
        return ReqContext{text.mid(from, at - from), true};
    }
    return ReqContext();
}

// The texts of one requirement or sub-point and where its messages go.
struct ReqScope
{
    const QList<QString> &texts;
    QString title;
    QList<QString> &out;
};

void reqCheckRisk(const ReqScope &s, const QString &risk)
{
    const ReqContext c = reqContext(risk, s.texts, 600);
    // The word for risk in the item or shortly before it clears the item, even when exclusion
    // wording stands there too.
    if (reqMatches(reqRiskWord(), risk) || reqMatches(reqRiskWord(), c.before))
        return;
    const bool contextExcludes = reqMatches(reqExclusion(), c.before);
    if (!contextExcludes && !reqMatches(reqExclusion(), risk) && !reqMatches(reqOfferCondition(), risk))
        return;
    // The quotation is added only when the text before the item holds the exclusion wording, not
    // when the item's own words decided.
    const QString after = c.found && contextExcludes
        ? QStringLiteral(" (в документа стои след „…%1“)").arg(c.before.right(70).trimmed())
        : QString();
    s.out << QStringLiteral("„%1“ (под „%2“) е основание за отстраняване на офертата, не риск при "
                            "изпълнението%3 — махни го от „рискове:“.")
                 .arg(risk.left(90), s.title, after);
}

void reqCheckAttribute(const ReqScope &s, const QString &attribute)
{
    const ReqContext c = reqContext(attribute, s.texts, 1500);
    // Silence about measures counts only for an item that was found; without `found`, the empty
    // context would condemn items that are merely missing from the texts.
    const bool noMeasures = c.found && !reqMatches(reqMeasureWord(), attribute)
                            && !reqMatches(reqMeasureWord(), c.before);
    if (!noMeasures && !reqMatches(reqFormCondition(), attribute))
        return;
    const QString after =
        noMeasures ? QStringLiteral(" (в документа наоколо не става дума за мерки)") : QString();
    s.out << QStringLiteral("„%1“ (под „%2“) е условие за формата или обхвата на документа, не "
                            "съставка на мярка%3 — махни го от „атрибути:“.")
                 .arg(attribute.left(90), s.title, after);
}

void reqCheckAspect(const ReqScope &s, const QString &aspect)
{
    const ReqContext c = reqContext(aspect, s.texts, 300);
    // Platform wording in the aspect itself decides at once; in the text before it, it counts only
    // if the aspect does not mention risk.
    const bool platform = reqMatches(reqPlatform(), aspect)
                          || (reqMatches(reqPlatform(), c.before) && !reqMatches(reqRiskWord(), aspect));
    if (!platform)
        return;
    s.out << QStringLiteral("„%1“ (под „%2“) е указание за попълване в платформата, не аспект на "
                            "съдържанието — махни го от „аспекти:“.")
                 .arg(aspect.left(90), s.title);
}

void reqCheckOne(const Requirement &r, const QList<QString> &texts, QList<QString> &out)
{
    const ReqScope scope{texts, r.title.left(50), out};
    for (const QString &risk : r.risks)
        reqCheckRisk(scope, risk);
    for (const QString &attribute : r.attributes)
        reqCheckAttribute(scope, attribute);
    for (const QString &aspect : r.aspects)
        reqCheckAspect(scope, aspect);
}

} // namespace

QList<QString> proveriIziskvaniata(const Requirements &requirements, const QList<QString> &tenderTexts)
{
    QList<QString> texts;
    texts.reserve(tenderTexts.size());
    for (const QString &t : tenderTexts)
        texts << t.simplified();
    QList<QString> out;
    for (const Requirement &r : requirements.items) {
        reqCheckOne(r, texts, out);
        // One level is enough, since sub-points have none of their own.
        for (const Requirement &sub : r.subpoints)
            reqCheckOne(sub, texts, out);
    }
    return out;
}

QString greshkaKluch(const QString &code, const QString &document, const QString &message)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QString text = message.left(110);
    // Messages that differ only in numbers share a key when they are short enough to escape the
    // cut: "ред 12: липсва" and "ред 7: липсва" both become "ред #: липсва".
    text.replace(digits, QStringLiteral("#"));
    return code + QLatin1Char('|') + document + QLatin1Char('|') + text.simplified();
}

} // namespace tp
