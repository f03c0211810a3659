// The chat engine's sessions: creating, renaming, deleting, saving, loading,
// the restart of a chat that was busy when the program closed, and the order
// store given after the engine was made.
#include "agent/skills/flow.h"
#include "agent/skills/skills.h"
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "agent/tools/tooltable.h"
#include "core/clock.h"
#include "core/fileio.h"
#include "models/chatengine.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A local time that the expected labels depend on: "12:00", "Днес", "Този месец" and the intervals
// of the day timer.
const QDateTime Noon(QDate(2025, 3, 12), QTime(12, 0));

// A chat is written to disk only once it has a binding, so tests that look at files or restart the
// engine give it this one.
const QJsonObject Binding{{"provider", "anthropic"}, {"model", "m"}, {"info", QJsonObject()}, {"effort", "high"}};

// An engine on a temporary data root with the real registry, executor and
// locks; "now" is fixed and can be moved.
struct EngineBed
{
    TempDataRoot root;
    QDateTime now = Noon;
    // The override reads now at the time of the call, so a test moves the clock by assigning to
    // now. It is declared before the engine so that the engine is already created under the fixed
    // time.
    zclock::Override clock{[this] { return now; }};
    OrderStore store{root.ordersDir()};
    ToolRegistry registry;
    DocumentLocks locks;
    ToolExecutor executor{&registry, &locks};
    // Declared last and so destroyed first: a closing engine still writes its changes, and the
    // store, executor and locks it was given must outlive it.
    std::unique_ptr<ChatEngine> engine;

    EngineBed()
    {
        ToolTable().registerAll(registry);
        start();
    }
    // Without the store, the engine waits for setOrderStore(); `needed` is
    // what it asks when a chat needs the store first.
    void start(bool withStore = true, std::function<void()> needed = {})
    {
        // The old engine has to be gone before the new one is constructed. Closing it writes its
        // pending changes, and the new engine loads its chats from the same folder; without this
        // reset both would exist for a moment. Calling start() again is therefore how a test
        // restarts the program.
        engine.reset();
        ChatEngine::Deps deps;
        deps.store = withStore ? &store : nullptr;
        deps.storeNeeded = std::move(needed);
        deps.executor = &executor;
        deps.chatsDir = root.chatsDir();
        engine = std::make_unique<ChatEngine>(deps);
    }
    // Returns a chat whose file is already on disk. saveDirty() starts the write without waiting
    // for the timer, and waitForSaves() blocks until it is done.
    QString boundChat(const QVariantMap &meta = {})
    {
        const QString id = engine->createSession(meta);
        engine->setBinding(id, Binding);
        engine->saveDirty();
        engine->waitForSaves();
        return id;
    }
    QString file(const QString &id) const { return engine->store().pathFor(id); }
    // An id that isn't listed gives an empty map, whose values read as empty text or false, so a
    // check for an empty value does not prove that the chat exists.
    QVariantMap rowOf(const QString &id) const
    {
        for (const QVariant &v : engine->sessions())
            if (v.toMap().value("id") == id)
                return v.toMap();
        return {};
    }
    QStringList listIds() const
    {
        QStringList ids;
        for (const QVariant &v : engine->sessions())
            ids << v.toMap().value("id").toString();
        return ids;
    }
};

// Wraps the block in a message and takes it out of the message's JSON, so it has the same form as
// a block in a saved history.
QJsonObject blockJson(const llm::ContentBlock &b)
{
    llm::Message m;
    m.blocks.append(b);
    return m.toJson().value("blocks").toArray().first().toObject();
}

// What a timer does when it runs out, without waiting for it.
void fire(const QTimer *timer)
{
    // QTimer::timeout is a private signal and can't be emitted from here, so it is invoked by
    // name. The direct connection runs the connected slots before this returns. The timer is not
    // stopped by it, and the cast is needed because the engine hands out const timers.
    QMetaObject::invokeMethod(const_cast<QTimer *>(timer), "timeout", Qt::DirectConnection);
}

} // namespace

class TestChatEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A chat without a binding is listed at once but stays out of the chats folder, even after a
    // rename and a forced save, so a restart forgets it.
    void newChatLivesInMemoryUntilBound()
    {
        EngineBed bed;
        QSignalSpy listed(bed.engine.get(), &ChatEngine::sessionsChanged);
        const QString id = bed.engine->createSession({});
        QVERIFY(QRegularExpression("^n[0-9a-f]{32}$").match(id).hasMatch());
        QCOMPARE(listed.count(), 1);
        const QVariantMap row = bed.rowOf(id);
        QCOMPARE(row.value("title").toString(), QStringLiteral("Нов чат"));
        QCOMPARE(row.value("untitled").toBool(), true);
        QCOMPARE(row.value("renamed").toBool(), false);
        QCOMPARE(row.value("status").toString(), QStringLiteral("idle"));
        QCOMPARE(row.value("group").toString(), QStringLiteral("Днес"));
        QCOMPARE(row.value("when").toString(), QStringLiteral("12:00"));

        bed.engine->renameSession(id, "Име");
        bed.engine->saveDirty();
        // Waiting first makes the next check meaningful: the file is absent because the chat was
        // skipped, not because the write has yet to finish.
        bed.engine->waitForSaves();
        QVERIFY(!QFile::exists(bed.file(id)));
        bed.start();
        QVERIFY(!bed.engine->hasSession(id));
    }

    // A title passed at creation counts as automatic, so the chat is still marked untitled. Both
    // chats are created at the same fixed time, so the newer one comes first by order of creation
    // and not by its clock time.
    void givenTitleIsKeptAndNewChatComesFirst()
    {
        EngineBed bed;
        const QString older = bed.boundChat();
        const QString id = bed.engine->createSession({{"title", "Свое"}, {"orderId", "x"}});
        QCOMPARE(bed.listIds().first(), id);
        QCOMPARE(bed.rowOf(id).value("title").toString(), QStringLiteral("Свое"));
        QCOMPARE(bed.rowOf(id).value("untitled").toBool(), true);
        QCOMPARE(bed.engine->orderOf(id), QStringLiteral("x"));
        QCOMPARE(bed.listIds().last(), older);
    }

    // Follows a chat from its change through the timer to the file and back into a fresh engine.
    // The binding and the message are separate changes that end up in one write.
    void saveIsDebouncedAndRoundTrips()
    {
        EngineBed bed;
        const QString id = bed.engine->createSession({{"orderId", "o1"}});
        bed.engine->setBinding(id, Binding);
        bed.engine->appendUi(id, {QVariantMap{{"k", "user"}, {"text", "здравей"}}});
        // Written once, 300 ms after the last change: nothing before the timer.
        QVERIFY(bed.engine->saveTimer()->isActive());
        QCOMPARE(bed.engine->saveTimer()->interval(), 300);
        QVERIFY(bed.engine->saveTimer()->isSingleShot());
        QVERIFY(!QFile::exists(bed.file(id)));
        fire(bed.engine->saveTimer());
        bed.engine->waitForSaves();
        QVERIFY(QFile::exists(bed.file(id)));

        bool ok = false;
        const QString text = readTextFile(bed.file(id), &ok);
        // The file is a single line of JSON. The count of 11 keys fixes its shape, so adding or
        // dropping a top-level field has to be matched here.
        QVERIFY(!text.contains('\n'));
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        QCOMPARE(o.keys().size(), 11);
        QCOMPARE(o.value("version").toInt(), 1);
        QCOMPARE(o.value("created").toString(), QStringLiteral("2025-03-12T12:00:00"));
        QCOMPARE(o.value("binding").toObject(), Binding);
        // The file of an idle chat gives an empty status rather than "idle".
        QCOMPARE(o.value("status").toString(), QString());

        bed.start();
        QVERIFY(bed.engine->hasSession(id));
        QCOMPARE(bed.engine->bindingOf(id), Binding);
        QCOMPARE(bed.engine->orderOf(id), QStringLiteral("o1"));
        QCOMPARE(bed.engine->messages(id).size(), 1);
        QCOMPARE(bed.engine->messages(id).first().toMap().value("text").toString(), QStringLiteral("здравей"));
        QCOMPARE(bed.rowOf(id).value("title").toString(), QStringLiteral("Нов чат"));
    }

    // Points the store at a folder that does not exist, so the write fails. The chat stays in
    // memory and is not queued again by itself; a later change marks it as changed, and that save
    // writes the file.
    void failedSaveIsWarnedAndWrittenAfterNextChange()
    {
        EngineBed bed;
        const QString id = bed.boundChat();
        QVERIFY(QFile::remove(bed.file(id)));
        bed.engine->setStoreDir(bed.root.path() + "/gone");
        QVERIFY(!QDir(bed.root.path() + "/gone").exists());
        bed.engine->renameSession(id, "А");
        // Has to be set before the save, as the warning comes from the write itself. The test also
        // fails if this message does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Чатът " + id + " не е записан: .+"));
        bed.engine->saveDirty();
        bed.engine->waitForSaves();
        QVERIFY(QDir(bed.root.path()).mkpath("gone"));
        bed.engine->saveDirty(); // the dirty set was emptied: nothing is retried
        bed.engine->waitForSaves();
        QVERIFY(!QFile::exists(bed.engine->store().pathFor(id)));
        // A second rename puts the chat back among the changed ones, and by now the folder exists.
        bed.engine->renameSession(id, "Б");
        bed.engine->saveDirty();
        bed.engine->waitForSaves();
        QVERIFY(QFile::exists(bed.engine->store().pathFor(id)));
    }

    // Of the five files three chats remain: the two with id "dup" collapse into the one with the
    // later time, and the one with an empty id is dropped. A chat without a creation time is kept
    // and sorted last.
    void loadSkipsDuplicatesAndSortsByCreated()
    {
        EngineBed bed;
        auto chat = [](const char *id, const char *created, const char *title) {
            return QJsonDocument(QJsonObject{{"version", 1}, {"id", id}, {"created", created},
                                             {"updated", created}, {"binding", Binding},
                                             {"meta", QJsonObject{{"title", title}}}})
                .toJson(QJsonDocument::Compact);
        };
        bed.root.writeFile("chats/a.json", chat("dup", "2025-03-01T10:00:00", "старо"));
        bed.root.writeFile("chats/b.json", chat("dup", "2025-03-02T10:00:00", "ново"));
        bed.root.writeFile("chats/c.json", chat("other", "2025-03-02T10:00:00", "друго"));
        bed.root.writeFile("chats/d.json", chat("", "2025-03-05T10:00:00", "без id"));
        bed.root.writeFile("chats/e.json", chat("bad", "", "без време"));
        // The engine loaded its chats when the bed was made, before these files were written, so
        // it has to read the folder again.
        bed.engine->reload();
        QCOMPARE(bed.engine->sessions().size(), 3);
        QCOMPARE(bed.rowOf("dup").value("title").toString(), QStringLiteral("ново"));
        // An unreadable time falls into "Днес" with an empty label.
        QCOMPARE(bed.rowOf("bad").value("group").toString(), QStringLiteral("Днес"));
        QCOMPARE(bed.rowOf("bad").value("when").toString(), QString());
        // 2 March is ten days before the fixed date but in the same month.
        QCOMPARE(bed.rowOf("dup").value("group").toString(), QStringLiteral("Този месец"));
        QCOMPARE(bed.listIds().last(), QStringLiteral("bad"));
    }

    // Runs of whitespace become one space, and the title is cut to 80 characters. In the second
    // row the cut leaves 79 letters and a space, and the space is trimmed too, so 79 remain.
    void rename_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stored");
        QTest::newRow("spaces") << "  Покрив   и\tфасада " << "Покрив и фасада";
        QTest::newRow("100 characters") << QString(79, 'a') + " " + QString(20, 'b') << QString(79, 'a');
        QTest::newRow("exactly 80") << QString(80, 'c') << QString(80, 'c');
        QTest::newRow("101 to 80") << QString(100, 'd') + "e" << QString(80, 'd');
    }
    // A rename also counts as activity: the chat moves above the one created after it, and its
    // label takes the moved clock, 12:01.
    void rename()
    {
        QFETCH(QString, title);
        QFETCH(QString, stored);
        EngineBed bed;
        const QString id = bed.boundChat();
        const QString other = bed.boundChat();
        QCOMPARE(bed.listIds().first(), other);
        bed.now = Noon.addSecs(60);
        bed.engine->renameSession(id, title);
        const QVariantMap row = bed.rowOf(id);
        QCOMPARE(row.value("userTitle").toString(), stored);
        QCOMPARE(row.value("title").toString(), stored);
        QCOMPARE(row.value("renamed").toBool(), true);
        // The key is removed from the row, not set to false, so code that tests for its presence
        // works as well.
        QVERIFY(!row.contains("untitled"));
        QCOMPARE(bed.listIds().first(), id);
        QCOMPARE(row.value("when").toString(), QStringLiteral("12:01"));
    }

    // Settles which title is shown. The user's own comes first; without it, a name the order got
    // by a later rename; otherwise the automatic one. The name the order was created with does not
    // replace "Авто", although the row already gives it as orderName.
    void blankRenameShowsAutomaticOrOrderTitle()
    {
        EngineBed bed;
        const QString order = bed.store.create("Обект");
        QVERIFY(!order.isEmpty());
        const QString id = bed.boundChat({{"orderId", order}, {"title", "Авто"}});
        bed.engine->renameSession(id, "Свое");
        QCOMPARE(bed.engine->titleOf(id), QStringLiteral("Свое"));
        // A title of spaces is empty after trimming, which takes away the user's title instead of
        // storing a blank one.
        bed.engine->renameSession(id, "   ");
        QVariantMap row = bed.rowOf(id);
        QCOMPARE(row.value("renamed").toBool(), false);
        QCOMPARE(row.value("title").toString(), QStringLiteral("Авто"));
        QCOMPARE(row.value("orderName").toString(), QStringLiteral("Обект"));
        // An order given its name (by the agent's object-name tool) names the chat.
        QVERIFY(bed.store.rename(order, "Сграда А"));
        QCOMPARE(bed.rowOf(id).value("title").toString(), QStringLiteral("Сграда А"));
        QCOMPARE(bed.engine->titleOf(id), QStringLiteral("Сграда А"));
        bed.engine->renameSession(id, "Свое");
        QCOMPARE(bed.engine->titleOf(id), QStringLiteral("Свое"));
    }

    // An order is removed with the last chat that uses it. Deleting the first chat removes its
    // file and frees the document lock held under its id, but leaves the folder for the second.
    void deleteKeepsAnOrderAnotherChatUses()
    {
        EngineBed bed;
        const QString order = bed.store.create("Обект");
        const QString a = bed.boundChat({{"orderId", order}});
        const QString b = bed.boundChat({{"orderId", order}});
        QVERIFY(bed.locks.acquire(order + "/tp", a));
        bed.engine->deleteSession(a);
        QVERIFY(!bed.engine->hasSession(a));
        // The file is removed along with the queued saves, so the check has to wait for them.
        bed.engine->waitForSaves();
        QVERIFY(!QFile::exists(bed.file(a)));
        QVERIFY(bed.locks.holder(order + "/tp").isEmpty());
        QVERIFY(QDir(bed.store.orderDir(order)).exists());
        bed.engine->deleteSession(b);
        QVERIFY(!QDir(bed.store.orderDir(order)).exists());
        QVERIFY(!bed.store.hasOrder(order));
        QVERIFY(bed.engine->sessions().isEmpty());
    }

    // A chat's orderId is plain text and may not name an order. "../outside" leads out of the
    // orders folder, and "loose" is a folder inside it that the store doesn't know; neither may be
    // deleted. An empty id would, joined to the path, name the orders folder itself.
    void deleteRemovesOnlyAKnownOrderInsideTheOrdersFolder()
    {
        EngineBed bed;
        bed.root.writeFile("outside/keep.txt", "x");
        bed.root.writeFile("orders/loose/keep.txt", "x");
        const QString up = bed.boundChat({{"orderId", "../outside"}});
        const QString unknown = bed.boundChat({{"orderId", "loose"}});
        const QString none = bed.boundChat();
        bed.engine->deleteSession(up);
        bed.engine->deleteSession(unknown);
        bed.engine->deleteSession(none);
        bed.engine->waitForSaves();
        QVERIFY(QFile::exists(bed.root.path() + "/outside/keep.txt"));
        QVERIFY(QFile::exists(bed.root.ordersDir() + "/loose/keep.txt"));
        QVERIFY(!QFile::exists(bed.file(none)));
    }

    // Reading an unknown id gives idle or empty values, and changing it does nothing: the revision
    // stays 0 and the save timer is not started.
    void unknownChatGivesEmptyAnswers()
    {
        EngineBed bed;
        QCOMPARE(bed.engine->status("nope"), QStringLiteral("idle"));
        QVERIFY(bed.engine->messages("nope").isEmpty());
        QCOMPARE(bed.engine->orderOf("nope"), QString());
        QCOMPARE(bed.engine->titleOf("nope"), QString());
        bed.engine->renameSession("nope", "x");
        bed.engine->deleteSession("nope");
        bed.engine->appendUi("nope", {QVariantMap{{"k", "user"}}});
        QCOMPARE(bed.engine->messagesRevision(), 0);
        QVERIFY(!bed.engine->saveTimer()->isActive());
    }

    // One call adds one item to the chat however many names it carries, while an empty list adds
    // nothing and leaves the revision alone.
    void noteFilesAppendsOneItem()
    {
        EngineBed bed;
        const QString id = bed.boundChat();
        QSignalSpy changed(bed.engine.get(), &ChatEngine::messagesChanged);
        bed.engine->noteFiles(id, {});
        QCOMPARE(bed.engine->messagesRevision(), 0);
        bed.engine->noteFiles(id, {"a.pdf", "b.xlsx"});
        QCOMPARE(bed.engine->messagesRevision(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), id);
        const QVariantMap item = bed.engine->messages(id).first().toMap();
        QCOMPARE(item.value("k").toString(), QStringLiteral("files"));
        QCOMPARE(item.value("names").toStringList(), QStringList({"a.pdf", "b.xlsx"}));
    }

    // Setting the same id again is silent. The streamed text belongs to the current chat, so it is
    // announced together with the change; "a" is not an existing chat, hence the idle status.
    void currentChatNotifiesOnChangeOnly()
    {
        EngineBed bed;
        QSignalSpy current(bed.engine.get(), &ChatEngine::currentChanged);
        QSignalSpy stream(bed.engine.get(), &ChatEngine::streamChanged);
        bed.engine->setCurrentChat("a");
        bed.engine->setCurrentChat("a");
        QCOMPARE(current.count(), 1);
        QCOMPARE(stream.count(), 1);
        QCOMPARE(bed.engine->currentStatus(), QStringLiteral("idle"));
    }

    // The expected result is worked out from the registry for each skill instead of a fixed list,
    // so the test holds when skills or tools are added. One unregistered tool is enough to keep a
    // skill from being offered.
    void skillsNeedEveryToolRegistered()
    {
        EngineBed bed;
        QStringList offered;
        for (const QVariant &v : bed.engine->skills())
            offered << v.toMap().value("id").toString();
        for (const skills::Skill &s : skills::all()) {
            const ToolRegistry *registry = &bed.registry;
            const bool complete = std::all_of(s.tools.cbegin(), s.tools.cend(), [registry](const QString &t) {
                return registry->find(t) != nullptr;
            });
            QCOMPARE(offered.contains(s.id), complete);
        }
        const QString id = skills::all().first().id;
        QCOMPARE(bed.engine->skillFlow(id), skills::flowToVariant(id, skills::flow(id)));
    }

    // Restores a chat saved as running, with a tool call that got no answer. It must come back
    // paused, with the call answered as interrupted, so that the history no longer ends in an open
    // call.
    void busyChatIsRestoredWithItsJobStepFailed()
    {
        EngineBed bed;
        llm::ContentBlock job;
        job.kind = llm::ContentBlock::ToolUse;
        job.toolId = "call-7";
        job.toolName = "list_folder";
        job.input = QJsonObject{{"folder", "x"}};
        llm::Message asked;
        asked.role = llm::Message::Assistant;
        asked.blocks.append(job);
        // The id of the job occurs twice, at positions 0 and 2. Only the last one is marked as
        // failed, so the search has to go from the end; the first and the item with another id
        // keep "run".
        const QJsonArray ui{QJsonObject{{"id", "call-7"}, {"k", "tool"}, {"st", "run"}},
                            QJsonObject{{"id", "other"}, {"k", "tool"}, {"st", "run"}},
                            QJsonObject{{"id", "call-7"}, {"k", "tool"}, {"st", "run"}}};
        const QJsonObject chat{{"version", 1}, {"id", "busy"}, {"created", "2025-03-12T09:00:00"},
                               {"updated", "2025-03-12T09:00:00"}, {"binding", Binding},
                               {"status", "running"},
                               {"pending", QJsonObject{{"remaining", QJsonArray()},
                                                       {"results", QJsonArray()},
                                                       {"job", blockJson(job)}}},
                               {"history", QJsonArray{asked.toJson()}}, {"ui", ui}};
        bed.root.writeFile("chats/busy.json", QJsonDocument(chat).toJson(QJsonDocument::Compact));
        bed.start();

        QCOMPARE(bed.engine->status("busy"), QStringLiteral("paused"));
        const QVariantList items = bed.engine->messages("busy");
        QCOMPARE(items.at(2).toMap().value("st").toString(), QStringLiteral("error"));
        QCOMPARE(items.at(2).toMap().value("detail").toString(),
                 QStringLiteral("прекъснато — програмата беше затворена"));
        QCOMPARE(items.at(0).toMap().value("st").toString(), QStringLiteral("run"));
        QCOMPARE(items.at(1).toMap().value("st").toString(), QStringLiteral("run"));

        // The file now holds the loop's state: paused, the job answered.
        bed.engine->renameSession("busy", "после");
        // The rename makes sure the chat counts as changed, because saveDirty() passes over chats
        // that are not.
        bed.engine->saveDirty();
        bed.engine->waitForSaves();
        const QJsonObject o =
            QJsonDocument::fromJson(readTextFile(bed.file("busy")).toUtf8()).object();
        QCOMPARE(o.value("status").toString(), QStringLiteral("paused"));
        QVERIFY(o.value("pending").toObject().isEmpty());
        // The assistant's call and the answer added for the interrupted job.
        QCOMPARE(o.value("history").toArray().size(), 2);
    }

    // A change still waiting for its save, and one whose write is queued,
    // are on disk as the program quits or the engine closes.
    void pendingChangeIsWrittenWhenTheEngineCloses_data()
    {
        QTest::addColumn<bool>("quits");
        QTest::newRow("engine closes") << false;
        QTest::newRow("program quits") << true;
    }
    // Brings two chats into different stages before closing: one has its write queued but not
    // awaited, the other is still waiting for the timer. Both must be on disk afterwards without a
    // call to waitForSaves().
    void pendingChangeIsWrittenWhenTheEngineCloses()
    {
        QFETCH(bool, quits);
        EngineBed bed;
        const QString id = bed.boundChat();
        const QString other = bed.boundChat();
        bed.engine->renameSession(other, "Записва се");
        bed.engine->saveDirty();
        bed.engine->renameSession(id, "Последно");
        QVERIFY(bed.engine->saveTimer()->isActive());
        // The paths are taken first, as file() asks the engine and one of the rows destroys it.
        const QString idFile = bed.file(id), otherFile = bed.file(other);
        // In this row the engine stays alive and has to write in response to the signal. As with
        // the timers, the signal is private and is invoked by name, and on the same thread the
        // slots run before the call returns.
        if (quits)
            QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
        else
            bed.engine.reset();
        for (const auto &[file, title] : {std::pair{idFile, "Последно"}, std::pair{otherFile, "Записва се"}}) {
            const QJsonObject o = QJsonDocument::fromJson(readTextFile(file).toUtf8()).object();
            QCOMPARE(o.value("meta").toObject().value("userTitle").toString(), QString::fromUtf8(title));
        }
    }

    // A chat deleted while its save is queued stays deleted.
    void deletedChatIsNotWrittenAgain()
    {
        EngineBed bed;
        const QString id = bed.boundChat();
        bed.engine->renameSession(id, "Изтрива се");
        bed.engine->saveDirty();
        // The deletion comes after the write was queued. If that write were carried out last, it
        // would create the file again.
        bed.engine->deleteSession(id);
        bed.engine->waitForSaves();
        QVERIFY(!QFile::exists(bed.file(id)));
    }

    // Between two reads of the list, a view learns every change from the
    // rows raised to the top (the chats changed since, lowest first) or
    // from a new whole list: applied to the first read, the raised rows
    // give the list as it is now.
    void listChangesArriveAsRaisedRows()
    {
        EngineBed bed;
        const QString a = bed.boundChat(), b = bed.boundChat(), c = bed.boundChat();
        QVariantList shown = bed.engine->sessions();
        QSignalSpy raised(bed.engine.get(), &ChatEngine::sessionRaised);
        QSignalSpy whole(bed.engine.get(), &ChatEngine::sessionListChanged);
        // Replays the raised rows the way a view would: the old copy of the chat is taken out and
        // the new row goes on top. Applied from the first to the last, the row raised last ends up
        // first.
        const auto apply = [&] {
            for (const QList<QVariant> &args : std::as_const(raised)) {
                const QVariantMap row = args.first().toMap();
                // Stepping back after a removal keeps the next row from being skipped; the signed
                // index may briefly be -1.
                for (qsizetype i = 0; i < shown.size(); ++i)
                    if (shown.at(i).toMap().value("id") == row.value("id"))
                        shown.removeAt(i--);
                shown.prepend(row);
            }
            raised.clear();
        };

        bed.now = Noon.addSecs(60);
        // This change raises nothing by itself, but it puts the chat among those changed since the
        // last notice.
        bed.engine->appendUi(a, {QVariantMap{{"k", "note"}, {"text", "тихо"}}});
        QCOMPARE(raised.count(), 0);
        bed.engine->renameSession(c, "Склад");
        // The rename announces both chats, the quiet one first. The list was c, b, a; with a and
        // then c put on top it becomes c, a, b.
        QCOMPARE(raised.count(), 2);
        QCOMPARE(raised.at(0).first().toMap().value("id").toString(), a);
        apply();
        QCOMPARE(shown, bed.engine->sessions());
        QCOMPARE(bed.rowOf(c).value("when").toString(), QStringLiteral("12:01"));
        QCOMPARE(bed.rowOf(b).value("when").toString(), QStringLiteral("12:00"));

        const QString d = bed.engine->createSession({});
        QCOMPARE(raised.count(), 1);
        apply();
        QCOMPARE(shown, bed.engine->sessions());
        QCOMPARE(bed.listIds(), (QStringList{d, c, a, b}));
        // Up to here the raised rows were enough, and no whole list was needed.
        QCOMPARE(whole.count(), 0);

        // A removed chat can't be expressed as a raised row, so this one is announced as a new
        // whole list.
        bed.engine->deleteSession(a);
        QCOMPARE(whole.count(), 1);
        QCOMPARE(raised.count(), 0);
    }

    // Made before the orders are open, the engine lists its chats without
    // their orders' names and restores no loop; the store, when it comes,
    // brings both. A chat that needs the store before it comes asks for it.
    void storeGivenLater()
    {
        EngineBed bed;
        const QString order = bed.store.create(QStringLiteral("Склад"));
        const QJsonObject busy{{"version", 1}, {"id", "busy"}, {"created", "2025-03-12T09:00:00"},
                               {"updated", "2025-03-12T09:00:00"}, {"binding", Binding},
                               {"status", "running"}, {"meta", QJsonObject{{"orderId", order}}},
                               {"history", QJsonArray()}};
        bed.root.writeFile("chats/busy.json", QJsonDocument(busy).toJson(QJsonDocument::Compact));
        // The callback keeps the address of the unique_ptr, not of the engine, because start()
        // replaces the engine after the callback is made. The pointer is null while the engine is
        // being constructed, so the callback must not be called from there.
        OrderStore *store = &bed.store;
        std::unique_ptr<ChatEngine> *engine = &bed.engine;
        bed.start(false, [engine, store] { (*engine)->setOrderStore(store); });
        QVERIFY(bed.engine->findChildren<AgentLoop *>().isEmpty());
        QCOMPARE(bed.rowOf("busy").value("orderName").toString(), QString());
        QSignalSpy listed(bed.engine.get(), &ChatEngine::sessionsChanged);
        bed.engine->setOrderStore(&bed.store);
        // Giving the store refreshes the list with one signal and creates the loop for the chat
        // that was running.
        QCOMPARE(listed.count(), 1);
        QCOMPARE(bed.rowOf("busy").value("orderName").toString(), QStringLiteral("Склад"));
        QCOMPARE(bed.engine->findChildren<AgentLoop *>().size(), 1);
        QVERIFY(bed.store.rename(order, QStringLiteral("Склад 2")));
        // From now on the engine also follows changes in the store, so the new name shows up
        // without a further call.
        QCOMPARE(bed.rowOf("busy").value("orderName").toString(), QStringLiteral("Склад 2"));

        // Counts the requests from the start of this engine. The callback supplies the store
        // before it returns, so ensureAgent() can go on at once, and the store is asked for a
        // single time.
        int asked = 0;
        bed.start(false, [engine, store, &asked] {
            ++asked;
            (*engine)->setOrderStore(store);
        });
        const QString id = bed.boundChat();
        QVERIFY(bed.engine->ensureAgent(id));
        QCOMPARE(asked, 1);
    }

    // Loops are made at load for chats that were busy, so an idle one is listed without the cost
    // of a loop. The file has neither created nor updated and still loads.
    void idleChatGetsNoLoopAtLoad()
    {
        EngineBed bed;
        const QJsonObject chat{{"version", 1}, {"id", "calm"}, {"binding", Binding},
                               {"status", "idle"}, {"history", QJsonArray()}};
        bed.root.writeFile("chats/calm.json", QJsonDocument(chat).toJson(QJsonDocument::Compact));
        bed.start();
        QVERIFY(bed.engine->hasSession("calm"));
        QVERIFY(bed.engine->findChildren<AgentLoop *>().isEmpty());
    }

    // The target is five seconds after the next midnight, with a ceiling of 24 hours. Noon gives
    // 43200 + 5 seconds, and 23:59:59 gives 1 + 5. From 00:00:01 the target on the following day
    // is 86404 seconds away, which the ceiling cuts to 86400.
    void dayTimer_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("interval");
        QTest::newRow("noon") << Noon << (12 * 3600 + 5) * 1000;
        QTest::newRow("a second before midnight") << QDateTime(QDate(2025, 3, 12), QTime(23, 59, 59)) << 6000;
        QTest::newRow("just after the target") << QDateTime(QDate(2025, 3, 12), QTime(0, 0, 5, 1)) << 86399999;
        QTest::newRow("at most 24 h") << QDateTime(QDate(2025, 3, 12), QTime(0, 0, 1)) << 86400000;
    }
    void dayTimer()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, interval);
        QCOMPARE(ChatEngine::dayTimerInterval(now), interval);
    }

    // At midnight "Днес" stops being true for the listed chats, so the timer has to announce the
    // list again. It is single-shot and must be started anew after it fires, or the groups would
    // go stale the day after.
    void dayTimerRegroupsAndRearms()
    {
        EngineBed bed;
        QVERIFY(bed.engine->dayTimer()->isActive());
        QVERIFY(bed.engine->dayTimer()->isSingleShot());
        QCOMPARE(bed.engine->dayTimer()->interval(), (12 * 3600 + 5) * 1000);
        QSignalSpy listed(bed.engine.get(), &ChatEngine::sessionsChanged);
        // The clock is moved to the target before firing, as the new interval is counted from now:
        // from 00:00:05 to the same time the next day is exactly 24 hours.
        bed.now = QDateTime(QDate(2025, 3, 13), QTime(0, 0, 5));
        fire(bed.engine->dayTimer());
        QCOMPARE(listed.count(), 1);
        QCOMPARE(bed.engine->dayTimer()->interval(), 86400000);
    }
};
ZMO_TEST(TestChatEngine)

#include "tst_chatengine.moc"
