/*
 * Looks for content in the chapters that does not belong to the order: foreign subjects, experts
 * outside the contract, wrong bill position numbers and a scheme that is named but not shown.
 * addScopeFindings drives the passes. The expert pass runs first into a report of its own, because
 * its lines tell the foreign-content pass which expert findings to leave out; its issues are
 * appended afterwards. SchemeState travels through the chapters and is judged at the end, when a
 * picture in a later chapter has had its chance to count.
 */
#include "domains/tp/checks/ordercheck.h"

#include "domains/tp/checks/foreigncontent.h"
#include "domains/kss/billload.h"
#include "domains/tp/checks/scope.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tp {

namespace ocscope {

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;

// Cuts each word to five lower-case letters so that inflected forms compare equal: Технически
// ръководител becomes техни ръков. Digits and punctuation only separate words.
QString nameStems(const QString &text)
{
    static const QRegularExpression letters(QStringLiteral("\\p{L}+"), kUnicode);
    QStringList pieces;
    auto it = letters.globalMatch(text.toLower());
    while (it.hasNext())
        pieces.append(it.next().captured(0).left(5));
    return pieces.join(QLatin1Char(' '));
}

// Reduces a name to lower-case letters and digits, so spacing and punctuation do not affect a
// comparison: Изкоп, ръчен gives изкопръчен. At most 40 characters are kept.
QString compactKey(const QString &text)
{
    static const QRegularExpression other(QStringLiteral("[^\\p{L}\\d]"), kUnicode);
    return text.toLower().remove(other).left(40);
}

const QRegularExpression &schemePattern()
{
    static const QRegularExpression re(QStringLiteral("организационн\\p{L}*\\s+схем"), kCaseless | kUnicode);
    return re;
}

// What pass 1 carries from chapter to chapter.
struct SchemeState
{
    QString firstDoc;
    // Zero means no mention yet, since real lines count from 1.
    int firstLine = 0;
    bool pictureSeen = false;
};

// Lines ("doc:line") whose expert the list check reports with the contract's
// names; the line detector's own expert finding there would say it twice.
using ListedLines = QSet<QString>;

QString lineKey(const QString &doc, int line)
{
    return doc + QLatin1Char(':') + QString::number(line);
}

void examineLine(const ChapterEntry &chapter, const QString &trimmed, int line, const Obhvat &scope,
                 const QStringList &allowed, const ListedLines &listed, SchemeState &scheme,
                 CheckReport &report)
{
    static const QRegularExpression picture(QStringLiteral("^\\s*!\\[([^\\]]*)\\]"));
    const QRegularExpressionMatch pic = picture.match(trimmed);
    // A picture with a matching caption proves the scheme is there and is not itself a mention.
    // Otherwise only the first mention is kept, as the place to report. This runs before the early
    // return, so lines marked ⟦ЧУЖДО count here too.
    if (pic.hasMatch() && schemePattern().match(pic.captured(1)).hasMatch()) {
        scheme.pictureSeen = true;
    } else if (scheme.firstLine == 0 && schemePattern().match(trimmed).hasMatch()) {
        scheme.firstDoc = chapter.id;
        scheme.firstLine = line;
    }
    if (trimmed.isEmpty() || trimmed.contains(QStringLiteral("⟦ЧУЖДО")))
        return;
    // Only the expert kind is dropped on a listed line; other foreign content on it is still
    // reported.
    const bool expertListed = listed.contains(lineKey(chapter.id, line));
    for (const ChuzhdoNahodka &f : chuzhdoVRed(trimmed, scope, allowed, false)) {
        if (expertListed && f.vid == QStringLiteral("експерт"))
            continue;
        report.issues.append(CheckIssue{true, chapter.id, line, QStringLiteral("foreign-scope"),
            QStringLiteral("Чуждо съдържание — %1 („%2“): %3. Махнете или пренапишете за ТАЗИ поръчка.")
                .arg(f.vid, f.tekst, f.prichina)});
    }
}

void foreignPass(const ChapterEntry &chapter, const Obhvat &scope, const ListedLines &listed,
                 SchemeState &scheme, CheckReport &report)
{
    // The groups a chapter declares as allowed hold for that chapter alone. They are passed to the
    // line detector, and a warning asks for their basis to be checked.
    const QStringList allowed = dopusnatiGrupi(chapter.text);
    if (!allowed.isEmpty()) {
        report.issues.append(CheckIssue{false, chapter.id, 1, QStringLiteral("scope-allowed"),
            QStringLiteral("Главата обявява за „в обхвата“: %1 — проверете основанието в документите на "
                           "поръчката (иначе е чуждо съдържание).")
                .arg(allowed.join(QStringLiteral(", ")))});
    }
    const QStringList lines = chapter.text.split(QLatin1Char('\n'));
    bool inComment = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        // Comments are skipped by whole lines, the closing line included. A comment that opens and
        // closes on one line leaves inComment false, so the next line is examined again.
        if (inComment) {
            inComment = !trimmed.contains(QStringLiteral("-->"));
            continue;
        }
        if (trimmed.startsWith(QStringLiteral("<!--"))) {
            inComment = !trimmed.contains(QStringLiteral("-->"));
            continue;
        }
        examineLine(chapter, trimmed, i + 1, scope, allowed, listed, scheme, report);
    }
}

bool isKeyExpert(const QString &name, const QStringList &expertStems)
{
    // A prefix in either direction is enough, so Технически ръководител на обекта, with the stems
    // техни ръков на обект, fits the expert техни ръков. A name without letters gives an empty
    // stem and fits too.
    const QString stems = nameStems(name);
    return std::any_of(expertStems.cbegin(), expertStems.cend(), [&stems](const QString &e) {
        return e.startsWith(stems) || stems.startsWith(e);
    });
}

// The list after a key-expert introduction at line j: at most eight counted
// lines, up to a heading, a long line or a line that is no list item.
void expertList(const ChapterEntry &chapter, const QStringList &lines, int j, const Obhvat &scope,
                const QStringList &expertStems, CheckReport &report)
{
    // Takes an optional bullet, number or table bar, then the name without bold marks, then an
    // optional remark after a dash or colon. From - **Технически ръководител** – 10 г. it captures
    // Технически ръководител.
    static const QRegularExpression item(
        QStringLiteral("^(?:[-*•]\\s*|\\d+[.)]\\s*|\\|\\s*)?\\**([\\p{L} „“\"-]{4,80}?)\\**\\s*(?:[–—:-].*)?$"),
        kUnicode);
    int counted = 0;
    for (int k = j + 1; k < lines.size() && counted < 8; ++k) {
        const QString trimmed = lines.at(k).trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(QLatin1Char('#')) || trimmed.size() > 90)
            return;
        ++counted;
        const QRegularExpressionMatch m = item.match(lines.at(k));
        if (!m.hasMatch())
            return;
        if (isKeyExpert(m.captured(1), expertStems))
            continue;
        report.issues.append(CheckIssue{true, chapter.id, k + 1, QStringLiteral("foreign-scope"),
            QStringLiteral("Чуждо съдържание — експерт („%1“): ключовите експерти по договора са „%2“ — "
                           "само те, със същите наименования.")
                .arg(m.captured(1).trimmed(), scope.eksperti.join(QStringLiteral("“, „")))});
    }
}

void expertPass(const CheckInput &input, const Obhvat &scope, CheckReport &report)
{
    // The gap of up to 40 characters may not contain a full stop, which keeps the match inside one
    // sentence. The word boundary after са needs the Unicode option, as Cyrillic letters are not
    // word characters without it.
    static const QRegularExpression intro(
        QStringLiteral("ключов\\p{L}*\\s+експерт\\p{L}*[^.]{0,40}(?::|\\s+са\\b)"), kCaseless | kUnicode);
    QStringList expertStems;
    for (const QString &e : scope.eksperti)
        expertStems.append(nameStems(e));
    for (const ChapterEntry &chapter : input.chapters) {
        const QStringList lines = chapter.text.split(QLatin1Char('\n'));
        for (int j = 0; j + 1 < lines.size(); ++j) {
            if (intro.match(lines.at(j)).hasMatch() && lines.at(j).trimmed().size() <= 160)
                expertList(chapter, lines, j, scope, expertStems, report);
        }
    }
}

void positionHeading(const ChapterEntry &chapter, int line, const QRegularExpressionMatch &m,
                     const Kss &kss, const QHash<QString, int> &index, CheckReport &report)
{
    const QString key = compactKey(m.captured(1));
    // An unknown number or a name of seven characters or fewer is left alone, as too little to
    // judge by. The index must come from the same kss, because its values are positions in that
    // list.
    const auto found = index.constFind(m.captured(2));
    if (found == index.cend() || key.size() <= 7)
        return;
    const QString prefix = key.left(25);
    const KssPosition &named = kss.positions.at(*found);
    if (compactKey(named.name).startsWith(prefix))
        return;
    // Reports only if another position bears the name. With Изкоп с багер (поз. 7), where 7 is
    // Кофраж and 4 is Изкоп с багер, the error says 4 and not 7. A name found nowhere stays
    // silent, as it may just be worded differently.
    for (const KssPosition &p : kss.positions) {
        if (!compactKey(p.name).startsWith(prefix))
            continue;
        report.issues.append(CheckIssue{true, chapter.id, line, QStringLiteral("kss-number"),
            QStringLiteral("„%1“ е поз. %2 по КСС, не поз. %3 (поз. %3 е „%4“) — номерата точно като в КСС.")
                .arg(m.captured(1).left(70), p.number, m.captured(2), named.name.left(60))});
        return;
    }
}

void groupHeading(const ChapterEntry &chapter, int line, const QRegularExpressionMatch &m,
                  const Kss &kss, CheckReport &report)
{
    // The first twelve characters are sought in the last level of each position's group path. If
    // Земни работи covers positions 3 to 8 and the heading says 3–9, the ends differ and 3–8 is
    // reported. The numbers follow the order of the bill.
    const QString prefix = m.captured(1).toLower().left(12);
    QStringList numbers;
    for (const KssPosition &p : kss.positions) {
        if (p.group.isEmpty())
            continue;
        const QString last = p.group.section(QStringLiteral(" › "), -1).toLower();
        if (last.contains(prefix))
            numbers.append(p.number);
    }
    if (numbers.isEmpty() || (numbers.first() == m.captured(2) && numbers.last() == m.captured(3)))
        return;
    report.issues.append(CheckIssue{true, chapter.id, line, QStringLiteral("kss-number"),
        QStringLiteral("Групата „%1“ е поз. %2–%3 по КСС, не %4–%5 — номерата точно като в КСС.")
            .arg(m.captured(1).left(60), numbers.first(), numbers.last(), m.captured(2), m.captured(3))});
}

void numberPass(const CheckInput &input, const Kss &kss, CheckReport &report)
{
    // The optional middle keeps a quantity out of the name: ### Изкоп – 120 м3 (поз. 4) captures
    // Изкоп and 4. A range such as поз. 3–9 does not fit here and falls through to the group
    // pattern.
    static const QRegularExpression position(
        QStringLiteral("^#{2,6}\\s+(.+?)(?:\\s+[–—-]\\s+[\\d\\s]+[,.]?\\d*\\s*\\S+)?\\s+"
                       "\\(поз\\.\\s*([\\d.]+[а-я]?)\\)\\s*$"),
        kUnicode);
    static const QRegularExpression group(
        QStringLiteral("^#{2,6}\\s+Технология на изпълнение\\s*[–—-]\\s*(.+?)\\s*\\((?:[^)]*?)"
                       "поз\\.\\s*([\\d.]+)\\s*[–—-]\\s*([\\d.]+)\\)"),
        kCaseless | kUnicode);
    // If a number occurs twice, the later position replaces the earlier one.
    QHash<QString, int> index;
    for (int i = 0; i < kss.positions.size(); ++i)
        index.insert(kss.positions.at(i).number, i);
    for (const ChapterEntry &chapter : input.chapters) {
        const QStringList lines = chapter.text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch pm = position.match(lines.at(i));
            if (pm.hasMatch()) {
                positionHeading(chapter, i + 1, pm, kss, index, report);
                continue;
            }
            const QRegularExpressionMatch gm = group.match(lines.at(i));
            if (gm.hasMatch())
                groupHeading(chapter, i + 1, gm, kss, report);
        }
    }
}

} // namespace ocscope

void addScopeFindings(const OrderStore *store, const QString &orderId, const CheckInput &input,
                      CheckReport &report)
{
    using namespace ocscope;
    if (input.chapters.isEmpty())
        return;
    const Obhvat scope = obhvatNaPoruchkata(store, orderId);
    // The key-expert lists are read first, so that the line detector leaves
    // their lines to them; their findings still follow the foreign lines.
    CheckReport experts;
    if (!scope.eksperti.isEmpty())
        expertPass(input, scope, experts);
    ListedLines listed;
    for (const CheckIssue &issue : std::as_const(experts.issues))
        listed.insert(lineKey(issue.doc, issue.line));
    SchemeState scheme;
    for (const ChapterEntry &chapter : input.chapters)
        foreignPass(chapter, scope, listed, scheme, report);
    for (const CheckIssue &issue : std::as_const(experts.issues))
        report.issues.append(issue);
    const Kss kss = loadKss(store, orderId, true);
    if (!kss.positions.isEmpty())
        numberPass(input, kss, report);
    // One error at the first mention stands for them all.
    if (scheme.firstLine > 0 && !scheme.pictureSeen) {
        report.issues.append(CheckIssue{true, scheme.firstDoc, scheme.firstLine,
            QStringLiteral("org-scheme-missing"),
            QStringLiteral("Текстът назовава организационна схема, а в ТП няма такава (снимка с надпис "
                           "„Организационна схема…“) — или съставете схемата за обекта (длъжностите от "
                           "договора), или махнете препратката.")});
    }
}

} // namespace tp
