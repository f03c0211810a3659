// One earlier estimate file read into price lines: refused formats and
// sizes first, then the date of its prices, then its sheets or its Zamrik
// XML, the analyses joined with the bill and repeated resources dropped.
#include "domains/smetki/estimatefile.h"
#include "domains/smetki/log.h"
#include "domains/smetki/readrules.h"

#include "core/clock.h"
#include "core/fileio.h"
#include "formats/isolatedread.h"

#include <QFile>
#include <QFileInfo>

namespace smetki {

namespace {

void readZm7(const QString &fullPath, Parsed &record, QList<Entry> &lines)
{
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly)) {
        record.error = QStringLiteral("файлът не се отваря");
        return;
    }
    const QByteArray xml = file.readAll();
    const QString refusal = zm7Refusal(xml);
    if (!refusal.isEmpty()) {
        record.error = QStringLiteral("Грешка при разчитане на ZM7: %1").arg(refusal);
        return;
    }
    lines = zm7Lines(xml);
}

void readSpreadsheet(const QString &fullPath, const QHash<QString, tp::KssColumns> &columns,
                     Parsed &record, QList<Entry> &lines)
{
    const DocContent content = formats::readIsolated(fullPath);
    if (!content.ok) {
        record.error = content.error.isEmpty() ? QStringLiteral("файлът не се чете") : content.error;
        return;
    }
    const QString fileName = QFileInfo(fullPath).fileName();
    QList<Entry> analysisLines;
    for (const DocSheet &sheet : content.sheets) {
        const auto mapping = columns.constFind(sheet.name);
        if (mapping != columns.cend()) {
            record.ai.append(sheet.name);
            lines += parseSheet(sheet, fileName, &mapping.value());
            continue;
        }
        QList<Entry> analyses = analysisSheetLines(sheet);
        if (!analyses.isEmpty()) {
            sheetCurrency(analyses, sheet);
            analysisLines += analyses;
            continue;
        }
        const QList<Entry> sheetLines = parseSheet(sheet, fileName, nullptr);
        if (sheetLines.isEmpty() && looksLikePrices(sheet))
            record.unread.append(sheet.name);
        lines += sheetLines;
    }
    if (!analysisLines.isEmpty())
        joinAnalyses(lines, std::move(analysisLines));
}

} // namespace

Parsed parseFile(const QString &folder, const QString &path, const QHash<QString, tp::KssColumns> &columns)
{
    Parsed record;
    record.path = path;
    const QString fullPath = folder + QLatin1Char('/') + path;
    const QFileInfo info(fullPath);
    record.size = info.size();
    record.mtime = info.lastModified().toMSecsSinceEpoch();
    const QString suffix = info.suffix().toLower();
    // Only a regular file is opened: a FIFO or device would block the reader.
    if (info.exists() && !isRegularFile(fullPath)) {
        record.error = QStringLiteral("не е обикновен файл");
        return record;
    }
    const QDate today = zclock::now().date();

    // Nothing opens the file before its suffix and size are known to be
    // readable: the date's search in the package waits for them.
    const bool refused = suffix == u"pdf" || suffix == u"docx" || suffix == u"doc" || suffix == u"rtf";
    const bool tooLarge = record.size > kMaxEstimateBytes;
    const PriceDate date = priceDate(path, fullPath, record.mtime, today, !refused && !tooLarge);
    record.date = date.date;
    record.dateFrom = date.from;
    if (refused) {
        record.error = QStringLiteral("цените от %1 не се четат — запишете сметката като Excel").arg(suffix.toUpper());
        return record;
    }
    if (tooLarge) {
        qCDebug(lcSmetki) << "estimate file not opened (over the size limit):" << path;
        record.error = QStringLiteral("файлът е твърде голям");
        return record;
    }

    QList<Entry> lines;
    if (suffix == u"zm7")
        readZm7(fullPath, record, lines);
    else
        readSpreadsheet(fullPath, columns, record, lines);
    if (!record.error.isEmpty())
        return record;
    dropRepeatedResources(lines);
    record.entries = std::move(lines);
    if (record.entries.isEmpty())
        record.error = QStringLiteral("няма ред с наименование и цена");
    return record;
}

} // namespace smetki
