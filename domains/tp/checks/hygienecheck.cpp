/*
 * Checks finished text line by line for leftovers and outdated wording: raw HTML, Word bullets,
 * Latin letters in Cyrillic words, copied numbering, withdrawn norms and wrong editions.
 * proveriIzhod() first collects the edition years from the order's text, then gives each non-blank
 * trimmed line outside comments to one OutputChecker. The checker gathers the issues in line order
 * and remembers between lines whether an HTML run is open, so lines must arrive in sequence. The
 * patterns and the list of withdrawn acts are built once and shared by all calls.
 */
#include "domains/tp/checks/checkreport.h"
#include "domains/tp/chapters/hygiene.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace tp {

namespace {

// Unicode properties are on in both cases, since \b, \d and \s must work in Cyrillic text.
QRegularExpression checkPattern(const QString &pattern, bool caseless)
{
    QRegularExpression p(pattern, caseless ? QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::UseUnicodePropertiesOption
                                           : QRegularExpression::UseUnicodePropertiesOption);
    // Compiles the pattern now and not at its first match.
    p.optimize();
    return p;
}

// The line patterns, compiled once for the process.
struct CheckPatterns
{
    QRegularExpression picture = checkPattern(QStringLiteral("^!\\[([^\\]]*)\\]"), false);
    // The \b after the name keeps longer tags out: "<p class=…>" matches, "<pre>" does not.
    QRegularExpression html = checkPattern(
        QStringLiteral("</?(?:td|tr|th|table|tbody|thead|p|br|span|div|font|li|ul|ol|strong|em|"
                       "sup|sub)\\b[^>]*>"),
        true);
    // Anchored to the start of the line; the same sign further inside the text is not reported.
    QRegularExpression glyph =
        checkPattern(QStringLiteral("^\\s*[\\x{F0B7}\\x{F0A7}\\x{F076}\\x{F0D8}▪◦●■]"), false);
    QRegularExpression wordRun = checkPattern(QStringLiteral("[\\p{L}\\d]+"), false);
    // A bare number needs two levels, as in "1.2 Общи"; a single level counts only after heading
    // signs or "**", so the list item "3. Мост" passes while "## 3. Мост" is reported. The capital
    // letter required after the number lets a quantity such as "2.5 м" through.
    QRegularExpression numbering = checkPattern(
        QStringLiteral("^(?:(?:#{1,6}\\s+|\\*\\*)?\\d+(?:\\.\\d+)+\\.?|(?:#{1,6}\\s+|\\*\\*)\\d+\\.)"
                       "\\s+\\p{Lu}"),
        false);
    // Accepts Latin B and Cyrillic В. The lookahead refuses a digit or slash after the number, so
    // "клас B25" matches but "клас B25/30" does not, not even as "B2".
    QRegularExpression concrete = checkPattern(
        QStringLiteral("(?:бетон\\p{L}*\\s+(?:клас\\s+)?|клас\\s+)[BВ]\\s?\\d{1,2}(?:[,.]\\d)?"
                       "(?![\\d/])|\\b[BВ]\\s?\\d{2}\\s+или\\s+[BВ]\\s?\\d{2}|"
                       "бетон\\p{L}*\\s+марка\\s+\\d"),
        true);
    QRegularExpression foreignNote = checkPattern(
        QStringLiteral("липсват\\s+детайли|детайлите\\s+липсват|"
                       "не\\s+са\\s+(?:предоставени|приложени)\\s+детайли"),
        true);
    QRegularExpression kssClaim = checkPattern(
        QStringLiteral("не\\s+фигурира\\p{L}*\\s+в\\s+(?:КСС?|количествен)|липсва\\p{L}*\\s+в\\s+КСС?"),
        true);
    // The lookbehind lets words such as "телефакс" pass.
    QRegularExpression fax = checkPattern(QStringLiteral("(?<!\\p{L})факс"), true);
    // The year lands in group 1 for "ТС на АПИ от 2014" and in group 2 for "АПИ 2014 г.";
    // roadAgencyYears() reads whichever is filled. In the first form at most 15 characters, with
    // no full stop or semicolon, may stand between the agency and what leads up to the year.
    QRegularExpression roadAgency = checkPattern(
        QStringLiteral("(?:ТС|Технически(?:те)?\\s+спецификации)\\s+(?:на\\s+)?(?:АПИ|Агенция\\s+"
                       "„?Пътна\\s+инфраструктура“?)[^.;\\n]{0,15}?(?:,\\s*)?(?:от\\s+)?(\\d{4})|"
                       "АПИ\\s*[-–]?\\s*(\\d{4})\\s*г"),
        true);
};

const CheckPatterns &patterns()
{
    static const CheckPatterns p;
    return p;
}

struct WithdrawnAct
{
    QRegularExpression pattern;
    // Goes into the issue as its error flag; false gives a milder notice.
    bool error;
    QString message;
    bool namesSite = false; // the legal-acts site (a setting) follows the message
};

// The list lives as long as the process, so the site is not stored in it but joined to the message
// at each match. A message with namesSite set must therefore end ready for the site's name.
const QList<WithdrawnAct> &withdrawnActs()
{
    static const QList<WithdrawnAct> acts{
        {checkPattern(QStringLiteral("Директива\\s*(?:№\\s*)?89/106"), true), true,
         QStringLiteral("Директива 89/106/ЕИО е отменена с Регламент (ЕС) № 305/2011 — "
                        "строителните продукти са по Регламент (ЕС) 305/2011 и 2024/3110")},
        {checkPattern(QStringLiteral("Наредба(?:та)?\\s+за\\s+съществените\\s+изисквания\\s+към\\s+"
                                     "строежите"),
                      true),
         false,
         QStringLiteral("Наредбата за съществените изисквания към строежите (2006) е заменена — "
                        "влагането на строителни продукти е по Наредба № РД-02-20-1 от "
                        "05.02.2015 г.; провери в "),
         true},
    };
    return acts;
}

// The years of the road agency's specifications that a text names.
QStringList roadAgencyYears(const QString &text)
{
    QStringList years;
    QRegularExpressionMatchIterator it = patterns().roadAgency.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        years << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    }
    return years;
}

struct OutputChecker
{
    // Years named in the order's own text. Must be filled before the first line is checked; when
    // empty, the edition check is off.
    QSet<QString> editions;
    // True while the last line that reached checkHtml() belonged to an HTML run.
    bool htmlOpen = false;
    QList<OutputIssue> found;

    void add(int n, const char *code, bool error, const QString &message)
    {
        found.append({n, QLatin1String(code), error, message});
    }

    void checkLine(const QString &line, int n);
    void checkPicture(const QRegularExpressionMatch &m, int n);
    void checkHtml(const QString &line, int n);
    void checkLatin(const QString &line, int n);
    void checkWording(const QString &line, int n);
    void checkEdition(const QString &line, int n);
};

void OutputChecker::checkLine(const QString &line, int n)
{
    const QRegularExpressionMatch picture = patterns().picture.match(line);
    // A picture line gets the caption check alone. Returning here, or for an include below, leaves
    // htmlOpen as it was, so such a line does not end an HTML run.
    if (picture.hasMatch())
        return checkPicture(picture, n);
    if (line.startsWith(QStringLiteral("{{")))
        return;
    checkHtml(line, n);
    if (patterns().glyph.match(line).hasMatch())
        add(n, "bullet-glyph", true,
            QStringLiteral("Символ за булет от Word в текста — редът е елемент от списък: „- …“."));
    checkLatin(line, n);
    checkWording(line, n);
    checkEdition(line, n);
}

void OutputChecker::checkPicture(const QRegularExpressionMatch &m, int n)
{
    const QString caption = m.captured(1).trimmed();
    static const QString endings = QStringLiteral("-–—:");
    // The emptiness test must come first, as back() needs at least one character. A caption that
    // ends in a dash or colon counts as unfinished.
    if (!caption.isEmpty() && endings.contains(caption.back()))
        add(n, "caption", false,
            QStringLiteral("Непълен надпис на фигурата („%1“) — какво се вижда на нея, докрай.")
                .arg(caption.left(60)));
}

// One finding per run of HTML lines.
void OutputChecker::checkHtml(const QString &line, int n)
{
    const QRegularExpressionMatch m = patterns().html.match(line);
    const bool tag = m.hasMatch();
    if (tag && !htmlOpen)
        add(n, "html", true,
            QStringLiteral("Суров HTML в текста („%1“) — излиза в Word като текст; таблицата — във "
                           "видимия синтаксис (| … |), абзаците — с празен ред.")
                .arg(m.captured(0)));
    // Inside a run, a line without a listed tag keeps it open only if it starts with "<". After
    // "<table>", a plain text line closes the run, and a following "<td>" is reported anew. Blank
    // lines never get here and so do not close it.
    if (htmlOpen && !tag)
        htmlOpen = line.startsWith(QLatin1Char('<'));
    else
        htmlOpen = tag;
}

void OutputChecker::checkLatin(const QString &line, int n)
{
    QRegularExpressionMatchIterator it = patterns().wordRun.globalMatch(line);
    while (it.hasNext()) {
        const QString run = it.next().captured(0);
        const QString cyrillic = kirilizirai(run);
        // An empty result is taken to mean that the run needs no correction.
        if (cyrillic.isEmpty())
            continue;
        add(n, "latinica", true,
            QStringLiteral("„%1“ е с латински букви (OCR / копиране) — „%2“.").arg(run, cyrillic));
        // One finding a line, for the first such run.
        return;
    }
}

void OutputChecker::checkWording(const QString &line, int n)
{
    // These checks are independent of each other, so one line can yield several findings, even two
    // under "obsolete-norm".
    const CheckPatterns &p = patterns();
    if (p.numbering.match(line).hasMatch())
        add(n, "numbering", false,
            QStringLiteral("Номерацията на чуждия документ в началото („%1“) — номерата са от "
                           "стиловете на заглавията.")
                .arg(line.left(20)));
    if (const QRegularExpressionMatch m = p.concrete.match(line); m.hasMatch())
        add(n, "obsolete-norm", true,
            QStringLiteral("„%1“ — стара класификация на бетона; класовете са по БДС EN 206 "
                           "(С../..), дословно като в ТС/КСС.")
                .arg(m.captured(0).simplified()));
    if (p.foreignNote.match(line).hasMatch())
        add(n, "foreign-note", true,
            QStringLiteral("„липсват детайли“ — бележка от чуждия документ: махнете абзаца или го "
                           "пренапишете за ТОЗИ обект."));
    // Not flagged as an error: the check does not look into the bill itself and only asks for a
    // comparison.
    if (p.kssClaim.match(line).hasMatch())
        add(n, "kss-claim", false,
            QStringLiteral("Твърдение, че нещо го няма в КСС — сверете с КСС на поръчката (по номер "
                           "и име); ако го има — пренапишете."));
    if (p.fax.match(line).hasMatch())
        add(n, "fax", false,
            QStringLiteral("„факс“ — остаряло средство; комуникацията — по договора (писмо, e-mail, "
                           "телефон, ЦАИС)."));
    for (const WithdrawnAct &act : withdrawnActs()) {
        if (act.pattern.match(line).hasMatch())
            add(n, "obsolete-norm", act.error, act.namesSite ? act.message + legalActsSite() : act.message);
    }
}

void OutputChecker::checkEdition(const QString &line, int n)
{
    if (editions.isEmpty())
        return;
    // Each year named in the line is compared; the first one the order does not name is reported
    // and ends the check.
    for (const QString &year : roadAgencyYears(line)) {
        if (editions.contains(year))
            continue;
        // Sorted because a set has no fixed order and the message should not vary.
        QStringList known(editions.cbegin(), editions.cend());
        known.sort();
        add(n, "api-edition", true,
            QStringLiteral("ТС на АПИ %1 — документите на поръчката сочат редакция %2.")
                .arg(year, known.join(QStringLiteral(", "))));
        return;
    }
}

} // namespace

QList<OutputIssue> proveriIzhod(const QString &text, const QString &orderText)
{
    OutputChecker checker;
    // The same reader serves the order and the checked text, so both yield years in the same form.
    for (const QString &year : roadAgencyYears(orderText))
        checker.editions.insert(year);
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool comment = false;
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming lets the patterns anchored with ^ match indented lines as well.
        const QString line = lines.at(i).trimmed();
        if (comment) {
            // The line that holds "-->" is still skipped whole, including any text after it.
            comment = !line.contains(QStringLiteral("-->"));
            continue;
        }
        if (line.startsWith(QStringLiteral("<!--"))) {
            comment = !line.contains(QStringLiteral("-->"));
            continue;
        }
        if (!line.isEmpty())
            checker.checkLine(line, i + 1);
    }
    return checker.found;
}

} // namespace tp
