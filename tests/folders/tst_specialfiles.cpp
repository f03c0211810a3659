// A FIFO, a socket or a device node in an attached folder never blocks a
// folder tool: each refuses it as it refuses any file that is not a regular
// one, and reads a regular file of the same name as before.
#include "foldertoolbed.h"
#include "folders/delotools.h"
#include "folders/listing.h"
#include "folders/textcache.h"
#include "support/testmain.h"

#include <QFutureWatcher>
#include <QImage>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The folder tools that read a file's bytes, over a text cache with the
// program's own reader (the reader child process).
struct SpecialFilesBed : FolderToolBed
{
    delo::TextCache cache{root.path() + QStringLiteral("/papki-tekst")};

    SpecialFilesBed()
    {
        tools.add(new folders::SearchFolderTextTool(&registry, &cache));
        tools.add(new folders::ReadFolderFilesTool(&registry, &cache));
        tools.add(new folders::ViewFolderFileTool(&registry, &cache));
    }
    QList<folders::Folder> list() const { return registry.forOrder(order); }
};

// Makes a special file or a regular one at path; the socket's descriptor
// stays open in *fd.
bool make(const QString &kind, const QString &path, int *fd)
{
    const QByteArray p = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(p.constData(), 0600) == 0;
    if (kind == QLatin1String("socket")) {
        *fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (*fd < 0 || size_t(p.size()) >= sizeof addr.sun_path)
            return false;
        std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
        return ::bind(*fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    if (path.endsWith(QLatin1String(".png"))) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image.save(path, "PNG");
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("гаранция за изпълнение\n") > 0;
}

// Runs a call off this thread. Should it block on the FIFO, the FIFO is
// opened for writing and closed again, so that the blocked reader sees its
// end and the test can report the block instead of hanging.
QString runOff(const std::function<QString()> &call, const QString &fifo, bool *blocked)
{
    QFutureWatcher<QString> watcher;
    QSignalSpy done(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(QtConcurrent::run(call));
    *blocked = !watcher.isFinished() && !done.wait(60000);
    if (*blocked && !fifo.isEmpty()) {
        const int w = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (w >= 0)
            ::close(w);
    }
    watcher.waitForFinished();
    return watcher.result();
}

} // namespace

class TestSpecialFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderToolsRefuseSpecialFiles_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("kind");
        const QStringList tools{QStringLiteral("read_folder_file"), QStringLiteral("read_folder_files"),
                                QStringLiteral("search_folder_text"), QStringLiteral("view_folder_file"),
                                QStringLiteral("attach_from_folder")};
        for (const QString &tool : tools)
            for (const char *kind : {"fifo", "socket", "regular"})
                QTest::addRow("%s %s", qPrintable(tool), kind) << tool << QString::fromLatin1(kind);
    }
    void folderToolsRefuseSpecialFiles()
    {
        QFETCH(QString, tool);
        QFETCH(QString, kind);
        SpecialFilesBed bed;
        const QString name = tool == QLatin1String("view_folder_file") ? QStringLiteral("план.png")
                                                                       : QStringLiteral("бележка.txt");
        const QString abs = bed.tree.abs(QStringLiteral("Оферти/") + name);
        int socketFd = -1;
        QVERIFY(make(kind, abs, &socketFd));
        const auto closeSocket = qScopeGuard([socketFd] {
            if (socketFd >= 0)
                ::close(socketFd);
        });
        const QString path = QStringLiteral("Оферти/") + name;
        const QList<folders::Folder> list = bed.list();

        QString text;
        bool blocked = false;
        const QString fifo = kind == QLatin1String("fifo") ? abs : QString();
        if (tool == QLatin1String("read_folder_file")) {
            text = runOff([&] {
                QString error;
                const QString t = folders::readText(list, path, 1, &error);
                return t + error;
            }, fifo, &blocked);
        } else if (tool == QLatin1String("read_folder_files")) {
            const auto *t = static_cast<const folders::ReadFolderFilesTool *>(bed.tools.find(tool));
            text = runOff([&] {
                QString error;
                return t->work(obj({{"paths", QJsonArray{path}}}), list, &error, {}, nullptr) + error;
            }, fifo, &blocked);
        } else if (tool == QLatin1String("search_folder_text")) {
            const auto *t = static_cast<const folders::SearchFolderTextTool *>(bed.tools.find(tool));
            text = runOff([&] {
                QString error;
                return t->work(obj({{"query", "гаранци"}, {"path", path}}), list, &error, {}, nullptr, -1)
                       + error;
            }, fifo, &blocked);
        } else if (tool == QLatin1String("view_folder_file")) {
            Tool *t = bed.tools.find(tool);
            const ToolContext context = bed.context(bed.order);
            text = runOff([&] { return t->run(obj({{"path", path}}), context).text; }, fifo, &blocked);
        } else {
            // Attaching works on the store's thread; it never waited on a FIFO.
            text = bed.run(tool, obj({{"paths", QJsonArray{path}}})).text;
        }
        QVERIFY2(!blocked, "the tool waited on the file");
        if (kind == QLatin1String("regular")) {
            QVERIFY2(!text.contains(QStringLiteral("не е обикновен файл")), qPrintable(text));
            if (tool == QLatin1String("view_folder_file"))
                QVERIFY2(text.contains(name), qPrintable(text));
            else if (tool == QLatin1String("attach_from_folder"))
                QVERIFY2(text.startsWith(QStringLiteral("Прикачени към обекта: ") + name), qPrintable(text));
            else
                QVERIFY2(text.contains(QStringLiteral("гаранция")), qPrintable(text));
        } else {
            QVERIFY2(text.contains(QStringLiteral("„%1“ не е обикновен файл").arg(
                         tool == QLatin1String("attach_from_folder") || tool == QLatin1String("read_folder_file")
                                 || tool == QLatin1String("view_folder_file")
                             ? path
                             : name)),
                     qPrintable(text));
        }
    }
};

ZMO_TEST(TestSpecialFiles)

#include "tst_specialfiles.moc"
