#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Splitting a finished proposal in Word format into chapters written in
// chapter markup, with its pictures, the names of the old object and a
// composition report. Nothing is written; callers store the result.
namespace tp {

struct DecomposeOptions
{
    QString imageFolder = QStringLiteral("snimki/osnova"); // written before picture file names
    QList<QString> baseFolders; // library folders whose pictures are compared; empty: none
    QString hashFile;           // cache of the library's picture hashes
    bool ownProposal = false;   // the user's own proposal: no check marks, numbered captions
};

struct DecomposedChapter
{
    int number = 0; // 0 for the leading start chapter
    QString title;
    QString markup;
    int headings = 0;
    int chars = 0; // characters other than white space, "*" and U+200B
    int images = 0;
    int tables = 0;
    int checks = 0;
    int schedules = 0;
};

struct Decomposition
{
    bool ok = false;
    QString error;
    // The reading limit the document hit ("„%1“ е вложен по-дълбоко …"):
    // what came before it is kept, and a caller that finds nothing in it
    // says why.
    QString cutBy;
    QString source; // file name of the document
    QList<DecomposedChapter> chapters;
    QList<QPair<QString, QByteArray>> images; // picture files in the order of emission
    QList<QString> names;                     // names and places of the old object
    QString composition;                      // Markdown report
    QString oldText;                          // the chapters' texts before normalisation
    int skippedTextBoxes = 0;
};

// `path` is read as a DOCX package whatever its extension.
[[nodiscard]] Decomposition decomposeDocx(const QString &path, const DecomposeOptions &options);

} // namespace tp
