#pragma once
// Layers and pages of the architecture and timber books. A layer gathers the
// markups of one group on one sheet; surfaces of a kind that overlaps the
// surfaces of the group's kinds already placed on the sheet get a layer of
// their own ("<group>: <kind>"), so that no page shows surfaces covering
// each other. A page is one sheet seen through one layer.
#include "domains/kol/books.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kol {

struct LayerPage
{
    QString sheet; // the sheet's id as stored
    QString layer; // empty for a sheet without markups
    QString title; // the sheet's caption, " — " and the layer
};

// A page as the quantities file and the estimate tables number it.
using ZmqPage = LayerPage;

// The layer of every markup of a known group on a known sheet, by number.
QHash<int, QString> arhLayers(const ArhBook &book);
QHash<int, QString> woodLayers(const WoodBook &book);
// Sheet by sheet, at least one page each.
QList<LayerPage> arhPages(const ArhBook &book);
QList<LayerPage> woodPages(const WoodBook &book);

// The steel book: a group's markups on a sheet share the group's layer; the
// plates of a label that cover plates of their group kept before them, or
// each other, get "<group>: <label>[ <mark>]". Pages are named after the
// drawing title, else the sheet's file name as stored.
QHash<int, QString> steelLayers(const SteelBook &book);
QList<LayerPage> steelPages(const SteelBook &book);
// The same pages from layers already made by steelLayers(book).
QList<LayerPage> steelPages(const SteelBook &book, const QHash<int, QString> &layers);

// The structural book: per sheet, one page per layer of its elements and
// "армировка" when a rebar note lies on it, ordered by zmqLayerRank (equal
// ranks in order of first use); a sheet with neither gives one page with an
// empty layer.
QList<ZmqPage> zmqPages(const Book &book);
// вертикали 0, плоча 1, греди 2, фундаментна плоча 3, подложен бетон 4,
// "стъпало N" N + 10 (10 when N does not read), армировка 90, else 100.
int zmqLayerRank(const QString &layer);
// The drawing title, else the file name without folders and its last
// extension; " — " and the layer when there is one.
QString zmqDrawingName(const Sheet &sheet, const QString &layer);

} // namespace kol
