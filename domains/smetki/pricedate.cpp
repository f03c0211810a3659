// The date of an estimate's prices: a date in the file's or a folder's name
// ("Оферта 2024-03", "КСС 17.05.23", "Обекти/2022/…"), else the workbook's
// "modified" property, else the file's modification time.
#include "domains/smetki/readrules.h"
#include "domains/smetki/regex.h"

#include "formats/xmlpart.h"
#include "formats/zipreader.h"

#include <QDateTime>
#include <QRegularExpression>

namespace smetki {

using namespace detail;

namespace {

// Filters out numbers that merely look like dates. One day past today is still accepted: on
// 2024-05-17 a date of 2024-05-18 passes and the 19th does not.
bool acceptable(const QDate &date, const QDate &today)
{
    return date.isValid() && date.year() >= 2000 && date <= today.addDays(1);
}

// Two digits are taken as years of this century, so "23" gives 2023.
int yearOf(const QString &digits)
{
    const int y = digits.toInt();
    return digits.size() == 2 ? 2000 + y : y;
}

// The first "modified" property of the package's core properties that is
// an acceptable date. The part is read as it inflates, under the package
// readers' bounds.
QDate modifiedProperty(const QString &fullPath, const QDate &today)
{
    const ZipReader zip(fullPath);
    if (!zip.isOpen() || !zip.contains(QStringLiteral("docProps/core.xml")))
        return {};
    const auto part = zip.stream(QStringLiteral("docProps/core.xml"));
    XmlPart xml(part.get());
    // Goes on past a "modified" element whose date is unreadable or out of range, and gives up at
    // the end of the part or at malformed XML.
    for (;;) {
        const auto token = xml.next();
        if (token == QXmlStreamReader::EndDocument || token == QXmlStreamReader::Invalid)
            return {};
        // name() is the local name, so the element matches whatever namespace prefix it has.
        if (token != QXmlStreamReader::StartElement || xml.xml.name() != u"modified")
            continue;
        QString text;
        xml.appendText(&text, 64);
        const QDateTime when = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (when.isValid() && acceptable(when.date(), today))
            return when.date();
    }
}

} // namespace

// Tries the patterns from the most exact to the least, looking at the first match of each. A
// rejected date falls through to the next: "2024-02-31" is no real day, so the year alone gives
// 2024-01-01.
QDate dateInName(const QString &name, const QDate &today)
{
    static const QRegularExpression yearMonthDay = compiled(QStringLiteral(
        "(?<!\\d)(20[0-4]\\d)[-_.](0[1-9]|1[0-2])(?:[-_.](0[1-9]|[12]\\d|3[01]))?(?!\\d)"));
    // A two-digit year must be 20 to 29, which reads "17.05.23" as 2023-05-17.
    static const QRegularExpression dayMonthYear = compiled(QStringLiteral(
        "(?<!\\d)(0?[1-9]|[12]\\d|3[01])[-_.](0?[1-9]|1[0-2])[-_.](20[0-4]\\d|2\\d)(?!\\d)"));
    static const QRegularExpression yearAlone = compiled(QStringLiteral("(?<!\\d)(20[0-4]\\d)(?!\\d)"));

    QRegularExpressionMatch m = yearMonthDay.match(name);
    if (m.hasMatch()) {
        // Without a day the first of the month is used: "2024-03" becomes 2024-03-01.
        const int day = m.capturedLength(3) > 0 ? m.captured(3).toInt() : 1;
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), day);
        if (acceptable(d, today))
            return d;
    }
    m = dayMonthYear.match(name);
    if (m.hasMatch()) {
        const QDate d(yearOf(m.captured(3)), m.captured(2).toInt(), m.captured(1).toInt());
        if (acceptable(d, today))
            return d;
    }
    m = yearAlone.match(name);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), 1, 1);
        if (acceptable(d, today))
            return d;
    }
    return {};
}

PriceDate priceDate(const QString &path, const QString &fullPath, qint64 mtime, const QDate &today,
                    bool mayOpen)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    // Walks from the file name up through its folders, so the nearest date wins: "Обекти/2022/КСС
    // 17.05.23.xlsx" gives 2023-05-17, not 2022.
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        QString name = parts.at(i);
        if (i == parts.size() - 1) {
            // The extension is cut from the file name alone; dots in folder names may belong to a
            // date.
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0)
                name.truncate(dot);
        }
        const QDate d = dateInName(name, today);
        if (d.isValid())
            return {d, QStringLiteral("името")};
    }
    const QString &fileName = parts.constLast();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 0 ? fileName.mid(dot + 1).toLower() : QString();
    if (mayOpen && (suffix == u"xlsx" || suffix == u"xlsm")) {
        const QDate d = modifiedProperty(fullPath, today);
        if (d.isValid())
            return {d, QStringLiteral("свойствата")};
    }
    // The last resort is the local date of mtime, returned without the range check, so the caller
    // gets a date even if it is an odd one.
    return {QDateTime::fromMSecsSinceEpoch(mtime).date(), QStringLiteral("файла")};
}

} // namespace smetki
