#include "formats/docreader.h"

#include "core/bgcount.h"
#include "formats/docxreader.h"
#include "formats/legacyformats.h"
#include "formats/mppdocument.h"
#include "formats/pdftext.h"
#include "formats/readcache.h"
#include "formats/xlsxreader.h"
#include "formats/zippackage.h"
#include "formats/zipreader.h"

#include "core/bgnum.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringDecoder>

#include <array>
#include <iterator>

namespace {

ReadCache &readCache()
{
    static ReadCache cache(DocReader::CacheSize);
    return cache;
}

DocContent readerFailure(const QString &error)
{
    DocContent c;
    c.ok = false;
    c.error = error;
    return c;
}

// Length of bytes without an unfinished UTF-8 sequence at their end.
qsizetype readerUtf8CompleteLength(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(bytes.at(n - back));
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const int need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return back < need ? n - back : n;
    }
    return n;
}

// cut: the bytes are the beginning of a longer file, so a character may be
// split at their end; that alone does not make the text a legacy code page.
QString readerDecodeText(const QByteArray &bytes, bool cut)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        const QByteArray rest = bytes.mid(2);
        QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return utf16.decode(rest);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    if (cut) {
        const qsizetype whole = readerUtf8CompleteLength(bytes);
        if (whole < bytes.size()) {
            QStringDecoder again(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString head = again.decode(bytes.left(whole));
            if (!again.hasError())
                return head;
        }
    }
    return LegacyFormats::decodeCp1251(bytes);
}

// The delimiter of CSV/TSV text, chosen from its first records with content:
// a title line above the header may hold no delimiter, or commas in its
// words. Each candidate scores by how many records it splits into the same
// number of columns (two or more), then by that number; a tie keeps the
// earlier of comma, semicolon and tab. Quoted text is not counted.
QChar readerTableDelimiter(const QString &text)
{
    constexpr int SampleRecords = 20;
    static constexpr char16_t candidates[] = {u',', u';', u'\t'};
    constexpr int count = int(std::size(candidates));
    QList<std::array<int, count>> records;
    std::array<int, count> current {};
    bool content = false;
    bool inQuotes = false;
    const auto endRecord = [&] {
        if (content)
            records.append(current);
        current = {};
        content = false;
    };
    for (qsizetype i = 0; i < text.size() && records.size() < SampleRecords; ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            // A doubled quote inside quotes toggles twice and stays inside.
            inQuotes = !inQuotes;
            content = true;
        } else if (inQuotes) {
            continue;
        } else if (c == u'\n') {
            endRecord();
        } else if (!c.isSpace() || c == u'\t') {
            content = true;
            for (int k = 0; k < count; ++k)
                current[k] += c == candidates[k] ? 1 : 0;
        }
    }
    if (records.size() < SampleRecords)
        endRecord();

    QChar best = QLatin1Char(',');
    int bestRecords = 0;
    int bestColumns = 0;
    for (int k = 0; k < count; ++k) {
        QHash<int, int> byColumns;
        for (const auto &record : std::as_const(records)) {
            if (record[k] > 0)
                ++byColumns[record[k] + 1];
        }
        for (auto it = byColumns.cbegin(); it != byColumns.cend(); ++it) {
            if (it.value() > bestRecords || (it.value() == bestRecords && it.key() > bestColumns)) {
                best = QChar(candidates[k]);
                bestRecords = it.value();
                bestColumns = it.key();
            }
        }
    }
    return best;
}

// Splits CSV/TSV text into rows at the delimiter of readerTableDelimiter.
QList<QStringList> readerSplitTable(const QString &text, bool *capped)
{
    const QChar delimiter = readerTableDelimiter(text);

    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false;
    *capped = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(QLatin1Char('"'));
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuotes = true;
        } else if (c == delimiter) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            if (field.endsWith(QLatin1Char('\r')))
                field.chop(1);
            row.append(field);
            field.clear();
            rows.append(row);
            row.clear();
            if (rows.size() >= DocReader::MaxRows) {
                *capped = true;
                return rows;
            }
        } else {
            field.append(c);
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    *capped = rows.size() >= DocReader::MaxRows;
    return rows;
}

} // namespace

DocContent DocReader::readPlainText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return readerFailure(QStringLiteral("Файлът не може да бъде отворен."));
    const QByteArray bytes = file.read(MaxTextBytes);
    const bool cut = !file.atEnd();

    const QFileInfo info(path);
    DocContent c;
    c.ok = true;
    c.format = info.suffix().toLower();
    c.text = readerDecodeText(bytes, cut);
    const QString cutNote = firstBytesNote(MaxTextBytes);
    if (c.format != QLatin1String("csv") && c.format != QLatin1String("tsv")) {
        c.kind = QStringLiteral("text");
        if (cut)
            c.note = cutNote;
        return c;
    }
    c.kind = QStringLiteral("table");
    DocSheet sheet;
    sheet.name = info.completeBaseName();
    bool capped = false;
    sheet.rows = readerSplitTable(c.text, &capped);
    c.sheets.append(sheet);
    if (capped)
        c.note = QStringLiteral("Таблицата е прочетена само до ред %1.").arg(MaxRows);
    else if (cut)
        c.note = cutNote;
    return c;
}

namespace {

using Reader = DocContent (*)(const QString &path, const QString &suffix);

DocContent readerPdf(const QString &path, const QString &)
{
    return formats::readPdfText(path);
}

const QString DocxProtected = QStringLiteral("Документът е защитен с парола.");
const QString XlsxProtected = QStringLiteral("Файлът е защитен с парола.");

// A package saved with a password is no ZIP at all: it is said so, in the
// words of the legacy readers, instead of calling the package broken.
bool passwordProtected(const ZipReader &zip, const QString &path)
{
    return zip.directory() == ZipReader::Directory::NoEndRecord && isPasswordProtectedPackage(path);
}

DocContent readerDocx(const QString &path, const QString &)
{
    const ZipReader zip(path);
    if (!zip.isOpen())
        return readerFailure(QStringLiteral("DOCX файлът не може да бъде отворен."));
    if (passwordProtected(zip, path))
        return readerFailure(DocxProtected);
    return docx::bodyText(zip);
}

DocContent readerXlsx(const QString &path, const QString &)
{
    return DocReader::readXlsx(path);
}

DocContent readerPicture(const QString &, const QString &suffix)
{
    DocContent c;
    c.ok = true;
    c.kind = QStringLiteral("image");
    c.format = suffix;
    c.note = QStringLiteral("Изображение — текстово съдържание не може да бъде извлечено.");
    return c;
}

DocContent readerPlainText(const QString &path, const QString &)
{
    return DocReader::readPlainText(path);
}

struct Route
{
    QStringList suffixes;
    Reader reader;
};

// The reader of each suffix, tested in this order.
const QList<Route> &routes()
{
    static const QList<Route> table = {
        {{QStringLiteral("pdf")}, readerPdf},
        {{QStringLiteral("docx"), QStringLiteral("docm")}, readerDocx},
        {{QStringLiteral("xlsx"), QStringLiteral("xlsm")}, readerXlsx},
        {{QStringLiteral("doc"), QStringLiteral("dot")},
         [](const QString &path, const QString &) { return LegacyFormats::readDoc(path); }},
        {{QStringLiteral("xls"), QStringLiteral("xlt")},
         [](const QString &path, const QString &) { return LegacyFormats::readXls(path); }},
        {{QStringLiteral("rtf")}, [](const QString &path, const QString &) { return LegacyFormats::readRtf(path); }},
        {{QStringLiteral("mpp"), QStringLiteral("mpt")},
         [](const QString &path, const QString &) { return mpp::toDocument(mpp::read(path)); }},
        {{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
          QStringLiteral("bmp"), QStringLiteral("webp")},
         readerPicture},
        {{QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("txt"), QStringLiteral("md"),
          QStringLiteral("json"), QStringLiteral("xml"), QStringLiteral("log"), QStringLiteral("ini")},
         readerPlainText},
    };
    return table;
}

DocContent readBySuffix(const QString &path, const QString &suffix)
{
    for (const Route &route : routes()) {
        if (route.suffixes.contains(suffix))
            return route.reader(path, suffix);
    }
    return readerFailure(QStringLiteral("Форматът .%1 не се поддържа за четене.").arg(suffix));
}

bool readerHasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// A cell with line breaks as it stands in its row's line: each break, with
// the blanks around it, becomes one space (as the bill reader takes such a
// cell), so a wrapped cell does not spill onto lines without the row's number.
QString readerJoinedCell(QStringView cell)
{
    static const QRegularExpression breaks(QStringLiteral("[ \\t]*[\\r\\n]\\s*"));
    return cell.toString().replace(breaks, QStringLiteral(" ")).trimmed();
}

} // namespace

QStringList DocReader::supportedExtensions()
{
    return {QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("doc"), QStringLiteral("rtf"),
            QStringLiteral("xlsx"), QStringLiteral("xlsm"), QStringLiteral("xls"), QStringLiteral("csv"),
            QStringLiteral("tsv"), QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("json"),
            QStringLiteral("xml"), QStringLiteral("log"), QStringLiteral("mpp"), QStringLiteral("mpt"),
            QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
            QStringLiteral("bmp"), QStringLiteral("gif")};
}

bool DocReader::isSupported(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && supportedExtensions().contains(fileName.mid(dot + 1).toLower());
}

DocContent DocReader::readXlsx(const QString &path)
{
    const ZipReader zip(path);
    if (!zip.isOpen())
        return readerFailure(QStringLiteral("XLSX файлът не може да бъде отворен."));
    if (passwordProtected(zip, path))
        return readerFailure(XlsxProtected);
    return xlsx::read(zip);
}

QString DocReader::docxNumberedText(const QString &path, QString *error)
{
    const ZipReader zip(path);
    if (!zip.isOpen()) {
        if (error)
            *error = QStringLiteral("DOCX файлът не може да бъде отворен.");
        return {};
    }
    if (passwordProtected(zip, path)) {
        if (error)
            *error = DocxProtected;
        return {};
    }
    return docx::numberedText(zip, error);
}

DocContent DocReader::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return readerFailure(QStringLiteral("Файлът не съществува."));
    if (info.isDir())
        return readerFailure(QStringLiteral("Това е папка, не файл."));

    // Taken once, for both the cache check and the entry stored below. The
    // key ignores letter case only where the file system does: on a
    // case-sensitive one, "a.csv" and "A.csv" are two files.
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    const QString key = info.absoluteFilePath().toLower();
#else
    const QString key = info.absoluteFilePath();
#endif
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    if (const auto cached = readCache().find(key, modified, size))
        return *cached;

    // The reader is chosen by the suffix alone; the content is never sniffed.
    const DocContent content = readBySuffix(path, info.suffix().toLower());
    if (content.ok)
        readCache().store(key, modified, size, content);
    return content;
}

QString DocReader::toAgentText(const DocContent &content)
{
    QString out;
    bool cut = false;
    if (content.kind != QLatin1String("table")) {
        if (content.text.size() <= MaxAgentText)
            return content.text;
        out = content.text.left(MaxAgentText);
        cut = true;
    }
    // Cells are appended one by one and the walk stops past the cap: one
    // long text shared by many cells would otherwise grow without bound.
    const auto append = [&](QStringView piece) {
        out.append(piece.left(MaxAgentText + 1 - out.size()));
        cut = out.size() > MaxAgentText;
        return !cut;
    };
    for (qsizetype s = 0; !cut && s < content.sheets.size(); ++s) {
        const DocSheet &sheet = content.sheets.at(s);
        append(QStringLiteral("## Лист: %1 (%2)\n")
                   .arg(sheet.name, bgnum::counted(sheet.rows.size(), QStringLiteral("ред"), QStringLiteral("реда"))));
        for (qsizetype i = 0; !cut && i < sheet.rows.size(); ++i) {
            const QStringList &cells = sheet.rows.at(i);
            qsizetype used = cells.size();
            while (used > 0 && cells.at(used - 1).isEmpty())
                --used;
            append(QString(QString::number(sheet.rowOffset + i + 1) + QStringLiteral(": ")));
            for (qsizetype k = 0; k < used && !cut; ++k) {
                if (k > 0)
                    append(u" | ");
                // Only as much of a cell as can still be taken is looked at.
                const QStringView cell = QStringView(cells.at(k)).left(MaxAgentText + 1 - out.size());
                if (readerHasLineBreak(cell))
                    append(readerJoinedCell(cell));
                else
                    append(cell);
            }
            append(u"\n");
        }
        append(u"\n");
    }
    if (!cut)
        return out.trimmed();
    out.truncate(MaxAgentText);
    out += QStringLiteral("\n[Текстът е отрязан — документът е по-дълъг от %1 знака.]")
               .arg(bgnum::fixed(double(MaxAgentText), 0).replace(QLatin1Char(' '), QChar(0x00A0)));
    return out;
}
