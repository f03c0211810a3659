// Benchmark of the proposal library's indexing (tp::biblioteka::obnovi) over
// 800 generated Word proposals of three chapters each. Figures: the first
// run per MB of Word files, and a second run over the unchanged files (goal:
// below 200 ms). Baseline, measured in the same run: a walk that stats every
// file. Prints one line per figure: name value unit baseline ratio; medians
// of several runs for the second run.
#include "bench/benchstats.h"
#include "domains/tp/knowledge/librarydata.h"
#include "folders/files.h"
#include "formats/zipwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The name second_run_800_files is fixed text and has to follow this value.
constexpr int kFiles = 800;

// Outline level 0 is the top heading level in WordprocessingML; a body paragraph gets no
// properties at all. The text goes into the XML unescaped, so callers must not pass characters
// such as & or <.
QString paragraph(const QString &text, bool heading)
{
    const QString pPr = heading ? QStringLiteral("<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr>") : QString();
    return QStringLiteral("<w:p>%1<w:r><w:t>%2</w:t></w:r></w:p>").arg(pPr, text);
}

// The number n stands in the title and in each body paragraph, so no two files have the same
// content.
QByteArray proposal(int n)
{
    static const QString sentence = QStringLiteral(
        "Изпълнителят организира работите последователно и осигурява материали, механизация и персонал. ");
    QString body = paragraph(QStringLiteral("Техническо предложение %1").arg(n), false);
    const QStringList chapters{QStringLiteral("Организация на изпълнението"),
                               QStringLiteral("Технология на изпълнение"), QStringLiteral("Контрол на качеството")};
    for (const QString &c : chapters) {
        body += paragraph(c, true);
        for (int p = 0; p < 6; ++p)
            body += paragraph(sentence.repeated(5) + QString::number(n), false);
    }
    const QString doc = QStringLiteral("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                                       "2006/main\"><w:body>%1</w:body></w:document>")
                            .arg(body);
    // The archive gets the document part alone, without the styles and other parts of a file saved
    // by Word.
    ZipWriter zip;
    zip.add(QStringLiteral("word/document.xml"), doc.toUtf8());
    QByteArray out;
    return zip.finish(&out) ? out : QByteArray();
}

// Returns the bytes written, or -1 at the first file that cannot be opened or written in full;
// files written before that stay in place.
qint64 makeFolder(const QString &dir)
{
    qint64 bytes = 0;
    for (int i = 0; i < kFiles; ++i) {
        // A hundred files to a subfolder: 0 to 99 go to "0" and 700 to 799 to "7".
        const QString sub = dir + QStringLiteral("/%1").arg(i / 100);
        QDir().mkpath(sub);
        QFile f(sub + QStringLiteral("/p%1.docx").arg(i, 4, 10, QLatin1Char('0')));
        const QByteArray data = proposal(i);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return -1;
        bytes += data.size();
    }
    return bytes;
}

double statWalkMs(const QString &dir)
{
    return bench::medianMs(5, [&dir] {
        qint64 sum = 0;
        (void)folders::walkFiles(dir, [&sum](const QFileInfo &info) {
            // QFileInfo reads from the disk only when asked, so size and time are both used here
            // to make the walk really stat each file.
            sum += info.size() + info.lastModified().toMSecsSinceEpoch();
            return true;
        });
        if (sum == 0)
            std::fprintf(stderr, "nothing walked\n");
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/ТП");
    const qint64 bytes = makeFolder(dir);
    if (bytes <= 0) {
        std::fprintf(stderr, "could not write the proposals\n");
        return 1;
    }
    // The library lies beside the proposals folder, not inside it, so its own files never get into
    // the walk or the index.
    const QString root = tmp.path() + QStringLiteral("/tp-biblioteka");
    const QList<folders::Folder> list{{QStringLiteral("bench1"), dir, QString(), QStringLiteral("ТП")}};
    const double statMs = statWalkMs(dir);

    QElapsedTimer timer;
    // Timed once and not as a median: only a run over a still empty library does the full work,
    // and a repetition would measure the second figure.
    timer.start();
    const tp::biblioteka::Sastoyanie first = tp::biblioteka::obnovi(root, list, {});
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    int taken = 0;
    for (const auto &r : first.docs)
        taken += r.ok ? 1 : 0;
    const double mb = double(bytes) / (1024.0 * 1024.0);
    std::printf("# %d files, %d taken, %.2f MB of Word files\n", int(first.docs.size()), taken, mb);
    // The baseline is brought to the same unit as the figure. The size cancels out in the ratio,
    // so firstMs / statMs serves both lines.
    const double statPerMb = statMs / mb;
    std::printf("first_run_per_mb %.1f ms/MB %.1f %.1f\n", firstMs / mb, statPerMb, firstMs / statMs);
    std::printf("first_run_per_file %.2f ms %.3f %.1f\n", firstMs / kFiles, statMs / kFiles, firstMs / statMs);

    // Uses the same root and the same untouched files as the first run. A run that reports a
    // change is named on stderr, since its time is not that of an unchanged library.
    const double secondMs = bench::medianMs(5, [&] {
        const auto again = tp::biblioteka::obnovi(root, list, {});
        if (again.promeneno)
            std::fprintf(stderr, "second run changed the library\n");
    });
    std::printf("second_run_800_files %.1f ms %.1f %.1f\n", secondMs, statMs, secondMs / statMs);
    return 0;
}
