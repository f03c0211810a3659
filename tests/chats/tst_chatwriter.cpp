// The writer of chat files and the provider gate behind it: files written
// whole on the writer's thread, the later state of a chat always last on
// disk, a removal after the writes before it, a gate that opens once the
// writes asked before it are done, and a turn that waits for the gate.
#include "core/fileio.h"
#include "models/chatgatedprovider.h"
#include "models/chatwriter.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// A chat whose file holds its mark n in "ui" and some megabytes of history,
// so that one write lasts while the next ones are asked for.
ChatFileState markedState(const QString &id, int n)
{
    ChatFileState s;
    s.id = id;
    s.status = QStringLiteral("idle");
    s.ui = {QVariantMap{{"k", "note"}, {"n", n}}};
    static const QList<llm::Message> history = [] {
        QList<llm::Message> out;
        for (int i = 0; i < 300; ++i) {
            llm::Message m;
            m.blocks = {llm::ContentBlock::makeText(QString(3000, QChar(u'ж')))};
            out.append(m);
        }
        return out;
    }();
    s.history = history;
    return s;
}

// The mark of the file; -1 when there is no file, -2 when it is not whole.
int markOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QJsonParseError pe;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll(), &pe).object();
    if (pe.error != QJsonParseError::NoError)
        return -2;
    return o.value("ui").toArray().at(0).toObject().value("n").toInt(-2);
}

// A provider that only records what it is asked to do.
class RecordingProvider : public LlmProvider
{
public:
    QStringList calls;
    bool busy = false;

    QString id() const override { return QStringLiteral("anthropic"); }
    QString name() const override { return QStringLiteral("Claude"); }
    QString defaultModel() const override { return QStringLiteral("m"); }
    QString defaultEffort() const override { return QStringLiteral("high"); }
    int defaultMaxTokens() const override { return 100; }
    QList<llm::ModelInfo> fallbackModels() const override { return {}; }
    void listModels(const QString &) override { calls << QStringLiteral("list"); }
    void start(const QString &, const llm::Request &request) override
    {
        calls << QStringLiteral("start ") + request.model;
        busy = true;
    }
    void abort() override
    {
        calls << QStringLiteral("abort");
        busy = false;
    }
    bool isBusy() const override { return busy; }
};

llm::Request requestFor(const QString &model)
{
    llm::Request r;
    r.model = model;
    return r;
}

} // namespace

class TestChatWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // States of two chats asked for faster than they are written: every
    // look at a file finds it whole and never older than a look before,
    // and the last state of each chat is what stays.
    void laterStateAlwaysWins()
    {
        TempDataRoot root;
        QVERIFY(QDir().mkpath(root.chatsDir()));
        const QString a = root.chatsDir() + "/a.json", b = root.chatsDir() + "/b.json";
        ChatWriter writer;
        int seenA = -1;
        for (int n = 0; n < 40; ++n) {
            writer.write(a, markedState("a", n));
            writer.write(b, markedState("b", 100 - n));
            const int mark = markOf(a);
            QVERIFY2(mark != -2, "a file that is not whole");
            QVERIFY2(mark >= seenA, qPrintable(QStringLiteral("%1 after %2").arg(mark).arg(seenA)));
            seenA = mark;
        }
        writer.waitForAll();
        QCOMPARE(markOf(a), 39);
        QCOMPARE(markOf(b), 61);
        QVERIFY(!writer.isPending(a));
        const QStringList left = QDir(root.chatsDir()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, (QStringList{"a.json", "b.json"}));
    }

    // A removal comes after the write asked before it and drops a write
    // still waiting; a write asked after it makes the file again.
    void removalKeepsItsPlace()
    {
        TempDataRoot root;
        QVERIFY(QDir().mkpath(root.chatsDir()));
        const QString a = root.chatsDir() + "/a.json";
        ChatWriter writer;
        writer.write(a, markedState("a", 1));
        writer.write(a, markedState("a", 2));
        writer.remove(a, "a");
        writer.waitForAll();
        QVERIFY(!QFile::exists(a));
        writer.remove(a, "a");
        writer.write(a, markedState("a", 3));
        writer.waitForAll();
        QCOMPARE(markOf(a), 3);
    }

    // The gate of a file with nothing queued opens at once; otherwise once
    // the writes asked before it are on disk, not for later ones, and never
    // for a context that is gone.
    void gateOpensAfterTheWritesBeforeIt()
    {
        TempDataRoot root;
        QVERIFY(QDir().mkpath(root.chatsDir()));
        const QString a = root.chatsDir() + "/a.json";
        ChatWriter writer;
        QObject context;
        bool open = false;
        writer.whenDone(a, &context, [&] { open = true; });
        QVERIFY(open);

        int seen = -1;
        writer.write(a, markedState("a", 1));
        writer.whenDone(a, &context, [&] { seen = markOf(a); });
        auto gone = std::make_unique<QObject>();
        bool late = false;
        writer.whenDone(a, gone.get(), [&] { late = true; });
        gone.reset();
        writer.write(a, markedState("a", 2));
        QVERIFY(testmain::waitFor([&] { return seen != -1; }));
        QVERIFY2(seen >= 1, qPrintable(QString::number(seen)));
        writer.waitForAll();
        QVERIFY(testmain::waitFor([&] { return !writer.isPending(a); }));
        QCoreApplication::processEvents();
        QVERIFY(!late);
    }

    void failedWriteIsLogged()
    {
        TempDataRoot root;
        ChatWriter writer;
        const QString path = root.path() + "/missing/a.json";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Чатът a не е записан: .+"));
        writer.write(path, markedState("a", 1));
        writer.waitForAll();
        QVERIFY(!writer.isPending(path));
        QVERIFY(!QFile::exists(path));
    }

    // A turn waits for the gate; while it waits the provider is busy, an
    // abort drops it and a newer turn takes its place.
    void turnWaitsForTheGate()
    {
        auto *inner = new RecordingProvider;
        QList<std::function<void()>> gates;
        GatedProvider provider(inner, [&](QObject *, std::function<void()> open) { gates << open; });
        provider.listModels("k");
        QCOMPARE(inner->calls, QStringList{"list"});

        provider.start("k", requestFor("first"));
        QVERIFY(provider.isBusy());
        QCOMPARE(inner->calls.size(), 1);
        provider.start("k", requestFor("second"));
        gates.takeFirst()();
        QCOMPARE(inner->calls.size(), 1);
        gates.takeFirst()();
        QCOMPARE(inner->calls, (QStringList{"list", "start second"}));

        // A turn asked while one runs ends that one at once.
        provider.start("k", requestFor("third"));
        QCOMPARE(inner->calls.last(), QStringLiteral("abort"));
        provider.abort();
        QVERIFY(!provider.isBusy());
        gates.takeFirst()();
        QCOMPARE(inner->calls.filter("start").size(), 1);
    }
};

ZMO_TEST(TestChatWriter)

#include "tst_chatwriter.moc"
