/*
 * Tests the search for misspelt words, which compares a text with word counts from a corpus of
 * markdown files. A word is suspicious when the corpus hardly knows it but knows a very frequent
 * word one letter away. The tests write small corpora into temporary folders, so the counts are
 * exact and the limits can be tested on both sides. The corpus is cached per folder list, so a
 * test that changes a file must expect the old counts for the same list.
 */
#include "domains/tp/checks/spelling.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Pairs = QList<QPair<QString, QString>>;
using Counts = QHash<QString, int>;

// Writes a word as often as its count says, so the reader has to count it itself. The function
// returns void because QVERIFY leaves it with a plain return.
void writeCorpusFile(const QString &path, const QHash<QString, int> &counts)
{
    QString text = QStringLiteral("# Корпус\n");
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        text += (it.key() + QLatin1Char(' ')).repeated(it.value()) + QLatin1Char('\n');
    // The file is flushed and closed when this object goes out of scope, before the caller lets
    // the corpus be read.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QString joined(const Pairs &pairs)
{
    QStringList out;
    for (const auto &p : pairs)
        out << p.first + QStringLiteral(" → ") + p.second;
    return out.join(QStringLiteral("; "));
}

} // namespace

Q_DECLARE_METATYPE(Counts)

class TestPravopis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void suspicious_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Counts>("corpus");
        QTest::addColumn<QString>("expected");
        // For a word the corpus does not contain, the neighbour needs 200 occurrences; 199 are too
        // few.
        QTest::newRow("neighbour 199") << "ботонен" << Counts{{"бетонен", 199}} << "";
        QTest::newRow("neighbour 200") << "Ботонен." << Counts{{"бетонен", 200}} << "ботонен → бетонен";
        // Forty occurrences make the word itself accepted, however frequent its neighbour is.
        QTest::newRow("counted 40 is correct") << "ботонен" << Counts{{"ботонен", 40}, {"бетонен", 5000}} << "";
        // A word seen 5 times is not yet accepted, but raises the demand on its neighbour from 200
        // to 300.
        QTest::newRow("counted 5 needs 300") << "ботонен" << Counts{{"ботонен", 5}, {"бетонен", 299}} << "";
        QTest::newRow("counted 5 with 300") << "ботонен" << Counts{{"ботонен", 5}, {"бетонен", 300}}
                                            << "ботонен → бетонен";
        // An added „а“ is a normal ending in Bulgarian, so the word is a form of „покрив“; an
        // added „к“ in the next row is not.
        QTest::newRow("final а is a form") << "покрива" << Counts{{"покрив", 500}} << "";
        QTest::newRow("final к is a slip") << "покривк" << Counts{{"покрив", 500}} << "покривк → покрив";
        // A changed vowel near the end may be inflection, while the same kind of change in the
        // second letter, „ботонен“, is reported.
        QTest::newRow("vowel at the end is a form") << "бетонан" << Counts{{"бетонен", 500}} << "";
        // Both corpus words differ from the text by one letter, so frequency decides: 900 beats
        // 500.
        QTest::newRow("the most frequent neighbour")
            << "ботонен" << Counts{{"бетонен", 500}, {"богонен", 900}} << "ботонен → богонен";
        QTest::newRow("comment") << "<!-- x\nботонен -->" << Counts{{"бетонен", 500}} << "";
        QTest::newRow("five letters") << "ботон" << Counts{{"бетон", 500}} << "";
        QTest::newRow("empty corpus") << "ботонен" << Counts{} << "";
    }
    void suspicious()
    {
        QFETCH(QString, text);
        QFETCH(Counts, corpus);
        QFETCH(QString, expected);
        // A new folder for each row also means a new cache entry, so counts from an earlier row
        // cannot leak in.
        QTemporaryDir dir;
        if (!corpus.isEmpty())
            writeCorpusFile(dir.filePath(QStringLiteral("a.md")), corpus);
        QCOMPARE(joined(tp::podozritelniDumi(text, {dir.path()}, 80)), expected);
    }

    void limitAndRepeats()
    {
        QTemporaryDir dir;
        // The upper-case extension checks that .MD files are read too.
        writeCorpusFile(dir.filePath(QStringLiteral("a.MD")), {{"бетонен", 500}, {"покрив", 500}});
        const QString text = QStringLiteral("ботонен покривк ботонен бютонен");
        // The repeated word is listed once, and the order is that of first appearance in the text.
        QCOMPARE(joined(tp::podozritelniDumi(text, {dir.path()}, 80)),
                 QStringLiteral("ботонен → бетонен; покривк → покрив; бютонен → бетонен"));
        QCOMPARE(tp::podozritelniDumi(text, {dir.path()}, 2).size(), 2);
        // A limit of 0 means no results, not an unlimited number.
        QVERIFY(tp::podozritelniDumi(text, {dir.path()}, 0).isEmpty());
    }

    void corpusIsReadOncePerFolderList()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString file = dir.filePath(QStringLiteral("a.md"));
        writeCorpusFile(file, {{"бетонен", 199}});
        // The 1000 occurrences in the subfolder must stay out of the count, because folders are
        // not searched recursively.
        writeCorpusFile(dir.filePath(QStringLiteral("sub/b.md")), {{"бетонен", 1000}});
        // The same folder twice in the list is read once.
        const QStringList folders{dir.path(), dir.path() + QStringLiteral("/.")};
        tp::setPravopisKorpus(folders);
        QCOMPARE(tp::pravopisKorpus(folders).value(QStringLiteral("бетонен")), 199);
        // The file now passes the limit of 200, but the same folder list still gives the cached
        // 199, so nothing is reported. A list written differently, as in the last line, is read
        // afresh and sees 1000.
        writeCorpusFile(file, {{"бетонен", 1000}});
        QVERIFY(tp::podozritelniDumi(QStringLiteral("ботонен"), folders, 80).isEmpty());
        QCOMPARE(tp::pravopisKorpus({dir.path()}).value(QStringLiteral("бетонен")), 1000);
    }
};

ZMO_TEST(TestPravopis)
#include "tst_spelling.moc"
