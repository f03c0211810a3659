// `zmo-dev chat send` against the local server standing in for Claude: a
// turn that draws a picture, the token usage it leaves in the data folder's
// usage log, a key given on standard input, and the chat file of a send
// killed at every file operation in turn.
#include "chats/chatbed.h"
#include "support/tempdataroot.h"
#include "support/testhttpserver.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace chatbed;

namespace {

const QByteArray kCliKey = "sk-ant-cli-0123456789abcdef";

struct CliRun
{
    TempDataRoot home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    CliRun()
    {
        const QString base = home.path();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), base + QStringLiteral("/xdgdata"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), base + QStringLiteral("/cache"));
        env.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
        env.remove(QStringLiteral("ZMO_USAGE_FILE"));
        env.remove(QStringLiteral("ZMO_SHOT"));
        // No platform given: the command must choose one itself.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    QString data() const { return home.path() + QStringLiteral("/data"); }

    // Runs a command to its end while the event loop (and the server) runs.
    struct Result
    {
        bool crashed = false;
        int code = -1;
        QString out;
        QString err;
    };
    Result run(const QString &program, const QStringList &args, const QByteArray &input = {},
               const QProcessEnvironment &extra = {})
    {
        QProcess p;
        QProcessEnvironment e = env;
        for (const QString &k : extra.keys())
            e.insert(k, extra.value(k));
        p.setProcessEnvironment(e);
        QSignalSpy finished(&p, &QProcess::finished);
        p.start(program, args);
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        if (!finished.wait(180000))
            qFatal("%s did not end", qPrintable(program));
        return {p.exitStatus() == QProcess::CrashExit, p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    Result dev(const QStringList &args, const QByteArray &input = {}, const QProcessEnvironment &extra = {})
    {
        return run(QStringLiteral(ZMO_DEV_PATH), QStringList{QStringLiteral("--data"), data()} + args, input, extra);
    }
    // The first output line of a command that must succeed.
    QString must(const QStringList &args, const QByteArray &input = {})
    {
        const Result r = dev(args, input);
        if (r.crashed || r.code != 0)
            qFatal("zmo-dev %s: %s", qPrintable(args.join(' ')), qPrintable(r.err));
        return r.out.split(QLatin1Char('\n')).value(0).trimmed();
    }
    QJsonObject chatFile(const QString &chat) const
    {
        QFile f(data() + QStringLiteral("/chats/") + chat + QStringLiteral(".json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

int cliBlocks(const QJsonObject &chat, llm::ContentBlock::Kind kind)
{
    int n = 0;
    for (const QJsonValue &v : chat.value("history").toArray())
        for (const llm::ContentBlock &b : llm::Message::fromJson(v.toObject()).blocks)
            n += b.kind == kind ? 1 : 0;
    return n;
}

} // namespace

class TestChatCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The key comes from standard input; the model asks for a drawing's
    // picture, the tool draws it, and both turns are counted in the usage
    // log of the data folder.
    void sendDrawsPicturesAndCountsUsage()
    {
        CliRun run;
        TestHttpServer server;
        QVERIFY(server.listen());
        const QString order = run.must({"order", "create", "Сграда"});
        const QString pdf = run.home.path() + "/set.pdf";
        const CliRun::Result made = run.run(QStringLiteral(KOL_DRAWINGPDF_PATH), {"set", pdf});
        QCOMPARE(made.code, 0);
        run.must({"input", "attach", order, pdf});
        QCOMPARE(run.must({"key", "set", "anthropic"}, kCliKey + "\n"), QStringLiteral("sk-…cdef"));
        const QString chat = run.must({"chat", "create", "--order", order});

        server.enqueue(stream(startEvent() + toolBlock(0, "tu_1", "view_drawing", {{"file", "set.pdf"}, {"page", 1}})
                              + endEvents("tool_use")));
        server.enqueue(textReply({"Видях чертежа."}));
        QProcessEnvironment extra;
        extra.insert("ZMO_ANTHROPIC_BASE", server.baseUrl());
        const CliRun::Result sent = run.dev({"chat", "send", chat, "Покажи", "чертежа"}, {}, extra);
        QVERIFY2(!sent.crashed && sent.code == 0, qPrintable(sent.err));
        QVERIFY2(sent.out.contains("status: idle"), qPrintable(sent.out));
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(0).header("x-api-key"), kCliKey);
        const QByteArray second = server.requests().at(1).body;
        QVERIFY(second.contains("\"tool_result\""));
        QVERIFY2(second.contains("\"type\":\"image\""), second.left(2000).constData());

        QFile usage(run.data() + "/usage.json");
        QVERIFY(usage.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(usage.readAll()).object().value("rows").toArray();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.at(0).toObject();
        QCOMPARE(row.value("chat").toString(), chat);
        QCOMPARE(row.value("requests").toInt(), 2);
        QCOMPARE(row.value("output").toInt(), 10);
    }

    // A send killed before each of its file operations in turn: whatever
    // the server was asked, the chat file already held it — the task before
    // the first request, the tool turn before the second.
    void killedSendKeepsWhatWasSent()
    {
        CliRun run;
        run.must({"key", "set", "anthropic", QString::fromLatin1(kCliKey)});
        bool ranThrough = false;
        for (int k = 0; k < 40 && !ranThrough; ++k) {
            const QString chat = run.must({"chat", "create"});
            TestHttpServer server;
            QVERIFY(server.listen());
            server.enqueue(stream(startEvent() + toolBlock(0, "tu_1", "calculate", {{"expression", "2+3"}})
                                  + endEvents("tool_use")));
            server.enqueue(textReply({"Пет."}));
            QProcessEnvironment extra;
            extra.insert("ZMO_ANTHROPIC_BASE", server.baseUrl());
            extra.insert("ZMO_FAULT_KILL_AFTER", QString::number(k));
            const CliRun::Result r = run.dev({"chat", "send", chat, "Колко", "е", "2+3?"}, {}, extra);
            ranThrough = !r.crashed && r.code == 0;
            const QJsonObject saved = run.chatFile(chat);
            QVERIFY2(!saved.isEmpty(), qPrintable(QStringLiteral("kill after %1: no chat file").arg(k)));
            const qsizetype asked = server.requests().size();
            if (asked >= 1)
                QVERIFY2(QJsonDocument(saved).toJson().contains("Колко е 2+3?"),
                         qPrintable(QStringLiteral("kill after %1: the task is not in the file").arg(k)));
            if (asked >= 2) {
                QVERIFY2(cliBlocks(saved, llm::ContentBlock::ToolUse) == 1
                             && cliBlocks(saved, llm::ContentBlock::ToolReply) == 1,
                         qPrintable(QStringLiteral("kill after %1: the tool turn is not in the file").arg(k)));
            }
        }
        QVERIFY(ranThrough);
    }
};

ZMO_TEST(TestChatCli)

#include "tst_chatcli.moc"
