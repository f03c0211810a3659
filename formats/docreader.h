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

// Reads input files as text or tables. Safe to call from any thread; read
// files are cached by path, size and modification time.
class DocReader
{
public:
    static DocContent read(const QString &path);
    // The text put in front of the model: the text itself, or for tables one
    // "## Лист: …" block per sheet with numbered rows.
    static QString toAgentText(const DocContent &content);

    // Plain-text files; CSV and TSV also as one table.
    static DocContent readPlainText(const QString &path);

    // Rows kept of one table; longer tables are cut with a note.
    static constexpr int MaxRows = 60000;
    // Bytes read of a plain-text file.
    static constexpr qint64 MaxTextBytes = 8 * 1024 * 1024;
    // Files held in the read cache.
    static constexpr int CacheSize = 24;
};
