/*
 * Finds the client's blank form for the technical proposal among an order's uploads, turns its
 * fixed wording into an introduction, and checks that an introduction still carries that wording.
 * obrazecNaTP scores each upload by name and opening text and returns the best; the other two
 * functions work on the form text it gives. Both pick their lines through redoveNaObrazec and
 * eUkazanie, so what is copied and what is later demanded come from the same selection.
 */
#include "domains/tp/assembly/clientform.h"

#include "orders/orderstore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace obrazec_detail {

using RE = QRegularExpression;

// Like the other patterns here, a function-local static: compiled on the first call and shared
// afterwards.
const RE &nameFormWord()
{
    static const RE re(QStringLiteral("образец"), RE::CaseInsensitiveOption);
    return re;
}

// The underscore variant is needed for file names like "техническо_предложение.docx", since \s
// does not match an underscore.
const RE &nameProposal()
{
    static const RE re(QStringLiteral("техническо\\s*предложение|предложение\\s+за\\s+изпълнение|"
                                      "техническо_предложение"),
                       RE::CaseInsensitiveOption);
    return re;
}

// Without multiline mode ^ is the start of the text only. The word for a form must open it, and
// the proposal's title must follow within a few short lines, so a later mention of a form does not
// count.
const RE &textOpening()
{
    static const RE re(QStringLiteral("^\\s*образец.{0,40}\\n?(?:.{0,80}\\n){0,3}.{0,20}"
                                      "(?:техническо\\s+предложение|предложение\\s+за\\s+изпълнение)"),
                       RE::CaseInsensitiveOption);
    return re;
}

const RE &noteLine()
{
    static const RE re(QStringLiteral("^забележк"), RE::CaseInsensitiveOption);
    return re;
}

const RE &fillChars()
{
    static const RE re(QStringLiteral("[\\s.…_]"));
    return re;
}

// Guidance to the bidder, not wording to copy. The phrases count anywhere in a line; the bracket
// pattern needs the whole line in parentheses, such as "(подпис)".
const RE &instruction()
{
    static const RE re(QStringLiteral("следва\\s+да|участникът\\s+следва|трябва\\s+да\\s+(?:съдържа|бъде|е)|"
                                      "се\\s+попълва|наименование\\s+на\\s+участника|^\\(.*\\)$"),
                       RE::CaseInsensitiveOption);
    return re;
}

const RE &fromBlank()
{
    static const RE re(QStringLiteral("^от\\s*[.…_\\s]{5,}"), RE::CaseInsensitiveOption);
    return re;
}

const RE &wordRun()
{
    static const RE re(QStringLiteral("[\\p{L}\\p{N}]+"));
    return re;
}

// Matches "2.1. " in "2.1. Срокът", so that different numbering does not make a line count as
// missing.
const RE &leadingNumber()
{
    static const RE re(QStringLiteral("^\\s*\\d+(?:\\.\\d+)*\\.?\\s*"));
    return re;
}

// Three plain dots pass as ordinary punctuation; five dots, two ellipsis characters or five
// underscores count as a blank.
const RE &unfilledPlace()
{
    static const RE re(QStringLiteral("\\.{5,}|…{2,}|(?:…\\.){2,}|_{5,}"));
    return re;
}

// Lines of fewer words are too short to be told apart; longer ones are
// looked up by their first words.
constexpr int kMinWords = 6;
constexpr int kPhraseWords = 10;
constexpr int kQuoteChars = 110;

// Zero means not a form. Name and opening text give 2 points each and a Word file 1 more, so a
// .docx matching both gets 5 and a PDF 4. The extension alone never qualifies a file.
int formScore(const QString &name, const QString &text)
{
    const bool byName = nameFormWord().match(name).hasMatch() && nameProposal().match(name).hasMatch();
    const bool byText = textOpening().match(text.left(600)).hasMatch();
    if (!byName && !byText)
        return 0;
    const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
    // The dot has to be checked, because section returns the whole name when there is none and a
    // file called just "docx" would pass.
    const bool word = name.contains(QLatin1Char('.'))
        && (suffix == QLatin1String("doc") || suffix == QLatin1String("docx"));
    return (byName ? 2 : 0) + (byText ? 2 : 0) + (word ? 1 : 0);
}

// A line of a form that was a Word table loses its cell borders.
QString unframed(const QString &raw)
{
    QString line = raw.trimmed();
    while (line.startsWith(QLatin1Char('|')))
        line = line.mid(1).trimmed();
    while (line.endsWith(QLatin1Char('|')))
        line.chop(1);
    return line.trimmed();
}

// The length test also keeps empty lines out, which would otherwise count as consisting only of
// filler.
bool isFillLine(const QString &line)
{
    return line.size() >= 20 && QString(line).remove(fillChars()).isEmpty();
}

// The form's lines before the place for the proposal (its last fill line
// before a "Забележка" note).
QStringList redoveNaObrazec(const QString &formText)
{
    QStringList lines;
    for (const QString &raw : formText.split(QLatin1Char('\n')))
        lines << unframed(raw);
    qsizetype end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (noteLine().match(lines.at(i)).hasMatch()) {
            end = i;
            break;
        }
    }
    qsizetype fill = -1;
    for (qsizetype i = 0; i < end; ++i) {
        if (isFillLine(lines.at(i)))
            fill = i;
    }
    return lines.mid(0, fill >= 0 ? fill : end);
}

bool eUkazanie(const QString &line)
{
    return instruction().match(line).hasMatch();
}

// Lower-case words joined by single spaces, so that case, punctuation and line breaks do not
// affect the comparison: "Срок – 30 дни." becomes "срок 30 дни".
QString normiraniDumi(const QString &text)
{
    QStringList words;
    auto it = wordRun().globalMatch(text.toLower());
    while (it.hasNext())
        words << it.next().captured(0);
    return words.join(QLatin1Char(' '));
}

// The body lines missing from the normalised introduction, each as quoted.
QStringList missingLines(const QStringList &body, const QString &normalised)
{
    QStringList missing;
    for (const QString &line : body) {
        if (line.isEmpty() || eUkazanie(line))
            continue;
        // The number goes before the words are counted; otherwise "2.1." would add two words to a
        // short line.
        const QString stripped = QString(line).remove(leadingNumber());
        const QStringList words = normiraniDumi(stripped).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < kMinWords)
            continue;
        // A line of 25 words is looked up by its first ten, a line of seven by all seven. The
        // place in the introduction does not matter.
        if (normalised.contains(words.mid(0, kPhraseWords).join(QLatin1Char(' '))))
            continue;
        missing << (stripped.size() > kQuoteChars ? stripped.left(kQuoteChars) + QStringLiteral("…")
                                                  : stripped);
    }
    return missing;
}

} // namespace obrazec_detail

namespace tp {

// Needs a non-null store. Returns an empty Obrazec when no upload scores above zero.
Obrazec obrazecNaTP(const OrderStore *store, const QString &orderId)
{
    namespace d = obrazec_detail;
    Obrazec best;
    int bestScore = 0;
    for (const QJsonValue &v : store->inputs(orderId)) {
        const QJsonObject record = v.toObject();
        const QString name = record.value(QStringLiteral("name")).toString();
        QString error;
        const QString text =
            store->inputText(orderId, record.value(QStringLiteral("id")).toString(), &error);
        if (text.trimmed().isEmpty())
            continue;
        const int score = d::formScore(name, text);
        // Strictly greater, so among equal scores the earlier upload is kept.
        if (score > bestScore) {
            bestScore = score;
            best = {name, text};
        }
    }
    return best;
}

QString uvodOtObrazec(const QString &formText, const QString &participant)
{
    namespace d = obrazec_detail;
    // Without a participant the blank stays visible as ellipsis characters, which proveriUvod then
    // reports as an unfilled place.
    const QString who = participant.isEmpty() ? QStringLiteral("…………") : participant;
    QStringList kept;
    for (const QString &line : d::redoveNaObrazec(formText)) {
        if (line.isEmpty() || d::eUkazanie(line))
            continue;
        // A line that opens with "от" and a run of filler is replaced whole by the participant's
        // name in quotes; other lines are copied unchanged.
        kept << (d::fromBlank().match(line).hasMatch() ? QStringLiteral("от „%1“").arg(who) : line);
    }
    return kept.join(QStringLiteral("\n\n"));
}

// An empty result means that nothing was found wrong. Missing lines share one message, and only
// the first unfilled place is reported.
QStringList proveriUvod(const QString &formText, const QString &introduction)
{
    namespace d = obrazec_detail;
    QStringList messages;
    const QStringList missing =
        d::missingLines(d::redoveNaObrazec(formText), d::normiraniDumi(introduction));
    if (!missing.isEmpty())
        messages << QStringLiteral("Липсва дословно от образеца на Възложителя: „%1“")
                        .arg(missing.join(QStringLiteral("“; „")));
    const QRegularExpressionMatch place = d::unfilledPlace().match(introduction);
    if (place.hasMatch()) {
        const qsizetype s = place.capturedStart();
        // Takes 60 characters starting up to 40 before the blank, so the message shows what the
        // blank belongs to: a blank at 100 gives 60 to 119, one at 25 gives 0 to 59.
        const QString excerpt = introduction.mid(s <= 40 ? 0 : s - 40, 60).simplified();
        messages << QStringLiteral("Незапълнено място в текста на образеца („%1“) — участник, ЕИК, "
                                   "срок…")
                        .arg(excerpt);
    }
    return messages;
}

} // namespace tp
