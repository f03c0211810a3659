#pragma once
// Table column types shared by the test classes of this area.
#include "formats/pdfdocument.h"

#include <QList>
#include <QMetaType>
#include <QPolygonF>

Q_DECLARE_METATYPE(QList<kol::Segment>)
Q_DECLARE_METATYPE(QList<QPolygonF>)
