#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class OrderStore;

// A finished proposal (written outside the program or corrected in Word)
// brought under the program's checks: read into numbered parts, stored in
// the order ("документи/тп/vnos", pictures under "документи/тп/snimki/vnos")
// and, once the agent assigned the parts to the requirements of the method,
// written as the proposal's chapters.
namespace tp {

// One part of a finished proposal: 0 is the cover and introduction (what
// precedes the first heading), then 1, 2, … in document order.
struct ImportedPart
{
    int no = 0;
    QString title;
    QString text; // chapter markup
    int chars = 0; // characters of text that are not white space
    int images = 0;
    int tables = 0;
};

// One picture of an imported DOCX: the file name the part texts refer to.
struct ImportedImage
{
    QString name;
    QByteArray bytes;
};

// A finished proposal read into parts; nothing of it is on disk yet.
struct ImportedTp
{
    bool ok = false;   // read, with at least two parts
    QString error;     // why not, when !ok
    QString source;    // the input's display name
    QString file;      // path relative to the order folder; set by the caller
    QString format;    // "docx" or "pdf"; empty when reading failed
    QList<ImportedPart> parts;
    QList<ImportedImage> images; // DOCX only
    QStringList names;           // names of the other object, DOCX only
    QString cutBy;               // the reading limit the DOCX hit, if any
};

// The comparison form of a heading: lower case, every character that is
// neither a letter nor a digit a blank, runs of blanks one, trimmed.
[[nodiscard]] QString headingKey(const QString &text);

// Reads a DOCX/DOCM (through the decomposition) or a PDF (through its text)
// into parts. `name` decides the format by its extension (the path's when it
// is empty); `headings` are searched for in a PDF's text.
[[nodiscard]] ImportedTp readFinishedTp(const QString &path, const QString &name,
                                        const QStringList &headings);

// Cuts the text of a PDF (pages introduced by "--- стр. N ---") into parts
// by its headings: the given ones, else the table of contents, else lines in
// capitals. The part numbered 0, "Корица и увод", always comes first.
[[nodiscard]] QList<ImportedPart> splitPlainText(const QString &text, const QStringList &headings);

// The import folder: the order folder + "/документи/тп/vnos".
[[nodiscard]] QString importDir(const OrderStore *store, const QString &orderId);

// Stores a read proposal as the order's import, replacing an earlier one and
// its assignment: one "chast-NN.md" per part, "uvod.md", "chuzhdi-vnos.txt",
// the pictures under "snimki/vnos/<stamp>/" and the record "vnos.json".
// `replaceConsent` records that the user agreed to replace the chapters
// written in the program. False, with the reason, when a file could not be
// written.
[[nodiscard]] bool storeImport(OrderStore *store, const QString &orderId, const ImportedTp &imported,
                               const QString &by, QString *error = nullptr,
                               bool replaceConsent = false);

// The text of one stored part; empty when its file cannot be read.
[[nodiscard]] QString importPartText(const OrderStore *store, const QString &orderId, int part);

// Applies an assignment of (part, requirement) pairs: one chapter
// "tp/glava-NN" per requirement with parts, written as the import's own
// version; chapters the assignment does not cover are removed afterwards.
// Notes list the parts and requirements left out and failed writes.
[[nodiscard]] bool applyImport(OrderStore *store, const QString &orderId,
                               const QList<QPair<int, int>> &assign, const QString &by,
                               QStringList *notes = nullptr, QString *error = nullptr);

} // namespace tp
