// Applying excerpt edits: the verbatim search, then the loose form, then the
// near search, each edit on the text the previous ones left, all or none.
#include "domains/tp/chapters/excerptedits.h"

#include "core/bgnum.h"
#include "domains/tp/chapters/excerptloose.h"

#include <QRegularExpression>

namespace tp {

namespace excerptedits_detail {

// Longer excerpts are refused: the loose and near searches stay bounded.
constexpr int maxExcerptChars = 20000;

QString unixLineEnds(const QString &text)
{
    // A lone CR stays as it is. The chapter text, excerpts and replacements all pass through here,
    // so their line ends compare equal.
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

// Occurrences without overlap, each search resuming after the previous hit.
int countVerbatim(const QString &text, const QString &excerpt)
{
    // The excerpt must not be empty, or the search would never advance; apply refuses that case
    // beforehand. "аа" in "ааа" counts once, which agrees with what QString::replace then
    // replaces.
    int n = 0;
    for (qsizetype at = text.indexOf(excerpt); at >= 0;
         at = text.indexOf(excerpt, at + excerpt.size()))
        ++n;
    return n;
}

QString repeatedMessage(int number, const QString &excerpt, int times)
{
    // All values go in through one arg() call, so a "%3" inside the excerpt is not taken for a
    // placeholder.
    return QStringLiteral("Промяна %1: откъсът „%2“ се среща %3 пъти — дайте по-дълъг откъс или all: true.")
        .arg(QString::number(number), shortExcerpt(excerpt), QString::number(times));
}

// " Най-близкото в главата: ред N: „…“" for the first line that shares at
// least half the words of the excerpt's first line; empty otherwise.
QString closestLine(const QString &text, const QString &excerpt)
{
    const QSet<QString> wanted = wordSet(excerpt.section(QLatin1Char('\n'), 0, 0));
    // An excerpt that starts with a line end, or whose first line has only words under three
    // characters, gives no words to compare.
    if (wanted.isEmpty())
        return {};
    const QStringList lines = text.split(QLatin1Char('\n'));
    double best = 0;
    qsizetype bestLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QSet<QString> words = wordSet(lines.at(i));
        if (words.isEmpty())
            continue;
        // The share is taken of the excerpt's words, not the line's: 2 of 4 found gives 0.5, which
        // is just enough. The copy is needed because intersect() changes the set it is called on.
        // Of equal scores the earliest line stays, as only a greater one replaces it.
        const double score = double(QSet<QString>(wanted).intersect(words).size()) / double(wanted.size());
        if (score > best) {
            best = score;
            bestLine = i;
        }
    }
    if (bestLine < 0 || best < 0.5)
        return {};
    QString line = lines.at(bestLine);
    if (line.size() > 240)
        line = line.left(240) + QStringLiteral("…");
    return QStringLiteral(" Най-близкото в главата: ред %1: „%2“").arg(QString::number(bestLine + 1), line);
}

QString notFoundMessage(int number, const QString &excerpt, const QString &text, const QString &hint)
{
    QString message = QStringLiteral("Промяна %1: откъсът „%2“ го няма в главата (разлика от 1–2 букви в "
                                     "дума се прощава, по-голяма — не; копирайте откъса от главата с "
                                     "read_document, вкл. маркерите ⟦…⟧).")
                          .arg(QString::number(number), shortExcerpt(excerpt));
    // The near search's hint takes precedence; the closest line is looked up only when there is no
    // hint.
    if (!hint.isEmpty())
        return message + QLatin1Char(' ') + hint;
    return message + closestLine(text, excerpt);
}

// The working text of one call and what has been done to it.
struct EditRun
{
    // Holds the result of the edits so far. An edit that returns false has set `error` and has not
    // touched the text, because each check comes before the replacement.
    QString text;
    int replaced = 0;
    // Not owned, and may be null when the caller wants no notes.
    QList<QString> *notes = nullptr;
    QString error;

    bool apply(int number, const Edit &edit);
    bool applyLoose(int number, const QString &excerpt, const QString &replacement, bool all);
    bool applyNear(int number, const QString &excerpt, const QString &replacement);
};

bool EditRun::apply(int number, const Edit &edit)
{
    const QString excerpt = unixLineEnds(edit.oldText);
    const QString replacement = unixLineEnds(edit.newText);
    if (excerpt.isEmpty()) {
        error = QStringLiteral("Промяна %1: празен откъс за замяна.").arg(number);
        return false;
    }
    // Measured after the line ends are normalised; exactly 20000 UTF-16 units still pass.
    if (excerpt.size() > maxExcerptChars) {
        error = QStringLiteral("Промяна %1: откъсът е от %2 знака — допустими са до 20 000; разделете "
                               "промяната на по-кратки откъси.")
                    .arg(QString::number(number), bgnum::fixed(double(excerpt.size()), 0));
        return false;
    }
    const int verbatim = countVerbatim(text, excerpt);
    // Several places without `all` are an error, not a reason to take the first one.
    if (verbatim > 1 && !edit.all) {
        error = repeatedMessage(number, excerpt, verbatim);
        return false;
    }
    // A verbatim hit ends the search, so places that match only loosely are neither counted nor
    // changed. Looser steps run only when there is no exact copy at all.
    if (verbatim > 0) {
        text.replace(excerpt, replacement);
        replaced += verbatim;
        return true;
    }
    return applyLoose(number, excerpt, replacement, edit.all);
}

bool EditRun::applyLoose(int number, const QString &excerpt, const QString &replacement, bool all)
{
    const excerptloose::Matches found = excerptloose::findAll(text, excerptloose::compile(excerpt));
    // Must be tested before the count: an aborted search returns empty lists, which would look
    // like "not found" and lead on to the near search.
    if (found.limitHit) {
        error = QStringLiteral("Промяна %1: откъсът „%2“ не може да се потърси в неточен вид — търсенето "
                               "надхвърли лимита си. Копирайте откъса от главата дословно или дайте "
                               "по-кратък.")
                    .arg(QString::number(number), shortExcerpt(excerpt));
        return false;
    }
    const int times = int(found.starts.size());
    if (times == 1) {
        // The range comes from the matched text, whose length can differ from the excerpt's: "<="
        // in the excerpt may stand for a single "≤".
        text.replace(found.starts.first(), found.ends.first() - found.starts.first(), replacement);
        ++replaced;
        return true;
    }
    if (times > 1 && !all) {
        error = repeatedMessage(number, excerpt, times);
        return false;
    }
    // Reached only with `all` set; replacing everywhere is reserved for verbatim excerpts.
    if (times > 1) {
        error = QStringLiteral("Промяна %1: откъсът „%2“ не е дословен и се среща %3 пъти в неточен вид — "
                               "all: true заменя само дословен откъс; копирайте го от главата точно "
                               "или дайте отделна промяна за всяко място.")
                    .arg(QString::number(number), shortExcerpt(excerpt), QString::number(times));
        return false;
    }
    // The near search settles on a single place, so an edit meant for every occurrence stops here.
    if (all) {
        error = notFoundMessage(number, excerpt, text, QString());
        return false;
    }
    return applyNear(number, excerpt, replacement);
}

bool EditRun::applyNear(int number, const QString &excerpt, const QString &replacement)
{
    const NearMatch near = nearMatch(text, excerpt);
    // Two equally good places are refused, since choosing one could change the wrong passage.
    if (near.count > 1) {
        error = QStringLiteral("Промяна %1: откъсът „%2“ не е дословен и прилича на %3 места в главата — "
                               "дайте по-дълъг откъс, копиран от главата.")
                    .arg(QString::number(number), shortExcerpt(excerpt), QString::number(near.count));
        return false;
    }
    if (near.count == 0) {
        error = notFoundMessage(number, excerpt, text, near.hint);
        return false;
    }
    if (notes) {
        // No listed differences means that the words agree and only signs or look-alike letters
        // differ. The note shows the first five at most.
        const QString differences =
            near.differences.isEmpty()
                ? QStringLiteral("само в знаците (латиница/кирилица, препинателни знаци, маркери)")
                : near.differences.mid(0, 5).join(QStringLiteral("; "));
        // Written before the replacement, while near.start still fits the text. The line number is
        // that of the text as left by the earlier edits, not of the text the caller passed in.
        notes->append(QStringLiteral("Промяна %1 (ред %2): откъсът не е дословен — приложена на "
                                     "единственото близко място; разлики: %3.")
                          .arg(QString::number(number), QString::number(lineAt(text, near.start)),
                               differences));
    }
    text.replace(near.start, near.end - near.start, replacement);
    ++replaced;
    return true;
}

// The quote marks and dashes that containsLoose reads as one character.
bool isLooseQuote(QChar c)
{
    // Used by containsLoose alone; the loose search has its own groups in excerptloose.cpp, so a
    // character added here does not reach it.
    switch (c.unicode()) {
    case 0x201E: case 0x201C: case 0x201D: case 0x0022: case 0x00AB: case 0x00BB:
        return true;
    default:
        return false;
    }
}

bool isLooseDash(QChar c)
{
    switch (c.unicode()) {
    case 0x002D: case 0x2013: case 0x2014: case 0x2212: case 0x2011:
        return true;
    default:
        return false;
    }
}

} // namespace excerptedits_detail

QString applyEdits(const QString &text, const QList<Edit> &edits, QString *error, int *count,
                   QList<QString> *notes)
{
    namespace d = excerptedits_detail;
    // All edits work on this copy, so a failure midway discards the earlier replacements along
    // with it.
    d::EditRun run;
    run.text = d::unixLineEnds(text);
    run.notes = notes;
    for (int i = 0; i < edits.size(); ++i) {
        // Messages number the edits from 1. Each edit searches the text its predecessors produced,
        // so a later excerpt can match an earlier replacement and the order of the list matters.
        if (!run.apply(i + 1, edits.at(i))) {
            if (error)
                *error = run.error;
            return QString();
        }
    }
    if (count)
        *count = run.replaced;
    return run.text;
}

bool containsLoose(const QString &s, QChar c)
{
    namespace d = excerptedits_detail;
    if (s.isEmpty())
        return false;
    // Any quote sought is met by any quote present: asking for „ in a text that has only « gives
    // true. Characters outside the two classes need an exact match.
    if (d::isLooseQuote(c))
        return std::any_of(s.cbegin(), s.cend(), d::isLooseQuote);
    if (d::isLooseDash(c))
        return std::any_of(s.cbegin(), s.cend(), d::isLooseDash);
    return s.contains(c);
}

QSet<QString> wordSet(const QString &text)
{
    // Shorter runs are dropped: "Мрежа 10 kV 2024" gives "мрежа" and "2024".
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]{3,}"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> out;
    const QString lower = text.toLower();
    for (auto it = word.globalMatch(lower); it.hasNext();)
        out.insert(it.next().captured());
    return out;
}

int lineAt(const QString &text, int offset)
{
    const qsizetype upTo = offset < text.size() ? std::max(offset, 0) : text.size();
    return int(QStringView(text).left(upTo).count(QLatin1Char('\n'))) + 1;
}

QString shortExcerpt(const QString &text)
{
    // Line ends become blanks too, which keeps the quoted excerpt on one line of the message.
    const QString simple = text.simplified();
    if (simple.size() <= 70)
        return simple;
    return simple.left(70) + QStringLiteral("…");
}

} // namespace tp
