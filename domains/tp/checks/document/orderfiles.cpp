/*
 * Turns an order's file into plain text and single values into text or numbers. chetiFail answers
 * from the cache in Chetec and otherwise calls izvlechiTekst, which picks a reader by the file's
 * ending. For .pdf, .xls and .doc the outside reader gets the first try. A reader that fails gives
 * an empty text instead of an error, and some failures also leave a note in the run's list. The
 * value functions at the end keep no state.
 */
#include "domains/tp/checks/document/orderfiles.h"

#include "domains/tp/schedule/reader/xlsxrows.h"
#include "domains/tp/checks/document/docxtext.h"
#include "domains/tp/checks/document/text.h"
#include "formats/zipreader.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <cmath>

namespace tp::p5 {

namespace p5_chetec_detail {

// The list belongs to the caller and may be absent; the note is then dropped.
void preduprezhdenie(Chetec &chetec, const QString &text)
{
    if (chetec.preduprezhdenia)
        chetec.preduprezhdenia->append(text);
}

// The text of a PDF from the PDF-to-text program; empty when the program is
// missing, fails, answers nothing or outlives its time.
QString pdfTekst(const QString &path, const Chetec &chetec)
{
    if (!QFileInfo(chetec.pdfProgram).isExecutable())
        return QString();
    QProcess process;
    process.setProgram(chetec.pdfProgram);
    process.setArguments({QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // One budget covers both the start and the reading: every wait below gets only what is left of
    // pdfSrokMs, so the steps cannot add up to more than the limit before the program is killed.
    const QDeadlineTimer deadline(chetec.pdfSrokMs);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return QString();
    QByteArray out;
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // The time may run out between the loop's test and this call, hence the floor of 1 ms. The
        // result is not looked at, because the loop's own condition decides whether to go on.
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        out += process.readAllStandardOutput();
        // Leaves the loop with the program perhaps still running; the branch below then kills it.
        if (out.size() > kMaxPdfTekst)
            break;
    }
    if (process.state() != QProcess::NotRunning) {
        // Past its time, or more text than any order document holds.
        process.kill();
        // Waits without a limit for the killed program to end, so that the QProcess is not
        // destroyed while its process still runs.
        process.waitForFinished(-1);
        return QString();
    }
    // The program may write its last output and exit after the loop's last read; without this read
    // the end of the text would be lost.
    out += process.readAllStandardOutput();
    // Text from a failed run is thrown away whole, so a partly converted PDF is never taken for a
    // complete one. The size is tested again because the read above may have passed the cap.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || out.size() > kMaxPdfTekst)
        return QString();
    return QString::fromUtf8(out);
}

QString xlsxTekst(const QString &path, Chetec &chetec)
{
    QString error;
    const QList<g5::XlsxRedoveList> sheets = g5::xlsxRedove(path, &error);
    if (!error.isEmpty()) {
        preduprezhdenie(chetec, QStringLiteral("ВНИМАНИЕ: %1 не се прочете (%2)").arg(path, error));
        return QString();
    }
    QStringList cells;
    for (const g5::XlsxRedoveList &sheet : sheets) {
        for (const QList<QVariant> &row : sheet) {
            for (const QVariant &cell : row) {
                // Empty cells are skipped, so they add no extra blanks. Rows and sheets leave no
                // mark in the result: all cells are joined by one blank.
                if (!cell.isNull())
                    cells.append(tekstNaKletka(cell));
            }
        }
    }
    return cells.join(u' ');
}

QString docxTekst(const QString &path)
{
    const ZipReader zip(path);
    const ZipPart part = zip.read(QStringLiteral("word/document.xml"));
    if (!part.found)
        return QString();
    const std::unique_ptr<Vazel> tree = parsniXml(part.data);
    // The parsed tree is a holder whose first child is the document's root element; without
    // children there is nothing to search.
    if (tree->deca.empty())
        return QString();
    QStringList paragraphs;
    for (const Vazel *p : namiVsichki(tree->deca.front().get(), kNsW, u"p"))
        paragraphs.append(tekstNaVazel(p));
    return paragraphs.join(u'\n');
}

} // namespace p5_chetec_detail

QString chetiFail(const QString &path, Chetec &chetec)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    // An empty text is cached like any other, so a file that could not be read is not tried again
    // and its note is not repeated. The key is the path as written: two spellings of one file are
    // read separately.
    const auto hit = chetec.kesh.constFind(path);
    if (hit != chetec.kesh.constEnd())
        return *hit;
    const QString text = izvlechiTekst(path, chetec);
    chetec.kesh.insert(path, text);
    return text;
}

QString izvlechiTekst(const QString &path, Chetec &chetec)
{
    using namespace p5_chetec_detail;
    const QString lower = path.toLower();
    const bool xls = lower.endsWith(QLatin1String(".xls"));
    const bool doc = lower.endsWith(QLatin1String(".doc"));
    const bool pdf = lower.endsWith(QLatin1String(".pdf"));
    // An empty answer from the outside reader is not final: a PDF goes on to the program, while
    // the two old Office formats end in a note.
    if ((xls || doc || pdf) && chetec.vanshenChetec) {
        const QString text = chetec.vanshenChetec(path);
        if (!text.isEmpty())
            return text;
    }
    if (xls || doc) {
        preduprezhdenie(chetec, QStringLiteral("ВНИМАНИЕ: %1 (%2) не се прочете – запишете го като %3")
                                    .arg(path, xls ? QStringLiteral(".xls") : QStringLiteral(".doc"),
                                         xls ? QStringLiteral(".xlsx") : QStringLiteral(".docx")));
        return QString();
    }
    if (pdf) {
        const QString text = pdfTekst(path, chetec);
        if (text.isEmpty())
            preduprezhdenie(chetec, QStringLiteral("ВНИМАНИЕ: %1 (.pdf) не се прочете – няма pdftotext").arg(path));
        return text;
    }
    if (lower.endsWith(QLatin1String(".xlsx")) || lower.endsWith(QLatin1String(".xlsm")))
        return xlsxTekst(path, chetec);
    if (lower.endsWith(QLatin1String(".docx")))
        return docxTekst(path);
    // Any other ending is read as a text file.
    return chetiTekst(path);
}

QString tekstNaKletka(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::Bool:
        return cell.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return cell.toString();
    case QMetaType::Double: {
        const double v = cell.toDouble();
        // The bound keeps the cast within qint64 and leaves larger values to the exponent form:
        // 3.0 gives "3.0", 1e16 falls through.
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e16)
            return QString::number(qint64(v)) + QStringLiteral(".0");
        const QString g = QString::number(v, 'g', QLocale::FloatingPointShortest);
        // Splits the shortest form into mantissa, sign and exponent without leading zeros; a form
        // with no exponent is returned as it is.
        const QRegularExpressionMatch m = izraz(QStringLiteral("^(.*)e([+-])0*(\\d+)$")).match(g);
        if (!m.hasMatch())
            return g;
        const int exponent = (m.captured(2) == QLatin1String("-") ? -1 : 1) * m.captured(3).toInt();
        // Exponents from -4 to 15 are written out in full; the others keep the exponent with at
        // least two digits, so 0.00001 gives "1e-05" and 1e16 gives "1e+16".
        if (exponent >= -4 && exponent <= 15)
            return QString::number(v, 'f', QLocale::FloatingPointShortest);
        return m.captured(1) + u'e' + m.captured(2) + m.captured(3).rightJustified(2, u'0');
    }
    case QMetaType::QDateTime:
        return cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return cell.toString();
    }
}

std::optional<double> chisloOtTekst(const QString &text)
{
    // ASCII only: no Unicode digits or blanks count.
    static const QRegularExpression number(
        QStringLiteral("\\A\\s*[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?\\s*\\z"));
    // The pattern, not the conversion, decides what counts as a number: ".5", "2." and "1e3" pass,
    // while "2,5", "nan" and an empty text do not.
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<double> chisloOtJson(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (value.isString())
        return chisloOtTekst(value.toString());
    return std::nullopt;
}

} // namespace tp::p5
