#include "domains/an/technology.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace an {

namespace {

// At most this many materials lead, and they lead until this share of the
// material value is covered.
constexpr qsizetype kMaxLeading = 4;
constexpr double kLeadingShare = 0.8;

// The tables below are built once, on first use, and only read afterwards,
// so that the key functions may run on any thread.
const QRegularExpression &techWordPattern()
{
    static const QRegularExpression re = [] {
        QRegularExpression r(QStringLiteral("[\\p{L}]{4,}"));
        r.optimize();
        return r;
    }();
    return re;
}

// Generic words of resource names that never serve as a key, and the
// machine operator, who stands beside every machine.
const QSet<QString> &techSkippedWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char *w :
             {"доставка", "монтаж", "полагане", "направа", "машина", "машини", "ръчна", "ръчен",
              "електрическа", "електрически", "малка", "малък", "голяма", "голям", "лека", "тежък",
              "тежка", "товарен", "товарна", "моторна", "моторен", "мобилен", "мобилна", "самоходен",
              "самоходна", "вибрационен", "вибрационна", "гъсеничен", "колесен", "пътен", "пътна",
              "строителен", "строителна", "друг", "други", "машинист", "машиниста"})
            s.insert(QString::fromUtf8(w));
        return s;
    }();
    return words;
}

QString techNormalised(const QString &text)
{
    return text.toLower().replace(QChar(0x0451), QChar(0x0435)).simplified(); // ё → е
}

// A word of six letters or more loses its last two; one of five is cut to
// four unless it is kept whole.
QString techStem(const QString &word, bool keepFive)
{
    if (word.size() >= 6)
        return word.left(word.size() - 2);
    if (word.size() == 5 && !keepFive)
        return word.left(4);
    return word;
}

} // namespace

Technology technology(const BookIndex &index, const Analysis &analysis)
{
    Technology t;
    t.code = analysis.code;
    std::vector<std::pair<double, QString>> materials;
    double total = 0;
    for (const Line &line : analysis.lines) {
        if (line.kind == Kind::Labour && !t.workers.contains(line.resource)) {
            t.workers << line.resource;
        } else if (line.kind == Kind::Machinery && !t.machinery.contains(line.resource)) {
            t.machinery << line.resource;
        } else if (line.kind == Kind::Materials) {
            const double value = line.norm * line.coefficient * index.priceOf(Kind::Materials, line.resource);
            materials.emplace_back(value, line.resource);
            total += value;
        }
    }
    std::stable_sort(materials.begin(), materials.end(),
                     [](const auto &x, const auto &y) { return x.first > y.first; });
    double running = 0;
    for (const auto &[value, name] : materials) {
        if (!t.materials.contains(name))
            t.materials << name;
        const bool below = total <= 0 || running < kLeadingShare * total;
        if (t.leading.size() < kMaxLeading && below && !t.leading.contains(name))
            t.leading << name;
        running += value;
    }
    return t;
}

Technology technology(const Book &book, const Analysis &analysis)
{
    return technology(BookIndex(book), analysis);
}

QString techKey(const QString &phrase)
{
    const QString text = techNormalised(phrase);
    QString first;
    QRegularExpressionMatchIterator it = techWordPattern().globalMatch(text);
    while (it.hasNext()) {
        const QString word = it.next().captured(0);
        if (first.isEmpty())
            first = word;
        if (!techSkippedWords().contains(word))
            return techStem(word, false);
    }
    return techStem(first, true);
}

bool mentions(const QString &text, const QString &phrase)
{
    const QString key = techKey(phrase);
    return key.isEmpty() || techNormalised(text).contains(key);
}

} // namespace an
