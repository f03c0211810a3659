/*
 * Finds words that are probably misspelt by comparing them with word counts taken from the
 * Markdown files of given folders. The counts are built once per folder list and cached for the
 * life of the process. A text is then scanned word by word: a rare word is reported when a far
 * more frequent word lies one edit away and the difference is not just a usual variation of the
 * ending. Corpus and text are both lower-cased, so the counts can be looked up directly.
 */
#include "domains/tp/checks/spelling.h"

#include "domains/tp/chapters/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace tp {

namespace {

constexpr qint64 kMaxCorpusFile = 4 * 1024 * 1024; // larger files are no prose
constexpr int kMaxWordLetters = 30;                // longer runs are no words

const QString &replaceLetters()
{
    static const QString s = QStringLiteral("абвгдежзийклмнопрстуфхцчшщъьюя");
    return s;
}

// Covers а–я and А–Я only; a letter outside these ranges, such as ѝ, ends the run.
bool isCyrillicLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0430 && u <= 0x044F) || (u >= 0x0410 && u <= 0x042F);
}

// Calls `take` for every run of at least `minLetters` Cyrillic letters.
template<typename Take>
void forEachWord(const QString &text, int minLetters, Take take)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isCyrillicLetter(text.at(i))) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && isCyrillicLetter(text.at(i)))
            ++i;
        // A false result from the callback stops the whole scan. The view points into the text, so
        // a callback that keeps the word must copy it.
        if (i - start >= minLetters && !take(QStringView(text).mid(start, i - start)))
            return;
    }
}

void countFile(const QString &path, QHash<QString, int> *corpus)
{
    QFile file(path);
    if (file.size() > kMaxCorpusFile) {
        qCInfo(lcTp) << "spelling corpus: file passed over for its size" << path;
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll()).toLower();
    // The minimum of 4 is below the 6 used for checked words, so a candidate one letter shorter
    // can still be found.
    forEachWord(text, 4, [corpus](QStringView word) {
        ++(*corpus)[word.toString()];
        return true;
    });
}

QHash<QString, int> buildCorpus(const QStringList &folders)
{
    QHash<QString, int> corpus;
    QSet<QString> read;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            continue;
        const QStringList names = dir.entryList({QStringLiteral("*.md")},
                                                QDir::Files);
        for (const QString &name : names) {
            const QString path = root + QLatin1Char('/') + name;
            // Paths are built on the canonical folder, so a folder listed twice or reached through
            // a link is not counted twice.
            if (!read.contains(path)) {
                read.insert(path);
                countFile(path, &corpus);
            }
        }
    }
    return corpus;
}

bool isVowel(QChar c)
{
    return QStringView(u"аеиоъуюя").contains(c);
}

bool isEndingLetter(QChar c)
{
    return QStringView(u"аеиоъуюянтвмй").contains(c);
}

// Endings that vary between correct forms of one word are no misspelling:
// a vowel for a vowel in the last two letters, or an ending letter more or less.
bool endingAllowed(const QString &word, const QString &candidate)
{
    const qsizetype n = word.size();
    if (candidate.size() == n) {
        qsizetype diff = -1;
        for (qsizetype i = 0; i < n; ++i) {
            if (word.at(i) != candidate.at(i)) {
                // A second difference, as after a swap of neighbours, is no ending variation, so
                // the candidate stands.
                if (diff >= 0)
                    return true;
                diff = i;
            }
        }
        // For "работа" and "работи" the difference is at index 5 of 6 and both letters are vowels,
        // so the candidate is refused.
        return !(diff >= n - 2 && isVowel(word.at(diff)) && isVowel(candidate.at(diff)));
    }
    const QString &longer = candidate.size() > n ? candidate : word;
    const QString &shorter = candidate.size() > n ? word : candidate;
    if (longer.size() != shorter.size() + 1 || !longer.startsWith(shorter))
        return true;
    return !isEndingLetter(longer.back());
}

struct BestCandidate
{
    QString word;
    int count = 0;
};

void consider(const QString &word, const QString &candidate, int threshold,
              const QHash<QString, int> &corpus, BestCandidate *best)
{
    if (candidate == word)
        return;
    const int count = corpus.value(candidate, 0);
    // The ending test comes before the best is replaced, so a refused frequent form cannot hide a
    // usable rarer one. On equal counts the earlier candidate stays.
    if (count < threshold || count <= best->count || !endingAllowed(word, candidate))
        return;
    best->word = candidate;
    best->count = count;
}

// The most frequent word one edit away, in the order the edits are generated.
QString bestNeighbour(const QString &word, int threshold, const QHash<QString, int> &corpus)
{
    BestCandidate best;
    const qsizetype n = word.size();
    // The extra round at i == n only inserts, which covers a letter missing at the end. A word of
    // 6 letters makes 6 deletions, 5 swaps, 180 replacements and 210 insertions.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n)
            consider(word, QString(word).remove(i, 1), threshold, corpus, &best);
        if (i + 1 < n) {
            QString swapped = word;
            std::swap(swapped[i], swapped[i + 1]);
            consider(word, swapped, threshold, corpus, &best);
        }
        for (const QChar letter : replaceLetters()) {
            if (i < n) {
                QString replaced = word;
                replaced[i] = letter;
                consider(word, replaced, threshold, corpus, &best);
            }
            consider(word, QString(word).insert(i, letter), threshold, corpus, &best);
        }
    }
    return best.word;
}

} // namespace

QHash<QString, int> pravopisKorpus(const QStringList &folders)
{
    static QMutex mutex;
    static QHash<QString, QHash<QString, int>> cache;
    const QString key = folders.join(QLatin1Char('|'));
    // Held while the corpus is built, so simultaneous callers wait instead of reading the files
    // again. Entries are not refreshed: files changed later go unnoticed, and the same folders in
    // another order make a separate entry.
    const QMutexLocker lock(&mutex);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    return *cache.insert(key, buildCorpus(folders));
}

void setPravopisKorpus(const QStringList &folders)
{
    (void)pravopisKorpus(folders);
}

QList<QPair<QString, QString>> podozritelniDumi(const QString &text, const QStringList &folders,
                                                int limit)
{
    QList<QPair<QString, QString>> result;
    const QHash<QString, int> corpus = pravopisKorpus(folders);
    if (corpus.isEmpty())
        return result;
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QString lower = QString(text).remove(comment).toLower();
    QSet<QString> seen;
    forEachWord(lower, 6, [&](QStringView view) {
        if (result.size() >= limit)
            return false;
        const QString word = view.toString();
        if (word.size() > kMaxWordLetters || seen.contains(word))
            return true;
        seen.insert(word);
        const int count = corpus.value(word, 0);
        if (count >= 40)
            return true;
        // Counts 0 to 3 need a neighbour seen at least 200 times; from 4 on the factor decides, so
        // 4 needs 240 and 39 needs 2340.
        const int threshold = qMax(200, 60 * qMax(count, 1));
        const QString best = bestNeighbour(word, threshold, corpus);
        if (!best.isEmpty())
            result.append({word, best});
        return true;
    });
    return result;
}

} // namespace tp
