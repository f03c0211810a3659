/*
 * Runs the check of an order's proposal and then fits the findings to the way the proposal came
 * about. checkOrderWith gathers the input, runs the general check and passes one report through
 * the scope rules, the order rules and, when recording, the assembled document. adjustReport comes
 * after them because it works on the findings already there: it drops those an imported text
 * answers, changes the severity of others and may add one for too little volume. Recording is
 * last, so the files hold the same report that the caller receives.
 */
#include "domains/tp/checks/ordercheck.h"

#include "core/bgcount.h"
#include "core/clock.h"
#include "core/fileio.h"
#include "domains/tp/checks/checkassembled.h"
#include "domains/kss/billload.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/checks/fullcheck.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/documents/importrecord.h"
#include "domains/tp/checks/volume.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace tp {

namespace tp_ordercheck_detail {

const QString kReviewSuffix = QStringLiteral(" (правило за ТП, писано в програмата — за преглед)");

// Rules the program sets itself: in an imported proposal their errors are
// for review.
const QSet<QString> &ownRuleCodes()
{
    static const QSet<QString> codes{
        QStringLiteral("activity-block"), QStringLiteral("tech-card"),         QStringLiteral("card-depth"),
        QStringLiteral("card-numbers"),   QStringLiteral("card-part-source"),  QStringLiteral("section-empty"),
        QStringLiteral("heading-duplicate"), QStringLiteral("kss-position"),   QStringLiteral("marker"),
        QStringLiteral("material-images"), QStringLiteral("volume"),           QStringLiteral("volume-topic")};
    return codes;
}

// Takes the first „…“ of the message and gives an empty string when there is none. The callers
// depend on the checks quoting the name first.
QString quotedName(const QString &message)
{
    static const QRegularExpression quoted(QStringLiteral("„([^“]+)“"));
    return quoted.match(message).captured(1);
}

// What an imported proposal is checked against: its chapters as written
// and in plain words, and the bill.
struct ImportedText
{
    // Numbers are looked for here, where "№" and points are still present.
    QString chapters;
    // Names are looked for here, where case and punctuation no longer matter.
    QString plain;
    Kss kss;
};

// A "position-uncovered" finding: false when the chapters name the activity
// or give its number; else the message is put in the imported form.
bool keepPositionUncovered(const ImportedText &t, CheckIssue &issue)
{
    static const QRegularExpression numberIn(QStringLiteral("\\(№\\s*(\\d+)"));
    const QString name = quotedName(issue.message);
    // Only the first 40 characters are compared, so a different ending of a long name does not
    // hide that the text names it.
    const QString key = plainWords(name).left(40);
    const QString number = numberIn.match(issue.message).captured(1);
    // A key of 11 characters or fewer is not trusted to identify the activity, as short words
    // could turn up by chance; then only the number can answer the finding.
    if (key.size() > 11 && t.plain.contains(key))
        return false;
    if (!number.isEmpty()) {
        // The lookahead keeps activity 1 from being answered by "дейност № 12".
        const QRegularExpression cited(QStringLiteral("(?:дейност|позиция)\\s*№?\\s*%1(?![0-9])").arg(number),
                                       QRegularExpression::CaseInsensitiveOption);
        if (cited.match(t.chapters).hasMatch())
            return false;
    }
    issue.message = QStringLiteral("„%1“ (дейност № %2 от графика) не е описана в ТП — нито наименованието, "
                                   "нито номерът ѝ се срещат в текста.")
                        .arg(name, number);
    return true;
}

// A "kss-uncovered" finding: false when the chapters name the position or
// cite the number of a bill position of that name.
bool keepKssUncovered(const ImportedText &t, CheckIssue &issue)
{
    const QString name = quotedName(issue.message);
    const QString key = plainWords(name).left(40);
    if (key.size() > 11 && t.plain.contains(key))
        return false;
    // Bill positions are matched by the first 30 characters of their plain name. Several may share
    // that beginning, and a citation of any one of them answers the finding.
    const QString prefix = plainWords(name).left(30);
    for (const KssPosition &p : t.kss.positions) {
        // An empty number would leave a pattern that any mention of a position satisfies.
        if (p.number.isEmpty() || !plainWords(p.name).startsWith(prefix))
            continue;
        // The number is escaped because its points would otherwise match any character. The
        // lookahead keeps "1.2" from being found in "1.25" or "1.2.3".
        const QRegularExpression cited(
            QStringLiteral("поз(?:иция)?\\.?\\s*(?:№\\s*)?%1(?![0-9.])").arg(QRegularExpression::escape(p.number)),
            QRegularExpression::CaseInsensitiveOption);
        if (cited.match(t.chapters).hasMatch())
            return false;
    }
    issue.message = QStringLiteral("„%1“ от КСС не е описана в ТП — нито наименованието, нито номерът на "
                                   "позицията се срещат в текста.")
                        .arg(name);
    return true;
}

// An imported proposal was written elsewhere: drop what its text answers
// and make the program's own rules for review.
void adjustImported(const OrderStore *store, const QString &orderId, const CheckInput &input,
                    CheckReport &report)
{
    ImportedText t;
    for (const ChapterEntry &e : input.chapters)
        t.chapters += e.text + QLatin1Char('\n');
    t.plain = plainWords(t.chapters);
    t.kss = loadKss(store, orderId, false);
    QList<CheckIssue> kept;
    // Each finding is copied, since the helpers rewrite the message of those they keep; the
    // survivors stay in their old order.
    for (CheckIssue issue : std::as_const(report.issues)) {
        // Both code and text are tested, so other syntax findings stay.
        if (issue.code == QLatin1String("syntax") && issue.message.contains(QStringLiteral("без номер на фигура")))
            continue;
        if (issue.code == QLatin1String("position-uncovered") && !keepPositionUncovered(t, issue))
            continue;
        if (issue.code == QLatin1String("kss-uncovered") && !keepKssUncovered(t, issue))
            continue;
        // Only errors under these codes are lowered; errors under other codes still stand for an
        // imported proposal.
        if (issue.error && ownRuleCodes().contains(issue.code)) {
            issue.error = false;
            issue.message += kReviewSuffix;
        }
        kept.append(issue);
    }
    report.issues = kept;
}

// The word a mixed-alphabet or Latin-letter error quotes.
QString quotedSpelling(const CheckIssue &issue)
{
    // Both patterns are tied to the wording of the messages, so a change there must be made here
    // too. The quoted text may have up to 40 characters and close with any of three quotation
    // marks.
    static const QRegularExpression latin(QStringLiteral("^„([^“”\"]{1,40})[“”\"] е с латински букви"));
    static const QRegularExpression mixed(QStringLiteral("^Смесени азбуки[^:]*:\\s*„([^“”\"]{1,40})[“”\"]"));
    QRegularExpressionMatch m;
    if (issue.code == QLatin1String("latinica"))
        m = latin.match(issue.message);
    // The mixed-alphabet form is recognised by the start of the message, whatever its code.
    if (!m.hasMatch() && issue.message.startsWith(QStringLiteral("Смесени азбуки")))
        m = mixed.match(issue.message);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The fast variant: the client's own spellings stay, and volume warnings
// of a proposal written here are errors.
void adjustFast(const OrderStore *store, const QString &orderId, bool imported, CheckReport &report)
{
    // All inputs are joined with line breaks, so that the end of one and the start of the next do
    // not form a word found in neither.
    QString inputsText;
    for (const QJsonValue &v : store->inputs(orderId))
        inputsText += store->inputText(orderId, v.toObject().value(QStringLiteral("id")).toString())
                      + QLatin1Char('\n');
    for (CheckIssue &issue : report.issues) {
        if (!issue.error)
            continue;
        const QString word = quotedSpelling(issue);
        // The comparison is case-sensitive, so only the exact spelling excuses the error. The
        // empty test is needed because every text contains the empty string.
        if (!word.isEmpty() && inputsText.contains(word)) {
            issue.error = false;
            issue.message += QStringLiteral(" — изписването е на Възложителя (точно така е в документите на "
                                            "поръчката): остава дословно.");
        }
    }
    // Stops here for an imported proposal, so that volume findings which adjustImported has just
    // lowered are not raised again.
    if (imported)
        return;
    for (CheckIssue &issue : report.issues) {
        if (!issue.error && zaObem(issue.code)) {
            issue.error = true;
            issue.message += obemPoyasnenie();
        }
    }
}

void checkMinimumVolume(const OrderStore *store, const QString &orderId, CheckReport &report)
{
    const qint64 pages = minStranici(store, orderId);
    // Each page is reckoned at 2150 characters: 100 pages need 215000, so 215000 passes and 214999
    // gives the error. Fewer than 1 page means there is no minimum to hold.
    const qint64 least = pages * 2150;
    if (pages < 1 || report.chars >= least)
        return;
    report.issues.append(CheckIssue{
        true, QString(), 0, QStringLiteral("volume-pages"),
        QStringLiteral(
            "Обемът е %2 (около %1) — под минимума: за да е сглобеният документ поне %3, "
            "трябват поне %4 хил. знака. Техническото предложение не пада под него. Обемът идва от базата, не от "
            "повторения, общи фрази и собствен текст: 1) за всяка тема и подточка на картата вземи още материал "
            "(select_variants / search_base), добави вариантите към темата в картата (write_map — още „база: N“) "
            "и ги пренеси в главите, преразказани; 2) технологичните карти — за всяка позиция от КСС, с осемте "
            "части от базата за вида работа, в пълната им дълбочина; 3) за темите, които са „ново“ или кратки, "
            "потърси материал в базата. Друг минимум задава само потребителят — „Минимум страници на ТП“ в "
            "параметрите на поръчката.")
            .arg(bgnum::counted(straniciPoZnaci(report.chars), QStringLiteral("страница"), QStringLiteral("страници")),
                 bgnum::counted(report.chars, QStringLiteral("знак"), QStringLiteral("знака")),
                 bgnum::counted(pages, QStringLiteral("страница"), QStringLiteral("страници")),
                 QString::number(least / 1000))});
}

// The report and the stored result in the proposal folder; the views of the
// order are told. A write that fails is logged and passed over.
void recordResult(const OrderStore *store, const QString &orderId, bool imported,
                  const QJsonObject &versions, const CheckReport &report)
{
    const QString folder = tpDir(store, orderId);
    // Taken once, so the report and the stored result bear the same time.
    const QDateTime now = zclock::now();
    // A failure here does not end the function: the writes below are still tried and log their own
    // errors.
    if (!QDir().mkpath(folder))
        qCWarning(lcTp) << "the proposal folder cannot be made:" << folder;
    QString error;
    if (!writeFileViaTemp(folder + QStringLiteral("/otchet-proverka.md"),
                          report.markdown(now.toString(QStringLiteral("dd.MM.yyyy HH:mm"))).toUtf8(), &error))
        qCWarning(lcTp) << "the check report was not written:" << error;
    // Starts from the report's own JSON and adds what the report does not know itself. The
    // versions come from the gathering of the checked input and are not read anew.
    QJsonObject json = report.toJson();
    json.insert(QStringLiteral("time"), zclock::iso(now));
    json.insert(QStringLiteral("versions"), versions);
    json.insert(QStringLiteral("kluch"), palnaProverkaKluch(store, orderId));
    if (imported)
        json.insert(QStringLiteral("imported"),
                    importInfo(store, orderId).value(QStringLiteral("source")).toString());
    // Tried whether or not the report was written, so one of the two files can be newer than the
    // other after a failure.
    if (!writeFileViaTemp(folder + QStringLiteral("/proverka.json"),
                          QJsonDocument(json).toJson(QJsonDocument::Indented), &error))
        qCWarning(lcTp) << "the check result was not written:" << error;
    // The signal tells the views; it changes nothing in the store.
    Q_EMIT const_cast<OrderStore *>(store)->orderChanged(orderId);
}

} // namespace tp_ordercheck_detail

// Turns "Изкоп (ръчен) – 0,5 м" into "изкоп ръчен 0 5 м". Other characters become spaces and are
// not simply dropped, so words joined by punctuation stay apart. Both sides of a comparison must
// pass through here.
QString plainWords(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text.toLower()) {
        out.append(c.isLetterOrNumber() ? c : QChar(QLatin1Char(' ')));
    }
    return out.simplified();
}

void adjustReport(const OrderStore *store, const QString &orderId, const CheckInput &input,
                  CheckReport &report)
{
    using namespace tp_ordercheck_detail;
    // The report of an unknown order is left as it is.
    if (!store || !store->hasOrder(orderId))
        return;
    // The import decides the path: an imported proposal is adjusted first and is not held to the
    // minimum volume. The minimum is checked last, so adjustFast does not see that finding.
    const bool imported = isImported(store, orderId);
    if (imported)
        adjustImported(store, orderId, input, report);
    if (barzoTP(store, orderId))
        adjustFast(store, orderId, imported, report);
    if (!imported)
        checkMinimumVolume(store, orderId, report);
}

CheckReport checkOrderWith(const OrderStore *store, const QString &orderId, const QStringList &roots,
                           const QByteArray &wordTemplate, bool record, const AnalysisAccess &access,
                           const AssembleResult *assembled)
{
    using namespace tp_ordercheck_detail;
    // The caller still gets a report, that of an empty input, and nothing is recorded.
    if (!store || !store->hasOrder(orderId)) {
        qCWarning(lcTp) << "order check of an unknown order" << orderId;
        return runCheck(CheckInput());
    }
    QJsonObject versions;
    // Gathered once and used by all the steps below, so they judge the same chapters; the call
    // also fills the versions that are stored with the result.
    const CheckInput input = gatherCheckInput(store, orderId, roots, &versions);
    CheckReport report = runCheck(input);
    addScopeFindings(store, orderId, input, report);
    addOrderRules(store, orderId, roots, input, access, report);
    // The assembled document is checked only in a recorded run that has a template and at least
    // one chapter, so an unrecorded run may show fewer findings.
    if (record && !wordTemplate.isEmpty() && !input.chapters.isEmpty())
        checkAssembled(store, orderId, wordTemplate, roots, input, report, assembled);
    adjustReport(store, orderId, input, report);
    // Without recording the findings are adjusted just the same, but no file is written and
    // orderChanged is not sent from here.
    if (record)
        recordResult(store, orderId, isImported(store, orderId), versions, report);
    return report;
}

} // namespace tp
