// org_scheme over a real order: the communication and the organisation
// schemes, their captions, the files they leave and the refusals.
#include "delegatebed.h"

#include "support/testmain.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QTest>

namespace {

// The document id under which the store keeps chapter 1; the tool input calls the same chapter
// "1".
const QString kSchemeChapter = QStringLiteral("tp/glava-01");

// Input for a two-box scheme. Section "1" is the heading of the chapter itself, which is there
// even in the short chapter these tests write. An empty `lower` leaves out dolna, to provoke the
// refusal.
QJsonObject dvoika(const QString &lower)
{
    QJsonObject input{{"chapter", "1"}, {"vid", "dvoika"}, {"gorna", "ВЪЗЛОЖИТЕЛ"}, {"section", "1"}};
    if (!lower.isEmpty())
        input.insert("dolna", lower);
    return input;
}

// Input for an organisation scheme without a shema, so the boxes have to come from the order's key
// experts. Without a caption the tool falls back to its default.
QJsonObject organizacia(const QString &caption)
{
    QJsonObject input{{"chapter", "1"}, {"vid", "organizacia"}, {"section", "1"}};
    if (!caption.isEmpty())
        input.insert("nadpis", caption);
    return input;
}

} // namespace

// Each test writes a chapter of one heading and one line first, because the tool inserts the
// picture into an existing chapter.
class TestOrgScheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void communicationSchemes()
    {
        DelegateBed bed;
        bed.writeDoc(kSchemeChapter, QStringLiteral("# Концепция и подход\n\nТекст.\n"));
        const ToolResult missing = bed.run("org_scheme", dvoika(QString()));
        QVERIFY(missing.isError);
        QCOMPARE(missing.text, QStringLiteral("Двойната схема иска gorna и dolna (напр. „ВЪЗЛОЖИТЕЛ“ и „ИЗПЪЛНИТЕЛ / "
                                              "ТЕХНИЧЕСКИ РЪКОВОДИТЕЛ“) и vrazka."));
        // The same call twice: the second picture has to get the next free number,
        // komunikacia-2.png, and not replace the first one. Both links are looked for in the
        // chapter afterwards.
        for (int i = 1; i <= 2; ++i) {
            const ToolResult r = bed.run("org_scheme", dvoika(QStringLiteral("Б")));
            QVERIFY2(!r.isError, qPrintable(r.text));
            QVERIFY2(r.text.contains(QStringLiteral("и вмъкната: snimki/komunikacia-%1.png.").arg(i)), qPrintable(r.text));
            QVERIFY(r.text.endsWith(QStringLiteral("— дума по дума като в договора.")));
            // QImage is null when the file is missing or cannot be decoded, so one check covers
            // both.
            QVERIFY(!QImage(bed.tpDir() + QStringLiteral("/glavi/snimki/komunikacia-%1.png").arg(i)).isNull());
        }
        // The caption is built from gorna and dolna. The link is relative to the glavi folder,
        // where the picture was found above, and a placeholder for the text below the scheme
        // follows it.
        QVERIFY(bed.doc(kSchemeChapter).contains(QStringLiteral(
            "![Схема на комуникацията: ВЪЗЛОЖИТЕЛ – Б](snimki/komunikacia-1.png)\n\n⟦ПОПЪЛНИ: текстът под схемата")));
        QVERIFY(bed.doc(kSchemeChapter).contains(QStringLiteral("(snimki/komunikacia-2.png)")));
        QCOMPARE(OrgSchemeTool().title(dvoika("Б")), QStringLiteral("Схема на комуникацията"));
    }

    // A caption that already contains „схема“ in any letter case stays as it is; others get
    // „Организационна схема – “ in front. Square brackets and line breaks are taken out because
    // the caption stands inside the brackets of a Markdown image: "Схема [екип]\nвтори ред"
    // becomes "Схема екип втори ред".
    void organisationCaptions_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default") << QString() << QStringLiteral("Организационна схема за изпълнение на поръчката");
        QTest::newRow("prefixed") << QStringLiteral("Екипът") << QStringLiteral("Организационна схема – Екипът");
        QTest::newRow("kept in any case") << QStringLiteral("СХЕМА на екипа") << QStringLiteral("СХЕМА на екипа");
        QTest::newRow("brackets and lines dropped")
            << QStringLiteral("Схема [екип]\nвтори ред") << QStringLiteral("Схема екип втори ред");
    }

    void organisationCaptions()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        DelegateBed bed;
        bed.writeDoc(kSchemeChapter, QStringLiteral("# Концепция и подход\n\nТекст.\n"));
        // The bed starts without key experts, so the first call has nothing to draw and is
        // refused.
        QCOMPARE(bed.run("org_scheme", organizacia(given)).text,
                 QStringLiteral("Няма „Ключови експерти“ в параметрите — запишете ги дословно от договора "
                                "(update_order_params) или подайте shema."));
        bed.setParams({QStringLiteral("Ключови експерти: Технически ръководител; Експерт по качеството")});
        const ToolResult r = bed.run("org_scheme", organizacia(given));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The picture is number 1 although this is the second call, so the refused one used up no
        // number.
        QVERIFY2(bed.doc(kSchemeChapter).contains(QStringLiteral("![%1](snimki/orgshema-1.png)").arg(shown)),
                 qPrintable(bed.doc(kSchemeChapter)));
    }

    // An empty message means that the text is not compared. pictureLeft says whether
    // komunikacia-1.png is on disk after the refusal.
    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("pictureLeft");
        QJsonObject both = dvoika("Б");
        both.insert("after", "Текст.");
        QJsonObject neither = dvoika("Б");
        neither.remove("section");
        QJsonObject noSection = dvoika("Б");
        noSection.insert("section", "7");
        QJsonObject large = organizacia(QString());
        QJsonArray nodes;
        // One box above the limit of 150. The shema is given in the input, so the missing key
        // experts play no part here; the same goes for the label of 201 characters below.
        for (int i = 0; i < 151; ++i)
            nodes.append(QJsonObject{{"id", QString::number(i)}, {"label", "Звено"}});
        large.insert("shema", QJsonObject{{"nodes", nodes}});
        QJsonObject longLabel = organizacia(QString());
        longLabel.insert("shema", QJsonObject{{"nodes", QJsonArray{QJsonObject{{"id", "a"}, {"label", QString(201, 'x')}}}}});
        QJsonObject noChapter = dvoika("Б");
        noChapter.insert("chapter", "2");
        const QString place = QStringLiteral("Подайте или section (раздел), или after (точен откъс) — едното от двете.");
        const QString tooLarge = QStringLiteral("Описанието на схемата е твърде голямо: най-много 150 кутийки, 400 "
                                                "връзки, надписи до 200 знака и 64 KB — опростете го.");
        QTest::newRow("both places") << both << place << false;
        QTest::newRow("no place") << neither << place << false;
        QTest::newRow("too many boxes") << large << tooLarge << false;
        QTest::newRow("long label") << longLabel << tooLarge << false;
        QTest::newRow("no chapter") << noChapter << QStringLiteral("Няма глава „2“ — създава се с create_chapter.") << false;
        // The picture is drawn before the section is looked up, so when section 7 is not found the
        // file stays behind. In the other rows the input is refused before anything is drawn.
        QTest::newRow("missing section") << noSection << QString() << true;
    }

    void refusals()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, message);
        QFETCH(bool, pictureLeft);
        DelegateBed bed;
        bed.writeDoc(kSchemeChapter, QStringLiteral("# Концепция и подход\n\nТекст.\n"));
        const ToolResult r = bed.run("org_scheme", input);
        QVERIFY(r.isError);
        if (!message.isEmpty())
            QCOMPARE(r.text, message);
        QCOMPARE(QFileInfo::exists(bed.tpDir() + QStringLiteral("/glavi/snimki/komunikacia-1.png")), pictureLeft);
        // Whatever the reason, a refused call leaves the chapter's text as it was, even in the row
        // where a picture remains.
        QCOMPARE(bed.doc(kSchemeChapter), QStringLiteral("# Концепция и подход\n\nТекст.\n"));
    }

    // A sub-agent draws only into its own chapter.
    void subAgentOutsideItsChapter()
    {
        DelegateBed bed;
        bed.writeDoc(kSchemeChapter, QStringLiteral("# Концепция и подход\n\nТекст.\n"));
        // The input names chapter 1, which exists, while the scope allows chapter 2. The same
        // input succeeds without a scope in communicationSchemes(), so the scope alone causes the
        // refusal.
        const ToolResult r = bed.run("org_scheme", dvoika("Б"), {{"chapter", "tp/glava-02"}, {"whole", true}});
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Извън обхвата: подагентът пише само в tp/glava-02")), qPrintable(r.text));
    }
};

ZMO_TEST(TestOrgScheme)
#include "tst_orgscheme.moc"
