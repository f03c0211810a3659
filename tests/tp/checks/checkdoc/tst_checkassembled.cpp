/*
 * Runs the check of the whole proposal as one DOCX and compares what it adds to and removes from a
 * report that already holds issues. The document comes from an import record, or else is assembled
 * from the chapters and the template in the check folder. A document that was read replaces some
 * earlier issues with its own findings, while a failure leaves them and adds one issue with the
 * reason. The tests also cover the bill's source path and the demand for quality and safety
 * sections.
 */
#include "docxfixture.h"

#include "domains/tp/checks/checkassembled.h"
#include "resources/shabloni/shabloni.h"
#include "support/testmain.h"
#include "tp/checks/ordercheck/orderbed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using docxfixture::p;

namespace {

// Returns empty bytes when the template doesn't open, without failing the test at this point.
QByteArray builtinTemplate()
{
    QFile f(shabloni::builtinTemplatePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assembled DOCX, the requirements in plain form and the written report are looked for in this
// folder of the order.
QString checkDir(const OrderBed &bed)
{
    return bed.store->orderDir(bed.order) + QStringLiteral("/документи/тп/proverka");
}

// Imports `bytes` as the order's finished proposal in DOCX form; `file`
// overrides the record's path.
void importDocx(const OrderBed &bed, const QByteArray &bytes, const QString &file = QString())
{
    const QString id = bed.addInput(QStringLiteral("ТП.docx"), QStringLiteral("текст"), bytes);
    QString stored;
    // addInput gives back only the id, so the path under which the bytes were stored is looked up
    // in the order's list of inputs.
    for (const QJsonValue &v : bed.store->inputs(bed.order)) {
        if (v.toObject().value(QStringLiteral("id")).toString() == id)
            stored = v.toObject().value(QStringLiteral("file")).toString();
    }
    // This record is what makes the check take the stored DOCX instead of assembling the chapters.
    // Its path is relative to the order folder, as in the list of inputs.
    const QJsonObject record{{QStringLiteral("assign"), QJsonObject()},
                             {QStringLiteral("format"), QStringLiteral("docx")},
                             {QStringLiteral("source"), QStringLiteral("ТП на фирмата")},
                             {QStringLiteral("file"), file.isEmpty() ? stored : file}};
    bed.putProposalFile(QStringLiteral("vnos/vnos.json"), QJsonDocument(record).toJson());
}

// An earlier issue with no document and no line. The tests follow it by its code alone, to see
// whether the check drops or keeps it.
tp::CheckIssue issue(const QString &code)
{
    return tp::CheckIssue{true, QString(), 0, code, QStringLiteral("съобщение")};
}

QStringList messagesOf(const QList<tp::CheckIssue> &issues, const QString &code)
{
    QStringList out;
    for (const tp::CheckIssue &i : withCode(issues, code))
        out << i.message;
    return out;
}

} // namespace

// Each test has its own OrderBed and writes its files before calling gather(), because the check
// works on the input gathered at that moment.
class TestCheckAssembled : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The imported DOCX is checked in place; its findings are placed at the
    // chapter heading they follow and replace the rules they cover.
    void importedDocx()
    {
        OrderBed bed;
        importDocx(bed, docxfixture::docx(p(QStringLiteral("Организация"), QStringLiteral("Heading2"))
                                          + p(QStringLiteral("Изпълнява се от [УЧАСТНИК]."))));
        bed.writeDoc(QStringLiteral("tp/glava-01"),
                     QStringLiteral("# Организация на работата\n\nТекст.\n\n## Организация\n\nТекст.\n"));
        const tp::CheckInput input = bed.gather();
        tp::CheckReport report;
        // The first two of these are expected to go, since the check of the document covers them.
        // The volume and risk issues stay: this order has no requirements that name risks.
        report.issues << issue(QStringLiteral("deadline")) << issue(QStringLiteral("foreign-name"))
                      << issue(QStringLiteral("volume-total")) << issue(QStringLiteral("risk-missing"));
        tp::checkAssembled(bed.store.get(), bed.order, builtinTemplate(), {}, input, report);

        // An imported document is read where it is stored, so no assembled copy may appear in the
        // check folder. Only the report is written there.
        QVERIFY(!QFile::exists(checkDir(bed) + QStringLiteral("/tp-proverka.docx")));
        QVERIFY(QFile::exists(checkDir(bed) + QStringLiteral("/otchet-docx.md")));
        QVERIFY(report.docx);
        // The form and technology findings of a document without a contents
        // field or a technology section stay unplaced.
        QCOMPARE(issueCodes(report.issues),
                 (QStringList{QStringLiteral("volume-total"), QStringLiteral("risk-missing"),
                              QStringLiteral("docx@5"), QStringLiteral("docx"), QStringLiteral("docx")}));
        QVERIFY(report.issues.at(3).message.startsWith(QStringLiteral("Съдържание (документ): ")));
        QVERIFY(report.issues.at(4).message.startsWith(QStringLiteral("Технологии (документ): ")));
        // The two issues that were kept come first, so the new findings start at index 2: the
        // placed one, then the two without a place.
        const tp::CheckIssue &found = report.issues.at(2);
        QVERIFY(found.error);
        QCOMPARE(found.doc, QStringLiteral("tp/glava-01"));
        QCOMPARE(found.message, QStringLiteral("Обозначение от базата (текст, след „Организация“): „[УЧАСТНИК]“ не е "
                                               "заменено с данните на поръчката: Изпълнява се от [УЧАСТНИК]."));
    }

    // In the first row the bytes are no ZIP, and the reason is the part that can't be found. In
    // the second the stored package is good, but the record's path climbs out of the order folder,
    // so the file is not opened.
    void unreadableDocx_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a package") << QByteArray("не е zip") << QString() << QStringLiteral("няма word/document.xml");
        QTest::newRow("path out of the order") << docxfixture::docx(p(QStringLiteral("[ОБЕКТ]")))
                                               << QStringLiteral("../../tp.docx")
                                               << QStringLiteral("файлът не се отваря като .docx");
    }

    // A document that does not read gives one warning and changes nothing else.
    void unreadableDocx()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, file);
        QFETCH(QString, reason);
        OrderBed bed;
        importDocx(bed, bytes, file);
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\nТекст.\n"));
        tp::CheckReport report;
        report.issues << issue(QStringLiteral("deadline"));
        tp::checkAssembled(bed.store.get(), bed.order, builtinTemplate(), {}, bed.gather(), report);
        // The "deadline" issue is dropped when an imported document is read, but here it must
        // stay: nothing has been checked that could replace it.
        QCOMPARE(issueCodes(report.issues), (QStringList{QStringLiteral("deadline"), QStringLiteral("docx")}));
        QVERIFY(!report.issues.last().error);
        QCOMPARE(report.issues.last().message,
                 QStringLiteral("Сглобеният .docx не се прочете за проверка: ") + reason);
        QVERIFY(!report.docx);
        QVERIFY(!QFile::exists(checkDir(bed) + QStringLiteral("/otchet-docx.md")));
    }

    // A proposal written here is assembled into the check folder and checked
    // there, with the requirements in the plain form the check reads.
    void assembledProposal()
    {
        OrderBed bed;
        // Attributes, risks and aspects are spread over the headings, and "екип" and "забава" are
        // each given twice. This shows how the plain form merges them.
        bed.writeDoc(QStringLiteral("tp/iziskvania"),
                     QStringLiteral("# Организация\nатрибути: график; екип\nрискове: забава\n"
                                    "## Екип\nатрибути: екип; ръководител\nаспекти: връзка\n# Качество\n"
                                    "рискове: забава; дефекти\n"));
        bed.writeDoc(QStringLiteral("tp/glava-01"),
                     QStringLiteral("# Организация\n\nРаботите се изпълняват от [УЧАСТНИК] по график.\n"));
        tp::CheckReport report;
        report.issues << issue(QStringLiteral("risk-missing")) << issue(QStringLiteral("osnova-images"));
        tp::checkAssembled(bed.store.get(), bed.order, builtinTemplate(), {}, bed.gather(), report);

        // QFileInfo gives a size of 0 for a missing file, so this covers both that the file exists
        // and that it has content.
        QVERIFY(QFileInfo(checkDir(bed) + QStringLiteral("/tp-proverka.docx")).size() > 0);
        QFile requirements(checkDir(bed) + QStringLiteral("/iziskvania.md"));
        QVERIFY(requirements.open(QIODevice::ReadOnly));
        // Each kind is gathered into one line for the whole document, with repeats dropped:
        // "график; екип" and "екип; ръководител" become three attributes. The risks and aspects
        // end up under the last heading, even the aspect that was given under "Екип".
        QCOMPARE(QString::fromUtf8(requirements.readAll()),
                 QStringLiteral("# Организация\n## Екип\nатрибути: график; екип; ръководител\n# Качество\n"
                                "рискове: забава; дефекти\nаспекти: връзка\n"));
        QVERIFY(report.docx);
        // No base pictures were gathered, so "osnova-images" stays.
        QCOMPARE(withCode(report.issues, QStringLiteral("osnova-images")).size(), 1);
        // The requirements name risks this time, so the document check reports them itself, in
        // findings 4 and 5 below, and the earlier issue goes.
        QVERIFY(withCode(report.issues, QStringLiteral("risk-missing")).isEmpty());
        // The seven are one placeholder, one technology finding and five about the requirements: a
        // main heading, a subheading, two risks and one aspect.
        const QList<tp::CheckIssue> found = withCode(report.issues, QStringLiteral("docx"));
        // The chapter has a heading but no technology section: the
        // technology check's finding belongs to the whole document.
        QCOMPARE(found.size(), 7);
        QCOMPARE(found.first().message,
                 QStringLiteral("Обозначение от базата (текст, след „Организация“): „[УЧАСТНИК]“ не е заменено с "
                                "данните на поръчката: Работите се изпълняват от [УЧАСТНИК] по график."));
        QCOMPARE(found.first().doc, QStringLiteral("tp/glava-01"));
        QCOMPARE(found.first().line, 1);
        QVERIFY(found.at(1).message.startsWith(QStringLiteral("Технологии (документ): ")));
        QVERIFY(found.at(1).doc.isEmpty());
        // The cover's title band is a one-cell table of the template, not a
        // summary box of a chapter.
        QVERIFY(std::none_of(found.cbegin(), found.cend(), [](const tp::CheckIssue &i) {
            return i.message.startsWith(QStringLiteral("Общо каре"));
        }));
        // The requirements written for the check are checked against the
        // document's headings: the chapter answers "Организация" only.
        QCOMPARE(found.at(2).message, QStringLiteral("Липсва изискуем елемент (документ): няма заглавие 1 за "
                                                     "„Качество“ (думите на Възложителя – дословно)"));
        QCOMPARE(found.at(3).message, QStringLiteral("Липсва подточка (документ): няма заглавие за „Екип“"));
        QCOMPARE(found.at(4).message, QStringLiteral("Липсва риск (документ): няма заглавие за риска „забава“"));
        QCOMPARE(found.at(5).message, QStringLiteral("Липсва риск (документ): няма заглавие за риска „дефекти“"));
        QCOMPARE(found.at(6).message, QStringLiteral("Липсва аспект (документ): „връзка“ – няма заглавие/мярка"));
        QVERIFY(QFile::exists(checkDir(bed) + QStringLiteral("/otchet-docx.md")));
    }

    void assemblyFails()
    {
        OrderBed bed;
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\nТекст.\n"));
        tp::CheckReport report;
        report.issues << issue(QStringLiteral("deadline"));
        // These bytes can't serve as a template, so assembly fails before there is a document to
        // read. Unlike an unreadable document, which gives a warning, this is an error, and the
        // earlier "deadline" issue stays.
        tp::checkAssembled(bed.store.get(), bed.order, QByteArray("не е шаблон"), {}, bed.gather(), report);
        QCOMPARE(issueCodes(report.issues), (QStringList{QStringLiteral("deadline"), QStringLiteral("assemble")}));
        QVERIFY(report.issues.last().error);
        QVERIFY(report.issues.last().message.startsWith(
            QStringLiteral("ТП не се сглобява в Word — целият документ не е проверен: ")));
        QVERIFY(!report.docx);
    }

    // The assembled DOCX that cannot be written is reported with the reason.
    void assembledNotWritten()
    {
        OrderBed bed;
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\nТекст.\n"));
        // A folder with another folder inside takes the name of the file to be written. The path
        // can't be opened for writing, and a plain remove doesn't clear it either.
        QVERIFY(QDir().mkpath(checkDir(bed) + QStringLiteral("/tp-proverka.docx/папка")));
        tp::CheckReport report;
        tp::checkAssembled(bed.store.get(), bed.order, builtinTemplate(), {}, bed.gather(), report);
        QCOMPARE(issueCodes(report.issues), QStringList{QStringLiteral("docx")});
        QVERIFY(!report.issues.first().error);
        const QString prefix = QStringLiteral("Сглобеният .docx не се прочете за проверка: ");
        QVERIFY(report.issues.first().message.startsWith(prefix));
        // The reason after the prefix may differ between systems, so the test asks only that there
        // is one.
        QVERIFY(report.issues.first().message.size() > prefix.size());
        QVERIFY(!report.docx);
    }

    // The bill's source names the stored file of its input, so that the
    // check can read it from the order folder.
    void billSourceIsTheInputFile()
    {
        OrderBed bed;
        bed.addFile(QStringLiteral("опис.csv"),
                    QStringLiteral("№;Наименование;Мярка;Количество\n1;Изкоп;м3;10\n2;Насип;м3;4\n"
                                   "3;Бетон;м3;2\n").toUtf8());
        // gather() has to recognise the added CSV as the bill. The path it gives is relative, so
        // it must be joined to the order folder before the file is opened.
        const QString source = bed.gather().kssSource;
        const QJsonObject record = bed.store->inputs(bed.order).first().toObject();
        QCOMPARE(source, record.value(QStringLiteral("file")).toString());
        QVERIFY(QFileInfo(bed.store->orderDir(bed.order) + QLatin1Char('/') + source).isFile());
    }

    // A section counts when its heading is at level 3 or above, and the demand applies only when
    // the schedule has work. An empty "missing" column means that no issue is expected.
    void technologyPlaces_data()
    {
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<bool>("works");
        QTest::addColumn<QString>("missing");
        const QString quality = QStringLiteral("контрола на качеството по видове работи (какво се проверява, кога, "
                                               "кой, с какъв документ — база 14)");
        const QString safety = QStringLiteral("безопасността по видове работи (опасностите и мерките за всеки вид — "
                                              "база 17)");
        QTest::newRow("both present")
            << QStringLiteral("# Контрол на качеството\n\n## Здравословни и безопасни условия на труд\n") << true
            << QString();
        // Both gaps are reported in one message, quality first, joined by "и".
        QTest::newRow("both missing") << QStringLiteral("# Организация\n") << true
                                      << quality + QStringLiteral(" и ") + safety;
        // "Качество" satisfies the first demand. The safety heading is at level 4, one below the
        // limit, so safety alone is missing.
        QTest::newRow("safety at level 4 does not count")
            << QStringLiteral("# Качество\n\n#### Безопасност\n") << true << safety;
        // Both sections are missing here too, but without tasks there is no kind of work that
        // needs them.
        QTest::newRow("no kinds of work") << QStringLiteral("# Организация\n") << false << QString();
    }

    void technologyPlaces()
    {
        QFETCH(QString, chapter);
        QFETCH(bool, works);
        QFETCH(QString, missing);
        OrderBed bed;
        importDocx(bed, docxfixture::docx(p(QStringLiteral("Текст."))));
        // The input is filled by hand instead of by gather(), so the chapter and the tasks are
        // exactly those of the row. The bed supplies only the imported document.
        tp::CheckInput input;
        input.chapters << tp::ChapterEntry{QStringLiteral("tp/glava-01"), chapter, 0, 0, {}};
        if (works) {
            tp::ScheduleTask task;
            task.n = 1;
            task.name = QStringLiteral("Изкоп");
            input.schedule.tasks << task;
        }
        tp::CheckReport report;
        tp::checkAssembled(bed.store.get(), bed.order, builtinTemplate(), {}, input, report);
        const QStringList found = messagesOf(report.issues, QStringLiteral("technology-places"));
        // The loop of checks ends here for rows without a gap, since the message comparison below
        // needs one found issue.
        if (missing.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first(),
                 QStringLiteral("Няма раздел (заглавие до ниво 3) за %1 — технологията на всеки вид работа стои на "
                                "всички места (04, раздел 3), не само в картите; сложете раздела в изискването, което "
                                "назовава организацията/качеството, с материала от базата за видовете работи на "
                                "обекта.")
                     .arg(missing));
        // The issue is the last in the report, after the document's findings, and is a warning.
        QVERIFY(!report.issues.last().error);
    }
};

ZMO_TEST(TestCheckAssembled)

#include "tst_checkassembled.moc"
