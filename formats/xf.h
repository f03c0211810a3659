#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class ZipReader;

// Reading the cell texts of an existing workbook and filling a template
// workbook in place: only the changed parts are rewritten, as text; every
// other part is copied byte for byte.
namespace xf {

struct Edit
{
    int row = 0;   // from 1
    int col = 0;   // from 0 (column A)
    int kind = 0;  // 0 number, 1 formula, 2 text, 3 clear
    double number = 0;
    QString text;
    int style = -1; // cellXfs index; negative keeps the replaced cell's format
    bool textResult = false;
    QString resultText;
};

using SheetEdits = std::pair<QString, QList<Edit>>;

// Rows past this and columns past XFD are not read.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

QString colName(int index);
QString xmlEscape(const QString &text);
// The part of the named sheet (the first when the name is empty); every
// sheet name met goes into *names. A workbook or relationships part that
// cannot stand as read gives an empty part, no names and *error.
QString sheetPart(const ZipReader &zip, const QString &sheet, QStringList *names = nullptr,
                  QString *error = nullptr);
QStringList sheetNames(const QString &path, QString *error = nullptr);
QList<QStringList> readSheet(const QString &path, const QString &sheet, QString *error = nullptr);
QList<QStringList> readSheet(const ZipReader &zip, const QString &sheet, QString *error = nullptr);

[[nodiscard]] bool applyEdits(QString &sheetXml, const QList<Edit> &edits, QString *error = nullptr);
[[nodiscard]] bool fill(const QString &templatePath, const QString &outPath, const QString &sheet,
                        const QList<Edit> &edits, QString *error = nullptr);
[[nodiscard]] bool fill(const QString &templatePath, const QString &outPath,
                        const QList<SheetEdits> &sheets, QString *error, bool addMissingSheets);

} // namespace xf
