#pragma once
// The writing routine that every book's quantities file shares: drawings
// and their page sizes, the calibration lines, the document head, pages and
// calibrations, one markup at a time, the custom columns, the assembly
// marks, the estimate and the embedded files. The books' own parts
// (zmqbooks.cpp) only say what each markup holds.
#include "domains/kol/arhbook.h"
#include "domains/kol/kstypes.h"
#include "domains/kol/layers.h"
#include "domains/kol/markdown.h"
#include "domains/kol/shapes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPolygonF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QXmlStreamWriter>

#include <functional>
#include <optional>

class QIODevice;

namespace kol {

// One custom column of a book type.
struct ZmqColumn
{
    QString key;
    QString header;
    QString kind; // "Text" or "Number"
    QString formula;
};

// The optional attributes of a markup; zero and empty are not written.
struct ZmqMarkupExtras
{
    double width = 0;
    double step = 0;
    bool along = false;
    bool timber = false;
    bool steel = false;
    QString profile;
    QString grade;
    QString mark;
    double density = 0;
};

// The calibration line of one page; all zero when the page has none.
struct ZmqCalibration
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double real = 0; // m
    double pdf = 0;  // pt
};

// What one markup writes, in the order the file holds it.
struct ZmqMarkup
{
    QString type;
    QString subject;
    QString unit;
    QString text;
    double height = 0;
    ZmqMarkupExtras extras;
    QPolygonF points;
    QRgb color = 0;
    int pointSize = 7;
    double quantity = 0;
    double length = 0;
    double area = 0;
    qint64 count = 0;
    double volume = 0;
    double framing = 0;
    QString displayValue;
    QString notes;
    QList<RebarShape> shapes;
    QList<QPolygonF> holes;
    std::optional<Slope> slope;
    QStringList values; // one per custom column, in column order
};

// An assembly mark listed under SteelMarks.
struct ZmqMark
{
    QString name;
    int count = 0;
    QString notes;
};

// A book as the writer sees it. `markups` writes the markups of one page
// through the writer's markup().
class ZmqWriter;
struct ZmqBook
{
    const QList<Sheet> *sheets = nullptr;
    QList<ZmqPage> pages;
    const QList<ZmqColumn> *columns = nullptr;
    const ks::Estimate *estimate = nullptr;
    QList<ZmqMark> marks;
    std::function<void(ZmqWriter &, const ZmqPage &page)> markups;
};

// Fixed notation with two decimals and a point ("12.00"); non-finite
// values and minus zero as 0.
QString zmqFixed(double value, int decimals = 2);
// "#AARRGGBB" with the colour in upper case.
QString zmqColor(QRgb color, const char *alpha);

// One export: load() opens every drawing once for its page sizes, write()
// streams the document into a device. Lives for one call.
class ZmqWriter
{
public:
    ZmqWriter(const ZmqBook &book, const QString &title);
    ZmqWriter(const ZmqWriter &) = delete;
    ZmqWriter &operator=(const ZmqWriter &) = delete;

    // False with "Чертежът „…“ липсва в поръчката." or the PDF engine's
    // message; nothing is kept of a failed load.
    [[nodiscard]] bool load(const QHash<QString, QString> &files, QString *error);
    // The byte-order mark and the document. False when a drawing changed
    // or vanished since load() (*error says so) or when the device refused
    // bytes (*error left empty: the caller names its target).
    [[nodiscard]] bool write(QIODevice *device, QString *error);

    // Writes one markup of the page being written.
    void markup(const ZmqMarkup &m);

private:
    struct Drawing
    {
        QString id;
        QString path;
        qint64 size = 0;
        QDateTime modified;
    };

    const Sheet *pageSheet(int page) const { return m_pageSheets.at(page); }
    void writePages();
    void writeCalibrationMarkup(int page);
    void beginMarkup(const QString &type, const QString &subject, const QString &unit, const QString &text,
                     double height, const ZmqMarkupExtras &extras);
    void writePoints(const QPolygonF &points);
    void writeStyle(QRgb color, int pointSize);
    void writeColumns();
    void writeMarks();
    void writeEstimate();
    [[nodiscard]] bool writeFiles(QIODevice *device, QString *error);
    void attribute(const QString &name, const QString &value);

    const ZmqBook &m_book;
    const QString m_title;
    const QString m_time;
    QMap<QString, Drawing> m_drawings;   // by file name, in file-name order
    QList<const Sheet *> m_pageSheets;   // by page; null when no sheet has its id
    QList<QSizeF> m_sizes;               // by page
    QList<int> m_rotations;              // by page
    QList<ZmqCalibration> m_calibrations; // by page
    QXmlStreamWriter m_xml;
    int m_page = 0; // the page whose markups are being written, from 0
};

// The shared export steps after a book's own refusals: load, then stream
// into a save file at path ("Файлът „…“ не може да се запише." when it
// cannot be opened, written in full or committed).
[[nodiscard]] bool zmqSave(const ZmqBook &book, const QHash<QString, QString> &files, const QString &title,
                           const QString &path, QString *error);
// The same into memory.
[[nodiscard]] QByteArray zmqBytes(const ZmqBook &book, const QHash<QString, QString> &files,
                                  const QString &title, QString *error);

} // namespace kol
