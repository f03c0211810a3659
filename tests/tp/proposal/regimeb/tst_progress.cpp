// The proposal's progress through its workflow and the goal guard that keeps
// the agent on it or stops it.
#include "rezhimbbed.h"

#include "domains/tp/goal.h"
#include "domains/tp/progress.h"
#include "domains/tp/documents/reqcheck.h"
#include "support/testmain.h"

namespace {

// The requirement, the map section and the chapter share one title, and the map also names
// requirement 1 by number. Change the title in one place and the others have to follow.
const QString kRequirement = QStringLiteral("# Концепция и подход\nПълният текст на изискването.\n");
const QString kChapter = QStringLiteral("# 1. Концепция и подход\n\nТекстът на главата за тази поръчка.\n");
const QString kRequirementsStep =
    QStringLiteral("Изискванията на методиката/документацията — дословно (read_input → write_requirements).");

// Variant A in the source's style, the requirement, the approved map and the
// style text: the next step is the chapter.
void mapApproved(RezhimBBed &bed)
{
    // The steps follow the order of the work: parameters, requirement, map, approval, style. Tests
    // that need an earlier state take something away afterwards or stop sooner.
    bed.params({QStringLiteral("Вид на ТП: вариант А"), QStringLiteral("Вид на възлагането: ремонт")});
    bed.write(QStringLiteral("tp/iziskvania"), kRequirement);
    bed.write(QStringLiteral("tp/karta"), QStringLiteral("## Концепция и подход\nизискване: 1\n- Подход → ново: х\n"));
    // Approval holds for the map as it is written at this moment. Writing a different map later
    // puts it back to waiting, which the "unapproved" case relies on.
    bed.approve(QStringLiteral("tp/karta"));
    bed.putTp(QStringLiteral("stil.md"), "Пишем от името на участника.");
}

// Everything written: chapter, cover; the check is the recorded one.
void finished(RezhimBBed &bed, const QList<tp::CheckIssue> &issues)
{
    // The check has to be recorded last. It belongs to one state of the order, so a chapter
    // written after it would make the record stale and the real check would run instead of the
    // given findings.
    mapApproved(bed);
    bed.write(QStringLiteral("tp/glava-01"), kChapter);
    bed.putTp(QStringLiteral("korica.json"), "{}");
    bed.recordCheck(issues);
}

// The number serves both as the line and as the number in the message, so several warnings in one
// list stay distinct. The leading false makes it a warning and not an error.
tp::CheckIssue warning(const QString &code, int n = 1)
{
    return tp::CheckIssue{false, QStringLiteral("tp/glava-01"), n, code, QStringLiteral("Забележка %1.").arg(n)};
}

// Only the tool's name is filled in, with no arguments, since the name is enough to recognise
// proposal work.
llm::Message call(const QString &tool)
{
    llm::ContentBlock b;
    b.kind = llm::ContentBlock::ToolUse;
    b.toolName = tool;
    llm::Message m;
    m.role = llm::Message::Assistant;
    m.blocks << b;
    return m;
}

llm::Message text(const QString &t)
{
    llm::Message m;
    m.blocks << llm::ContentBlock::makeText(t);
    return m;
}

// A history that counts as work on the proposal because of its write_map call. Without such a call
// the guard stays silent and the tests below would see empty answers.
const QList<llm::Message> kProposalWork{text(QStringLiteral("Пиши ТП.")), call(QStringLiteral("write_map"))};

} // namespace

class TestProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unknownOrder()
    {
        RezhimBBed bed;
        // An unknown order has score 0 and no steps, yet it is not done. So a caller must read the
        // done flag and not take a zero score for a finished proposal.
        const tp::TpProgress p = tp::tpProgress(bed.store.get(), QStringLiteral("няма"), {}, {}, false);
        QVERIFY(!p.done);
        QCOMPARE(p.score, 0);
        QVERIFY(p.steps.isEmpty() && p.message.isEmpty());
        // A null store is answered in the same way, as not done.
        QVERIFY(!tp::tpProgress(nullptr, bed.order, {}, {}, false).done);
    }

    void workflowSteps_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("no requirements") << QStringLiteral("none") << QStringList{kRequirementsStep};
        // The schedule file is among the inputs here too, but a map that waits for approval is the
        // only step given; the note about the import is held back.
        QTest::newRow("map waiting, no schedule note")
            << QStringLiteral("unapproved")
            << QStringList{"Картата чака одобрение — опиши я накратко и поискай одобрение с request_approval."};
        // The same schedule file now gives a second step behind the map, so the score of this case
        // is 2000.
        QTest::newRow("map missing, schedule note follows")
            << QStringLiteral("no map")
            << QStringList{"Изборът на материала от цялата база за всяко изискване и подточка (select_variants; "
                           "собствена разработка от същия възложител и вид — own_development) — преди картата.",
                           "Графикът „график.xml“ не е внесен (import_schedule) — таблиците на етапите и „Позиция N "
                           "– …“ в главите са от него."};
        QTest::newRow("first chapter of a one-requirement proposal")
            << QStringLiteral("approved")
            << QStringList{"Главата за изискване 1 „Концепция и подход“ (create_chapter по картата), после "
                           "check_chapter."};
        // A missing style does not hold the chapter back: its step is put in front and the
        // chapter's step stays.
        QTest::newRow("style missing")
            << QStringLiteral("no style")
            << QStringList{"Стилът на ТП не е записан (write_style) — от чие име се пише и как се назовават страните, "
                           "време и залог, изреченията, списъците и таблиците, термините, какво не се пише и един "
                           "образцов абзац; по него се пише новият текст и се преразказва намереният — веднага след "
                           "намирането му.",
                           "Главата за изискване 1 „Концепция и подход“ (create_chapter по картата), после "
                           "check_chapter."};
        QTest::newRow("cover missing")
            << QStringLiteral("no cover")
            << QStringList{"Корицата (set_cover): обектът дословно от документацията, участникът, възложителят — "
                           "после run_check (сглобява и проверява целия документ)."};
    }

    void workflowSteps()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, steps);
        RezhimBBed bed;
        // This case stops after the requirement. "none" writes nothing, and the remaining cases
        // start from the approved map and are changed below.
        if (setup == QLatin1String("no map")) {
            bed.params({QStringLiteral("Вид на ТП: вариант А"), QStringLiteral("Вид на възлагането: ремонт")});
            bed.write(QStringLiteral("tp/iziskvania"), kRequirement);
        } else if (setup != QLatin1String("none")) {
            mapApproved(bed);
        }
        if (setup == QLatin1String("unapproved") || setup == QLatin1String("no map")) {
            // Both cases get the schedule as an input that has not been imported, so that they
            // differ only in whether the note about it appears.
            const QString xml = bed.root.writeFile(QStringLiteral("вход/график.xml"), "<Project/>");
            QString error;
            QVERIFY2(!bed.store->addInput(bed.order, xml, &error).isEmpty(), qPrintable(error));
            // The progress must not be read while the added file is still being worked on, or the
            // result would depend on timing.
            bed.store->waitForExtractions();
        }
        // The new line differs from the approved map, and that alone withdraws the approval.
        if (setup == QLatin1String("unapproved"))
            bed.write(QStringLiteral("tp/karta"), QStringLiteral("## Концепция и подход\nизискване: 1\n- Друго → ново: х\n"));
        if (setup == QLatin1String("no style"))
            QVERIFY(QFile::remove(bed.tpFile(QStringLiteral("stil.md"))));
        // mapApproved writes no cover. With the chapter there and a check without findings
        // recorded, the cover is the one thing left to do.
        if (setup == QLatin1String("no cover")) {
            bed.write(QStringLiteral("tp/glava-01"), kChapter);
            bed.recordCheck({});
        }
        const tp::TpProgress p = tp::tpProgress(bed.store.get(), bed.order, {}, {}, false);
        QCOMPARE(p.steps, steps);
        // Each open step weighs 1000, while a counted finding of the check adds 1 in the cases
        // further down. So closing a step lowers the score far more than mending a few findings
        // does.
        QCOMPARE(p.score, 1000 * int(steps.size()));
        QVERIFY(!p.done);
        // The message is sent back to the agent as its next instruction, so it must name the first
        // open step right after the order to go on.
        QVERIFY(p.message.startsWith(QStringLiteral("Техническото предложение още не е готово — продължи работата сам, "
                                                    "не спирай и не питай дали да продължиш.\nСледващи стъпки:\n- ")
                                     + steps.first()));
    }

    // The recorded check of the same order state is taken as it is: its
    // warnings decide in fix-everything mode, user-data findings never.
    void recordedCheckCounts_data()
    {
        QTest::addColumn<QList<tp::CheckIssue>>("issues");
        QTest::addColumn<bool>("fixAll");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("score");
        const QList<tp::CheckIssue> three{warning("html", 1), warning("html", 2), warning("latinica", 3)};
        // The same three warnings give score 0 and done in the usual mode, but score 3 and not
        // done when everything is to be fixed.
        QTest::newRow("three warnings") << three << false << true << 0;
        QTest::newRow("three warnings, fix everything") << three << true << false << 3;
        // A finding about data that only the user can give does not keep the agent going, even in
        // fix-everything mode.
        QTest::newRow("user-data warning") << QList<tp::CheckIssue>{warning("no-kss")} << true << true << 0;
        // As an error the same code still counts: the proposal is not done and the score is 1,
        // without fix-everything mode.
        QTest::newRow("user-data error")
            << QList<tp::CheckIssue>{tp::CheckIssue{true, QString(), 0, QStringLiteral("no-kss"), QStringLiteral("КСС.")}}
            << false << false << 1;
    }

    void recordedCheckCounts()
    {
        QFETCH(QList<tp::CheckIssue>, issues);
        QFETCH(bool, fixAll);
        QFETCH(bool, done);
        QFETCH(int, score);
        RezhimBBed bed;
        finished(bed, issues);
        const tp::TpProgress p = tp::tpProgress(bed.store.get(), bed.order, {}, {}, fixAll);
        QCOMPARE(p.done, done);
        QCOMPARE(p.score, score);
        // Findings of the check are not turned into workflow steps. The list stays empty even
        // where the proposal is not done, and the message has to carry them.
        QVERIFY(p.steps.isEmpty());
        // An empty message is what tells the caller that there is nothing to continue with, so it
        // must go together with done in both directions.
        QCOMPARE(p.message.isEmpty(), done);
        if (fixAll && !done) {
            // The case with three warnings is the only one that gets here, which is why the number
            // can be fixed.
            QCOMPARE(p.warnings, 3);
            // The findings are first counted by code, html twice and latinica once, and then
            // listed with document and line.
            QVERIFY(p.message.contains(QStringLiteral("Проверката (run_check): 0 ГРЕШКИ, 3 ВНИМАНИЕ. По вид: html × 2, "
                                                      "latinica × 1.\nПървите:\n- [tp/glava-01, ред 1] внимание: "
                                                      "Забележка 1.")));
            QVERIFY(p.message.contains(QStringLiteral("\nРежим „Поправи всичко“")));
        }
        // The agent cannot supply the user's data, so the code of such a finding must not appear
        // among the things it is told to fix.
        if (!issues.isEmpty() && issues.first().code == QLatin1String("no-kss"))
            QVERIFY(!p.message.contains(QStringLiteral("no-kss")));
    }

    // A recorded check of an earlier state is not taken: the check runs and
    // records itself anew.
    void staleRecordRunsTheCheck()
    {
        RezhimBBed bed;
        finished(bed, {warning("html")});
        // This write comes after the recording, so the key in the record no longer fits the order.
        bed.write(QStringLiteral("tp/glava-01"), kChapter + QStringLiteral("\nОще.\n"));
        const tp::TpProgress p = tp::tpProgress(bed.store.get(), bed.order, {}, {}, true);
        // The file is read only after tpProgress has run. Its key must be that of the present
        // state, which the old record could not have.
        const QJsonObject recorded = QJsonDocument::fromJson(bed.readTp(QStringLiteral("proverka.json"))).object();
        QCOMPARE(recorded.value("kluch").toString(), tp::palnaProverkaKluch(bed.store.get(), bed.order));
        // Each finding falls into exactly one of the three counts, so their sum is the number of
        // recorded findings. The real rules decide how many there are, so no fixed number is
        // expected.
        QCOMPARE(p.warnings + p.errors + p.userDataWarnings, recorded.value("issues").toArray().size());
    }

    void regimeBStep()
    {
        RezhimBBed bed;
        bed.addRegister();
        finished(bed, {});
        // The lessons step shows up only when the roots lead to a register. The other tests pass
        // no roots, so it does not disturb their lists of steps.
        const tp::TpProgress p = tp::tpProgress(bed.store.get(), bed.order, bed.roots, {}, false);
        QCOMPARE(p.steps, QStringList{"Режим Б на uroci-ot-protokoli не е минат — rezhim_b (уроците с автоматичните "
                                      "резултати), после rezhim_b с redove."});
    }

    void proposalWork_data()
    {
        QTest::addColumn<QList<llm::Message>>("messages");
        QTest::addColumn<bool>("work");
        // The tests below cut this note after 36 characters, just behind the dash. What is left is
        // still recognised as the beginning of a compaction note, so its wording and the cut
        // belong together.
        const QString note = QStringLiteral("[ZM Office: контекстът беше смален — по-старите съобщения са обобщени.]");
        QTest::newRow("tool call") << QList<llm::Message>{call("create_chapter")} << true;
        // Tool names are compared with their case.
        QTest::newRow("other case") << QList<llm::Message>{call("Create_Chapter")} << false;
        QTest::newRow("other tool") << QList<llm::Message>{call("read_input")} << false;
        // Compaction takes the tool calls out of the history, so the names on the note's second
        // line must stand in for them. Otherwise the guard would fall silent in the middle of the
        // work.
        QTest::newRow("compaction, second line")
            << QList<llm::Message>{text(note + "\nИнструменти: get_order, read_order_file\nОще.")} << true;
        // The telling name is on the first line and the second has only get_order, which does not
        // count as proposal work by itself.
        QTest::newRow("compaction, first line")
            << QList<llm::Message>{text(note.left(36) + " read_order_file\nget_order\nОще.")} << false;
        QTest::newRow("compaction, third line")
            << QList<llm::Message>{text(note + "\nget_order\nread_order_file")} << false;
        // A name on the second line proves nothing unless the first line is that of a compaction
        // note.
        QTest::newRow("not a compaction note")
            << QList<llm::Message>{text("Обобщение\nread_order_file")} << false;
    }

    void proposalWork()
    {
        QFETCH(QList<llm::Message>, messages);
        QFETCH(bool, work);
        QCOMPARE(tp::proposalWork(messages), work);
    }

    void guardStopsWithoutChanges()
    {
        RezhimBBed bed;
        // The state is passed to each call and carries the counts from turn to turn. With a fresh
        // state each time the guard would never reach a limit.
        tp::GoalState state;
        for (int turn = 0; turn < 3; ++turn) {
            const AgentLoop::Continuation c =
                tp::goalContinuation(kProposalWork, bed.store.get(), bed.order, {}, turn, state, {});
            QVERIFY(c.message.startsWith(QStringLiteral("Техническото предложение още не е готово")));
            // The note for the user names only the first open step, while the message to the agent
            // holds the full instruction.
            QCOMPARE(c.note, QStringLiteral("ТП още не е готово — следва: ") + kRequirementsStep);
            QVERIFY(c.stopNote.isEmpty());
        }
        // Three calls give two idle turns, because the first has no earlier state to compare with.
        // The fourth call makes the third idle turn and stops.
        QCOMPARE(state.idleTurns, 2);
        const AgentLoop::Continuation stop =
            tp::goalContinuation(kProposalWork, bed.store.get(), bed.order, {}, 3, state, {});
        QVERIFY(stop.message.isEmpty());
        // The open step gives a score of 1000, yet the note says 0 errors and 0 warnings: it
        // reports findings of the check, not steps that are missing.
        QCOMPARE(stop.stopNote, QStringLiteral("Работата по ТП спря: три поредни опита без промени в документите (0 "
                                               "грешки, 0 внимание). Вижте панела „Проверка“ и пишете в чата как да "
                                               "продължи."));
        // Stopping puts the state back to its start, so that when the user writes again the guard
        // counts from the beginning.
        QCOMPARE(state.lastScore, -1);
        QCOMPARE(state.idleTurns, 0);
    }

    // A change without progress resets the idle turns, not the stagnant
    // ones; the eighth such turn stops; progress resets both.
    void guardCountsStagnation()
    {
        RezhimBBed bed;
        tp::GoalState state;
        const auto check = [&](int turn) {
            return tp::goalContinuation(kProposalWork, bed.store.get(), bed.order, {}, turn, state, {});
        };
        // The first call only sets the score and state that later turns are compared with. It
        // counts neither as idle nor as stagnant.
        check(0);
        for (int turn = 1; turn <= 7; ++turn) {
            // A new number in each pass changes the order's documents, while the missing
            // requirements keep the score where it is. That is change without progress.
            bed.params({QStringLiteral("Срок за изпълнение, дни: %1").arg(turn)});
            QVERIFY(check(turn).stopNote.isEmpty());
            if (turn == 3) {
                // A turn without any change raises only the idle count. The stagnant count neither
                // grows nor restarts, which is why it is 7 after the loop and not 8. The next
                // change clears the idle count again.
                QVERIFY(check(4).stopNote.isEmpty()); // no change in between
                QCOMPARE(state.idleTurns, 1);
            }
        }
        QCOMPARE(state.stagnantTurns, 7);
        // The eighth change without a lower score reaches the limit. The stop also resets the
        // state, so the part below starts anew.
        bed.params({QStringLiteral("Срок за изпълнение, дни: 30")});
        QVERIFY(check(8).stopNote.startsWith(QStringLiteral("Работата по ТП спря: осем поредни опита с промени, но без "
                                                            "по-малко грешки и внимание (0 грешки, 0 внимание).")));
        // Progress: a lower score restarts both counts.
        mapApproved(bed);
        // Taking the style away leaves one more step open. Giving it back later is what makes the
        // score fall.
        QVERIFY(QFile::remove(bed.tpFile(QStringLiteral("stil.md"))));
        check(0);
        bed.params({QStringLiteral("Срок за изпълнение, дни: 99")});
        check(1);
        // The changed deadline closes no step, so it counts as stagnation although the agent has
        // done something.
        QCOMPARE(state.stagnantTurns, 1);
        bed.putTp(QStringLiteral("stil.md"), "Пишем от името на участника.");
        QVERIFY(check(2).stopNote.isEmpty());
        QCOMPARE(state.stagnantTurns, 0);
        QCOMPARE(state.idleTurns, 0);
    }

    void guardOnFinishedProposal_data()
    {
        QTest::addColumn<int>("turn");
        QTest::addColumn<bool>("fixAll");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<QString>("stopNote");
        // On turn 0 the agent has not been sent on yet, so a proposal found finished is not
        // announced. From turn 1 the same result gets a closing note.
        QTest::newRow("first check, not announced") << 0 << false << 0 << QString();
        QTest::newRow("continuation") << 2 << false << 0
                                      << QStringLiteral("Техническото предложение е готово: всички глави, проверката — 0 "
                                                        "грешки.");
        // Warnings do not keep the proposal from being finished, but the closing note counts them
        // for the user to look over.
        QTest::newRow("continuation with warnings")
            << 1 << false << 3
            << QStringLiteral("Техническото предложение е готово: всички глави, проверката — 0 грешки (3 внимание — за "
                              "преглед).");
        // When the user has asked for everything to be fixed, the result is reported even on the
        // first check.
        QTest::newRow("fix everything") << 0 << true << 0
                                        << QStringLiteral("„Поправи всичко“: проверката е чиста — 0 грешки, 0 внимание.");
    }

    void guardOnFinishedProposal()
    {
        QFETCH(int, turn);
        QFETCH(bool, fixAll);
        QFETCH(int, warnings);
        QFETCH(QString, stopNote);
        RezhimBBed bed;
        QList<tp::CheckIssue> issues;
        for (int i = 1; i <= warnings; ++i)
            issues << warning("html", i);
        finished(bed, issues);
        tp::GoalState state;
        state.fixAll = fixAll;
        // Any value but -1 will do here; it shows below that finishing really resets the score.
        state.lastScore = 5;
        const AgentLoop::Continuation c =
            tp::goalContinuation(kProposalWork, bed.store.get(), bed.order, {}, turn, state, {});
        QCOMPARE(c.stopNote, stopNote);
        QVERIFY(c.message.isEmpty());
        QCOMPARE(state.lastScore, -1);
        // Fix-everything mode ends with the work it was asked for. If it stayed on, later warnings
        // would start the agent again without a new request.
        QVERIFY(!state.fixAll);
    }

    void guardOnPersistentErrors_data()
    {
        QTest::addColumn<bool>("fixAll");
        QTest::newRow("stops") << false;
        QTest::newRow("fix everything goes on") << true;
    }

    void guardOnPersistentErrors()
    {
        QFETCH(bool, fixAll);
        RezhimBBed bed;
        const QList<tp::CheckIssue> errors{
            tp::CheckIssue{true, QString(), 0, QStringLiteral("volume-pages"), QStringLiteral("Обемът е малък.")},
            tp::CheckIssue{true, QString(), 0, QStringLiteral("obrazec"), QStringLiteral("Образецът.")}};
        finished(bed, errors);
        bed.params({QStringLiteral("Вид на ТП: вариант Б")});
        // The parameters have just changed the order, so the check is recorded again to fit the
        // state that the guard will read.
        bed.recordCheck(errors);
        QJsonObject attempts;
        // The attempts are kept under a key made of code, document and message, so the same three
        // values as in the recorded finding must be used. With another key the error would pass
        // for a new one.
        for (const tp::CheckIssue &e : errors)
            attempts.insert(tp::greshkaKluch(e.code, e.doc, e.message), QJsonObject{{"n", 2}});
        bed.putTp(QStringLiteral("proverka-hod.json"), QJsonDocument(QJsonObject{{"greshki", attempts}}).toJson());
        tp::GoalState state;
        state.fixAll = fixAll;
        const AgentLoop::Continuation c =
            tp::goalContinuation(kProposalWork, bed.store.get(), bed.order, {}, 1, state, {});
        // Fix-everything mode does not give up after two attempts. No workflow step is open, so
        // the note gives the counts of the check instead of a next step.
        if (fixAll) {
            QVERIFY(c.stopNote.isEmpty());
            QCOMPARE(c.note, QStringLiteral("ТП още не е готово (2 грешки, 0 внимание) — работата продължава."));
            return;
        }
        // The stop needs both errors to have outlived their two attempts. The note hands the
        // decision to the user and names the places where the errors can be read.
        QCOMPARE(c.stopNote, QStringLiteral("Техническото предложение е написано, но остават 2 грешки, които не се "
                                            "поправят с още опити (всяка е останала след 2 опита). Вижте ги в панела "
                                            "„Проверка“ и в документи/тп/popravki.md и напишете в чата как да постъпя "
                                            "— с какви данни да ги поправя или кои да оставя."));
    }

    void guardSilent()
    {
        RezhimBBed bed;
        tp::GoalState state;
        state.lastScore = 7;
        // Three reasons to stay silent are tried in turn: a history without proposal work, an
        // empty order id and a null store.
        const QList<llm::Message> other{call(QStringLiteral("read_input"))};
        AgentLoop::Continuation c = tp::goalContinuation(other, bed.store.get(), bed.order, {}, 1, state, {});
        QVERIFY(c.message.isEmpty() && c.note.isEmpty() && c.stopNote.isEmpty());
        c = tp::goalContinuation(kProposalWork, bed.store.get(), QString(), {}, 1, state, {});
        QVERIFY(c.message.isEmpty() && c.note.isEmpty() && c.stopNote.isEmpty());
        c = tp::goalContinuation(kProposalWork, nullptr, bed.order, {}, 1, state, {});
        QVERIFY(c.message.isEmpty() && c.note.isEmpty() && c.stopNote.isEmpty());
        // Silence leaves the state alone, whereas a stop or a finished proposal would have set the
        // score to -1.
        QCOMPARE(state.lastScore, 7);
    }
};

ZMO_TEST(TestProgress)
#include "tst_progress.moc"
