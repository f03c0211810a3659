// zmo-reader: reads one document with the program's readers and writes what
// it read to standard output (formats/readerframe.h). The program starts it
// for every attached or folder document (formats/isolatedread.h) under limits
// of memory, processor time and output, so that a file that crashes a
// reader, makes it spin or eat memory ends this process and not the program.
#include "core/fileio.h"
#include "formats/docreader.h"
#include "formats/isolatedread.h"
#include "formats/readerframe.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace {

constexpr int kOutOfMemory = 3;
constexpr int kBadCall = 2;
// The frame would pass the output cap: it was stopped there (the program
// refuses it the same way as a child that writes past the cap).
constexpr int kOutputTooLarge = 4;

[[noreturn]] void outOfMemory()
{
    std::_Exit(kOutOfMemory);
}

bool writeAll(const char *p, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Test hook: ZMO_READER_FAULT="crash", "kill", "hang", "alloc" or "output", or the
// same with ":NAME" for only the file of that name, makes the reader fail
// that way, so that the tests can show what the program makes of it.
void faultPoint(const QString &path)
{
    const QString fault = qEnvironmentVariable("ZMO_READER_FAULT");
    if (fault.isEmpty())
        return;
    const QString kind = fault.section(QLatin1Char(':'), 0, 0);
    const QString only = fault.section(QLatin1Char(':'), 1);
    if (!only.isEmpty() && QFileInfo(path).fileName() != only)
        return;
    if (kind == QLatin1String("crash")) {
        std::raise(SIGSEGV);
    } else if (kind == QLatin1String("kill")) {
        std::raise(SIGKILL);
    } else if (kind == QLatin1String("hang")) {
        volatile quint64 spin = 0;
        for (;;)
            spin = spin + 1;
    } else if (kind == QLatin1String("alloc")) {
        // Address space only: the pages are never touched.
        static char *volatile kept[256];
        for (char *volatile &block : kept)
            block = new char[256 * 1024 * 1024];
    } else if (kind == QLatin1String("output")) {
        const QByteArray block(1024 * 1024, 'x');
        while (writeAll(block.constData(), block.size())) {
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::set_new_handler(&outOfMemory);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: zmo-reader FILE\n", stderr);
        return kBadCall;
    }
    const QString path = args.at(1);
    DocContent content;
    try {
        faultPoint(path);
        // A FIFO or a device would block or never end: only regular files.
        if (!isRegularFile(path))
            content.error = QStringLiteral("„%1“ не е обикновен файл — не се чете.")
                                .arg(QFileInfo(path).fileName());
        else
            content = DocReader::read(path);
    } catch (const std::bad_alloc &) {
        outOfMemory();
    }
    // Written as it is encoded, so that the child holds a piece of the frame,
    // not the frame: cells that share one long text encode it once each.
    switch (readerframe::encode(content, formats::readerLimits().outputBytes, &writeAll)) {
    case readerframe::Encoded::Whole:
        return 0;
    case readerframe::Encoded::TooLarge:
        return kOutputTooLarge;
    case readerframe::Encoded::WriteFailed:
        break;
    }
    return 1;
}
