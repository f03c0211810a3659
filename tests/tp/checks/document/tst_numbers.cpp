/*
 * Checks how numbers written in a document's paragraphs are compared with the order's bill,
 * schedule and specification, and with texts from earlier objects. Most checks go through
 * `chisla`, which `run` calls on a set of paragraphs and an input, and the outcome is compared as
 * ready-made finding lines. The tests on the workbook and the schedule stop one step earlier and
 * look at the collected reference numbers themselves. Fixture files go into one temporary folder
 * that all the tests of the object share, so names have to differ wherever an earlier file would
 * disturb a later test.
 */
#include "checkrun.h"
#include "domains/tp/checks/document/numbers.h"
#include "domains/tp/checks/document/quantities.h"
#include "domains/tp/checks/document/text.h"
#include "support/testmain.h"
#include "support/xlsxpaket.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using p5test::abzac;
using p5test::line;
using p5test::run;
using tp::p5::Abzac;

namespace {

// With no matching source, 150 is reported by the number check, while 45 in a similar sentence is
// too small to be reported without an old text. Tests that need a number sure to be noticed use
// this sentence.
const QString kNastilka = QStringLiteral("Ще се положат 150 м2 настилка.");

// Adapts the number check to the single-argument form that `run` takes. The paragraphs come from
// the document body, and the old texts from the same input that the context points to.
void chisla(tp::p5::Kontekst &k)
{
    tp::p5::proveriChisla(k, tp::p5::abzaciNaTyaloto(k.docx), k.srok, k.vhod->stari);
}

// Missing parent folders are created first, because opening a file for writing does not create
// them. A failed write ends the whole test program, so no test goes on with a half-made fixture.
QString nPishi(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0)
        qFatal("fixture not written: %s", qPrintable(path));
    return path;
}

// Builds a schedule whose tasks all have the same unit, м2, so their quantities can be added up.
// Ids count from 1 in the order given, and that order matters for sums of neighbouring tasks.
QJsonObject ploshti(std::initializer_list<double> kvo)
{
    QJsonArray zadachi;
    int id = 0;
    for (const double x : kvo)
        zadachi.append(QJsonObject { { "id", ++id }, { "ime", "Настилка" }, { "mka", "м2" }, { "kvo", x } });
    return QJsonObject { { "zadachi", zadachi } };
}

// `povtor` goes straight after the closing quote, so a repeat count such as " (3 пъти)" needs its
// own leading space. The three values are filled in by one `arg` call, so a percent sign inside a
// quoted sentence is not taken for a placeholder.
QString izvan(const QString &chislo, const QString &otkas, const QString &povtor = {})
{
    return line(QStringLiteral("Число извън документите"), tp::p5::kVnimanie,
        QStringLiteral("„%1“%2 го няма в КСС/графика/ТС/договора – откъде е?: %3").arg(chislo, povtor, otkas));
}

} // namespace

class TestP5Chisla : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The text holds no digits on purpose: it gives the check a specification to compare with, yet
    // adds no number that could explain one in the document.
    QString spec() { return nPishi(m_dir.filePath(QStringLiteral("ts.txt")), "Техническа спецификация на обекта."); }
    QString stari(const QByteArray &text)
    {
        // The counter gives each call a new folder. Without it a row would find the g01.md of an
        // earlier row and take its numbers for its own old text.
        const QString folder = m_dir.filePath(QStringLiteral("stari-%1").arg(++m_stari));
        nPishi(folder + QStringLiteral("/g01.md"), text);
        return folder;
    }
    int m_stari = 0;

private Q_SLOTS:
    void numberText_data()
    {
        QTest::addColumn<double>("v");
        QTest::addColumn<QString>("text");
        // A whole number of four digits stays ungrouped here, while 1250.5 in the next row gets a
        // blank between the thousands and a decimal comma.
        QTest::newRow("whole") << 1500.0 << QStringLiteral("1500");
        QTest::newRow("grouped") << 1250.5 << QStringLiteral("1 250,5");
        QTest::newRow("two decimals") << 12.25 << QStringLiteral("12,25");
        QTest::newRow("below one") << 0.05 << QStringLiteral("0,05");
        QTest::newRow("negative") << -1234567.5 << QStringLiteral("-1 234 567,5");
    }

    void numberText()
    {
        QFETCH(double, v);
        QFETCH(QString, text);
        QCOMPARE(tp::p5::tekstNaChislo(v), text);
    }

    void findings_data()
    {
        QTest::addColumn<QList<Abzac>>("abzaci");
        QTest::addColumn<bool>("ts");
        QTest::addColumn<QJsonObject>("grafik");
        QTest::addColumn<QByteArray>("staro");
        QTest::addColumn<QStringList>("findings");
        // Neither task has 2500, but 1000 + 1500 gives it, so the sum over the schedule counts as
        // known. The blank inside "2 500" must be read as grouping, not as two numbers.
        QTest::newRow("the total of known quantities")
            << QList<Abzac> { abzac(QStringLiteral("Ще положим 2 500 м2 настилка")) } << false
            << ploshti({ 1000, 1500 }) << QByteArray() << QStringList {};
        // Neighbouring tasks may be added as well: 50 is 20 + 30 and 60 is 10 + 20 + 30.
        QTest::newRow("a run of known quantities")
            << QList<Abzac> { abzac(QStringLiteral("Ще положим 50 м2 и 60 м2")) } << false << ploshti({ 10, 20, 30 })
            << QByteArray() << QStringList {};
        QTest::newRow("from nowhere") << QList<Abzac> { abzac(kNastilka) } << true << QJsonObject() << QByteArray()
                                      << QStringList { izvan(QStringLiteral("150 м2"), kNastilka) };
        // Pairs with the next row: the same 45 м2 passes in silence here and becomes an error once
        // an old text contains it.
        QTest::newRow("small whole number") << QList<Abzac> { abzac(QStringLiteral("Ще се положат 45 м2 настилка.")) }
                                            << true << QJsonObject() << QByteArray() << QStringList {};
        // The old text is quoted on one line, with its line breaks turned into blanks and the ⟦…⟧
        // note removed. The note stands right before the number, so the match also shows that
        // removing it leaves "45 м2" intact.
        QTest::newRow("from the old object")
            << QList<Abzac> { abzac(QStringLiteral("Ще се положат 45 м2 настилка.")) } << true << QJsonObject()
            << QByteArray("# Стар обект\n\nПоложени ⟦бележка⟧45 м2 плочки.\n")
            << QStringList { line(QStringLiteral("Число от стария обект"), tp::p5::kGreshka,
                   QStringLiteral("„45 м2“ го няма в КСС/графика/ТС/договора на ТАЗИ поръчка, а го има в стария "
                                  "текст („# Стар обект Положени 45 м2 плочки.“) – сверете и пренапишете: Ще се "
                                  "положат 45 м2 настилка.")) };
        // Equal findings are merged even when another paragraph stands between them and their
        // places differ. The count then goes into the message.
        QTest::newRow("three times, merged")
            << QList<Abzac> { abzac(kNastilka), abzac(QStringLiteral("Нищо.")), abzac(kNastilka, QStringLiteral("второ")),
                   abzac(kNastilka, QStringLiteral("трето")) }
            << true << QJsonObject() << QByteArray()
            << QStringList { izvan(QStringLiteral("150 м2"), kNastilka, QStringLiteral(" (3 пъти)")) };
        // The words "не повече от" make the number a limit, so a match in the old text gives a
        // warning here instead of the error given for a plain quantity.
        QTest::newRow("a limit stated in the old text")
            << QList<Abzac> { abzac(QStringLiteral("Площ не повече от 150 м2.")) } << true << QJsonObject()
            << QByteArray("Площ 150 м2.")
            << QStringList { line(QStringLiteral("Число извън документите"), tp::p5::kVnimanie,
                   QStringLiteral("„150 м2“ го няма в КСС/графика/ТС/договора, а го има в стария текст (като "
                                  "норма/граница) – проверете: Площ не повече от 150 м2.")) };
        // The same limit is dropped altogether when no old text has it, although a plain 150 м2
        // would be reported.
        QTest::newRow("a limit not in the old text")
            << QList<Abzac> { abzac(QStringLiteral("Площ не повече от 150 м2.")) } << true << QJsonObject()
            << QByteArray() << QStringList {};
        // 12,5 is smaller than the 45 that passes above, but its fraction is enough to have it
        // reported.
        QTest::newRow("decimal") << QList<Abzac> { abzac(QStringLiteral("Бетон 12,5 м3.")) } << true << QJsonObject()
                                 << QByteArray() << QStringList { izvan(QStringLiteral("12,5 м3"), QStringLiteral("Бетон 12,5 м3.")) };
        // Both paragraphs hold numbers that could be reported: 150 м2 is skipped for its Caption
        // style, and 30 дни because there is no schedule to set it against, even though the old
        // text has it too.
        QTest::newRow("captions and days without a schedule are not looked at")
            << QList<Abzac> { p5test::abzac(kNastilka, QStringLiteral("текст"), QStringLiteral("word/document.xml"),
                                  false, QStringLiteral("Caption")),
                   abzac(QStringLiteral("Срок 30 дни.")) }
            << true << QJsonObject() << QByteArray("Срок 30 дни.") << QStringList {};
    }

    void findings()
    {
        QFETCH(QList<Abzac>, abzaci);
        QFETCH(bool, ts);
        QFETCH(QJsonObject, grafik);
        QFETCH(QByteArray, staro);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        // Rows without a specification leave the path empty, so the schedule is their one source
        // of known numbers.
        if (ts)
            vhod.ts = spec();
        vhod.grafik = grafik;
        if (!staro.isEmpty())
            vhod.stari = QStringList { stari(staro) };
        QCOMPARE(run(chisla, abzaci, vhod), findings);
    }

    // Long technical briefs and earlier texts are read to their end.
    void longTexts()
    {
        // The size is counted in bytes, and a Cyrillic letter takes two in UTF-8. Each filler line
        // has 55 bytes for 31 characters, so three caps in bytes are still about 1.7 caps in
        // characters, and the numbers added after the filler lie past the cap by either count.
        QByteArray filler;
        while (filler.size() < 3 * tp::p5::kMaxTekstZaChisla)
            filler += "Общ текст без числа на обекта.\n";
        tp::p5::Vhod vhod;
        vhod.ts = nPishi(m_dir.filePath(QStringLiteral("dalga-ts.txt")), filler + filler + "Площ 150 м2.\n");
        vhod.stari = QStringList { stari(filler + "Положени 45 м2 плочки.\n") };
        const QStringList found = run(chisla, { abzac(kNastilka), abzac(QStringLiteral("Още 45 м2 плочки.")) }, vhod);
        // One finding proves both reads. If the end of the brief were missed, 150 м2 would be
        // reported too; if the end of the old text were missed, 45 м2 would pass as a small
        // number.
        QCOMPARE(found.size(), 1);
        QVERIFY2(found.first().startsWith(QStringLiteral("Число от стария обект | ГРЕШКА | текст | „45 м2“")),
            qPrintable(found.first()));
    }

    // Only the Markdown chapters of an earlier-text folder are read; the
    // contents and the sources lists are left out.
    void earlierTexts()
    {
        const QString folder = m_dir.filePath(QStringLiteral("stari-list"));
        nPishi(folder + QStringLiteral("/00-sadarzhanie.md"), "ниво 1");
        nPishi(folder + QStringLiteral("/iztochnici.md"), "източник");
        nPishi(folder + QStringLiteral("/g01.md"), "глава ⟦бележка⟧едно");
        nPishi(folder + QStringLiteral("/b.txt"), "не");
        QCOMPARE(tp::p5::stariTekstove({ folder }), QStringLiteral("глава едно"));
        // The last part of a path may be a pattern, and a path that does not exist adds nothing to
        // the text.
        QCOMPARE(tp::p5::stariTekstove({ folder + QStringLiteral("/g0?.md"), m_dir.filePath(QStringLiteral("няма")) }),
            QStringLiteral("глава едно"));
        // A file named directly is read although the folder scan above passed it over for its
        // extension.
        QCOMPARE(tp::p5::stariTekstove({ folder + QStringLiteral("/b.txt") }), QStringLiteral("не"));

        // A file is read up to the cap.
        nPishi(folder + QStringLiteral("/g02.md"), QByteArray(tp::p5::kMaxStarTekst + 10, 'a'));
        // The filler is plain ASCII, so bytes and characters agree and the sizes can be compared.
        // g02.md is written after the folder and pattern checks, since it would match both.
        QCOMPARE(tp::p5::stariTekstove({ folder + QStringLiteral("/g02.md") }).size(), tp::p5::kMaxStarTekst);
    }

    // A link given by itself that leads out of its folder is not followed.
    void earlierTextLinkOut()
    {
        const QString outside = nPishi(m_dir.filePath(QStringLiteral("van/tayno.md")), "тайно");
        const QString folder = m_dir.filePath(QStringLiteral("stari-link"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/g01.md")));
        // The scan of the folder has to leave the link out just as the direct request below does.
        QCOMPARE(tp::p5::stariTekstove({ folder }), QString());
        QCOMPARE(tp::p5::stariTekstove({ folder + QStringLiteral("/g01.md") }), QString());
    }

    void bill_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("findings");
        QTest::newRow("unreadable .xls") << QStringLiteral("smetka.xls") << QByteArray("не е книга")
                                         << QStringList { line(QStringLiteral("Числа – КСС"), tp::p5::kVnimanie,
                                                QStringLiteral("КСС „smetka.xls“ не се прочете – количествата не са "
                                                               "сверени; запишете я като .xlsx"),
                                                QStringLiteral("документ")) };
        // Empty bytes tell `bill` not to write the file, so the path stays missing.
        QTest::newRow("no file") << QStringLiteral("няма.xlsx") << QByteArray()
                                 << QStringList { line(QStringLiteral("Числа – КСС"), tp::p5::kVnimanie,
                                        QStringLiteral("КСС „няма.xlsx“ не е намерена – количествата не са сверени"),
                                        QStringLiteral("документ")) };
        QTest::newRow("readable text") << QStringLiteral("kss.txt") << QByteArray("Бетон 150 м2") << QStringList {};
    }

    // A bill that cannot be read gives one finding and nothing more.
    void bill()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        vhod.kss = m_dir.filePath(file);
        if (!bytes.isEmpty())
            nPishi(vhod.kss, bytes);
        // The paragraph has 150 м2, which the readable bill explains. In the two failing rows that
        // number is not reported on top, because there is nothing left to compare it with.
        QCOMPARE(run(chisla, { abzac(kNastilka) }, vhod), findings);
    }

    // With no bill, schedule or specification even 150 м2 is not reported, since every number
    // would then look unknown.
    void nothingToCompare()
    {
        QVERIFY(run(chisla, { abzac(kNastilka), abzac(QStringLiteral("Сградата е на 12 етажа.")) }).isEmpty());
    }

    // Follows bill rows into pairs of unit and quantity, and loose numbers into a separate set.
    // "12,5" is a text cell with a comma and still pairs with м3, "кв.м." is brought to м2, and
    // "куб. метра" is not recognised, so its 7 makes no pair.
    void workbook()
    {
        const QString path = m_dir.filePath(QStringLiteral("kss.xlsx"));
        const auto s = [](const char *ref, const QString &t) {
            return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(QLatin1String(ref), t);
        };
        QVERIFY(xlsxpaket::zapishi(path,
            xlsxpaket::paket(xlsxpaket::kniga({ { QStringLiteral("КСС"),
                QStringLiteral("<row r=\"1\">") + s("A1", QStringLiteral("Бетон C25/30")) + s("B1", QStringLiteral("м3"))
                    + s("C1", QStringLiteral("12,5")) + QStringLiteral("</row><row r=\"2\">")
                    + s("A2", QStringLiteral("кв.м.")) + s("C2", QStringLiteral("виж т.5"))
                    + QStringLiteral("<c r=\"D2\"><v>150</v></c></row><row r=\"3\">")
                    + s("A3", QStringLiteral("куб. метра")) + QStringLiteral("<c r=\"B3\"><v>7</v></c></row>") } }))));
        tp::p5::Vhod vhod;
        vhod.kss = path;
        tp::p5::Kontekst k;
        QStringList notes;
        p5test::pripravi(k, vhod, notes);
        const std::optional<tp::p5::OporniChisla> r = tp::p5::oporniChisla(k, std::nullopt);
        QVERIFY(r);
        QCOMPARE(r->poznati, (QList<tp::p5::Poznato> { { QStringLiteral("м3"), 12.5 }, { QStringLiteral("м2"), 150 } }));
        // These come from inside texts: 25 and 30 from "C25/30", 3 from "м3" and 5 from "виж т.5".
        for (const double x : { 25.0, 30.0, 3.0, 5.0 })
            QVERIFY2(r->chisla.contains(x), qPrintable(QString::number(x)));
        // A bill quantity that was paired with its unit is not repeated among the loose numbers.
        QVERIFY(!r->chisla.contains(12.5));
        QVERIFY(k.nahodki.isEmpty());
    }

    // Numbers may arrive as JSON numbers or as text: "15" counts as a day, while "15,5" with a
    // comma is left out.
    void schedule()
    {
        tp::p5::Vhod vhod;
        vhod.grafik = QJsonObject { { "srok_dni", 90 },
            { "zadachi",
                QJsonArray { QJsonObject { { "dni", "15" }, { "den_nachalo", "15,5" }, { "den_krai", 20 }, { "mka", "бр." },
                                 { "kvo", 4 }, { "hora", true }, { "ime", "Монтаж на 7 табели" },
                                 { "mehanizacia", QJsonArray { QJsonObject { { "ime", "Кран" } } } } },
                    QJsonObject { { "mka", 0 }, { "kvo", 9 }, { "mehanizacia", QJsonArray { QJsonObject { { "broi", "3" } } } } } } } };
        tp::p5::Kontekst k;
        QStringList notes;
        p5test::pripravi(k, vhod, notes);
        const std::optional<tp::p5::OporniChisla> r = tp::p5::oporniChisla(k, 120);
        QVERIFY(r);
        // "бр." loses its point. The second task has a number for a unit, so its 9 makes no pair
        // and appears just among the loose numbers.
        QCOMPARE(r->poznati, (QList<tp::p5::Poznato> { { QStringLiteral("бр"), 4 } }));
        QCOMPARE(r->dni, (QSet<double> { 15, 20, 90, 120 }));
        QCOMPARE(r->chisla, (QSet<double> { 4, 1, 7, 0, 9, 3 }));
        QVERIFY(!r->imaTs);
        // A term of 0 days means no term: neither 0 nor the earlier 120 is among the days.
        QCOMPARE(tp::p5::oporniChisla(k, 0)->dni, (QSet<double> { 15, 20, 90 }));
    }
};

ZMO_TEST(TestP5Chisla)

#include "tst_numbers.moc"
