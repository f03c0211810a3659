#pragma once
#include "formats/doccontent.h"

#include <QString>
#include <QStringList>

// Reads input files as text or tables. Safe to call from any thread; read
// files are cached by path, size and modification time.
class DocReader
{
public:
    // The reader is chosen by the file's suffix alone.
    static DocContent read(const QString &path);
    // The text put in front of the model: the text itself, or for tables one
    // "## Лист: …" block per sheet with numbered rows. A text longer than
    // MaxAgentText is cut there and ends with a line feed and the note
    // "[Текстът е отрязан — документът е по-дълъг от %1 знака.]".
    static QString toAgentText(const DocContent &content);

    // The suffixes offered for inputs, in the order of the file dialog.
    static QStringList supportedExtensions();
    static bool isSupported(const QString &fileName);

    // Plain-text files; CSV and TSV also as one table.
    static DocContent readPlainText(const QString &path);
    // XLSX and XLSM workbooks, one sheet per worksheet.
    [[nodiscard]] static DocContent readXlsx(const QString &path);
    // The DOCX body with the labels of numbered and bulleted paragraphs as the
    // word processor shows them. Empty with *error set on failure.
    [[nodiscard]] static QString docxNumberedText(const QString &path, QString *error);

    // Rows kept of one table; longer tables are cut with a note.
    static constexpr int MaxRows = 60000;
    // Bytes read of a plain-text file.
    static constexpr qint64 MaxTextBytes = 8 * 1024 * 1024;
    // Characters of the agent's text: as many as the bytes read of a
    // plain-text file, so only longer documents (a DOCX body, a workbook's
    // sheets) are cut. Readers of huge parts stop collecting past it.
    static constexpr qsizetype MaxAgentText = 8 * 1024 * 1024;
    // Files held in the read cache.
    static constexpr int CacheSize = 24;
};
