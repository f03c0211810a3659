/*
 * Turns the findings of a whole-proposal check, the chapters' text and the bill's position names
 * into verdicts on six lessons, and tells whether the last recorded review still covers the order.
 * avtomatichni gathers those three inputs from the store and hands them to avtoRezultati, which
 * works on its arguments alone. rezhimBSastoyanie instead reads the saved review and compares its
 * chapter versions with those from versiiNaGlavite, so the code that saves a review must take its
 * versions from the same function.
 */
#include "domains/tp/regimeb.h"
#include "core/bgcount.h"

#include "domains/kss/billload.h"
#include "domains/tp/checks/checkhistory.h"
#include "domains/tp/checks/ordercheck.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/checks/fullcheck.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/knowledge/lessons.h"
#include "orders/orderstore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace tp {

namespace rezhimb_detail {

// The Cyrillic status word that the review tool compares with when it looks for an automatic
// problem. It is a different string from the Latin "problem" that stands as a verdict in the
// review's rows, so the two must not be swapped.
const QString &problem()
{
    static const QString s = QStringLiteral("проблем");
    return s;
}

// Counts every match start: after a match at i the search goes on at i + 1.
int countMatches(const QRegularExpression &re, const QString &text)
{
    int n = 0;
    qsizetype from = 0;
    // The end position itself is still searched, since a pattern may match empty there. The next
    // start then lies past the end and the loop stops.
    while (from <= text.size()) {
        const QRegularExpressionMatch m = re.match(text, from);
        if (!m.hasMatch())
            break;
        ++n;
        // Going on one character after the start, not after the end, makes overlapping matches
        // count. A pattern for six dots finds three matches in a run of eight, at 0, 1 and 2.
        from = m.capturedStart() + 1;
    }
    return n;
}

int countText(const QString &needle, const QString &text)
{
    int n = 0;
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1))
        ++n;
    return n;
}

// The issues a rule counts, with at most four examples of them.
struct Counted
{
    int count = 0;
    QStringList examples;
};

// Runs one rule over the findings. The count covers every match, while the examples stop at four,
// so a long list of findings still gives a short note.
template<typename Rule>
Counted countIssues(const QList<CheckIssue> &issues, Rule rule, bool keepExamples = true)
{
    Counted c;
    for (const CheckIssue &issue : issues) {
        if (!rule(issue))
            continue;
        ++c.count;
        // All three values go into one arg call, which fills the places in a single pass. A "%1"
        // inside a check message therefore stays as it is, and the line number is made a string
        // first to fit that form.
        if (keepExamples && c.examples.size() < 4)
            c.examples << QStringLiteral("%1:%2 %3").arg(issue.doc, QString::number(issue.line), issue.message.left(140));
    }
    return c;
}

// On a failure the headline comes first and the examples after it; the review tool quotes the
// first note as the reason when it refuses an "ok". On a pass both are dropped and the notes stay
// empty.
AvtoRezultat result(bool fails, const QString &head, const QStringList &examples = {})
{
    AvtoRezultat r{fails ? problem() : QStringLiteral("ok"), {}};
    if (fails)
        r.belezhki << head << examples;
    return r;
}

struct WordRule
{
    QString label;
    QRegularExpression re;
};

// Kinds of work that a proposal names while its bill may not hold them.
const QList<WordRule> &wordRules()
{
    static const QList<WordRule> rules = [] {
        // Without the Unicode option \b and \w know no Cyrillic letters, so patterns such as
        // \bОВК\b would find nothing. The word boundaries also keep the pattern for „депа“ from
        // matching inside „департамент“.
        const QRegularExpression::PatternOptions o =
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
        const std::pair<const char16_t *, const char16_t *> table[] = {
            {u"ОВК", u"\\bОВК\\b"},
            {u"земни маси", u"земн\\p{L}*\\s+мас"},
            {u"депа", u"\\bдеп(?:а|о|ото)\\b"},
            {u"асфалт", u"асфалт"},
            {u"трасе", u"\\bтрасе"},
            {u"водоноска", u"водоноск|водовоз"},
            {u"дизелгенератор", u"дизел\\s*-?\\s*генератор"},
            {u"обходни маршрути", u"обход|обиколн"},
            {u"местното население", u"местното\\s+население"},
            {u"бетоновоз", u"бетоновоз|автобетоновоз"},
            {u"временно селище", u"временно\\s+селище|фургон"},
            {u"патрулиране", u"патрулир"},
            {u"инвеститорски контрол", u"инвеститорски\\s+контрол"},
            {u"тротоар", u"тротоар"},
            {u"фрезоване", u"\\bфрез"},
            {u"водопровод", u"водопровод"},
            {u"двулентова", u"двулентов"},
            {u"ДФ „Земеделие“", u"фонд\\s+„?земеделие"},
            {u"OLAF / Европейската комисия", u"\\bOLAF\\b|Европейската\\s+комисия"},
        };
        QList<WordRule> out;
        for (const auto &[label, pattern] : table)
            out.append({QString::fromUtf16(label), QRegularExpression(QString::fromUtf16(pattern), o)});
        return out;
    }();
    return rules;
}

// Lists each word that the chapters use and no position name contains, with its number of uses. If
// „асфалт“ stands three times in the chapters and nowhere in the bill, the line holds „асфалт“ ×3;
// one position with asphalt in its name silences it.
QString wordLine(const QString &chaptersText, const QString &kssNames)
{
    // Without bill names every word found would look unjustified, so the comparison is left out.
    if (kssNames.isEmpty())
        return {};
    QStringList notes;
    for (const WordRule &rule : wordRules()) {
        const int n = countMatches(rule.re, chaptersText);
        if (n > 0 && !rule.re.match(kssNames).hasMatch())
            notes << QStringLiteral("„%1“ ×%2").arg(rule.label, QString::number(n));
    }
    if (notes.isEmpty())
        return {};
    return QStringLiteral("думите от урока, които ги няма в КСС (оправдай с позиция или махни): %1")
        .arg(notes.join(QStringLiteral(", ")));
}

// Splits the "foreign-scope" findings between two lessons: those about experts or concrete classes
// go to Т7, the rest to Т1, and none counts twice. The split rests on the wording of the message,
// so rewording it in the check moves findings from Т7 to Т1.
bool expertOrClass(const CheckIssue &i)
{
    return i.message.contains(QStringLiteral("— експерт")) || i.message.contains(QStringLiteral("клас на бетона"));
}

// The flag tells a file that can't be opened from one that holds no valid JSON object. The latter
// gives an empty state, whose missing versions differ from those of an order with chapters, so the
// caller asks for a new review.
QJsonObject readState(const QString &path, bool *opened)
{
    QFile f(path);
    *opened = f.open(QIODevice::ReadOnly);
    return *opened ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

} // namespace rezhimb_detail

// The ids must be spelled exactly as the keys that avtoRezultati inserts.
const QStringList &avtoUroci()
{
    static const QStringList ids{QStringLiteral("Т1"), QStringLiteral("Т7"), QStringLiteral("Т12"),
                                 QStringLiteral("Т6"), QStringLiteral("Т16"), QStringLiteral("О4")};
    return ids;
}

// Ids that are not chapters are skipped, so editing another document leaves a review valid.
// Comparing two of these objects reveals an added or removed chapter as well as an edited one.
QJsonObject versiiNaGlavite(const OrderStore *store, const QString &orderId)
{
    QJsonObject out;
    if (!store)
        return out;
    for (const QString &id : store->documentIds(orderId))
        if (TpChapterDocument::isChapterId(id))
            out.insert(id, store->version(orderId, id));
    return out;
}

QString rezhimBSastoyanie(const OrderStore *store, const QString &orderId, const QList<QString> &roots)
{
    if (urociSkill(roots).isEmpty() || !store || !store->hasOrder(orderId))
        return {};
    bool opened = false;
    const QJsonObject state = rezhimb_detail::readState(tpDir(store, orderId) + QStringLiteral("/rezhim-b.json"), &opened);
    if (!opened)
        return QStringLiteral("Режим Б на uroci-ot-protokoli не е минат — rezhim_b (уроците с автоматичните резултати), "
                              "после rezhim_b с redove.");
    // Versions are compared before the problem count is read, because that count describes the
    // chapters as they were at the review.
    if (state.value(QStringLiteral("versii")).toObject() != versiiNaGlavite(store, orderId))
        return QStringLiteral("Главите са променени след Режим Б — rezhim_b наново (уроците, после redove).");
    // The saved count covers rows with the verdict "problem". A lesson the user accepted with
    // "prieto" is not in it and demands nothing more.
    const int problems = state.value(QStringLiteral("problemi")).toInt(0);
    if (problems < 1)
        return {};
    return QStringLiteral("Режим Б: %1 с резултат „problem“ — поправи и мини rezhim_b наново; каквото остава, "
                          "потребителят го приема изрично (ask_user → „prieto“).")
        .arg(bgnum::counted(problems, QStringLiteral("урок"), QStringLiteral("урока")));
}

// Puts in an entry for all six lessons, passing ones too, so a lesson absent from the result has
// no automatic check. Each verdict comes from a set of finding codes; Т1 and О4 also count places
// in the chapters' text.
QHash<QString, AvtoRezultat> avtoRezultati(const QList<CheckIssue> &issues, const QString &chaptersText,
                                           const QString &kssNames)
{
    namespace d = rezhimb_detail;
    // Six dots or two ellipses, not open runs: every place where a run can
    // begin is the same, and each match ends at once, so a long run of dots
    // costs linear time.
    static const QRegularExpression placeholder(
        QStringLiteral("\\.{6}|…{2}|\\[(?:попълн|име на|въведете)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const auto code = [](const CheckIssue &i, const char *c) { return i.code == QLatin1String(c); };
    QHash<QString, AvtoRezultat> out;

    const d::Counted foreign = d::countIssues(issues, [&](const CheckIssue &i) {
        return code(i, "foreign-scope") && !d::expertOrClass(i);
    });
    // The search text stops before the closing bracket, so a marker counts whatever follows its
    // opening word.
    const int markers = d::countText(QStringLiteral("⟦ЧУЖДО"), chaptersText);
    AvtoRezultat t1 = d::result(foreign.count + markers > 0,
                                QStringLiteral("%1 с чуждо съдържание и %2 ⟦ЧУЖДО⟧")
                                    .arg(bgnum::counted(foreign.count, QStringLiteral("ред"), QStringLiteral("реда")), bgnum::counted(markers, QStringLiteral("маркер"), QStringLiteral("маркера"))),
                                foreign.examples);
    // The words are added after the verdict is set and don't change it: Т1 can be "ok" and still
    // carry this note for the reviewer to justify.
    const QString words = d::wordLine(chaptersText, kssNames);
    if (!words.isEmpty())
        t1.belezhki << words;
    out.insert(QStringLiteral("Т1"), t1);

    const d::Counted consistency = d::countIssues(issues, [&](const CheckIssue &i) {
        return code(i, "org-scheme-missing") || (code(i, "foreign-scope") && d::expertOrClass(i));
    });
    out.insert(QStringLiteral("Т7"), d::result(consistency.count > 0,
                                               QStringLiteral("%1 несъответствия (експерти, схема, класове)")
                                                   .arg(consistency.count),
                                               consistency.examples));

    // The check of the document reports a required element it misses under
    // its own code; it replaces the rule set's attribute and risk findings.
    const d::Counted required = d::countIssues(issues, [&](const CheckIssue &i) {
        return i.code.startsWith(QLatin1String("chapter-")) || i.code.startsWith(QLatin1String("requirement"))
               || code(i, "attribute-missing") || code(i, "risk-missing") || code(i, "obrazec")
               || (code(i, "docx") && i.message.startsWith(QStringLiteral("Липсва изискуем елемент")));
    });
    out.insert(QStringLiteral("Т12"), d::result(required.count > 0,
                                                QStringLiteral("%1 за изискванията/образеца").arg(bgnum::counted(required.count, QStringLiteral("забележка"), QStringLiteral("забележки"))),
                                                required.examples));

    // No examples are kept for the two matrix lessons: the headline already names the missing
    // table and the call that inserts it.
    const d::Counted communication =
        d::countIssues(issues, [&](const CheckIssue &i) { return code(i, "matrix-komunikacia"); }, false);
    out.insert(QStringLiteral("Т6"),
               d::result(communication.count > 0,
                         QStringLiteral("няма матрица на комуникацията (insert_block tablica_tp: komunikacia)")));
    const d::Counted responsibility =
        d::countIssues(issues, [&](const CheckIssue &i) { return code(i, "matrix-oku"); }, false);
    out.insert(QStringLiteral("Т16"),
               d::result(responsibility.count > 0,
                         QStringLiteral("няма матрица „отговаря / контролира / участва“ (insert_block tablica_tp: oku)")));

    const d::Counted defects = d::countIssues(issues, [&](const CheckIssue &i) {
        return code(i, "marker") || code(i, "html") || code(i, "latinica") || code(i, "bullet-glyph");
    });
    // Overlapping matches make this a count of match starts, not of gaps: one run of eight dots
    // adds three places.
    const int places = d::countMatches(placeholder, chaptersText);
    out.insert(QStringLiteral("О4"), d::result(defects.count + places > 0,
                                               QStringLiteral("%1 и %2 за попълване")
                                                   .arg(bgnum::counted(defects.count, QStringLiteral("маркер/дефект"), QStringLiteral("маркера/дефекта")),
                                                        bgnum::counted(places, QStringLiteral("място"), QStringLiteral("места"))),
                                               defects.examples));
    return out;
}

QHash<QString, AvtoRezultat> avtomatichni(const OrderStore *store, const QString &orderId, const QList<QString> &roots)
{
    // The verdicts read what the user sees: the recorded check of the
    // document while the chapters are as it found them, else the rules now.
    QList<CheckIssue> issues;
    const QJsonObject last = lastCheck(store, orderId);
    // A missing "stale" flag is read as true, so a recorded check is used when it covered the
    // document and is explicitly marked as current. In every other case the rules run now.
    if (last.value(QStringLiteral("docx")).toBool() && !last.value(QStringLiteral("stale")).toBool(true))
        issues = CheckReport::issuesFromJson(last.value(QStringLiteral("issues")).toArray());
    else
        issues = checkOrderWith(store, orderId, roots, {}, false, checkAnalyses()).issues;
    QString chapters;
    if (store && store->hasOrder(orderId)) {
        for (const QString &id : store->documentIds(orderId))
            if (TpChapterDocument::isChapterId(id))
                chapters += store->document(orderId, id) + QLatin1Char('\n');
    }
    // An order whose bill yields no positions leaves this text empty, which switches off the word
    // comparison of Т1.
    QString names;
    if (store && store->hasOrder(orderId)) {
        for (const KssPosition &p : loadKss(store, orderId, true).positions)
            names += p.name + QLatin1Char('\n');
    }
    return avtoRezultati(issues, chapters, names);
}

} // namespace tp
