// Act ids, file names and titles, form ids as people write them, and dates.
#include "akt/akttest.h"
#include "support/testmain.h"

#include "domains/akt/forms.h"
#include "domains/akt/identity.h"

// Checks how an act's identity passes between its written forms: a form id as people type it, the
// document id built from form and number, the file name and the title. The letter in 2а is the
// thread through these tests: form and document ids hold it in Cyrillic, file names in Latin. The
// stub catalogue has to be in place first, because the titles are made from forms that findForm()
// returns. Dates are tested separately by range.
class TestIdentity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(akttest::useStubCatalogue()); }

    void normalizeFormId_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        // Four steps meet here: the word is dropped whatever its case, the leading zero goes, the
        // blank before the letter goes, and the Latin capital A becomes a small Cyrillic а,
        // leaving "2а".
        QTest::newRow("annex, zero, Latin capital") << "ПРИЛОЖЕНИЕ 02 A" << "2а";
        QTest::newRow("form word") << "Образец № 2а" << "2а";
        QTest::newRow("short word") << "обр. 2а" << "2а";
        QTest::newRow("trailing spaces") << "2а  " << "2а";
        QTest::newRow("short word, no space") << "ОБР.17" << "17";
        QTest::newRow("annex number") << "Приложение № 5" << "5";
        QTest::newRow("zeros") << "0012" << "12";
        // Well formed, but no form has this id. Such input gives an empty string, as unreadable
        // text does.
        QTest::newRow("no such form 3а") << "3а" << "";
        QTest::newRow("no such form 18") << "18" << "";
        QTest::newRow("full stop") << "5." << "";
        QTest::newRow("only zeros") << "000" << "";
        QTest::newRow("roman") << "XII" << "";
    }
    void normalizeFormId()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QCOMPARE(akt::normalizeFormId(text), id);
    }

    void docIds()
    {
        // Numbers are padded to at least two digits, not cut to two: 3 gives "03" and 100 stays
        // "100".
        QCOMPARE(akt::actDocId(QStringLiteral("12"), 3), QStringLiteral("akt/12-03"));
        QCOMPARE(akt::actDocId(QStringLiteral("2а"), 1), QStringLiteral("akt/2а-01"));
        QCOMPARE(akt::actDocId(QStringLiteral("7"), 100), QStringLiteral("akt/7-100"));

        QString form;
        int number = -1;
        QVERIFY(akt::parseActDocId(QStringLiteral("akt/2а-007"), &form, &number));
        QCOMPARE(form, QStringLiteral("2а"));
        QCOMPARE(number, 7);
        // The digits exceed the range of int. The id still parses and the number comes back as 0,
        // replacing the 7 from before; a null form pointer is allowed.
        QVERIFY(akt::parseActDocId(QStringLiteral("akt/2-99999999999"), nullptr, &number));
        QCOMPARE(number, 0);
        form = QStringLiteral("unchanged");
        for (const QString &bad : {QStringLiteral("akt/2аа-01"), QStringLiteral("Akt/12-01"), QStringLiteral("akt/2a-01"),
                                   QStringLiteral("akt/-01"), QStringLiteral("akt/2а-"), QStringLiteral("akt/../2-01")}) {
            QVERIFY2(!akt::parseActDocId(bad, &form, &number), qPrintable(bad));
            // The form is written only on success. Among the refused ids is a Latin a, which
            // normalizeFormId() would convert but the document id does not admit.
            QCOMPARE(form, QStringLiteral("unchanged"));
        }
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("file");
        QTest::newRow("Cyrillic а, padded") << "akt/2а-7" << "актове/obr-2a-07.md";
        QTest::newRow("padded already") << "akt/2а-01" << "актове/obr-2a-01.md";
        QTest::newRow("two digits") << "akt/12-3" << "актове/obr-12-03.md";
        QTest::newRow("no act id") << "akt-danni" << "актове/akt-danni.md";
        // An id that is not an act's becomes the file name itself, with each slash turned into a
        // hyphen, so the dots no longer form path steps.
        QTest::newRow("slashes stay inside the folder") << "akt/../../x" << "актове/akt-..-..-x.md";
    }
    void fileNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, file);
        QCOMPARE(akt::actFileName(id), file);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("title");
        QTest::newRow("finding act") << "15" << 2 << "Констативен акт обр. 15 № 2";
        // The order book is titled without "обр." and its form id, unlike the other rows.
        QTest::newRow("order book") << "4" << 1 << "Заповедна книга № 1";
        QTest::newRow("protocol 2а") << "2а" << 2 << "Протокол обр. 2а № 2";
        QTest::newRow("act, not padded") << "12" << 3 << "Акт обр. 12 № 3";
    }
    void titles()
    {
        QFETCH(QString, form);
        QFETCH(int, number);
        QFETCH(QString, title);
        const akt::Form *f = akt::findForm(form);
        QVERIFY(f);
        QCOMPARE(akt::actTitle(*f, number), title);
    }

    void kindWord()
    {
        akt::Form form;
        // The match is by exact case: "Протокол" in small letters is not recognised and, like an
        // empty kind, falls back to "Акт".
        for (const QString &kind : {QStringLiteral("АКТ"), QString(), QStringLiteral("Протокол")}) {
            form.kind = kind;
            QCOMPARE(form.kindWord(), QStringLiteral("Акт"));
        }
    }

    void validDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one digit each") << "5.3.2025" << true;
        QTest::newRow("last year, spaces") << " 31.12.2100 " << true;
        QTest::newRow("first year") << "1.1.1990" << true;
        // Day and month are checked separately against 31 and 12, so a true result does not prove
        // that the date exists.
        QTest::newRow("month length not checked") << "31.02.2024" << true;
        QTest::newRow("two-digit year") << "05.03.25" << false;
        QTest::newRow("before 1990") << "1.1.1989" << false;
        QTest::newRow("after 2100") << "31.12.2101" << false;
        QTest::newRow("day 0") << "0.1.2000" << false;
        QTest::newRow("day 32") << "32.01.2024" << false;
        QTest::newRow("month 13") << "1.13.2000" << false;
        QTest::newRow("ISO") << "2025-03-05" << false;
        QTest::newRow("empty") << "" << false;
    }
    void validDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(akt::validDate(text), valid);
    }
};

ZMO_TEST(TestIdentity)
#include "tst_identity.moc"
