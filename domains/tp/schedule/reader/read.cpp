/*
 * Checks that the path is an existing file and hands it to the XML or the workbook reader by its
 * extension; other cases return a message in `greshka`.
 */
#include "domains/tp/schedule/reader/read.h"

#include "domains/tp/schedule/reader/xlsxread.h"
#include "domains/tp/schedule/reader/xmlread.h"

#include <QFileInfo>

namespace tp::g5 {

Grafik cheti(const QString &path)
{
    const QFileInfo info(path);
    const QString ime = info.fileName();
    // Only the last dot counts, and case is ignored: "plan.v2.XML" gives "xml".
    const qsizetype tochka = ime.lastIndexOf(QLatin1Char('.'));
    const QString razshirenie = tochka < 0 ? QString() : ime.mid(tochka + 1).toLower();
    Grafik g;
    if (!info.isFile()) {
        g.greshka = QStringLiteral("Файлът „%1“ не съществува.").arg(path);
        return g;
    }
    if (razshirenie == u"xml")
        return chetiXml(path);
    if (razshirenie == u"xlsx" || razshirenie == u"xlsm" || razshirenie == u"xls")
        return chetiXlsx(path);
    g.greshka = QStringLiteral("Неподдържан формат „.%1“ – подайте .xml или .xlsx.").arg(razshirenie);
    return g;
}

} // namespace tp::g5
