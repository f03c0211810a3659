#pragma once
#include "domains/akt/acttext.h"
#include "domains/akt/sitedata.h"
#include "domains/akt/sketch.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class OrderStore;

// The acts XML file for the sibling estimator Zamrik (".act"): the site data,
// the persons and every act with its fields, tables, sketches cut from the
// PDF drawings, attachments and sources.
namespace akt {

struct Form;

struct ActEntry
{
    QString id;
    Act act;
    const Form *form = nullptr; // an entry without form is skipped
};

// Fills the prepared sketch for a drawing attachment; false when the drawing
// cannot be read.
using SketchSource = std::function<bool(const Attachment &, Sketch *)>;

// The stable identifier of an act: the name-based UUID (version 5) of
// orderId "|" actId, lower case, without braces.
QString actUuid(const QString &orderId, const QString &actId);

// The file's bytes (UTF-8 with a byte-order mark, CR LF line ends). What
// cannot be carried over is told in notes (when given).
QByteArray writeActsFile(const QString &title, const SiteData &site, const QList<ActEntry> &entries,
                         const SketchSource &sketch, QList<QString> *notes);

// The sketches of an order's drawings for one export: an attachment's file is
// looked up among the order's PDF inputs, opened from the order's folder
// (the path checked to stay inside it) once per export, and its page cut out.
SketchSource orderSketches(const OrderStore *store, const QString &orderId);

// The acts file of an order: its acts of known forms with their stable ids,
// its site data and the order's drawings.
QByteArray orderActsFile(const OrderStore *store, const QString &orderId, const QString &title,
                         QList<QString> *notes);

} // namespace akt
