/*
 * Holds the list of mandatory forms for each category and finds a category in free text. The two
 * meet in the cross-check, which parses the category first and then asks for its forms.
 */
#include "domains/akt/categories.h"

#include <QList>
#include <QRegularExpression>

namespace akt {

namespace {

struct CategoryWord
{
    QString word;
    int category;
    QRegularExpression pattern;
};

// The words in the order they are tried: the Cyrillic ordinals first, then
// the Roman numerals, longer before the ones they contain.
const QList<CategoryWord> &categoryWords()
{
    // Built on the first call and shared afterwards, so the patterns are compiled once.
    static const QList<CategoryWord> words = [] {
        const std::pair<const char16_t *, int> table[] = {
            {u"шеста", 6}, {u"пета", 5}, {u"четвърта", 4}, {u"трета", 3}, {u"втора", 2}, {u"първа", 1},
            {u"vi", 6},    {u"iv", 4},   {u"v", 5},        {u"iii", 3},   {u"ii", 2},    {u"i", 1},
        };
        QList<CategoryWord> out;
        for (const auto &[word, category] : table) {
            const QString w = QString::fromUtf16(word);
            // The neighbours are spelled out as letter classes because \b does not see Cyrillic
            // letters as word characters by default. They hold small letters only, so the text
            // must be lowercased first.
            QRegularExpression re(QStringLiteral("(^|[^a-zа-я])%1([^a-zа-я]|$)").arg(w));
            re.optimize();
            out.append({w, category, re});
        }
        return out;
    }();
    return words;
}

} // namespace

// The entries are both shown to the user and taken apart by checkActs, which drops what follows
// the first space and splits the rest at "/". A note must therefore keep its space before the
// bracket.
QStringList mandatoryForms(int category)
{
    switch (category) {
    case 1:
    case 2:
    case 3:
        return {QStringLiteral("2/2а"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("11"),
                QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("16"),
                QStringLiteral("17")};
    case 4:
    case 5:
        return {QStringLiteral("2/2а"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("7"),
                QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("15")};
    case 6:
        return {QStringLiteral("2 (само раздел II)")};
    default:
        return {};
    }
}

int parseCategory(const QString &text)
{
    // The digit must stand alone: "15" and "7" do not match, while "3 или 5" gives 3, the first
    // one found.
    static const QRegularExpression digit(QStringLiteral("\\b([1-6])\\b"));
    const QString t = text.toLower().simplified();
    const auto m = digit.match(t);
    if (m.hasMatch())
        return m.captured(1).toInt();
    // The table's order decides, not the place in the text: "първа или трета" gives 3, since
    // "трета" is tried earlier.
    for (const CategoryWord &w : categoryWords())
        if (w.pattern.match(t).hasMatch())
            return w.category;
    return 0;
}

} // namespace akt
