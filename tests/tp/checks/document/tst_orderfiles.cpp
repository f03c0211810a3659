/*
 * Checks how the files of an order are turned into plain text, and how cell values, texts and JSON
 * values become text or numbers. A `Chetec` carries the state of one run: the texts already read,
 * the list that receives warnings, and the ways to read a PDF. A file that cannot be read gives an
 * empty text, and in the formats tested with a list also a warning, so the tests compare both.
 * Small shell scripts take the place of the PDF converter, which lets its failures be produced at
 * will.
 */
#include "domains/tp/checks/document/orderfiles.h"
#include "support/docxpaket.h"
#include "support/testmain.h"
#include "support/xlsxpaket.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

class TestP5Chetec : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Stops the test program if the file cannot be written, so a later empty text is due to the
    // reader and not to a missing fixture.
    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!docxpaket::zapishi(path, bytes))
            qFatal("fixture not written: %s", qPrintable(path));
        return path;
    }

    // A stand-in for the PDF-to-text program: a shell script of `body`.
    QString converter(const QString &name, const QByteArray &body)
    {
        const QString path = put(name, "#!/bin/sh\n" + body + "\n");
        // A newly written file is not executable, and without this permission the script could not
        // be started at all.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QString pdf(const QString &name, const QString &text)
    {
        const QString path = m_dir.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(14);
        painter.setFont(font);
        painter.drawText(QPointF(200, 400), text);
        // Ending the painter completes the PDF. Before that the file on disk may lack its closing
        // parts and would not be readable.
        painter.end();
        return path;
    }

private Q_SLOTS:
    void cells_data()
    {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("text");
        // The expected texts follow the way Python prints values, so an integer 3 and a double 3.0
        // must stay different, and a boolean gives "True".
        QTest::newRow("whole number") << QVariant(qlonglong(3)) << "3";
        QTest::newRow("integral double") << QVariant(3.0) << "3.0";
        QTest::newRow("fraction") << QVariant(2.5) << "2.5";
        // The switch to exponent form comes at 1e16 for large values. The row with 1e15 + 0.5
        // stays below it and keeps all its digits.
        QTest::newRow("1e16") << QVariant(1e16) << "1e+16";
        // On the small side 0.0001 is still written out, and the next power of ten down becomes
        // "1e-05", with a two-digit exponent.
        QTest::newRow("0.00001") << QVariant(0.00001) << "1e-05";
        QTest::newRow("0.0001") << QVariant(0.0001) << "0.0001";
        QTest::newRow("large fraction") << QVariant(1e15 + 0.5) << "1000000000000000.5";
        QTest::newRow("true") << QVariant(true) << "True";
        QTest::newRow("empty string") << QVariant(QString()) << "";
        // Seconds are written even when they are zero.
        QTest::newRow("date") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(8, 30))) << "2024-05-01 08:30:00";
    }

    void cells()
    {
        QFETCH(QVariant, cell);
        QFETCH(QString, text);
        QCOMPARE(tp::p5::tekstNaKletka(cell), text);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        // Blanks around the number are ignored, and 2.5e3 gives 2500.
        QTest::newRow("exponent with blanks") << " 2.5e3 " << true << 2500.0;
        // This parser takes a point alone as the decimal sign; a comma makes the whole text no
        // number, and it is not cut to 2.
        QTest::newRow("decimal comma") << "2,5" << false << 0.0;
        QTest::newRow("lone point") << "." << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("point first") << "-.5" << true << -0.5;
        QTest::newRow("point last") << "5." << true << 5.0;
        // These are digits in Unicode but not ASCII ones, so a test based on Unicode digit classes
        // would wrongly let them in.
        QTest::newRow("other digits") << "١٢" << false << 0.0;
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const std::optional<double> n = tp::p5::chisloOtTekst(text);
        QCOMPARE(n.has_value(), ok);
        // The value may be read from the optional when there is one; rows that fail carry a 0.0
        // that is not compared.
        if (ok)
            QCOMPARE(*n, value);
        // A JSON string must give exactly what the plain text gives, including no value for a bad
        // one. True counts as 1 and null as no number.
        QCOMPARE(tp::p5::chisloOtJson(QJsonValue(text)), n);
        QCOMPARE(tp::p5::chisloOtJson(QJsonValue(true)), std::optional<double>(1.0));
        QCOMPARE(tp::p5::chisloOtJson(QJsonValue(QJsonValue::Null)), std::optional<double>());
    }

    // A file is read once per run: a second request neither reads it again
    // nor warns again; another spelling of the path is another file.
    void readOnce()
    {
        QStringList notes;
        tp::p5::Chetec c;
        c.preduprezhdenia = &notes;
        const QString txt = put(QStringLiteral("dogovor.txt"), "първо");
        const QString xls = put(QStringLiteral("kss.xls"), "стар формат");
        QCOMPARE(tp::p5::chetiFail(txt, c), QStringLiteral("първо"));
        // The file changes on disk between two requests, so the old text in the next line can come
        // just from memory. The path with "/./" leads to the same file but is a new key, and
        // therefore gets the new text.
        QVERIFY(docxpaket::zapishi(txt, "второ"));
        QCOMPARE(tp::p5::chetiFail(txt, c), QStringLiteral("първо"));
        QCOMPARE(tp::p5::chetiFail(m_dir.path() + QStringLiteral("/./dogovor.txt"), c), QStringLiteral("второ"));
        QCOMPARE(tp::p5::chetiFail(xls, c), QString());
        // A failed read is remembered too; otherwise the same warning would appear twice in the
        // list below.
        QCOMPARE(tp::p5::chetiFail(xls, c), QString());
        // A missing file gives an empty text without a warning, which is why the list holds the
        // .xls line alone.
        QCOMPARE(tp::p5::chetiFail(m_dir.filePath(QStringLiteral("none.pdf")), c), QString());
        QCOMPARE(notes, QStringList{QStringLiteral("ВНИМАНИЕ: %1 (.xls) не се прочете – запишете го като .xlsx").arg(xls)});
    }

    void outsideReader()
    {
        QStringList notes;
        tp::p5::Chetec c;
        c.preduprezhdenia = &notes;
        // The converter does not exist, so the text of the PDF can come from the outside reader
        // alone.
        c.pdfProgram = m_dir.filePath(QStringLiteral("no-converter"));
        // An empty answer means that the reader could not help. The .doc file gets one and so ends
        // in the usual warning.
        c.vanshenChetec = [](const QString &path) {
            return path.endsWith(QLatin1String(".PDF")) ? QStringLiteral("отвън") : QString();
        };
        const QString answered = put(QStringLiteral("ts.PDF"), "%PDF");
        const QString doc = put(QStringLiteral("old.doc"), "x");
        QCOMPARE(tp::p5::chetiFail(answered, c), QStringLiteral("отвън"));
        QCOMPARE(tp::p5::chetiFail(doc, c), QString());
        QCOMPARE(notes, QStringList{QStringLiteral("ВНИМАНИЕ: %1 (.doc) не се прочете – запишете го като .docx").arg(doc)});
    }

    void pdfFailures_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::newRow("no converter") << QByteArray();
        // The script prints some text before it fails. That text must be thrown away, because part
        // of a document could pass for the whole.
        QTest::newRow("exits 1") << QByteArray("echo частичен текст\nexit 1");
        QTest::newRow("answers nothing") << QByteArray("exit 0");
        // `exec` replaces the shell with sleep, so stopping the process at the time limit stops
        // the sleep itself and leaves no child behind.
        QTest::newRow("outlives its time") << QByteArray("exec sleep 600");
    }

    void pdfFailures()
    {
        QFETCH(QByteArray, script);
        QStringList notes;
        tp::p5::Chetec c;
        c.preduprezhdenia = &notes;
        // One second is far below the 600 the slow script sleeps, and keeps the test short.
        c.pdfSrokMs = 1000;
        c.pdfProgram = script.isEmpty() ? m_dir.filePath(QStringLiteral("none"))
                                        : converter(QStringLiteral("%1.sh").arg(QTest::currentDataTag()), script);
        const QString path = put(QStringLiteral("ts.pdf"), "%PDF");
        QCOMPARE(tp::p5::izvlechiTekst(path, c), QString());
        // All four failures end in the same warning, even when the converter was found and
        // started.
        QCOMPARE(notes, QStringList{QStringLiteral("ВНИМАНИЕ: %1 (.pdf) не се прочете – няма pdftotext").arg(path)});
    }

    // The converter gets the path as one argument, whatever it holds, and
    // its output is the text.
    void pdfConverterArguments()
    {
        tp::p5::Chetec c;
        // The script prints each argument followed by a bar, so the bars show where one argument
        // ends. The file name holds a blank, a semicolon and $(x), which a shell would split or
        // run if the command were put together as one string.
        c.pdfProgram = converter(QStringLiteral("args.sh"), "printf '%s|' \"$@\"");
        const QString path = put(QStringLiteral("a b; $(x).pdf"), "%PDF");
        QCOMPARE(tp::p5::chetiFail(path, c), QStringLiteral("-layout|%1|-|").arg(path));
    }

    void pdfRealConverter()
    {
        tp::p5::Chetec c;
        // A fresh reader holds the default program, and the test is skipped on machines where it
        // cannot be run.
        if (!QFileInfo(c.pdfProgram).isExecutable())
            QSKIP("pdftotext is not installed");
        QStringList notes;
        c.preduprezhdenia = &notes;
        const QString path = pdf(QStringLiteral("smetka.PDF"), QStringLiteral("Количествена сметка 12,5 м3"));
        // The converter may add blanks and line ends around the text, so the sentence is searched
        // for and not compared whole.
        QVERIFY(tp::p5::chetiFail(path, c).contains(QStringLiteral("Количествена сметка 12,5 м3")));
        QVERIFY(notes.isEmpty());
    }

    void workbook()
    {
        QStringList notes;
        tp::p5::Chetec c;
        c.preduprezhdenia = &notes;
        const QString path = m_dir.filePath(QStringLiteral("kss.xlsm"));
        QVERIFY(xlsxpaket::zapishi(
            path, xlsxpaket::paket(xlsxpaket::kniga(
                      {{QStringLiteral("КСС"),
                        QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Изкоп</t></is></c>"
                                       "<c r=\"C1\"><v>3</v></c><c r=\"D1\"><v>3.0</v></c></row>"
                                       "<row r=\"2\"><c r=\"A2\"><v>2.5</v></c><c r=\"B2\" t=\"b\"><v>1</v></c></row>")},
                       {QStringLiteral("Второ"), QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1E16</v></c></row>")}}))));
        // Cells, rows and sheets are all joined by one blank, and the empty B1 leaves no gap. 3
        // and 3.0 stay different as they were stored, the boolean 1 becomes True, and 1E16 is
        // rewritten as 1e+16.
        QCOMPARE(tp::p5::chetiFail(path, c), QStringLiteral("Изкоп 3 3.0 2.5 True 1e+16"));
        const QString broken = put(QStringLiteral("broken.xlsx"), "не е книга");
        QCOMPARE(tp::p5::chetiFail(broken, c), QString());
        QCOMPARE(notes.size(), 1);
        // The bracket holds the reason for the failure, whose wording is left open, so the
        // comparison stops before it.
        QVERIFY2(notes.first().startsWith(QStringLiteral("ВНИМАНИЕ: %1 не се прочете (").arg(broken)), qPrintable(notes.first()));
    }

    // Every paragraph of the body, text boxes' too, one a line.
    void wordDocument()
    {
        tp::p5::Chetec c;
        const QString path = put(QStringLiteral("dogovor.DOCX"),
                                 docxpaket::Docx(docxpaket::p(QStringLiteral("Член 1"))
                                                 + docxpaket::kutia(docxpaket::p(QStringLiteral("срок 120 дни"))))
                                     .paket());
        // The paragraph in the text box is expected twice, and the upper-case extension is still
        // taken for a Word file.
        QCOMPARE(tp::p5::chetiFail(path, c), QStringLiteral("Член 1\nсрок 120 дни\nсрок 120 дни"));
        QCOMPARE(tp::p5::chetiFail(put(QStringLiteral("text.docx"), "текст"), c), QString());
        // A .docm is read as plain text, whereas the same kind of content under .docx gives an
        // empty text because it is no Word package.
        QCOMPARE(tp::p5::chetiFail(put(QStringLiteral("macro.docm"), "като текст"), c), QStringLiteral("като текст"));
    }
};

ZMO_TEST(TestP5Chetec)

#include "tst_orderfiles.moc"
