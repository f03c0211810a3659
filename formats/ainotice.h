#pragma once
#include <QByteArray>
#include <QString>

// The notice that content was made by an AI model and must be reviewed,
// and the ways it goes into office files.
namespace ainotice {

QString text();
// The page-header code of the notice: centred, Arial bold, dark red. Not
// XML-escaped.
QString excelHeader();
// The DOCX with the notice as the first paragraph of its body; the input
// unchanged when that cannot be done.
QByteArray docx(const QByteArray &docx);

} // namespace ainotice
