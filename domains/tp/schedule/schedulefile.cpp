// The one entry point that reads any schedule file an order's inputs hold.
#include "domains/tp/schedule/scheduleload.h"

#include "domains/tp/schedule/msprojectxml.h"
#include "domains/kss/sheetschedule.h"
#include "domains/tp/schedule/sheetsupply.h"
#include "domains/tp/schedule/zm7schedule.h"
#include "formats/isolatedread.h"
#include "formats/mppproject.h"
#include "formats/mppxml.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace tp {

namespace schedulefile_detail {

// Callers may pass null for texts they do not want, so the readers report through here and need no
// check of their own.
void setText(QString *out, const QString &text)
{
    if (out)
        *out = text;
}

Schedule readMpp(const QString &path, const QFileInfo &info, const QString &suffix, QString *error,
                 QString *source)
{
    // Declared outside the block so that the bytes outlive the project they are made from.
    QByteArray xml;
    {
        // The project is let go before its XML is read.
        const mpp::Project project = mpp::read(path);
        if (!project.ok) {
            setText(error, project.error);
            return Schedule();
        }
        xml = mpp::toMsProjectXml(project);
    }
    // Set before the XML is parsed, so a filled source does not mean that the read succeeded.
    setText(source, QStringLiteral("MS Project (.%1)").arg(suffix));
    Schedule s = parseMsProjectXml(xml, error);
    // A project without a title takes the file name up to its last dot: "plan.v2.mpp" gives
    // "plan.v2". A schedule without tasks gets no such title.
    if (!s.tasks.isEmpty() && s.title.isEmpty())
        s.title = info.completeBaseName();
    return s;
}

Schedule readXmlFamily(const QString &path, const QFileInfo &info, const QString &suffix, QString *error,
                       QString *source)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setText(error, QStringLiteral("Файлът не може да се прочете."));
        return Schedule();
    }
    // The readers take the file from its start, piece by piece, each
    // under its own size cap.
    const QByteArray head = file.read(4096);
    // Reading the head moved the position by up to 4096 bytes, and the parsers get this same open
    // file. Without the rewind they would start in the middle of the document.
    if (!file.seek(0)) {
        setText(error, QStringLiteral("Файлът не може да се прочете."));
        return Schedule();
    }
    // Content goes before suffix: an .xml file whose first 4096 bytes hold one of the two ZM7
    // markers is read as ZM7. With neither marker, .xml is taken for MS Project and the other
    // suffixes are refused.
    if (head.contains("<ScheduleDocument")) {
        setText(source, QStringLiteral("ZM7 график (.zmgantt)"));
    } else if (head.contains("<EstimatingModel")) {
        setText(source, QStringLiteral("ZM7 сметка с график"));
    } else if (suffix != u"xml") {
        setText(error, QStringLiteral("Файлът не е във формата на ZM7."));
        return Schedule();
    } else {
        setText(source, QStringLiteral("MS Project XML"));
        return parseMsProjectXml(&file, error);
    }
    Schedule s = parseZm7Schedule(&file, error);
    // These two titles count as generic and give way to the file name; any other title is kept.
    if (!s.tasks.isEmpty() && (s.title == u"График" || s.title == u"График към сметката"))
        s.title = info.completeBaseName();
    return s;
}

// Fills deliveries and indicators from the sheets the schedule itself did not come from, matching
// the lower-cased sheet name. The first sheet that yields something wins: with "Материали" and
// "Материали 2", the second is parsed only if the first gave no deliveries.
void addSupplySheets(Schedule &s, const QList<DocSheet> &sheets, const QString &winner)
{
    for (const DocSheet &sheet : sheets) {
        if (sheet.name == winner)
            continue;
        const QString name = sheet.name.toLower();
        if (name.contains(u"материал") && s.deliveries.isEmpty())
            s.deliveries = parseMaterialSheet(sheet.rows);
        else if (name.contains(u"показател") && s.indicators.isEmpty())
            s.indicators = parseIndicatorSheet(sheet.rows);
    }
}

Schedule readSpreadsheet(const QString &path, const QFileInfo &info, QString *error, QString *source)
{
    const DocContent content = formats::readIsolated(path);
    if (!content.ok) {
        setText(error, content.error.isEmpty() ? QStringLiteral("Таблицата не може да се прочете.") : content.error);
        return Schedule();
    }
    QString sheetName;
    Schedule s = parseScheduleSheets(content.sheets, info.completeBaseName(), error, &sheetName);
    // Leaving here keeps source unset and the supply sheets unread; the reason is whatever
    // parseScheduleSheets put in error.
    if (s.tasks.isEmpty())
        return Schedule();
    setText(source, QStringLiteral("Excel (лист „%1“)").arg(sheetName));
    addSupplySheets(s, content.sheets, sheetName);
    return s;
}

} // namespace schedulefile_detail

// Judges by the suffix alone, in any letter case, without opening the file. zm5 and zm4 count too,
// although readScheduleFile answers them with an explanation instead of a schedule.
bool isScheduleFile(const QString &path)
{
    static const QStringList suffixes{
        QStringLiteral("xml"),     QStringLiteral("mpp"), QStringLiteral("mpt"),
        QStringLiteral("zmgantt"), QStringLiteral("zm7"), QStringLiteral("zm7autosave"),
        QStringLiteral("zm5"),     QStringLiteral("zm4"), QStringLiteral("xlsx"),
        QStringLiteral("xls"),     QStringLiteral("csv"),
    };
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

// Chooses the reader by the lower-cased suffix. A file refused here comes back as a default
// Schedule with the reason in error, so callers tell success by the tasks and not by a flag.
Schedule readScheduleFile(const QString &path, QString *error, QString *source)
{
    using namespace schedulefile_detail;
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix == u"mpp" || suffix == u"mpt")
        return readMpp(path, info, suffix, error, source);
    if (suffix == u"zm5" || suffix == u"zm4") {
        setText(error, QStringLiteral("Сметката е в стария формат .%1 — той не пази график. Отворете я в ZM7, "
                                      "направете графика и я запишете като .zm7 (или запишете графика като .zmgantt).")
                           .arg(suffix));
        return Schedule();
    }
    if (suffix == u"xml" || suffix == u"zmgantt" || suffix == u"zm7" || suffix == u"zm7autosave")
        return readXmlFamily(path, info, suffix, error, source);
    if (isScheduleTableFile(path))
        return readSpreadsheet(path, info, error, source);
    setText(error, QStringLiteral("Графикът се внася от MS Project XML (.xml), ZM7 (.zmgantt или сметка .zm7) или "
                                  "Excel (.xlsx, .xls, .csv)."));
    return Schedule();
}

} // namespace tp
