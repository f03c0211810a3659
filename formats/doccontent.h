#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// One sheet or table of a read document.
struct DocSheet
{
    QString name;               // as in the file; for CSV/TSV the file's complete base name
    QList<QStringList> rows;    // cell texts row by row, without padding at the end
    int rowOffset = 0;          // stored row i is sheet row rowOffset + i + 1
    QList<QList<int>> filledCells; // per stored row: indexes of cells with a coloured fill
};

// The content of one read file.
struct DocContent
{
    bool ok = false;
    QString error;      // a whole Bulgarian sentence when !ok
    QString kind;       // "text", "table", "pdf" or "image"
    QString format;     // short name of the format read ("csv", "txt", …)
    QString text;       // running text (CSV/TSV keep the decoded file here too)
    QList<DocSheet> sheets;
    int pages = 0;      // page count of a PDF, else 0
    QString note;       // warnings about an incomplete or textless reading
};

// The note of a reading cut after its first bytes (a plain-text file, a
// package part at its size cap).
inline QString firstBytesNote(qint64 bytes)
{
    return QStringLiteral("Файлът е прочетен само до първите %1 МБ.").arg(bytes / (1024 * 1024));
}
