// Reading time and peak memory of the document reader on a workbook of
// 60 000 × 20 cells and on the text of a 300-page PDF. Each reading runs in a
// child process of its own (so that its peak memory is its own), three times;
// the median time and the largest peak are printed as
//   name value unit baseline-value ratio
// against baselines run the same way in the same run: a bare inflate-and-walk
// of the sheet's XML and pdftotext.
// Then the hostile packages, read into the agent's text, against a bare
// streamed inflate-and-walk of their main part: bodies of 1 GiB of text and
// of markup and a body and a shared-strings part of 600 MiB, all with honest
// headers past the 256 MiB part cap; text nested 100 000 levels deep; a body
// whose headers declare 1 000 bytes; one 1 MiB shared string in 12 000
// cells; and 20 000 rows that each hold one cell at the last column (XFD),
// read here and, as the program reads attached files, in the reader child
// (the "_child" lines: the larger peak of this process and the reader's);
// the one shared string read so in the child too, and the real workbook of
// that kind (poc-shared-strings.xlsx of the office corpus) when it is found.
// The last line is the largest peak of them all (every one is refused
// or read within the caps), against the largest peak of their bare walks; a
// comment line says whether it stayed below twice the part cap (512 MiB).
#include "formats/docreader.h"
#include "formats/isolatedread.h"
#include "formats/zipbuilder.h" // of tests/formats
#include "formats/zipreader.h"
#include "support/officecorpus.h" // of tests

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rows = 60000;
constexpr int Columns = 20;
constexpr int Pages = 300;
constexpr int Repetitions = 3;

// The exit status of a child whose reading was refused (not a failure).
constexpr int Refused = 3;

struct Run
{
    double seconds = 0;
    double peakMiB = 0;
};

QByteArray columnName(int c)
{
    return QByteArray(1, char('A' + c));
}

QByteArray workbook()
{
    QByteArray sheet
        = "<worksheet "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 1; r <= Rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\">";
        for (int c = 0; c < Columns; ++c) {
            const QByteArray ref = columnName(c) + n;
            sheet += c % 2 == 0
                ? "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number((r + c) % 500)
                    + "</v></c>"
                : "<c r=\"" + ref + "\"><v>" + QByteArray::number(r * 1.25 + c) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    QByteArray strings = "<sst>";
    for (int i = 0; i < 500; ++i)
        strings += "<si><t>Позиция " + QByteArray::number(i) + "</t></si>";
    strings += "</sst>";
    return ZipBuilder()
        .add("xl/workbook.xml",
            "<workbook xmlns:r=\"r\"><sheets><sheet name=\"КСС\" "
            "r:id=\"rId1\"/></sheets></workbook>")
        .add("xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" "
            "Target=\"worksheets/sheet1.xml\"/></Relationships>")
        .add("xl/sharedStrings.xml", strings)
        .add("xl/worksheets/sheet1.xml", sheet)
        .build();
}

void writePdf(const QString &path)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    for (int p = 0; p < Pages; ++p) {
        if (p > 0)
            writer.newPage();
        for (int line = 0; line < 40; ++line)
            painter.drawText(QPointF(300, 400 + line * 250),
                QStringLiteral("Стр. %1, ред %2: изкоп, кофраж и армировка на фундамент")
                    .arg(p + 1)
                    .arg(line + 1));
    }
}

// Runs the program with its arguments and waits: wall time and peak memory.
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
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    const bool refused = WIFEXITED(status) && WEXITSTATUS(status) == Refused;
    if (!refused && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
        std::fprintf(stderr, "failed: %s\n", qPrintable(args.join(QLatin1Char(' '))));
    return { double(timer.nsecsElapsed()) / 1e9, double(usage.ru_maxrss) / 1024.0 };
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
    return { times.at(times.size() / 2), peak };
}

void report(const char *name, const Run &ours, const Run &base)
{
    std::printf("%s_time %.3f s %.3f %.2f\n", name, ours.seconds, base.seconds,
        ours.seconds / base.seconds);
    std::printf("%s_peak_memory %.1f MiB %.1f %.2f\n", name, ours.peakMiB, base.peakMiB,
        ours.peakMiB / base.peakMiB);
}

// The baseline of the workbook: inflate the sheet and collect its values.
int bareSheetWalk(const QString &path)
{
    const ZipReader zip(path);
    QXmlStreamReader xml(zip.read(QStringLiteral("xl/worksheets/sheet1.xml")).data);
    QStringList values;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"v")
            values << xml.readElementText();
    }
    return values.size() == Rows * Columns ? 0 : 1;
}

// The baseline of a hostile package: its main part streamed through a token
// walk, nothing kept.
int bareStreamWalk(const QString &path)
{
    const ZipReader zip(path);
    const QString part = zip.contains(QStringLiteral("word/document.xml"))
        ? QStringLiteral("word/document.xml")
        : QStringLiteral("xl/worksheets/sheet1.xml");
    const auto stream = zip.stream(part);
    QXmlStreamReader xml(stream.get());
    qint64 tokens = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        ++tokens;
    }
    return tokens > 0 ? 0 : 1;
}

const QByteArray BodyOpen = "<w:document "
                            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                            "<w:body>";
const QByteArray BodyClose = "</w:body></w:document>";

QByteArray document(const QByteArray &bodyDeflated, quint64 declared)
{
    return ZipBuilder().add("[Content_Types].xml", "<Types/>")
        .addDeflated("word/document.xml", bodyDeflated, declared)
        .build();
}

// A DOCX whose body is the head, `times` copies of the piece and the tail,
// with its true size in the headers.
QByteArray document(const QByteArray &head, const QByteArray &piece, qint64 times, const QByteArray &tail)
{
    return ZipBuilder().add("[Content_Types].xml", "<Types/>")
        .addRepeated("word/document.xml", head, piece, times, tail)
        .build();
}

// A workbook of one sheet "А"; the sheet and the shared strings are added by
// the caller.
ZipBuilder workbookOf()
{
    ZipBuilder zip;
    zip.add("xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"А\" r:id=\"rId1\"/></sheets></workbook>")
        .add("xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    return zip;
}

// name → package
QList<QPair<QByteArray, QByteArray>> hostilePackages()
{
    constexpr qint64 GiB = 1LL << 30;
    constexpr qint64 MiB600 = 600LL << 20;
    const QByteArray line = "<w:p><w:r><w:t>" + QByteArray("изкоп ").repeated(100) + "</w:t></w:r></w:p>";
    const QByteArray runs = QByteArray("<w:r/>").repeated(1 << 18);
    const QByteArray deep = QByteArray("<a>").repeated(100000) + "x" + QByteArray("</a>").repeated(100000);
    const QByteArray deepBody = BodyOpen + "<w:p><w:r><w:t>" + deep + "</w:t></w:r></w:p>" + BodyClose;
    const QByteArray sheetOpen = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                 "<sheetData>";
    const QByteArray sheetClose = "</sheetData></worksheet>";
    const QByteArray sharedCell = "<row><c t=\"s\"><v>0</v></c></row>";
    const QByteArray sharedString = "<si><t>" + QByteArray("изкоп ").repeated(100) + "</t></si>";
    QByteArray farRows;
    for (int r = 1; r <= 20000; ++r)
        farRows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r)
                   + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
    return {
        { "docx_body_1gib_text", document(BodyOpen, line, GiB / line.size(), BodyClose) },
        { "docx_body_1gib_markup",
            document(BodyOpen + "<w:p>", runs, GiB / runs.size(), "</w:p>" + BodyClose) },
        { "docx_body_600mib_declared", document(BodyOpen, line, MiB600 / line.size(), BodyClose) },
        { "docx_nesting_100000", document(ZipBuilder::deflate(deepBody), quint64(deepBody.size())) },
        { "docx_declared_1000",
            document(ZipBuilder::deflateRepeated(BodyOpen, line, GiB / line.size(), BodyClose), 1000) },
        { "xlsx_shared_string_12000_cells",
            workbookOf()
                .add("xl/sharedStrings.xml",
                    "<sst><si><t>" + QByteArray("ш").repeated(512 * 1024) + "</t></si></sst>")
                .addRepeated("xl/worksheets/sheet1.xml", sheetOpen, sharedCell, 12000, sheetClose)
                .build() },
        { "xlsx_xfd_20000_rows",
            workbookOf().add("xl/worksheets/sheet1.xml", sheetOpen + farRows + sheetClose).build() },
        { "xlsx_shared_strings_600mib_declared",
            workbookOf()
                .addRepeated("xl/sharedStrings.xml", "<sst>", sharedString,
                    MiB600 / sharedString.size(), "</sst>")
                .add("xl/worksheets/sheet1.xml", sheetOpen + sharedCell + sheetClose)
                .build() },
    };
}

int child(const QString &mode, const QString &path)
{
    if (mode == u"--agent-text") {
        const DocContent c = DocReader::read(path);
        if (!c.ok)
            return Refused;
        return DocReader::toAgentText(c).size() <= 2 * DocReader::MaxAgentText ? 0 : 1;
    }
    if (mode == u"--agent-text-child") {
        const DocContent c = formats::readIsolated(path);
        if (!c.ok)
            return Refused;
        return DocReader::toAgentText(c).size() <= 2 * DocReader::MaxAgentText ? 0 : 1;
    }
    if (mode == u"--bare-stream")
        return bareStreamWalk(path);
    if (mode == u"--xlsx")
        return DocReader::readXlsx(path).sheets.value(0).rows.size() == Rows ? 0 : 1;
    if (mode == u"--xlsx-bare")
        return bareSheetWalk(path);
    if (mode == u"--pdf")
        return DocReader::read(path).pages == Pages ? 0 : 1;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The reader child of this build, unless one is given.
    if (qEnvironmentVariableIsEmpty("ZMO_READER"))
        qputenv("ZMO_READER", ZMO_READER_PATH);
    if (argc == 3 && qstrcmp(argv[1], "--hostile-in") == 0) {
        QCoreApplication app(argc, argv);
        const QString self = QCoreApplication::applicationFilePath();
        double largestPeak = 0;
        double largestBarePeak = 0;
        for (const QString &path : QString::fromLocal8Bit(argv[2]).split(QLatin1Char('\n'))) {
            const QByteArray name = QFileInfo(path).completeBaseName().toLatin1();
            const Run ours = measure({ self, QStringLiteral("--agent-text"), path });
            const Run bare = measure({ self, QStringLiteral("--bare-stream"), path });
            report(name.constData(), ours, bare);
            largestPeak = std::max(largestPeak, ours.peakMiB);
            if (name.startsWith("xlsx_xfd") || name.startsWith("xlsx_shared_string_12000")) {
                const Run child = measure({ self, QStringLiteral("--agent-text-child"), path });
                report(QByteArray(name + "_child").constData(), child, bare);
                largestPeak = std::max(largestPeak, child.peakMiB);
            }
            largestBarePeak = std::max(largestBarePeak, bare.peakMiB);
        }
        // The real workbook of one 1 MB shared string in 12 000 cells, as the
        // program reads an attached file: its reply passes the output cap.
        const QString poc = officeCorpusFile(QStringLiteral("poc-shared-strings.xlsx"));
        if (QFileInfo::exists(poc)) {
            const Run child = measure({ self, QStringLiteral("--agent-text-child"), poc });
            report("poc_shared_strings_child", child,
                measure({ self, QStringLiteral("--bare-stream"), poc }));
            largestPeak = std::max(largestPeak, child.peakMiB);
            std::printf("# the reader child of poc-shared-strings.xlsx peaks %s 512 MiB\n",
                child.peakMiB < 512 ? "below" : "NOT below");
        } else {
            std::printf("# %s is absent: no poc_shared_strings_child line\n", qPrintable(poc));
        }
        std::printf("hostile_largest_peak_memory %.1f MiB %.1f %.2f\n", largestPeak, largestBarePeak,
            largestPeak / largestBarePeak);
        const double cap = 2.0 * double(ZipReader::MaxPartBytes) / (1024 * 1024);
        std::printf("# the largest peak is %s twice the part cap (%.0f MiB)\n",
            largestPeak < cap ? "below" : "NOT below", cap);
        return 0;
    }
    if (argc == 3) {
        QCoreApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("big.xlsx"));
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    {
        QFile f(xlsx);
        if (!f.open(QIODevice::WriteOnly) || f.write(workbook()) < 0)
            return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    // "--hostile" measures the hostile packages alone.
    if (!(argc == 2 && qstrcmp(argv[1], "--hostile") == 0)) {
        writePdf(pdf);
        report("xlsx_60000x20", measure({ self, QStringLiteral("--xlsx"), xlsx }),
            measure({ self, QStringLiteral("--xlsx-bare"), xlsx }));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) {
            std::fprintf(stderr, "pdftotext not found (poppler-utils)\n");
            return 1;
        }
        report("pdf_text_300_pages", measure({ self, QStringLiteral("--pdf"), pdf }),
            measure({ pdftotext, QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                QStringLiteral("-") }));
    }
    // The packages are written first and measured from a fresh process: a
    // forked child counts the pages of its parent until it runs its program,
    // and the parent that built them holds them all.
    QStringList hostile;
    for (const auto &[name, bytes] : hostilePackages()) {
        hostile << dir.filePath(QString::fromLatin1(name)
            + (name.startsWith("docx") ? QStringLiteral(".docx") : QStringLiteral(".xlsx")));
        QFile f(hostile.constLast());
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0)
            return 1;
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const QByteArray program = self.toLocal8Bit();
        const QByteArray list = hostile.join(QLatin1Char('\n')).toLocal8Bit();
        execl(program.constData(), program.constData(), "--hostile-in", list.constData(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
