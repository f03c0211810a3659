/*
 * Checks the legal references in the proposal. checkLegal sets the wording against the
 * construction category, looks for an older regulation cited without the newer one, and compares
 * the two names of the opening protocol. It needs run.wholeText to be complete, so it runs after
 * the chapters. checkUnsourcedCitations works apart from it and reports cited acts that the inputs
 * and the base do not contain.
 */
#include "domains/tp/checks/rulesetrun.h"

#include "domains/tp/chapters/normcitations.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp::rulesetrun {

namespace ruleslegalimpl {

const QRegularExpression &numeralPattern()
{
    // The word boundaries on both sides make „III“ match as a whole and not as „I“ or „II“.
    static const QRegularExpression p(QStringLiteral("\\b(VI|IV|V|III|II|I)\\b"));
    return p;
}

const QRegularExpression &permitPattern()
{
    static const QRegularExpression p(QStringLiteral("Разрешение\\s+за\\s+ползване|(?:обр\\.|образец)\\s*16"),
                                      QRegularExpression::CaseInsensitiveOption);
    return p;
}

const QRegularExpression &serviceEntryPattern()
{
    static const QRegularExpression p(QStringLiteral("въвеждане\\s+в\\s+експлоатация"),
                                      QRegularExpression::CaseInsensitiveOption);
    return p;
}

// The opening protocol as "обр. 2" (not 2а, 2б, 2/3 or 21).
const QRegularExpression &shortProtocol()
{
    // The look-ahead only tests the next character, so the quoted match is just „обр. 2“.
    static const QRegularExpression p(QStringLiteral("(?:обр\\.|образец)\\s*(?:№\\s*)?2(?![\\dа/\\p{L}])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return p;
}

const QRegularExpression &longProtocol()
{
    static const QRegularExpression p(QStringLiteral("(?:обр\\.|образец)\\s*(?:№\\s*)?2а"),
                                      QRegularExpression::CaseInsensitiveOption);
    return p;
}

void checkCategory(Run &run)
{
    const QString numeral = numeralPattern().match(run.input.category.toUpper()).captured(1);
    // captured(1) is empty both when the category is missing and when it holds no numeral.
    if (numeral.isEmpty()) {
        run.warning(QString(), 0, QStringLiteral("no-category"),
            QStringLiteral("Категорията на строежа не е в параметрите — въвеждането в експлоатация не е сверено."));
        return;
    }
    for (const ChapterEntry &entry : run.input.chapters) {
        if (numeral == QLatin1String("IV") || numeral == QLatin1String("V")) {
            auto it = permitPattern().globalMatch(entry.text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                run.error(entry.id, lineAt(entry.text, m.capturedStart()), QStringLiteral("category-permit"),
                    QStringLiteral("„%1“ — строеж %2 категория се въвежда с удостоверение за въвеждане в "
                                   "експлоатация (чл. 177, ал. 3 ЗУТ), без „Разрешение за ползване“/обр. 16.")
                        .arg(m.captured(), numeral));
            }
        } else if (numeral == QLatin1String("VI")) {
            const QRegularExpressionMatch m = serviceEntryPattern().match(entry.text);
            if (m.hasMatch())
                run.warning(entry.id, lineAt(entry.text, m.capturedStart()), QStringLiteral("category-vi"),
                    QStringLiteral("Строеж VI категория — без въвеждане в експлоатация."));
        }
    }
}

// "tp/glava-01, ред 3: „… протокол обр. 2“" for the first match of the form
// preceded by "протокол" on its line; empty when there is none.
QString protocolFinding(const ChapterEntry &entry, const QRegularExpression &form)
{
    const QString &text = entry.text;
    auto it = form.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedStart();
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), start - 1) + 1;
        const qsizetype from = std::max(lineStart, start - 80);
        const QString context = text.mid(from, start - from);
        if (!context.contains(QStringLiteral("протокол"), Qt::CaseInsensitive))
            continue;
        return QStringLiteral("%1, ред %2: „%3“")
            .arg(entry.id, QString::number(lineAt(text, start)), (context + m.captured()).simplified());
    }
    return QString();
}

// Keeps the first finding of each form over the chapters and warns only if both exist, so the two
// may come from different chapters. The warning belongs to the whole proposal, and the places are
// given in its text.
void checkProtocol(Run &run)
{
    QString shortForm;
    QString longForm;
    for (const ChapterEntry &entry : run.input.chapters) {
        if (shortForm.isEmpty())
            shortForm = protocolFinding(entry, shortProtocol());
        if (longForm.isEmpty())
            longForm = protocolFinding(entry, longProtocol());
    }
    if (shortForm.isEmpty() || longForm.isEmpty())
        return;
    run.warning(QString(), 0, QStringLiteral("protocol-mixed"),
        QStringLiteral("Протоколът за откриване е и „обр. 2“ (%1), и „обр. 2а“ (%2) — навсякъде както го "
                       "назовава договорът.")
            .arg(shortForm, longForm));
}

// A key is known if it is listed as it stands. For keys starting with „nar:“ a missing part after
// the slash is forgiven on either side: „nar:2/2003“ is known by „nar:2“, and „nar:2“ by
// „nar:2/2003“. Otherwise the callback decides, if there is one.
bool isKnown(const CheckInput &in, const NormCitation &c)
{
    if (in.normKeys.contains(c.key))
        return true;
    if (c.key.startsWith(QLatin1String("nar:"))) {
        const qsizetype slash = c.key.indexOf(QLatin1Char('/'));
        if (slash >= 0 && in.normKeys.contains(c.key.left(slash)))
            return true;
        // The slash is part of the prefix so that „nar:2“ is not taken as known through
        // „nar:21/2003“.
        const QString prefix = c.key + QLatin1Char('/');
        if (slash < 0
            && std::any_of(in.normKeys.cbegin(), in.normKeys.cend(), [&](const QString &k) { return k.startsWith(prefix); }))
            return true;
    }
    return in.normKnown && in.normKnown(c);
}

} // namespace ruleslegalimpl

void checkLegal(Run &run)
{
    using namespace ruleslegalimpl;
    checkCategory(run);
    // One mention of 2024/3110 in a single chapter is enough for the whole proposal.
    if (run.wholeText.contains(QLatin1String("305/2011")) && !run.wholeText.contains(QLatin1String("2024/3110")))
        run.warning(QString(), 0, QStringLiteral("regulation"),
            QStringLiteral("Регламент (ЕС) 305/2011 без 2024/3110 — строителните продукти са по Регламент (ЕС) "
                           "2024/3110 (и 305/2011 по преходните разпоредби); проверете в EUR-Lex."));
    checkProtocol(run);
}

void checkUnsourcedCitations(Run &run)
{
    const CheckInput &in = run.input;
    // With neither a key list nor a callback each citation would look unknown, so nothing is
    // checked.
    if (!in.normKnown && in.normKeys.isEmpty())
        return;
    QSet<QString> seen;
    int given = 0;
    QString site;
    for (const ChapterEntry &entry : in.chapters) {
        for (const NormCitation &c : normCitations(entry.text)) {
            // Each key is judged once, at its first citation. `given` counts warnings and not
            // citations, so known acts do not use up the limit of 60.
            if (seen.contains(c.key) || given >= 60)
                continue;
            seen.insert(c.key);
            if (ruleslegalimpl::isKnown(in, c))
                continue;
            if (site.isEmpty())
                site = legalActsSite();
            run.warning(entry.id, c.pos < 1 ? 1 : lineAt(entry.text, c.pos), QStringLiteral("norm-unsourced"),
                QStringLiteral("„%1“ го няма във входящите документи, в основата и в базата — нормативен акт не "
                               "се цитира по памет: сверете номера, годината и актуалността (%2, БИС, EUR-Lex) "
                               "или го махнете.")
                    .arg(c.text.left(90), site));
            ++given;
        }
    }
}

} // namespace tp::rulesetrun
