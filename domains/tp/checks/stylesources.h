#pragma once
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

class OrderStore;

// What a chapter still carries word for word of its sources: the sentences
// of the order's copies of library variants and base chapters, the style
// blocks of a chapter measured against them, and the word-pair fingerprint
// by which a text's coverage of a variant is measured.
namespace tp {

// One part of a chapter between two headings, measured against the sources.
struct StilBlok
{
    QString nomer;    // heading number without trailing dots; empty before the first heading
    QString zaglavie; // heading title
    int otRed = 0;    // first body line (1-based)
    int doRed = 0;    // last body line
    int znaci = 0;    // characters of the counted sentences
    int doslovni = 0; // of them, characters found in the sources
    bool stilBelezhka = false; // holds a "<!-- стил:" comment
};

// True when the trimmed line holds no prose (empty, heading, table row,
// picture, include, box fence, table caption, rule).
bool redBezIzrechenia(const QString &trimmed);
// The normalised sentences of one line, each of 40 characters or more.
QList<QString> izrecheniaNaRed(const QString &line);
// The sentence hashes of a text.
QSet<unsigned long> izrecheniaNa(const QString &text);
// The sentence hashes of every copy in документи/тп/stari and every base chapter.
QSet<unsigned long> iztochnikIzrechenia(const OrderStore *store, const QString &orderId);

QList<StilBlok> stilBlokove(const QString &text, int chapterNumber,
                            const QSet<unsigned long> &sources);
QList<StilBlok> zaStil(const QList<StilBlok> &blocks, int leastShare, int leastChars);
QString zaStilRed(const StilBlok &block);

// The hashes of the pairs of word stems within each sentence of the text.
QSet<unsigned long> dvoikiNa(const QString &text);
// The same of the order's copies of variant N ("baza-N.md", "baza-N-*.md").
QSet<unsigned long> dvoikiNaVariant(const OrderStore *store, const QString &orderId, long long n);
// The word pairs of variant N's text in the library.
QSet<unsigned long> dvoikiNaBazata(long long n);
// The share in per cent of a found in b; 100 for an empty a.
int pokritie(const QSet<unsigned long> &a, const QSet<unsigned long> &b);

// A long line cut down to the part around `position` (its first marker or
// designation when negative), at most about `width` characters.
QString redZaSpisak(const QString &line, int position, int width);
// True when the 1-based line lies in one of the regions (first and last
// line, both included); every line does when there are none.
bool lineInRegions(int line, const QList<QPair<int, int>> &regions);
// The working list of lines still to resolve; empty when nothing is left.
QString rabotenSpisak(const QString &text, const QList<QPair<int, int>> &regions, int limit);

// True for a generic term (legal form, authority, trade abbreviation, word
// of an address or network) rather than a proper name of another object.
bool genericForeignName(const QString &word);

} // namespace tp
