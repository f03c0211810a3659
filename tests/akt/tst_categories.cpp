// Construction categories read from free text, and the mandatory forms of
// each category.
#include "support/testmain.h"

#include "domains/akt/categories.h"

// Two tables of rows pin down the rules; 0 stands for no category recognised.
class TestCategories : public QObject
{
    Q_OBJECT

private slots:
    void parseCategory_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("category");
        QTest::newRow("word") << "пета" << 5;
        QTest::newRow("word in a sentence") << "строеж от втора категория" << 2;
        QTest::newRow("capitalised word") << "Трета категория" << 3;
        // Number words match only as whole words, so the form with an article gives 0.
        QTest::newRow("word with an article") << "четвъртата" << 0;
        QTest::newRow("roman") << "Категория IV" << 4;
        QTest::newRow("roman after a colon") << "категория: III" << 3;
        QTest::newRow("roman v") << "V" << 5;
        QTest::newRow("roman vi") << "vi" << 6;
        // A Cyrillic letter may touch the digit, but a Latin one, as in 3a below, rules it out.
        QTest::newRow("digit beside a Cyrillic letter") << "категория3" << 3;
        QTest::newRow("digit with a suffix") << "3-та" << 3;
        QTest::newRow("digit beside a Latin letter") << "3a" << 0;
        // A lone digit wins over a roman numeral wherever it stands. In the next row 5 beats II
        // although it counts storeys.
        QTest::newRow("digit before roman") << "II и 4" << 4;
        QTest::newRow("digit before word") << "Категория II, 5 етажа" << 5;
        // Digits inside a longer number do not count, and a lone digit must lie between 1 and 6,
        // so 7 gives 0 as well.
        QTest::newRow("year") << "2026" << 0;
        QTest::newRow("two digits") << "13" << 0;
        QTest::newRow("seven") << "7" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void parseCategory()
    {
        QFETCH(QString, text);
        QFETCH(int, category);
        QCOMPARE(akt::parseCategory(text), category);
    }

    void mandatoryForms_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QStringList>("forms");
        // Categories 1 to 3 share this list, and 4 and 5 the shorter one. QCOMPARE checks the
        // order too, and "2/2а" is a single entry.
        const QStringList high = {"2/2а", "3", "4", "5", "6", "7", "10", "11", "12", "14", "15", "16", "17"};
        const QStringList middle = {"2/2а", "3", "4", "7", "12", "14", "15"};
        QTest::newRow("1") << 1 << high;
        QTest::newRow("3") << 3 << high;
        QTest::newRow("4") << 4 << middle;
        QTest::newRow("5") << 5 << middle;
        QTest::newRow("6") << 6 << QStringList{"2 (само раздел II)"};
        // The 0 that parseCategory returns for unreadable text gives an empty list, as do numbers
        // outside 1 to 6.
        QTest::newRow("0") << 0 << QStringList();
        QTest::newRow("7") << 7 << QStringList();
        QTest::newRow("-1") << -1 << QStringList();
    }
    void mandatoryForms()
    {
        QFETCH(int, category);
        QFETCH(QStringList, forms);
        QCOMPARE(akt::mandatoryForms(category), forms);
    }
};

ZMO_TEST(TestCategories)
#include "tst_categories.moc"
