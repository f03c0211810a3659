/*
 * Builds small packages and fixture files, runs one picture or base check on them and compares the
 * finding lines in full, so wording, severity, place and order are all fixed here. The library
 * tests share a folder that initTestCase fills before the first of them runs, and they only read
 * it afterwards. The base checks get a folder, a character count or a picture list through Vhod,
 * and each test makes its own data. Pictures are drawn backwards from a wanted hash, which lets a
 * test set the exact number of bits between two images.
 */
#include "checkrun.h"
#include "domains/tp/checks/document/stages.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using docxpaket::Docx;
using docxpaket::p;
using docxpaket::pRuns;
using docxpaket::risunka;
using p5test::abzac;
using p5test::line;
using p5test::run;
using p5test::runDocx;

namespace {

// Follows the number of pictures in the collected finding. The paths are appended directly, so the
// closing blank belongs to the text.
const QString kNepregledani
    = QStringLiteral("снимки от базата не са в каталозите – отворете всяка и сверете надписа: ");
// Appended straight after the last missing name or the " …", hence the leading blank and dash.
const QString kLipsvatKrai = QStringLiteral(
    " – вмъкнете ги на мястото на стъпката или ги изброете в --bez-snimki (с причина в отчета за "
    "пълнота)");

// The folder is made first because fixtures lie in subfolders such as karti/ that a new temporary
// directory lacks. Callers must test the result: a fixture that was not written could make a check
// stay silent for the wrong reason.
bool pishi(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return docxpaket::zapishi(path, bytes);
}

// A 9 × 8 grey picture whose difference hash is exactly `hash`.
QImage narisuvana(quint64 hash)
{
    // Nine columns give eight neighbouring pairs in a row, so eight rows supply exactly the 64
    // bits of the hash.
    QImage image(9, 8, QImage::Format_Grayscale8);
    for (int y = 0; y < 8; ++y) {
        uchar *row = image.scanLine(y);
        row[0] = 128;
        for (int x = 0; x < 8; ++x) {
            // Bits are taken from the highest down, row by row, and a set bit makes the right
            // pixel darker than the left one. For a top byte of 0x01 the first row climbs 128, 138
            // and so on to 198, then falls to 188. Eight steps of 10 stay between 48 and 208, so
            // uchar cannot wrap round and turn a comparison over.
            const bool bit = (hash >> (63 - (8 * y + x))) & 1;
            row[x + 1] = uchar(bit ? row[x] - 10 : row[x] + 10);
        }
    }
    return image;
}

// PNG keeps the grey values without loss, so the picture read back from these bytes still has the
// hash it was drawn for. A lossy format could tip single pixel pairs.
QByteArray png(quint64 hash)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    narisuvana(hash).save(&buffer, "PNG");
    return bytes;
}

// The hash with its lowest `bits` bits turned over.
quint64 obarnati(quint64 hash, int bits)
{
    // For 6 the mask is 0x3F and exactly six bits change; for 0 the mask is 0 and the hash comes
    // back as it was. The argument must stay below 64, because a shift by the full width is
    // undefined.
    return hash ^ ((quint64(1) << bits) - 1);
}

// Half of its 64 bits are set, so it lies 32 bits from the hash 0 and 64 from its own complement,
// far beyond the limit of 7 that basePictures tests.
constexpr quint64 kHesh = 0x0123456789ABCDEFULL;

// A picture with the alternative text, then `otstap` - 1 plain paragraphs
// and a caption-styled paragraph (none when the caption is null).
QString kartina(const QString &alt, const QString &nadpis, int otstap = 1)
{
    QString xml = pRuns(risunka(QStringLiteral("rId9"), alt));
    // Null and empty differ here: a null caption adds no paragraph at all, while an empty one
    // still adds a blank paragraph in the caption style.
    if (nadpis.isNull())
        return xml;
    // Counting from 1 puts the caption `otstap` paragraphs below the picture: 1 places it directly
    // underneath, 4 leaves three plain paragraphs between them.
    for (int i = 1; i < otstap; ++i)
        xml += p(QStringLiteral("Текст"));
    return xml + p(nadpis, QStringLiteral("Caption"));
}

// Gives the check the one-argument form that runDocx takes; unlike osnova it needs no prepared
// structure.
void biblioteka(tp::p5::Kontekst &k)
{
    tp::p5::proveriBiblioteka(k);
}

void osnova(tp::p5::Kontekst &k)
{
    tp::p5::proveriOsnova(k, tp::p5::pripraviStruktura(k));
}

// Only the figures vary between the volume tests, so they pass those and share the fixed advice,
// the error level and the whole document as the place.
QString obemLine(const QString &tekst)
{
    return line("Обем спрямо основата", tp::p5::kGreshka,
        tekst
            + " – основата се адаптира, не се съкращава (01, правило 6); ако обектът наистина е "
              "по-малък – --osnova-min и запис в отчета",
        "документ");
}

} // namespace

// Owns the picture library for the whole run: the temporary folder goes away with the test object,
// so the paths taken from it stay good in every slot.
class TestP5Snimki : public QObject
{
    Q_OBJECT

    QTemporaryDir m_karti;

private Q_SLOTS:
    // Qt Test runs this slot once before the tests, and a failed QVERIFY here stops them from
    // running against a half-written library.
    void initTestCase()
    {
        QVERIFY(m_karti.isValid());
        const QString k = m_karti.path();
        // Holds a remark, a blank line, an entry with blanks around it and an entry switched off
        // by "#". The last one must not forbid kofraj-15, which the catalogue below lists.
        QVERIFY(pishi(k + "/karti/ne-polzvai.txt",
            "# логота\n\nimages/kofraj-12.jpg\n  images/logo.png  \n#images/kofraj-15.jpg\n"));
        // Mentions in running text count as well as tables: the words in brackets serve as the
        // caption. The line with НЕ must leave skele-4 unreviewed although it names the path.
        QVERIFY(pishi(k + "/karti/skele.md",
            QStringLiteral("виж images/skele-3.png (Фасадно тръбно скеле)\n"
                           "images/skele-4.png – НЕ ползвай за покриви\n"
                           "  | images/kofraj-13.jpg (Кофраж на колони) |\n")
                .toUtf8()));
        // kofraj-12 is both listed here and forbidden, and skele-3 also has another caption in
        // karti/skele.md, so the rows below can show which source takes precedence.
        QVERIFY(pishi(k + "/katalog-snimki.md",
            QStringLiteral("| Снимка | Надпис |\n"
                           "| images/kofraj-12.jpg | Едроплощен кофраж на стени |\n"
                           "| images/kofraj-14.jpg | Едроплощен кофраж на стени |\n"
                           "| REF4/images-2/armatura-1.jpg | Армировка на плоча |\n"
                           "| images/skele-3.png | Друг надпис на скеле |\n"
                           "| images/kofraj-15.jpg | Кофраж на шахта |\n")
                .toUtf8()));
        QVERIFY(pishi(k + "/baza-4/katalog-snimki-4.md",
            QStringLiteral("| images-4/pokriv.jpg | Покрив от керемиди |\n").toUtf8()));
        // Lies beside a real catalogue but its name does not begin with "katalog", so its entry
        // must not be taken up.
        QVERIFY(pishi(k + "/baza-4/drugo.md",
            QStringLiteral("| images-4/drugo.jpg | Не е каталог |\n").toUtf8()));
    }

    void library_data()
    {
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("distance");
        // Each entry is split at " | " by the test, so a finding's text must not contain that
        // separator itself.
        QTest::addColumn<QStringList>("findings"); // kind | text
        // The caption also disagrees with the catalogue entry for kofraj-12, yet one finding is
        // expected: the ban ends the examination of that picture. The REF3/ prefix is dropped from
        // the reported path.
        QTest::newRow("forbidden, and nothing else")
            << "REF3/images/kofraj-12.jpg" << "Армировка на плоча" << 1
            << QStringList { "Забранена снимка | images/kofraj-12.jpg е в karti/ne-polzvai.txt "
                             "(лого/марка, чужд обект, печат или чужда страница) – сменете я" };
        QTest::newRow("a commented line forbids nothing")
            << "images/kofraj-15.jpg" << "Кофраж на шахта" << 1 << QStringList();
        // Agreement is looser than equality: the figure number is extra and „Едроплощен“ is
        // absent, but the remaining words match.
        QTest::newRow("caption agrees") << "images/kofraj-14.jpg" << "Фиг. 3 Кофраж на стени" << 1
                                        << QStringList();
        // The two captions have only „на“ in common, which is not enough to agree.
        QTest::newRow("caption differs")
            << "images/kofraj-14.jpg" << "Армировка на плоча" << 1
            << QStringList { "Надпис ≠ каталог | images/kofraj-14.jpg: в каталога „Едроплощен "
                             "кофраж на стени“ – отворете снимката и сверете надписа" };
        QTest::newRow("REF4 in the catalogue") << "REF4/images-2/armatura-1.jpg"
                                               << "Армировка на плоча" << 2 << QStringList();
        // The caption equals the catalogue's words but stands too far down to belong to the
        // picture, so the check sees none. The path also shows that an entry written with REF4/ is
        // found without it.
        QTest::newRow("caption four paragraphs below")
            << "images-2/armatura-1.jpg" << "Армировка на плоча" << 4
            << QStringList { "Надпис ≠ каталог | images-2/armatura-1.jpg: в каталога "
                             "„Армировка на плоча“ – отворете снимката и сверете надписа" };
        // „Фасадно“ occurs only in the caption from karti/skele.md, so silence proves that this
        // one is used and not „Друг надпис на скеле“.
        QTest::newRow("the first catalogue entry wins")
            << "images/skele-3.png" << "Фасадно" << 1 << QStringList();
        QTest::newRow("a mention after a blank")
            << "images/kofraj-13.jpg" << "Кофраж на колона" << 1 << QStringList();
        QTest::newRow("a mention marked НЕ records nothing")
            << "images/skele-4.png" << "Скеле" << 1
            << QStringList { "Непрегледани снимки | 1 " + kNepregledani + "images/skele-4.png" };
        QTest::newRow("fourth base") << "images-4/pokriv.jpg" << "Покрив" << 1 << QStringList();
        // Silence is expected although no catalogue lists the picture. Had the entry in drugo.md
        // been read, its caption would have differed from „Друго“.
        QTest::newRow("fourth base, not listed")
            << "images-4/drugo.jpg" << "Друго" << 1 << QStringList();
        // An alternative text without an image path is no library picture, so it is neither
        // compared nor called unreviewed.
        QTest::newRow("no library path") << "Схема на обекта" << "" << 1 << QStringList();
    }

    // Each picture's library path against the forbidden list and the
    // catalogues; the place is the picture's caption.
    void library()
    {
        QFETCH(QString, alt);
        QFETCH(QString, caption);
        QFETCH(int, distance);
        QFETCH(QStringList, findings);
        tp::p5::Vhod vhod;
        vhod.karti = m_karti.path();
        QStringList expected;
        for (const QString &f : std::as_const(findings)) {
            const QStringList parts = f.split(QStringLiteral(" | "));
            // The unreviewed pictures are reported together, so that finding has the document as
            // its place and not one figure.
            const bool zbirno = parts.at(0) == QStringLiteral("Непрегледани снимки");
            expected << line(parts.at(0),
                parts.at(0) == QStringLiteral("Забранена снимка") ? tp::p5::kGreshka
                                                                 : tp::p5::kVnimanie,
                parts.at(1), zbirno ? QStringLiteral("документ") : "фигура „" + caption + "“");
        }
        // Beyond three paragraphs the caption is not found and the place is left with empty
        // quotes. The search includes the word before the quote, so the same caption inside the
        // catalogue text stays untouched.
        if (distance > 3)
            expected.replaceInStrings(QStringLiteral("фигура „") + caption, QStringLiteral("фигура „"));
        QCOMPARE(runDocx(biblioteka, Docx(kartina(alt, caption, distance)), vhod), expected);
    }

    // A catalogued picture without a caption always differs from the
    // catalogue; a long caption stands in the place cut to 60 characters.
    void captions()
    {
        tp::p5::Vhod vhod;
        vhod.karti = m_karti.path();
        // Ten characters and 65 more make 75, so the cut at 60 keeps the first word, its blank and
        // 50 letters.
        const QString dalag = QStringLiteral("Армировка ") + QString(65, u'а');
        const QString tekst = QStringLiteral("images/kofraj-14.jpg: в каталога „Едроплощен кофраж на "
                                             "стени“ – отворете снимката и сверете надписа");
        // The three plain paragraphs keep the second picture's caption out of reach of the first,
        // which must be reported with an empty place.
        QCOMPARE(runDocx(biblioteka,
                     Docx(kartina("images/kofraj-14.jpg", QString()) + p("а") + p("б") + p("в")
                         + kartina("images/kofraj-14.jpg", dalag)),
                     vhod),
            (QStringList { line("Надпис ≠ каталог", tp::p5::kVnimanie, tekst, "фигура „“"),
                line("Надпис ≠ каталог", tp::p5::kVnimanie, tekst,
                    "фигура „" + dalag.left(60) + "“") }));
    }

    // Pictures that no catalogue lists are named together, the first eight
    // of them; a picture in a text box counts once. Without a library every
    // library picture is unreviewed, and a catalogue reached through a link
    // out of the library is not read.
    void unreviewed()
    {
        QTemporaryDir vanka;
        QTemporaryDir karti;
        QVERIFY(vanka.isValid() && karti.isValid());
        QVERIFY(pishi(vanka.filePath("katalog-vanka.md"), "| images/p1.jpg | Кофраж |\n"));
        // The library exists but holds nothing except the link. If the link were followed,
        // images/p1.jpg would count as reviewed and both the total and the list would change.
        QVERIFY(QDir().mkpath(karti.filePath("karti")));
        QVERIFY(QFile::link(vanka.filePath("katalog-vanka.md"), karti.filePath("katalog-vanka.md")));
        // The text box adds one picture, so the totals are 9 and 11; both pass eight and end in "
        // …".
        for (const int count : { 8, 10 }) {
            QString body;
            QStringList paths;
            for (int i = 1; i <= count; ++i) {
                paths << QStringLiteral("images/p%1.jpg").arg(i);
                body += kartina(paths.last(), QStringLiteral("Кофраж"));
            }
            body += docxpaket::kutia(kartina(QStringLiteral("images-2/v-kutia.jpg"), QString()));
            paths << QStringLiteral("images-2/v-kutia.jpg");
            QString tekst = QString::number(paths.size()) + " " + kNepregledani
                + paths.mid(0, 8).join(QStringLiteral(", "));
            if (paths.size() > 8)
                tekst += QStringLiteral(" …");
            const QStringList expected { line(
                "Непрегледани снимки", tp::p5::kVnimanie, tekst, "документ") };
            tp::p5::Vhod vhod;
            // An unset library and one with no catalogue of its own must give the same finding.
            QCOMPARE(runDocx(biblioteka, Docx(body), vhod), expected);
            vhod.karti = karti.path();
            QCOMPARE(runDocx(biblioteka, Docx(body), vhod), expected);
        }
    }

    void hash()
    {
        QCOMPARE(tp::p5::heshSnimka(narisuvana(kHesh)), kHesh);
        // A null image hashes to 0 instead of failing.
        QCOMPARE(tp::p5::heshSnimka(QImage()), quint64(0));
        QCOMPARE(tp::p5::hilyadi(1234), QStringLiteral("1 234"));
        QCOMPARE(tp::p5::hilyadi(1234567), QStringLiteral("1 234 567"));
        QCOMPARE(tp::p5::hilyadi(999), QStringLiteral("999"));
        // The minus sign is not taken for a digit when the thousands are grouped.
        QCOMPARE(tp::p5::hilyadi(-1234), QStringLiteral("-1 234"));
    }

    void volume_data()
    {
        QTest::addColumn<qint64>("base");
        QTest::addColumn<int>("proposal");
        QTest::addColumn<double>("least");
        QTest::addColumn<QString>("finding");
        // The share 0.79999 is below 0.8 and reported, though the text rounds it to 80 %: the
        // comparison uses the unrounded value.
        QTest::newRow("79 999 of 100 000")
            << qint64(100000) << 79999 << 0.8 << "79 999 зн. срещу 100 000 в основата (80 %)";
        // Exactly the least share is enough.
        QTest::newRow("80 000 of 100 000") << qint64(100000) << 80000 << 0.8 << QString();
        QTest::newRow("2 of 3") << qint64(3) << 2 << 0.8 << "2 зн. срещу 3 в основата (67 %)";
        // 1 of 8 is 12.5 %, shown as 12; the next row's 37.5 % becomes 38. Plain rounding up of
        // halves would give 13 here.
        QTest::newRow("a half to the even below")
            << qint64(8) << 1 << 0.8 << "1 зн. срещу 8 в основата (12 %)";
        QTest::newRow("a half to the even above")
            << qint64(8) << 3 << 0.5 << "3 зн. срещу 8 в основата (38 %)";
        // With zero characters in the base there is nothing to divide by, so no finding comes.
        QTest::newRow("an empty base") << qint64(0) << 0 << 0.8 << QString();
    }

    // The proposal's characters against the base's: table paragraphs and
    // alternative texts count, contents entries do not.
    void volume()
    {
        QFETCH(qint64, base);
        QFETCH(int, proposal);
        QFETCH(double, least);
        QFETCH(QString, finding);
        tp::p5::Vhod vhod;
        vhod.osnovaZnaci = base;
        vhod.osnovaMin = least;
        // These 5000 characters are in a contents style. If they were counted, the small proposals
        // such as 2 of 3 would pass as large enough.
        QList<tp::p5::Abzac> abzaci { abzac(QString(5000, u'с'), "съдържание", "word/document.xml",
            false, "TOC1") };
        if (proposal > 0) {
            // The amount is split so that both kinds of paragraph are needed to reach it: for 80
            // 000 the table gives 79 999 and the alternative text 1, and losing either would bring
            // a finding.
            abzaci << abzac(QString(proposal - 1, u'а'), "текст (таблица)", "word/document.xml", true)
                   << abzac(QStringLiteral("б"), "текст (алтернативен текст на снимка)");
        }
        QCOMPARE(run(osnova, abzaci, vhod),
            finding.isEmpty() ? QStringList() : QStringList { obemLine(finding) });
    }

    // The base's chapters count without markup; without a base folder, a
    // count or a picture list nothing is compared.
    void baseChapters()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(pishi(dir.filePath("g01.md"),
            QStringLiteral("# Заглавие\n## 2.1. Изкопни работи\n- **Кофраж:** едроплощен\n"
                           "⟦м1⟧ Текст\n   \n![сн](snimki/s01.png)\n{{таблица}}\n|---|---|\n"
                           "<!-- бел -->\n::: каре\n")
                .toUtf8()));
        // Not a chapter by its name. Its 25 characters would raise the base from 50 to 75 and turn
        // the expected 20 % into 13 %.
        QVERIFY(pishi(dir.filePath("x.md"), QStringLiteral("Много текст извън главите").toUtf8()));
        tp::p5::Vhod vhod;
        vhod.osnova = dir.path();
        const QList<tp::p5::Abzac> abzaci { abzac(QStringLiteral("Десет знак")) };
        // The least share keeps its default here, so the expected finding also relies on that
        // default lying above 20 %.
        QCOMPARE(run(osnova, abzaci, vhod),
            QStringList { obemLine(QStringLiteral("10 зн. срещу 50 в основата (20 %)")) });
        vhod.osnova = dir.filePath("няма");
        QCOMPARE(run(osnova, abzaci, vhod), QStringList());
        vhod.osnova.clear();
        // An empty list is an answer without pictures, so it too leaves nothing to compare.
        vhod.osnovaSnimki = QStringList();
        QCOMPARE(run(osnova, abzaci, vhod), QStringList());
    }

    // The pairs sit on both sides of the limit: 6 differing bits are still the same picture, 7 are
    // another one.
    void basePictures_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("present");
        QTest::newRow("same") << 0 << true;
        QTest::newRow("6 bits apart") << 6 << true;
        QTest::newRow("7 bits apart") << 7 << false;
    }

    // A base picture is present when some image of the proposal lies fewer
    // than 7 bits from it. Unreadable pictures count only in the total;
    // pictures the user lets go are passed over by their name.
    void basePictures()
    {
        QFETCH(int, bits);
        QFETCH(bool, present);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const quint64 daleche = ~kHesh;
        QVERIFY(pishi(dir.filePath("snimki/s01.png"), png(kHesh)));
        // Lies 20 bits from image1.png and at least 44 from image2.png, so it is missing in every
        // row.
        QVERIFY(pishi(dir.filePath("snimki/s02.png"), png(obarnati(daleche, 20))));
        QVERIFY(pishi(dir.filePath("snimki/s03.png"), "не е картина"));
        // Its hash 0 is far from both readable images, so it would be listed as missing if
        // `bezSnimki` did not name it. It still counts in the total of 5.
        QVERIFY(pishi(dir.filePath("snimki/s12.png"), png(0)));
        // Matches image1.png exactly and is therefore present.
        QVERIFY(pishi(dir.filePath("snimki/s12.nov.png"), png(daleche)));
        // Its name does not begin with "s", so it is left out even of the total: s01, s02, s03,
        // s12 and s12.nov make the 5.
        QVERIFY(pishi(dir.filePath("snimki/t01.png"), png(0)));
        tp::p5::Vhod vhod;
        vhod.osnova = dir.path();
        vhod.bezSnimki = QStringList { "s12" };
        Docx docx(p(QStringLiteral("Текст")));
        // image3.emf cannot be read as a picture; it must be passed over without disturbing the
        // comparison with the other two.
        docx.media(QStringLiteral("image2.png"), png(obarnati(kHesh, bits)))
            .media(QStringLiteral("image1.png"), png(daleche))
            .media(QStringLiteral("image3.emf"), "не е картина");
        QStringList lipsvat;
        if (!present)
            lipsvat << "s01";
        lipsvat << "s02";
        QCOMPARE(runDocx(osnova, docx, vhod),
            QStringList { line("Снимки от основата", tp::p5::kGreshka,
                QStringLiteral("%1 от 5 снимки на основата липсват: ").arg(lipsvat.size())
                    + lipsvat.join(QStringLiteral(", ")) + kLipsvatKrai,
                "документ") });
    }

    // The caller's picture list stands for the folder; the first 25 missing
    // names are shown.
    void manyMissing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // 25 names fit in full, while with 26 the list stops at s25 and " …" follows.
        for (const int count : { 25, 26 }) {
            QStringList paths;
            QStringList names;
            // The paths are handed over in descending order but the names are expected ascending,
            // so the check has to sort them. The zero in front keeps s02 ahead of s10.
            for (int i = count; i >= 1; --i) {
                paths << dir.filePath(QStringLiteral("s%1.png").arg(i, 2, 10, QLatin1Char('0')));
                QVERIFY(pishi(paths.last(), png(kHesh)));
            }
            for (int i = 1; i <= std::min(count, 25); ++i)
                names << QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
            tp::p5::Vhod vhod;
            vhod.osnovaSnimki = paths;
            // The proposal consists of one paragraph and has no images, so each listed picture is
            // missing. The marker %1 appears twice and a single arg() fills both.
            QCOMPARE(run(osnova, { abzac(QStringLiteral("Текст")) }, vhod),
                QStringList { line("Снимки от основата", tp::p5::kGreshka,
                    QStringLiteral("%1 от %1 снимки на основата липсват: ").arg(count)
                        + names.join(QStringLiteral(", "))
                        + (count > 25 ? QStringLiteral(" …") : QString()) + kLipsvatKrai,
                    "документ") });
        }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that its meta-object would be undefined when linking.
ZMO_TEST(TestP5Snimki)

#include "tst_pictures.moc"
