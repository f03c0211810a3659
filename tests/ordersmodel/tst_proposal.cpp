// The proposal side of the orders model: the proposal keys of the order
// information, the base and schedule from inputs, the check, its workbook
// and the proposal DOCX.
#include "fixture.h"

#include "core/fileio.h"
#include "domains/tp/documents/ordertexts.h"
#include "formats/docreader.h"
#include "support/orderedits.h"
#include "support/testmain.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Returns the first entry whose `id` matches. An id that is not listed gives an empty map, so
// `value()` on the result is an invalid QVariant that reads as an empty string, 0 or false.
QVariantMap entryOf(const QVariantMap &info, const QString &docId)
{
    for (const QVariant &v : info.value("documents").toList())
        if (v.toMap().value("id").toString() == docId)
            return v.toMap();
    return {};
}

// Keeps the list's own order, and an entry without an `id` would show up as an empty string.
QStringList documentIds(const QVariantMap &info)
{
    QStringList ids;
    for (const QVariant &v : info.value("documents").toList())
        ids << v.toMap().value("id").toString();
    return ids;
}

// The result type has to stay `void`, because QVERIFY leaves the function with a plain `return`. A
// failure here is recorded against the running test but returns only from this helper, so the
// caller goes on to its next line.
void writeTpFile(ModelFixture &f, const QString &order, const QString &rel, const QByteArray &bytes)
{
    const QString path = tp::tpDir(f.model->store(), order) + QLatin1Char('/') + rel;
    // `rel` may name a subfolder, as `osnova/osnova.json` does, so the parent folder is made
    // first. mkpath also succeeds when the folder is already there.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(writeFileViaTemp(path, bytes));
}

} // namespace

// Each slot builds its own ModelFixture and order, so no slot depends on what another one wrote or
// on the order they run in.
class TestOrdersModelProposal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void infoProposalDocuments()
    {
        // Seven headings of the first level must be counted as seven requirements. The chapter
        // texts differ on purpose: one opens with a heading, which becomes its subtitle, and the
        // other has none.
        ModelFixture f;
        const QString id = f.newOrder();
        QString req;
        for (int i = 1; i <= 7; ++i)
            req += QStringLiteral("# Изискване %1 за организацията\n\n").arg(i);
        orderedits::writeDoc(f.model->store(), id, "tp/iziskvania", req);
        orderedits::writeDoc(f.model->store(), id, "tp/glava-03", "# Организация\n\n## 3.1 Площадка\n\nТекст.\n");
        orderedits::writeDoc(f.model->store(), id, "tp/glava-04", "Само текст без заглавие.\n");
        // A base chapter is stored like any other document, yet the list of documents has to leave
        // it out; `infoBase` reads it through the `osnova` key instead.
        orderedits::writeDoc(f.model->store(), id, "tp/osnova-01", "# Стара\n\nТекст.\n");
        const QVariantMap info = f.model->info(id, 5);
        // The second argument of `info` must not change the answer; the two maps are compared
        // whole.
        QCOMPARE(info, f.model->info(id));
        const QStringList ids = documentIds(info);
        QVERIFY(!ids.contains("tp/osnova-01"));
        QVERIFY(!ids.contains("tp/grafik"));
        QCOMPARE(entryOf(info, "tp/iziskvania").value("subtitle").toString(), QStringLiteral("7 изисквания"));
        const QVariantMap chapter = entryOf(info, "tp/glava-03");
        QCOMPARE(chapter.value("subtitle").toString(), QStringLiteral("Организация"));
        QVERIFY(!chapter.value("control").toString().isEmpty());
        QVERIFY(chapter.value("ready").toBool());
        // The chapter counts as ready while its percent is −1, so a reader of the map has to tell
        // a negative value from a real 0.
        QCOMPARE(chapter.value("percent").toInt(), -1);
        QVERIFY(!entryOf(info, "tp/glava-04").contains("subtitle"));
        // isNull holds both for a missing key and for a null value, so either form is accepted for
        // a document that has no findings of this kind.
        QVERIFY(entryOf(info, "params").value("issues").isNull());
    }

    // The map's findings: its own parse findings, then the check's.
    void infoMap()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        // One chapter that refers to requirement 1 in an order that holds no requirements. This
        // gives the singular subtitle and at least one finding for the counts below.
        orderedits::writeDoc(f.model->store(), id, "tp/karta", "# Карта\n## Организация\nизискване: 1\n- Площадка → ново\n");
        const QVariantMap map = entryOf(f.model->info(id), "tp/karta");
        QCOMPARE(map.value("subtitle").toString(), QStringLiteral("1 глава"));
        const QVariantList issues = map.value("issues").toList();
        // Recounts the errors from the list itself, so that the summary numbers and the list
        // cannot drift apart. Whatever is not `error` falls under the warnings: with 3 findings
        // and 1 error, 2 warnings are expected.
        int errors = 0;
        for (const QVariant &v : issues)
            errors += v.toMap().value("sev").toString() == "error" ? 1 : 0;
        QVERIFY(!issues.isEmpty()); // no requirements in the order
        QCOMPARE(map.value("errors").toInt(), errors);
        QCOMPARE(map.value("warnings").toInt(), issues.size() - errors);
        QCOMPARE(map.value("approved").toBool(), false);
        QCOMPARE(map.value("approvedVersion").toInt(), 0);
    }

    // 1000 marked base lines give 400 cleaned entries; the counts stay the
    // manifest's.
    void infoBase()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        QString text = QStringLiteral("# Стара\n\n##   Адрес   ⟦ПРОВЕРИ⟧  ул.   Цар 1\n⟦ПРОВЕРИ⟧\n")
                       + QStringLiteral("⟦ПРОВЕРИ⟧ ") + QString(500, QChar(u'д')) + QLatin1Char('\n');
        for (int i = 0; i < 997; ++i)
            text += QStringLiteral("Ред %1 ⟦ПРОВЕРИ⟧\n").arg(i);
        orderedits::writeDoc(f.model->store(), id, "tp/osnova-01", text);
        // The second chapter has no `checks` and no stored document. It adds 0 to the checks and 5
        // to the characters, hence 1000 and 70 + 5 = 75 below.
        const QJsonObject manifest{
            {"label", "входящ документ „стар.docx“"},
            {"chapters", QJsonArray{QJsonObject{{"id", "tp/osnova-01"}, {"checks", 1000}, {"chars", 70}},
                                    QJsonObject{{"id", "tp/osnova-02"}, {"chars", 5}}}}};
        writeTpFile(f, id, "osnova/osnova.json", QJsonDocument(manifest).toJson());
        const QVariantMap base = f.model->info(id).value("osnova").toMap();
        QCOMPARE(base.value("checks").toInt(), 1000);
        QCOMPARE(base.value("chars").toInt(), 75);
        QCOMPARE(base.value("label").toString(), QStringLiteral("входящ документ „стар.docx“"));
        const QVariantList list = base.value("checkList").toList();
        QCOMPARE(list.size(), 400);
        // Heading signs and the mark are gone and runs of spaces are reduced to one, while `line`
        // still points into the stored text.
        QCOMPARE(list.at(0).toMap(), (QVariantMap{{"doc", "tp/osnova-01"}, {"line", 3}, {"text", "Адрес ул. Цар 1"}}));
        // A line that held only the mark stays in the list with an empty text, so the entries
        // after it keep their places.
        QCOMPARE(list.at(1).toMap().value("text").toString(), QString());
        // Of the 500 letters 320 are kept, and the ellipsis comes on top of them.
        QCOMPARE(list.at(2).toMap().value("text").toString(), QString(320, QChar(u'д')) + QStringLiteral("…"));
        QCOMPARE(list.at(399).toMap().value("line").toInt(), 402);
    }

    // An empty `answer` stands for any refusal that is not empty. `old.doc` is the input the test
    // adds to its order and `nope` is in none.
    void inputActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("answer");
        QTest::newRow("old Word") << "decompose" << "old.doc" << "Основата се разлага от .docx (Word).";
        QTest::newRow("no input") << "schedule" << "nope" << "Няма такъв входящ документ.";
        QTest::newRow("no input to decompose") << "decompose" << "nope" << "Няма такъв входящ документ.";
        QTest::newRow("not a schedule") << "schedule" << "old.doc" << "";
    }
    void inputActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, input);
        QFETCH(QString, answer);
        ModelFixture f;
        const QString id = f.newOrder();
        const QString source = f.root.writeFile("src/old.doc", "не е Word");
        QString error;
        QVERIFY(!f.store().addInput(id, source, &error).isEmpty());
        // Waits for extraction work on the new input to end before an action is run on that input.
        f.store().waitForExtractions();
        // Any action other than `decompose` goes to importSchedule, so a new action name in the
        // table needs a branch here.
        const QString got = action == "decompose" ? f.model->decomposeInput(id, input)
                                                  : f.model->importSchedule(id, input);
        if (answer.isEmpty())
            QVERIFY(!got.isEmpty()); // the reader's own refusal
        else
            QCOMPARE(got, answer);
        // An unknown order is answered with the same text as an unknown input.
        QCOMPARE(f.model->decomposeInput("nope", "old.doc"), QStringLiteral("Няма такъв входящ документ."));
        // None of the refused actions may leave a schedule behind in the order.
        QCOMPARE(f.model->info(id).value("grafik").toMap(), QVariantMap());
    }

    // A check with errors asks before saving; on consent the DOCX is saved
    // and recorded as the last output.
    void saveDocxAfterConsent()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        // Two requirements against one chapter that matches only the first and still has a place
        // to fill in, so the check has something to report.
        orderedits::writeDoc(f.model->store(), id, "tp/iziskvania", "# Организация на строителството\n\n# Контрол\n");
        orderedits::writeDoc(f.model->store(), id, "tp/glava-01", "# Организация на строителството\n\nТекст ⟦ПОПЪЛНИ⟧.\n");
        // The path has no extension; the save adds `.docx`, and the tests below look for the file
        // under that longer name.
        const QString target = f.root.path() + "/ТП";
        const QVariantMap ask = f.model->saveDocx(id, QUrl::fromLocalFile(target), false);
        QVERIFY2(ask.value("needConfirm").toBool(), qPrintable(QJsonDocument::fromVariant(ask).toJson()));
        QVERIFY(ask.value("errors").toInt() > 0);
        QVERIFY(ask.contains("warnings"));
        QVERIFY(!QFileInfo::exists(target + ".docx"));
        QCOMPARE(f.model->lastOutput(id), QVariantMap());
        // The save that only asked has already stored its check: the result can be read back with
        // the same number of errors, although no DOCX and no last output exist yet.
        QCOMPARE(f.model->checkResult(id).value("errors").toInt(), ask.value("errors").toInt());

        const QVariantMap saved = f.model->saveDocx(id, QUrl::fromLocalFile(target), true);
        QVERIFY2(saved.value("ok").toBool(), qPrintable(saved.value("error").toString()));
        QCOMPARE(saved.value("path").toString(), target + ".docx");
        // Only the chapter document is counted, not the requirements.
        QCOMPARE(saved.value("chapters").toInt(), 1);
        QVERIFY(QFileInfo(target + ".docx").size() > 0);
        const QVariantMap last = f.model->lastOutput(id, 3);
        QCOMPARE(last.value("file").toString(), target + ".docx");
        QCOMPARE(last.value("chapters").toInt(), 1);
        // The run comes first and the stored result is read after it, so the comparison shows that
        // runCheck stores what it returns.
        const QVariantMap run = f.model->runCheck(id);
        QCOMPARE(run.value("errors").toInt(), f.model->checkResult(id).value("errors").toInt());
        QCOMPARE(f.model->runCheck("nope"), QVariantMap());
        // An order id that would step out of the orders' folder is answered like an unknown one,
        // with an empty map.
        QCOMPARE(f.model->lastOutput("../x"), QVariantMap());
    }

    // The findings workbook: errors first, the whole proposal before the
    // chapters, then by line; the check's order otherwise.
    void exportCheckOrder()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        const QString target = f.root.path() + "/проверка";
        // The answer is an error text, and an empty string means success. Without a stored check
        // the export has nothing to write.
        QCOMPARE(f.model->exportCheck(id, QUrl::fromLocalFile(target)), QStringLiteral("Проверката още не е пускана."));
        // `doc` is left out when empty, which is how a finding about the whole proposal looks in
        // the stored check.
        const auto issue = [](const char *sev, const char *doc, int line, const char *message) {
            QJsonObject o{{"sev", sev}, {"code", "c"}, {"message", message}, {"line", line}};
            if (*doc)
                o.insert("doc", doc);
            return o;
        };
        const QJsonObject check{{"time", "2026-01-01T10:00:00"}, {"errors", 3}, {"warnings", 1},
                                {"issues", QJsonArray{issue("warning", "tp/glava-02", 5, "първа"),
                                                      issue("error", "tp/glava-03", 1, "втора"),
                                                      issue("error", "", 0, "трета"),
                                                      issue("error", "tp/glava-03", 0, "четвърта")}}};
        // The check is written straight to its file, so the test decides the order of the findings
        // instead of depending on what a real check would find.
        writeTpFile(f, id, "proverka.json", QJsonDocument(check).toJson());
        QCOMPARE(f.model->exportCheck(id, QUrl::fromLocalFile(target)), QString());
        const DocContent read = DocReader::readXlsx(target + ".xlsx");
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.sheets.size(), 1);
        const QList<QStringList> &rows = read.sheets.at(0).rows;
        QStringList found;
        // Title and header rows are passed over by taking only rows numbered 1 to 4, and only
        // their first six columns are compared.
        for (const QStringList &row : rows)
            if (row.size() >= 6 && (row.at(0) == "1" || row.at(0) == "2" || row.at(0) == "3" || row.at(0) == "4"))
                found << row.mid(0, 6).join("|");
        QCOMPARE(found, QStringList({"1|ГРЕШКА|Цялото ТП||c|трета", "2|ГРЕШКА|Глава 03||c|четвърта",
                                     "3|ГРЕШКА|Глава 03|1|c|втора", "4|ВНИМАНИЕ|Глава 02|5|c|първа"}));
    }

    void suggestedCheckName()
    {
        ModelFixture f;
        // Colon and slash cannot stay in a file name, and the 100 letters push the name past the
        // limit on its length.
        const QString id = f.newOrder(QStringLiteral("Път: „А/Б“ ") + QString(100, QChar(u'х')));
        const QString name = f.model->suggestedCheckName(id);
        QVERIFY2(name.startsWith(QStringLiteral("Проверка на ТП – Път „А Б“ х")), qPrintable(name));
        QVERIFY(name.endsWith(QStringLiteral(".xlsx")));
        // The title part has 59 characters. That fits a cut to 60 first, 11 characters of the
        // opening and 49 letters, and then the loss of the colon's place; the last 5 are `.xlsx`.
        QCOMPARE(name.size(), QStringLiteral("Проверка на ТП – ").size() + 60 - 1 + 5);
    }
};

ZMO_TEST(TestOrdersModelProposal)
#include "tst_proposal.moc"
