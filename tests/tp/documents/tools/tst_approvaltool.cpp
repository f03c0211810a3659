/*
 * Puts request_approval through the real executor and through the answer step that follows a
 * question. A call ends in one of three ways: a refusal, a question for the user, or an approval
 * given at once when the order parameters say not to stop. The document has to be written before
 * the call, because the call names the version it wants approved. Where a question is asked, the
 * answer step gets the same call object plus the chosen text, and only a matching text records the
 * approval. The tests compare the exact wording and then read the store, which shows whether an
 * approval was really recorded.
 */
#include "tptoolsbed.h"

#include "domains/tp/chapters/chapters.h"
#include "domains/tp/documents/chaptersources.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// The version is the one the caller claims to be showing. The same object later goes to the answer
// step, so an answer stays tied to that version even if the document has moved on.
QJsonObject approvalCall(const QString &document, int version)
{
    return QJsonObject{{QStringLiteral("document"), document}, {QStringLiteral("version"), version}};
}

const QString kMapId = QStringLiteral("tp/karta");
const QString kSample = QStringLiteral("tp/glava-01");

// A sample chapter that answers its requirement, of a few hundred characters.
QString chapterText(const QString &extra = QString())
{
    // The filler makes one percent of the chapter several characters long, so the 79 % and 80 %
    // rows stay apart after integer rounding. The extra text follows the closed paragraph, where
    // the marker row adds its unfilled marker.
    return QStringLiteral("# Концепция и подход\n\n") + QString(382, QChar(u'а')) + QStringLiteral(".\n")
           + extra;
}

} // namespace

class TestApprovalTool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusals_data()
    {
        // The rows run against an order that holds map version 1 and no chapter. An id of the
        // wrong shape or kind gets the message about accepted ids, while tp/glava-02 is well
        // formed and fails only because nothing is stored under it.
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("message");
        QTest::newRow("other version") << kMapId << 3
                                       << QStringLiteral("Картата е във версия 1, а не 3 — прочети я и "
                                                         "поискай одобрение за текущата.");
        QTest::newRow("not a chapter id")
            << QStringLiteral("tp/glava-1") << 1
            << QStringLiteral("Одобрение се иска за картата (tp/karta) или за главата-образец "
                              "(tp/glava-NN), не за „tp/glava-1“.");
        QTest::newRow("other kind")
            << QStringLiteral("tp/iziskvania") << 1
            << QStringLiteral("Одобрение се иска за картата (tp/karta) или за главата-образец "
                              "(tp/glava-NN), не за „tp/iziskvania“.");
        QTest::newRow("no chapter") << QStringLiteral("tp/glava-02") << 1
                                    << QStringLiteral("Няма глава „tp/glava-02“ — първо create_chapter.");
    }
    void refusals()
    {
        QFETCH(QString, document);
        QFETCH(int, version);
        QFETCH(QString, message);
        TpToolsBed bed;
        // One write gives version 1, so the row asking for version 3 fails on the version and the
        // others, asking for 1, fail on the id.
        bed.writeDoc(kMapId, QStringLiteral("## Глава\nизискване: 1\n- Тема → ново: свое\n"));
        const ToolResult r = bed.run(QStringLiteral("request_approval"), approvalCall(document, version));
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        QVERIFY(!r.asksUser);
        // The map does exist here, so a refusal that still recorded something for it would show
        // up.
        QVERIFY(bed.store->approval(bed.order, kMapId).isEmpty());
        // The step card names the map for every id that is no chapter.
        QCOMPARE(bed.registry.find(QStringLiteral("request_approval"))->title(approvalCall(document, 1)),
                 document == QStringLiteral("tp/glava-02") ? QStringLiteral("Одобрение на главата-образец")
                                                           : QStringLiteral("Одобрение на картата"));
    }

    void noMap()
    {
        TpToolsBed bed;
        // Nothing is stored, yet the call names version 1: the reply is about the missing map and
        // not about a version mismatch.
        QCOMPARE(bed.run(QStringLiteral("request_approval"), approvalCall(kMapId, 1)).text,
                 QStringLiteral("Няма карта — първо write_map."));
    }

    void userApprovesTheMap()
    {
        // Walks one approval from start to end: question, answers that do not count, the answer
        // that does, and a repeated request.
        TpToolsBed bed;
        bed.writeDoc(kMapId, QStringLiteral("## Глава\nизискване: 1\n- Тема → ново: свое\n"));
        const QJsonObject call = approvalCall(kMapId, 1);
        const ToolResult r = bed.run(QStringLiteral("request_approval"), call);
        QVERIFY(!r.isError);
        // Asking is a successful result marked asksUser. The question and its options travel in
        // ui, while text only says that the approval is pending.
        QVERIFY(r.asksUser);
        QCOMPARE(r.text, QStringLiteral("Чака одобрение от потребителя."));
        QVERIFY(r.detail.isEmpty());
        QCOMPARE(r.ui.value(QStringLiteral("question")).toString(),
                 QStringLiteral("Одобрявате ли картата на техническото предложение (версия 1)? Тя е в "
                                "десния панел — главите ще се пишат по нея."));
        QCOMPARE(r.ui.value(QStringLiteral("options")).toStringList(),
                 (QStringList{QStringLiteral("Одобрявам картата"), QStringLiteral("Искам промени")}));
        // The request alone must not approve anything; the record is made in the answer step.
        QVERIFY(!bed.store->isApproved(bed.order, kMapId));

        const QString refused = QStringLiteral("Картата НЕ е одобрена — попитай потребителя какво да "
                                               "се промени.");
        // Three near misses: the right words in the wrong letter case, the other option, and the
        // label that approves a chapter instead of the map. Loosening the comparison would let one
        // of them through.
        for (const QString &other : {QStringLiteral("одобрявам картата"), QStringLiteral("Искам промени"),
                                     QStringLiteral("Одобрявам главата-образец")})
            QCOMPARE(bed.answer(QStringLiteral("request_approval"), call, other), refused);
        QVERIFY(bed.store->approval(bed.order, kMapId).isEmpty());

        // Spaces around the option are ignored, unlike letter case.
        QCOMPARE(bed.answer(QStringLiteral("request_approval"), call, QStringLiteral(" Одобрявам картата ")),
                 QStringLiteral("Одобрението е записано в програмата (версия 1) — може да се пишат "
                                "главите."));
        // The bed passes its default label "агент" here, but the stored approver is the user.
        // Compare the sample chapter below, where another label is stored as given.
        QCOMPARE(bed.approver(kMapId), QStringLiteral("потребителят"));
        // Asking again for an approved version reports the existing approval and raises no second
        // question.
        const ToolResult again = bed.run(QStringLiteral("request_approval"), call);
        QCOMPARE(again.text, QStringLiteral("Картата (версия 1) вече е одобрена от потребителя."));
        QCOMPARE(again.detail, QStringLiteral("вече е одобрена · версия 1"));
        QVERIFY(!again.asksUser);
    }

    void answerAfterARewrite()
    {
        TpToolsBed bed;
        bed.writeDoc(kMapId, QStringLiteral("## Глава\nизискване: 1\n- Тема → ново: свое\n"));
        const QJsonObject call = approvalCall(kMapId, 1);
        QVERIFY(bed.run(QStringLiteral("request_approval"), call).asksUser);
        // The changed topic makes this version 2 while the question about version 1 is still open.
        bed.writeDoc(kMapId, QStringLiteral("## Глава\nизискване: 1\n- Друга тема → ново: свое\n"));
        // The call still carries version 1, so the right words are not enough: the approval would
        // otherwise cover a text the user was not shown.
        QVERIFY(bed.answer(QStringLiteral("request_approval"), call, QStringLiteral("Одобрявам картата"))
                    .startsWith(QStringLiteral("Одобрението НЕ е записано: Документът е променен "
                                               "междувременно (текуща версия 2, показана 1)")));
        QVERIFY(bed.store->approval(bed.order, kMapId).isEmpty());
    }

    void autonomousApproverAndSampleChapter()
    {
        TpToolsBed bed;
        // No map is written in this order, so the request for a sample chapter does not depend on
        // one.
        bed.writeDoc(kSample, chapterText());
        const QJsonObject call = approvalCall(kSample, 1);
        const ToolResult r = bed.run(QStringLiteral("request_approval"), call);
        QCOMPARE(r.ui.value(QStringLiteral("question")).toString(),
                 QStringLiteral("Одобрявате ли главата-образец (tp/glava-01, версия 1)? Тя е в десния "
                                "панел — по нейния подход, обем и вид се пишат останалите глави."));
        // The mirror of the map's case: the label that approves the map does not approve a
        // chapter.
        QCOMPARE(bed.answer(QStringLiteral("request_approval"), call, QStringLiteral("Одобрявам картата")),
                 QStringLiteral("Главата-образец НЕ е одобрена — попитай потребителя какво да се промени."));
        QCOMPARE(bed.answer(QStringLiteral("request_approval"), call,
                            QStringLiteral("Одобрявам главата-образец"),
                            QStringLiteral("ZM Office (без прекъсвания)")),
                 QStringLiteral("Одобрението на главата-образец е записано (версия 1) — пиши "
                                "следващите глави по нейния подход, по една-две, с check_chapter след "
                                "всяка."));
        // The label handed to the answer step is kept as the approver, so an approval given
        // without the user can be told from the user's own.
        QCOMPARE(bed.approver(kSample), QStringLiteral("ZM Office (без прекъсвания)"));
    }

    // Without stopping the program approves at once: the map always, the
    // sample chapter once it is ready.
    void withoutStopping_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent");      // of the base material; 0: none
        QTest::addColumn<QString>("notReady"); // in the control summary; empty: approved
        QTest::newRow("map") << kMapId << QStringLiteral("## Глава\nизискване: 1\n- Тема → ново: свое\n")
                             << 0 << QString();
        // With no base recorded there is no share to measure, so the volume cannot hold the
        // chapter back.
        QTest::newRow("chapter without base") << kSample << chapterText() << 0 << QString();
        QTest::newRow("chapter at 80 %") << kSample << chapterText() << 80 << QString();
        // Together with the row above this fixes the limit: 80 % is enough and 79 % is not. The
        // expected fragment also shows that no marker is involved.
        QTest::newRow("chapter at 79 %") << kSample << chapterText() << 79
                                         << QStringLiteral("обем 79 % от основата · 0 маркера");
        // One unfilled marker blocks the chapter by itself, even with no base to compare the
        // volume with.
        QTest::newRow("marker left")
            << kSample << chapterText(QStringLiteral("\n⟦ПОПЪЛНИ: срок⟧\n")) << 0
            << QStringLiteral("знака (без основа) · 1 маркер");
    }
    void withoutStopping()
    {
        QFETCH(QString, document);
        QFETCH(QString, text);
        QFETCH(int, percent);
        QFETCH(QString, notReady);
        TpToolsBed bed;
        bed.setParams({QStringLiteral("Вид на ТП: вариант Б"), QStringLiteral("Одобрения на ТП: без спиране")});
        bed.writeDoc(document, text);
        if (percent > 0) {
            // The base the chapter holds this share of, rounded as the control rounds.
            const int chars = tp::parseChapter(text, 1).chars;
            // Works back from the wanted share to a base size. A chapter of 400 characters, for
            // example, gets a base of 500 for 80 % and 506 for 79 %, and 400 of 506 is 79.05 %.
            // The division cuts the base down, so the real share is never below the wanted one and
            // the 80 % row cannot slip to 79.
            tp::addChapterBase(bed.store.get(), bed.order, document, chars * 100 / percent,
                               QStringLiteral("база: 1"));
        }
        const ToolResult r = bed.run(QStringLiteral("request_approval"), approvalCall(document, 1));
        QVERIFY(!r.asksUser);
        if (notReady.isEmpty()) {
            QVERIFY2(!r.isError, qPrintable(r.text));
            // Only the end is compared, because the sentence opens with the approved document,
            // which differs between the rows.
            QVERIFY(r.text.endsWith(QStringLiteral(" (версия 1) е одобрена от програмата — параметърът "
                                                   "„Одобрения на ТП“ е „без спиране“. Продължи по "
                                                   "стъпките; потребителят я вижда в десния панел и "
                                                   "може да поиска промени по всяко време.")));
            QCOMPARE(r.detail, QStringLiteral("одобрена от програмата (без спиране) · версия 1"));
            // The approver is a label of the program itself, distinct from the user and from the
            // label used when an answer is given without interruptions.
            QCOMPARE(bed.approver(document), QStringLiteral("ZM Office (без спиране за одобрения)"));
        } else {
            // An unfinished chapter is an error and not a question: the agent is told what is
            // lacking and has to finish it before asking again.
            QVERIFY(r.isError);
            QVERIFY2(r.text.startsWith(QStringLiteral("Главата-образец още не е готова (")), qPrintable(r.text));
            QVERIFY2(r.text.contains(notReady), qPrintable(r.text));
            QVERIFY(r.text.endsWith(QStringLiteral(") — довърши я (check_chapter показва какво остава), "
                                                   "после поискай одобрение.")));
            QVERIFY(bed.store->approval(bed.order, document).isEmpty());
        }
    }
};
ZMO_TEST(TestApprovalTool)

#include "tst_approvaltool.moc"
