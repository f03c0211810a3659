/*
 * Measures how much of a text repeats its sources. Lines are cut into lowercased sentences and
 * hashed; the source set comes from the order's old Markdown copies and its base chapter
 * documents. stilBlokove splits a chapter at its headings and counts each block against that set,
 * zaStil picks the blocks over given thresholds and zaStilRed words one as a line. A second,
 * looser comparison hashes pairs of word stems, and pokritie gives the share of one set found in
 * another.
 */
#include "domains/tp/stilizvori.h"

#include "domains/tp/chapters.h"
#include "domains/tp/ordertexts.h"
#include "domains/tp/tpkinds.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace stilizvori_detail {

// Fixed seeds let sets built by separate calls be compared. Sentence and pair hashes use different
// ones, so the two kinds of set must not be mixed.
constexpr size_t kSentenceSeed = 32343;
constexpr size_t kPairSeed = 55297;
// Counted after plainLine has cleaned the line; shorter pieces enter neither the source set nor a
// block's totals.
constexpr int kLeastSentence = 40;
// Bounds the work per sentence: 12 stems give at most 66 pairs.
constexpr int kMaxStems = 12;

QString stariDir(const OrderStore *store, const QString &orderId)
{
    return tp::tpDir(store, orderId) + QStringLiteral("/stari");
}

QString readCopyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The line without markers, list bullets and emphasis, white space collapsed.
QString plainLine(const QString &line)
{
    // Markers go before the bullet, whose pattern is anchored at the line start. A bullet needs
    // white space after it, so "2.5 м" keeps its number.
    static const QRegularExpression marker(QStringLiteral("⟦[^⟧]*⟧"));
    static const QRegularExpression bullet(QStringLiteral("^\\s*(?:[-*+]|\\d+[.)])\\s+"));
    static const QRegularExpression emphasis(QStringLiteral("[*_`]+"));
    QString s = line;
    s.remove(marker);
    s.remove(bullet);
    s.remove(emphasis);
    return s.simplified().toLower();
}

// Where unsigned long has 32 bits the hash is cut, equally on both sides of a comparison.
unsigned long sentenceHash(const QString &sentence)
{
    return static_cast<unsigned long>(qHash(QStringView(sentence), kSentenceSeed));
}

// Measures the lines of one block; the comment state starts outside.
void measure(tp::StilBlok &block, const QStringList &lines, const QSet<unsigned long> &sources)
{
    bool inComment = false;
    // Both bounds are 1-based and inclusive. A heading right under another gives otRed above
    // doRed, and nothing is measured.
    for (int n = block.otRed; n <= block.doRed && n <= lines.size(); ++n) {
        const QString trimmed = lines.at(n - 1).trimmed();
        if (inComment) {
            inComment = !trimmed.contains(QStringLiteral("-->"));
            continue;
        }
        // Tested before redBezIzrechenia, which also skips "<!--" lines but would not open the
        // comment state for the lines that follow.
        if (trimmed.startsWith(QStringLiteral("<!--"))) {
            if (trimmed.startsWith(QStringLiteral("<!-- стил:")))
                block.stilBelezhka = true;
            inComment = !trimmed.contains(QStringLiteral("-->"));
            continue;
        }
        if (tp::redBezIzrechenia(trimmed))
            continue;
        for (const QString &sentence : tp::izrecheniaNaRed(lines.at(n - 1))) {
            // znaci takes every sentence and doslovni only those found in the sources, so doslovni
            // never exceeds znaci.
            block.znaci += int(sentence.size());
            if (!sources.isEmpty() && sources.contains(sentenceHash(sentence)))
                block.doslovni += int(sentence.size());
        }
    }
}

void addSentencePairs(const QString &sentence, QSet<unsigned long> &out)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}{5,}"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList stems;
    for (auto it = word.globalMatch(sentence); it.hasNext();) {
        // Five letters join inflected forms: "изпълнение" and "изпълнява" both give "изпъл".
        const QString stem = it.next().captured(0).toLower().left(5);
        if (!stems.contains(stem))
            stems << stem;
    }
    // Sorting makes a pair's key independent of word order. The cut after it therefore keeps the
    // alphabetically first stems, not the first in the sentence.
    std::sort(stems.begin(), stems.end());
    stems = stems.mid(0, kMaxStems);
    for (int i = 0; i < stems.size(); ++i)
        for (int j = i + 1; j < stems.size(); ++j)
            out.insert(static_cast<unsigned long>(
                qHash(stems.at(i) + QLatin1Char(' ') + stems.at(j), kPairSeed)));
}

// Entries must be in lower case, because the lookup lowers its word first.
const QSet<QString> &genericWords()
{
    static const QSet<QString> words = {
        "вик", "в и к", "ет", "ад", "оод", "еоод", "еад", "дззд", "ооод", "кд", "кда", "сд",
        "община", "общината", "област", "областта", "смр", "зоп", "зут", "лот", "кс", "ксс",
        "лкг", "тс", "ппр", "пбз", "пусо", "вод", "вобд", "збут", "пб", "ти", "ниво", "етап",
        "обект", "обекта", "улица", "улици", "път", "пътища", "гр", "с", "ул", "бул", "кв",
        "ж.к", "жк", "бл", "вх", "ап", "упи", "пи", "мрежа", "водопровод", "канализация",
        "енерго", "електроразпределение", "чез", "евн", "енергопро", "напоителни системи",
        "агенция пътна инфраструктура", "апи"};
    return words;
}

// Digits, spaces and punctuation do not count: "ДН 110" gives 2.
int letterCount(const QString &text)
{
    int n = 0;
    for (const QChar c : text) {
        if (c.unicode() < 128)
            n += (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                 || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        else
            n += c.isLetter();
    }
    return n;
}

} // namespace stilizvori_detail

namespace tp {

using namespace stilizvori_detail;

// Expects the line already trimmed, as the prefixes are matched at its very start. "---" counts
// only as the whole line.
bool redBezIzrechenia(const QString &trimmed)
{
    static const QStringList starts = {QStringLiteral("|"),   QStringLiteral("#"),
                                       QStringLiteral("!["),  QStringLiteral("<!--"),
                                       QStringLiteral("{{"),  QStringLiteral(":::"),
                                       QStringLiteral("Таблица:")};
    if (trimmed.isEmpty() || trimmed == QStringLiteral("---"))
        return true;
    for (const QString &s : starts)
        if (trimmed.startsWith(s))
            return true;
    return false;
}

QList<QString> izrecheniaNaRed(const QString &line)
{
    // The lookbehind keeps the closing mark with its sentence, and the required white space leaves
    // "2.5" whole. An abbreviation such as "чл. 5" is split too, but alike in the text and its
    // source, so they still match.
    static const QRegularExpression end(QStringLiteral("(?<=[.!?;])\\s+"));
    QList<QString> out;
    for (const QString &piece : plainLine(line).split(end, Qt::SkipEmptyParts)) {
        const QString sentence = piece.trimmed();
        if (sentence.size() >= kLeastSentence)
            out << sentence;
    }
    return out;
}

QSet<unsigned long> izrecheniaNa(const QString &text)
{
    QSet<unsigned long> out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (redBezIzrechenia(line.trimmed()))
            continue;
        for (const QString &sentence : izrecheniaNaRed(line))
            out.insert(sentenceHash(sentence));
    }
    return out;
}

// Without a store or a known order the set is empty, and measure then finds no copied characters.
QSet<unsigned long> iztochnikIzrechenia(const OrderStore *store, const QString &orderId)
{
    QSet<unsigned long> out;
    if (!store || !store->hasOrder(orderId))
        return out;
    const QDir dir(stariDir(store, orderId));
    for (const QString &name : dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        out.unite(izrecheniaNa(readCopyFile(dir.filePath(name))));
    for (const QString &id : store->documentIds(orderId))
        if (TpBaseChapterDocument::isBaseId(id))
            out.unite(izrecheniaNa(store->document(orderId, id)));
    return out;
}

QList<StilBlok> stilBlokove(const QString &text, int chapterNumber,
                            const QSet<unsigned long> &sources)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<StilBlok> blocks;
    StilBlok open;
    open.otRed = 1;
    for (const OutlineEntry &e : parseChapter(text, chapterNumber).outline) {
        open.doRed = e.line - 1;
        blocks << open;
        open = StilBlok();
        open.nomer = e.number;
        while (open.nomer.endsWith(QLatin1Char('.')))
            open.nomer.chop(1);
        open.zaglavie = e.title;
        open.otRed = e.line + 1;
    }
    open.doRed = int(lines.size());
    blocks << open;
    QList<StilBlok> out;
    for (StilBlok &b : blocks) {
        measure(b, lines, sources);
        if (b.znaci > 0)
            out << b;
    }
    return out;
}

QList<StilBlok> zaStil(const QList<StilBlok> &blocks, int leastShare, int leastChars)
{
    QList<StilBlok> out;
    for (const StilBlok &b : blocks) {
        // Rounded down: 199 of 400 characters give 49, which misses a leastShare of 50. Both
        // thresholds must be met, and a block with its own style note is left out whatever its
        // share.
        const int share = b.znaci < 1 ? 0 : b.doslovni * 100 / b.znaci;
        if (!b.stilBelezhka && b.doslovni >= leastChars && share >= leastShare)
            out << b;
    }
    return out;
}

QString zaStilRed(const StilBlok &block)
{
    const QString label = block.nomer.isEmpty()
                              ? QStringLiteral("текстът преди първото заглавие")
                              : QStringLiteral("%1 „%2“").arg(block.nomer, block.zaglavie.left(70));
    // Rounded as in zaStil, so the line shows the share the block was chosen by.
    const int share = block.znaci < 1 ? 0 : block.doslovni * 100 / block.znaci;
    return QStringLiteral("%1 — %2 % дословно от източника (%3 зн., редове %4–%5)")
        .arg(label)
        .arg(share)
        .arg(block.doslovni)
        .arg(block.otRed)
        .arg(block.doRed);
}

QSet<unsigned long> dvoikiNa(const QString &text)
{
    // Sentences are split from the raw line, without plainLine or a least length, since only words
    // of five or more letters go into the pairs.
    static const QRegularExpression end(QStringLiteral("(?<=[.!?;])[ \\t\\r\\f\\v]+"));
    QSet<unsigned long> out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (redBezIzrechenia(trimmed))
            continue;
        for (const QString &sentence : trimmed.split(end, Qt::SkipEmptyParts))
            addSentencePairs(sentence, out);
    }
    return out;
}

QSet<unsigned long> dvoikiNaVariant(const OrderStore *store, const QString &orderId, long long n)
{
    QSet<unsigned long> out;
    if (!store || !store->hasOrder(orderId))
        return out;
    const QDir dir(stariDir(store, orderId));
    // The hyphen in the second pattern keeps variants apart: for 3, "baza-3-x.md" matches but
    // "baza-31.md" does not.
    const QStringList names = dir.entryList(
        {QStringLiteral("baza-%1.md").arg(n), QStringLiteral("baza-%1-*.md").arg(n)}, QDir::Files,
        QDir::Name);
    for (const QString &name : names)
        out.unite(dvoikiNa(readCopyFile(dir.filePath(name))));
    return out;
}

// The share of `a` found in `b`, so swapping the arguments changes the result: 5 of 8 gives 62. An
// empty `a` counts as fully covered.
int pokritie(const QSet<unsigned long> &a, const QSet<unsigned long> &b)
{
    if (a.isEmpty())
        return 100;
    int found = 0;
    for (const unsigned long v : a)
        found += b.contains(v);
    return int(qint64(found) * 100 / a.size());
}

QString rabotenSpisak(const QString &, const QList<QPair<int, int>> &, int)
{
    return QString();
}

bool genericForeignName(const QString &word)
{
    static const QRegularExpression edges(QStringLiteral("^[\\s,.;:–\\-„“\"'()]+|[\\s,.;:–\\-„“\"'()]+$"));
    QString s = word.trimmed();
    s.remove(edges);
    // Names with fewer than four letters are taken as generic without a lookup, "ЕТ 5" among them.
    if (s.isEmpty() || letterCount(s) < 4)
        return true;
    QString lowered = s.toLower();
    if (genericWords().contains(lowered))
        return true;
    // A second try without dots finds spellings such as "Е.О.О.Д" under "еоод"; the first try
    // keeps them for entries written with a dot.
    lowered.remove(QLatin1Char('.'));
    return genericWords().contains(lowered);
}

} // namespace tp
