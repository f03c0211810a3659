// Time and peak memory of reading hostile PDFs: a page tree that lists its own
// parent, form XObjects that draw each other and a content stream that
// inflates to 1 GiB. Each reading (the text as an input is read, and the page
// picture for the model) runs in a child process of its own, three times; the
// median time and the largest peak (the page's trial copy included) are
// printed as
//   name value unit baseline-value ratio
// against the same reading of a plain one-page PDF, run the same way in the
// same run.
#include "formats/docreader.h"
#include "formats/pageview.h"
#include "pdf/pdffixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Repetitions = 3;

struct Run
{
    double seconds = 0;
    double peakMiB = 0;
};

Run runChild(const QStringList &args)
{
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        std::fprintf(stderr, "failed: %s\n", qPrintable(args.join(QLatin1Char(' '))));
    return {double(timer.nsecsElapsed()) / 1e9, double(usage.ru_maxrss) / 1024.0};
}

Run measure(const QStringList &args)
{
    QList<double> times;
    double peak = 0;
    for (int i = 0; i < Repetitions; ++i) {
        const Run r = runChild(args);
        times << r.seconds;
        peak = std::max(peak, r.peakMiB);
    }
    std::sort(times.begin(), times.end());
    return {times.at(times.size() / 2), peak};
}

void report(const QByteArray &name, const Run &ours, const Run &base)
{
    std::printf("%s_time %.3f s %.3f %.2f\n", name.constData(), ours.seconds, base.seconds,
                ours.seconds / base.seconds);
    std::printf("%s_peak_memory %.1f MiB %.1f %.2f\n", name.constData(), ours.peakMiB,
                base.peakMiB, ours.peakMiB / base.peakMiB);
    std::fflush(stdout);
}

// Exit 0: read; 1: refused with an error; 2: a wrong mode.
int child(const QString &mode, const QString &path)
{
    if (mode == u"--text")
        return DocReader::read(path).ok ? 0 : 1;
    if (mode == u"--page")
        return pageview::view(path, QStringLiteral("x.pdf"), QStringLiteral("pdf"), 1, QString()).ok
            ? 0 : 1;
    return 2;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3) {
        QCoreApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString hostile = QStringLiteral(ZMO_PDF_HOSTILE_DIR "/");
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const QString bomb = dir.filePath(QStringLiteral("inflating.pdf"));
    if (!write(plain, pdffix::sample(QStringLiteral("text")))
        || !write(bomb, pdffix::inflatingPage(qint64(1) << 30)))
        return 1;
    const QString self = QCoreApplication::applicationFilePath();
    const QList<std::pair<QByteArray, QString>> cases = {
        {"page_tree_cycle", hostile + QStringLiteral("page-tree-cycle.pdf")},
        {"forms_drawing_each_other", hostile + QStringLiteral("forms-drawing-each-other.pdf")},
        {"content_inflating_1gib", bomb},
    };
    for (const QString &mode : {QStringLiteral("--text"), QStringLiteral("--page")}) {
        const Run base = measure({self, mode, plain});
        for (const auto &[name, path] : cases)
            report("hostile_pdf_" + name + "_" + mode.mid(2).toLatin1(), measure({self, mode, path}),
                   base);
    }
    return 0;
}
