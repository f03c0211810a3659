/*
 * Builds small .docx packages in memory, runs them through the real extraction and compares the
 * records, pictures, properties and trees that come out. A test describes its package with the
 * docxpaket builders, read() writes it into the temporary directory and has chetiDocx fill a fresh
 * DocxTekst from that file, and the test then inspects the fields. Cases that differ in one input
 * are rows of a _data slot, which Qt Test runs before the slot of the same name. The last test
 * leaves packages aside and calls the XML parser directly.
 */
#include "domains/tp/checks/document/docxtext.h"
#include "domains/tp/checks/document/text.h"
#include "support/docxpaket.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

using namespace docxpaket;

// The temporary directory lives as long as the test object, so a file written by a _data slot is
// still there when its rows run.
class TestP5Docx : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_count = 0;

    // An unnamed package gets the next number (tp1.docx, tp2.docx), so one test does not overwrite
    // the file of another; a given name leaves the counter as it is. A failed write ends the
    // program with qFatal, because QVERIFY leaves by a bare return and cannot stand in a function
    // that returns a QString.
    QString put(const QByteArray &bytes, const QString &name = {})
    {
        const QString path = m_dir.filePath(name.isEmpty() ? QStringLiteral("tp%1.docx").arg(++m_count) : name);
        if (!zapishi(path, bytes))
            qFatal("fixture not written: %s", qPrintable(path));
        return path;
    }

    // Takes the path entry of the extraction, through a file on disk; runDocx in checkrun.h hands
    // over the bytes instead.
    void read(const Docx &docx, tp::p5::DocxTekst *out) { tp::p5::chetiDocx(put(docx.paket()), out); }

    // Lower-case hex, the form in which the extraction gives the hash of a picture.
    static QString md5(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

    // One string per record, so a single comparison covers the number of records, their order,
    // place and text.
    static QStringList places(const tp::p5::DocxTekst &t)
    {
        QStringList out;
        for (const tp::p5::Abzac &a : t.abzaci)
            out << a.mesto + QStringLiteral(" = ") + a.tekst;
        return out;
    }

private Q_SLOTS:
    void unreadable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing path") << m_dir.filePath(QStringLiteral("missing.docx"))
                                      << "файлът не се отваря като .docx";
        QTest::newRow("empty path") << QString() << "файлът не се отваря като .docx";
        // Plain text can be opened as a file, so the expected message is the one about the body
        // and not the one about opening.
        QTest::newRow("text file") << put("обикновен текст", QStringLiteral("x.docx")) << "няма word/document.xml";
        // The replacement name has the same length, so the sizes and offsets inside the archive
        // still fit and what fails is finding the body by its name.
        QTest::newRow("package without the body")
            << put(Docx().paket().replace("word/document.xml", "word/documenx.xml")) << "няма word/document.xml";
    }

    void unreadable()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        tp::p5::DocxTekst t;
        tp::p5::chetiDocx(path, &t);
        QCOMPARE(t.greshkaTekst, error);
        // A failed read leaves the lists empty, so the error text is the sole result.
        QVERIFY(t.abzaci.isEmpty());
        QVERIFY(t.svoistva.isEmpty());
    }

    // Body first, then headers and footers in code-unit order, then the
    // notes; a heading of the body never reaches another part.
    void partsInOrder()
    {
        tp::p5::DocxTekst t;
        // The parts are added in a mixed order, so the expected one must come from the extraction.
        // By code units "f" sorts before "h", and header10 comes before header2 because "1" is
        // below "2".
        read(Docx(p(QStringLiteral("Увод"), QStringLiteral("Heading1")) + p(QStringLiteral("тяло")))
                 .chast(QStringLiteral("header2"), p(QStringLiteral("г2")))
                 .chast(QStringLiteral("header10"), p(QStringLiteral("г10")))
                 .chast(QStringLiteral("comments"), p(QStringLiteral("к")))
                 .chast(QStringLiteral("footnotes"), p(QStringLiteral("б")))
                 .chast(QStringLiteral("header1"), p(QStringLiteral("г1")))
                 .chast(QStringLiteral("footer1"), p(QStringLiteral("д1"))),
             &t);
        QVERIFY(t.greshkaTekst.isEmpty());
        QVERIFY(t.koren);
        QCOMPARE(t.koren->lokalnoIme, QStringLiteral("document"));
        // The heading's own record already carries the place "след „Увод“"; the place is not taken
        // from the heading before it.
        QCOMPARE(places(t), (QStringList{QStringLiteral("текст, след „Увод“ = Увод"),
                                         QStringLiteral("текст, след „Увод“ = тяло"), QStringLiteral("footer1 = д1"),
                                         QStringLiteral("header1 = г1"), QStringLiteral("header10 = г10"),
                                         QStringLiteral("header2 = г2"), QStringLiteral("бележки под линия = б"),
                                         QStringLiteral("comments = к")}));
        QCOMPARE(t.abzaci.at(2).chast, QStringLiteral("word/footer1.xml"));
        // One tree for each part read: the body, three headers, one footer, the footnotes and the
        // comments make 7.
        QCOMPARE(t.darveta.size(), size_t(7));
    }

    // Table, content control and text box marks; a text box's paragraphs
    // are records of their own after their anchor, whose text holds theirs;
    // those under mc:Fallback are not.
    void placeMarks()
    {
        tp::p5::DocxTekst t;
        read(Docx(p(QStringLiteral("Увод"), QStringLiteral("Heading1"))
                  + tablica({p(QStringLiteral("клетка")), pole(p(QStringLiteral("поле")))})
                  + kutia(p(QStringLiteral("в кутия")), p(QStringLiteral("резервно")))),
             &t);
        // Marks add up, with the content control before the table. The anchor's text joins both
        // branches of the box without a separator, "в кутия" and "резервно", while just the first
        // of them has a record of its own.
        QCOMPARE(places(t),
                 (QStringList{QStringLiteral("текст, след „Увод“ = Увод"),
                              QStringLiteral("текст, след „Увод“ (таблица) = клетка"),
                              QStringLiteral("текст, след „Увод“ (поле/content control) (таблица) = поле"),
                              QStringLiteral("текст, след „Увод“ = в кутиярезервно"),
                              QStringLiteral("текст, след „Увод“ (текстова кутия) = в кутия")}));
        QVERIFY(t.abzaci.at(1).vTablica);
        QVERIFY(!t.abzaci.at(3).vTablica);
    }

    // Descr and title make one alt-text record after the paragraph; both of
    // the paragraph's pictures point at it and carry their image's hash.
    void pictures()
    {
        const QByteArray a("снимка а"), b("снимка б");
        tp::p5::DocxTekst t;
        read(Docx(p(QStringLiteral("преди"))
                  + pRuns(r(QStringLiteral("Фиг. 1")) + risunka(QStringLiteral("rId5"), QStringLiteral("a"),
                                                                 QStringLiteral("b"))
                          + risunka(QStringLiteral("rId6")) + vmlRisunka(QStringLiteral("rId7"))))
                 .vrazka(QStringLiteral("document"), QStringLiteral("rId5"), QStringLiteral("media/a.png"))
                 .vrazka(QStringLiteral("document"), QStringLiteral("rId6"), QStringLiteral("media/b.jpeg"))
                 .vrazka(QStringLiteral("document"), QStringLiteral("rId7"), QStringLiteral("http://x/y.png"), true)
                 .media(QStringLiteral("a.png"), a)
                 .media(QStringLiteral("b.jpeg"), b),
             &t);
        // Record 0 is "преди", record 1 the paragraph with the pictures, record 2 its alt text.
        QCOMPARE(t.abzaci.size(), 3);
        const tp::p5::Abzac &alt = t.abzaci.at(2);
        QVERIFY(alt.altTekst);
        QCOMPARE(alt.tekst, QStringLiteral("a b"));
        QCOMPARE(alt.mesto, QStringLiteral("текст (алтернативен текст на снимка)"));
        // The alt-text record shares the XML node of its paragraph, so the two can be traced to
        // the same place in the tree.
        QCOMPARE(alt.vazel, t.abzaci.at(1).vazel);
        QCOMPARE(t.snimki.size(), 3);
        QCOMPARE(t.snimki.at(0).md5, md5(a));
        QCOMPARE(t.snimki.at(1).md5, md5(b));
        QCOMPARE(t.snimki.at(1).cel, QStringLiteral("media/b.jpeg"));
        QCOMPARE(t.snimki.at(2).md5, QString()); // an outside link is no image of the package
        for (const tp::p5::Snimka &s : t.snimki) {
            // The index is that of the alt-text record, not of the paragraph at 1. The caption
            // check looks at neighbours of this index, so the paragraph's own text becomes a
            // neighbour once a picture has alt text.
            QCOMPARE(s.abzac, 2);
            QCOMPARE(s.mesto, QStringLiteral("текст"));
        }
        // Media are keyed by the full path in the package, while a picture's cel keeps the target
        // as the relationship writes it, "media/a.png".
        QCOMPARE(t.media.value(QStringLiteral("word/media/a.png")), a);
    }

    // A header's picture resolves against the header's own relationships,
    // not those of the body that use the same id for another image.
    void headerPictureOwnRelationships()
    {
        const QByteArray logo("лого"), photo("снимка");
        tp::p5::DocxTekst t;
        read(Docx(pRuns(risunka(QStringLiteral("rId1"))))
                 .chast(QStringLiteral("header1"), pRuns(risunka(QStringLiteral("rId1"))))
                 .vrazka(QStringLiteral("document"), QStringLiteral("rId1"), QStringLiteral("media/photo.png"))
                 .vrazka(QStringLiteral("header1"), QStringLiteral("rId1"), QStringLiteral("media/logo.png"))
                 .media(QStringLiteral("photo.png"), photo)
                 .media(QStringLiteral("logo.png"), logo),
             &t);
        QCOMPARE(t.snimki.size(), 2);
        // The body's picture precedes the header's, as the records do, so index 0 is the photo and
        // index 1 the logo.
        QCOMPARE(t.snimki.at(0).md5, md5(photo));
        QCOMPARE(t.snimki.at(1).md5, md5(logo));
        QCOMPARE(t.snimki.at(1).mesto, QStringLiteral("header1"));
    }

    // The instruction is matched with its case, and the complex field is the form that counts: the
    // same TOC text in a simple field leaves imaToc false.
    void tableOfContents_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<bool>("toc");
        QTest::newRow("field instruction") << pRuns(slozhnoPole(QStringLiteral(" TOC \\o \"1-3\" "))) << true;
        QTest::newRow("simple field") << pRuns(prostoPole(QStringLiteral(" TOC \\o \"1-3\" "))) << false;
        QTest::newRow("lower case") << pRuns(slozhnoPole(QStringLiteral(" toc "))) << false;
    }

    void tableOfContents()
    {
        QFETCH(QString, paragraph);
        QFETCH(bool, toc);
        tp::p5::DocxTekst t;
        read(Docx(paragraph), &t);
        QCOMPARE(t.imaToc, toc);
    }

    // A colour counts when its run has visible text. The blue of the headings and "auto" do not
    // mark the paragraph, and a red run of spaces does not pass its colour on to the plain text
    // after it.
    void colour_data()
    {
        QTest::addColumn<QString>("runs");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("red") << r(QStringLiteral("текст"), QStringLiteral("FF0000")) << true;
        QTest::newRow("lower-case blue of the headings") << r(QStringLiteral("текст"), QStringLiteral("2e74b5")) << false;
        QTest::newRow("auto") << r(QStringLiteral("текст"), QStringLiteral("auto")) << false;
        QTest::newRow("red but blank") << r(QStringLiteral("  "), QStringLiteral("FF0000")) + r(QStringLiteral("текст"))
                                       << false;
    }

    void colour()
    {
        QFETCH(QString, runs);
        QFETCH(bool, coloured);
        tp::p5::DocxTekst t;
        read(Docx(pRuns(runs)), &t);
        QCOMPARE(t.abzaci.first().cvetno, coloured);
    }

    // core.xml then app.xml by local name; a later value keeps the first
    // place; the style of a contents entry marks it.
    void propertiesAndStyles()
    {
        tp::p5::DocxTekst t;
        read(Docx(p(QStringLiteral("Увод"), QStringLiteral("TOC1")))
                 .svoistvo(QStringLiteral("core"), QStringLiteral("dc:title"), QStringLiteral("Стар обект"))
                 .svoistvo(QStringLiteral("core"), QStringLiteral("dc:creator"), QStringLiteral("  Иван  "))
                 .svoistvo(QStringLiteral("app"), QStringLiteral("Company"), QStringLiteral("Фирма"))
                 .svoistvo(QStringLiteral("app"), QStringLiteral("title"), QStringLiteral("Нов обект"))
                 .svoistvo(QStringLiteral("app"), QStringLiteral("Template"), QStringLiteral("   ")),
             &t);
        // The title from app.xml replaces "Стар обект" but stays first in the list. The creator
        // loses its outer spaces, and Template, being blank, gives no entry.
        const QList<QPair<QString, QString>> expected{{QStringLiteral("title"), QStringLiteral("Нов обект")},
                                                      {QStringLiteral("creator"), QStringLiteral("Иван")},
                                                      {QStringLiteral("Company"), QStringLiteral("Фирма")}};
        QCOMPARE(t.svoistva, expected);
        QVERIFY(t.abzaci.first().tocStil);
    }

    // The body's records, alt texts included, without contents entries and
    // without the other parts.
    void bodyRecords()
    {
        tp::p5::DocxTekst t;
        read(Docx(p(QStringLiteral("Съдържание"), QStringLiteral("TOC1")) + p(QStringLiteral("текст"))
                  + pRuns(risunka(QStringLiteral("rId1"), QStringLiteral("кран"))))
                 .chast(QStringLiteral("footer1"), p(QStringLiteral("стр."))),
             &t);
        QCOMPARE(t.abzaci.size(), 5);
        // The records are 0 the contents entry, 1 the text, 2 the picture's paragraph, 3 its alt
        // text and 4 the footer; 0 and 4 fall out.
        QCOMPARE(tp::p5::abzaciNaTyaloto(t), (QList<int>{1, 2, 3}));
        QVERIFY(t.abzaci.at(3).altTekst);
    }

    // Nesting past the bound ends the parse there, as a fault of the XML
    // does; what was read stays, and nothing recurses.
    void deepNesting()
    {
        QByteArray xml;
        // Must stay above kMaxDalbochina, or the parse would end normally and the bound would go
        // untested.
        const int depth = 100000;
        for (int i = 0; i < depth; ++i)
            xml += "<a>";
        for (int i = 0; i < depth; ++i)
            xml += "</a>";
        const std::unique_ptr<tp::p5::Vazel> tree = tp::p5::parsniXml(xml);
        const QList<const tp::p5::Vazel *> all = tp::p5::vsichkiVazli(tree.get());
        QCOMPARE(all.size(), qsizetype(tp::p5::kMaxDalbochina) + 1); // the holder too
        // The search by name counts the "a" elements without the holder, hence one fewer than the
        // list of nodes above.
        QCOMPARE(tp::p5::namiVsichki(tree.get(), u"", u"a").size(), qsizetype(tp::p5::kMaxDalbochina));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below, after the
// declaration.
ZMO_TEST(TestP5Docx)

#include "tst_docx.moc"
