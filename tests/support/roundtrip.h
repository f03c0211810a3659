#pragma once
// Round trips of the documents' text forms: a text read and written once
// must read back to the same text (and so to the same values), however odd
// the text it came from. `mutations` makes odd texts from a good one with a
// fixed seed, so that a failure repeats.
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTest>

namespace roundtrip {

// Fragments that have broken text forms: placeholders, escapes, table
// separators, empty and blank values, numbers at the edge of what is written.
inline QStringList trickyFragments()
{
    return {QStringLiteral("%1"),        QStringLiteral("%2"),      QStringLiteral("%%"),
            QStringLiteral("'"),         QStringLiteral(""),        QStringLiteral(" "),
            QStringLiteral("|"),         QStringLiteral("\\"),      QStringLiteral(";"),
            QStringLiteral(":"),         QStringLiteral("="),       QStringLiteral("0"),
            QStringLiteral("-0"),        QStringLiteral("0,0004"),  QStringLiteral("0.0004"),
            QStringLiteral("1e308"),     QStringLiteral("-1"),      QStringLiteral("12,345678"),
            QStringLiteral("99999999999999999"), QStringLiteral("05.03.1112"), QStringLiteral("01.02.24"),
            QStringLiteral("„“"),        QStringLiteral("\t"),      QStringLiteral("№")};
}

// `count` variants of `text`: each replaces one to three pieces of it (a
// character run between separators, or a whole line's end) by a tricky
// fragment.
inline QStringList mutations(const QString &text, quint32 seed, int count)
{
    QRandomGenerator random(seed);
    const QStringList fragments = trickyFragments();
    QStringList out;
    for (int n = 0; n < count; ++n) {
        QString t = text;
        const int edits = 1 + int(random.bounded(3));
        for (int e = 0; e < edits && !t.isEmpty(); ++e) {
            const int at = int(random.bounded(quint32(t.size())));
            const int length = int(random.bounded(4));
            t.replace(at, std::min<int>(length, int(t.size()) - at), fragments.at(int(random.bounded(quint32(fragments.size())))));
        }
        out << t;
    }
    return out;
}

// Adds `count` rows "random N" of mutations of `text` to the current test's
// data table (its one column is the text).
inline void addRandomRows(const QString &text, int count)
{
    const QStringList variants = mutations(text, 233, count);
    for (int i = 0; i < variants.size(); ++i)
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(i))) << variants.at(i);
}

// render(parse(render(parse(text)))) == render(parse(text)), with the given
// reader and writer (each a callable on a text or a model).
template <class Parse, class Render>
bool stable(const QString &text, Parse parse, Render render, QString *first = nullptr, QString *second = nullptr)
{
    const QString once = render(parse(text));
    const QString twice = render(parse(once));
    if (first)
        *first = once;
    if (second)
        *second = twice;
    return once == twice;
}

} // namespace roundtrip

// Fails the test with both texts when one round trip is not stable.
#define ROUNDTRIP_VERIFY_STABLE(text, parse, render)                                                    \
    do {                                                                                                \
        QString once_, twice_;                                                                          \
        if (!roundtrip::stable((text), (parse), (render), &once_, &twice_))                             \
            QFAIL(qPrintable(QStringLiteral("unstable round trip of:\n%1\n--- once:\n%2\n--- twice:\n%3") \
                                 .arg((text), once_, twice_)));                                         \
    } while (0)
