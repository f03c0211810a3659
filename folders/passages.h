#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The query language of the content search and the file excerpts, and the
// finding of places in a document's text: terms are folded word stems or
// phrases that match where a word begins; passages are cut around the places
// where the most different terms stand close together, and labelled with
// their page, sheet and part. Texts are the parts of folders::textParts;
// positions are UTF-16 code units within one part.
namespace delo {

// At most this many terms are taken from a query.
inline constexpr int kMaxTerms = 12;
// At most this many hits of one document are kept for passages.
inline constexpr int kMaxStoredHits = 400;

// One part folded for matching, with the raw index of every folded unit.
struct FoldedPart
{
    QString text;
    QList<int> map;
};

// One counted occurrence of a term.
struct Hit
{
    int term = 0;
    int part = 0;
    int pos = 0; // in the folded part
    int length = 0;
};

// A page or sheet mark in a raw part.
struct PartMark
{
    int part = 0;
    int pos = 0; // in the raw part
    QString label;
};

// A passage candidate around one hit, in folded positions of its part.
struct Window
{
    int hit = 0;
    int start = 0;
    int end = 0;
    int terms = 0;
};

// A chosen passage as one line.
struct Excerpt
{
    int part = 0;
    int pos = 0; // raw position of the hit that started it
    QString text;
};

// The folded terms of a query: quoted phrases („…“ or "…") and single words,
// at least two units long, without duplicates, at most kMaxTerms.
QStringList queryTerms(const QString &query);

QList<FoldedPart> foldParts(const QStringList &parts);

// The occurrences of the terms that begin a word, sorted by part and
// position; *counts gets the exact count of each term, while at most
// kMaxStoredHits hits are returned.
QList<Hit> findHits(const QList<FoldedPart> &parts, const QStringList &terms, QList<int> *counts);

// The page marks ("--- стр. N ---") and sheet headers of the parts.
QList<PartMark> partMarks(const QStringList &parts);

// At most `most` passages reaching `before` units before and `after` units
// past their hit, those taking in the most different terms first, returned
// in reading order.
QList<Excerpt> pickExcerpts(const QStringList &parts, const QList<FoldedPart> &folded,
                            const QList<Hit> &hits, int before, int after, int most);

// "стр. 12", "лист „КСС“", "стр. 3, част 2", "част 4" or empty.
QString placeLabel(const QList<PartMark> &marks, int part, int pos, int partCount);

} // namespace delo
