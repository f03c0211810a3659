/*
 * Reduces texts to sets of short word roots and measures how much of one text another covers.
 * koreni does the work on the text: case folding, writing out abbreviations, splitting into words,
 * dropping fillers and cutting. korenMnozhestvo turns its result into a set, and pokritoOtKoreni
 * and naiBlizak compare such sets by share, falling back on a plain substring search when the
 * sought text has no roots.
 */
#include "domains/tp/checks/document/roots.h"

#include "domains/tp/checks/document/text.h"

#include <QHash>

namespace tp::p5 {

namespace {

// Five letters take the ending off many inflected words: "изкопни" and "изкопите" both become
// "изкоп".
constexpr int kDalzhinaNaKoren = 5;
constexpr double kNaiBlizakPrag = 0.8;

const QHash<QString, QString> &sakrashtenia()
{
    // The keys have to agree with the alternation in koreni and stay lower case: an abbreviation
    // matched there but absent here would be replaced by nothing.
    static const QHash<QString, QString> table {
        { QStringLiteral("смр"), QStringLiteral("строително монтажните работи") },
        { QStringLiteral("збут"), QStringLiteral("здравословни безопасни условия труда") },
        { QStringLiteral("пб"), QStringLiteral("пожарна безопасност") },
        { QStringLiteral("лкг"), QStringLiteral("линеен календарен график") },
        { QStringLiteral("кс"), QStringLiteral("количествена сметка") },
        { QStringLiteral("ксс"), QStringLiteral("количествено стойностна сметка") },
        { QStringLiteral("вод"), QStringLiteral("временна организация движението") },
    };
    return table;
}

// Filler words of construction texts: they give no root.
const QSet<QString> &stopDumiNaKoreni()
{
    static const QSet<QString> words { QStringLiteral("доставка"), QStringLiteral("доставки"),
        QStringLiteral("монтаж"), QStringLiteral("монтажа"), QStringLiteral("включително"),
        QStringLiteral("вкл"), QStringLiteral("съществуващ"), QStringLiteral("съществуваща"),
        QStringLiteral("съществуващи"), QStringLiteral("съществуващите"),
        QStringLiteral("съществуващата"), QStringLiteral("изпълнение"), QStringLiteral("направа"),
        QStringLiteral("всички"), QStringLiteral("други"), QStringLiteral("работи"),
        QStringLiteral("аксесоари"), QStringLiteral("крепежни"), QStringLiteral("елементи"),
        QStringLiteral("материали"), QStringLiteral("съгласно"), QStringLiteral("проект"),
        QStringLiteral("проекта"), QStringLiteral("детайл"), QStringLiteral("детайли"),
        QStringLiteral("количество"), QStringLiteral("обект"), QStringLiteral("обекта"),
        QStringLiteral("позиция"), QStringLiteral("място"), QStringLiteral("вид"),
        QStringLiteral("тип"), QStringLiteral("нова"), QStringLiteral("нови"),
        QStringLiteral("новата"), QStringLiteral("новите"), QStringLiteral("стара"),
        QStringLiteral("стари"), QStringLiteral("старата"), QStringLiteral("старите"),
        QStringLiteral("част"), QStringLiteral("мярка"), QStringLiteral("подмяна") };
    return words;
}

} // namespace

qsizetype obshtiKoreni(const QSet<QString> &a, const QSet<QString> &b)
{
    const QSet<QString> &small = a.size() <= b.size() ? a : b;
    const QSet<QString> &large = a.size() <= b.size() ? b : a;
    qsizetype n = 0;
    for (const QString &r : small) {
        if (large.contains(r))
            ++n;
    }
    return n;
}

QStringList koreni(const QString &tekst, int n)
{
    const QString folded = tekst.toCaseFolded();
    QString napisano;
    napisano.reserve(folded.size());
    qsizetype ot = 0;
    // The lookarounds keep an abbreviation from matching inside a word, so the start of
    // "водопровод" isn't taken for "вод".
    const QRegularExpression sakr
        = izraz(QStringLiteral("(?<![а-яa-z])(смр|збут|пб|лкг|ксс|кс|вод)(?![а-яa-z])"));
    for (const QRegularExpressionMatch &m : vsichkiSavpadenia(sakr, folded)) {
        napisano += QStringView(folded).mid(ot, m.capturedStart() - ot);
        napisano += sakrashtenia().value(m.captured(1));
        ot = m.capturedEnd();
    }
    // Copies what follows the last abbreviation, or the whole text when there was none.
    napisano += QStringView(folded).mid(ot);

    QStringList out;
    for (const QRegularExpressionMatch &m :
        vsichkiSavpadenia(izraz(QStringLiteral("[а-яa-z]{4,}")), napisano)) {
        const QString duma = m.captured(0);
        // The whole word is compared before it is cut, so "монтаж" is dropped while "монтажните"
        // from the written-out "смр" still gives "монта".
        if (!stopDumiNaKoreni().contains(duma))
            out.append(duma.left(n));
    }
    return out;
}

QSet<QString> korenMnozhestvo(const QString &tekst)
{
    const QStringList list = koreni(tekst, kDalzhinaNaKoren);
    return QSet<QString>(list.cbegin(), list.cend());
}

// The share counts the roots of a alone: extra words in b cost nothing, and swapping the arguments
// can change the answer. The early return also keeps the division away from zero.
bool pokritoOtKoreni(const QString &a, const QString &b, double prag)
{
    const QSet<QString> ka = korenMnozhestvo(a);
    if (ka.isEmpty())
        return b.toCaseFolded().contains(a.toCaseFolded());
    return double(obshtiKoreni(ka, korenMnozhestvo(b))) / double(ka.size()) >= prag;
}

int naiBlizak(const QString &a, const QList<Kandidat> &kandidati)
{
    const QSet<QString> ka = korenMnozhestvo(a);
    const QString folded = a.toCaseFolded();
    int best = -1;
    bool ima = false;
    double bestC = 0;
    double bestD = 0;
    for (const Kandidat &kandidat : kandidati) {
        // For a text without roots both measures stay 1, so the first candidate containing it
        // wins.
        double c = 1;
        double d = 1;
        if (!ka.isEmpty()) {
            const QSet<QString> kc = korenMnozhestvo(kandidat.ime);
            const double shared = double(obshtiKoreni(ka, kc));
            c = shared / double(ka.size());
            if (c < kNaiBlizakPrag)
                continue;
            d = shared / double(std::max<qsizetype>(kc.size(), 1));
        } else if (!kandidat.ime.toCaseFolded().contains(folded)) {
            continue;
        }
        // c is how much of a is covered, d how much of the candidate that takes up. With five
        // roots all covered, a candidate of five roots (d = 1) beats one of ten (d = 0.5); the
        // strict comparison leaves ties with the earlier one.
        if (!ima || c > bestC || (c == bestC && d > bestD)) {
            ima = true;
            best = kandidat.kluch;
            bestC = c;
            bestD = d;
        }
    }
    return best;
}

} // namespace tp::p5
