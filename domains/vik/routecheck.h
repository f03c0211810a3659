#pragma once
// The check of one route as transcribed from its longitudinal profile,
// before anything is computed from it: names, distances, levels against each
// other and against the rest of the route, pipes, trenches, slopes, the
// length in the profile's title and the page inventory. It only reports.
#include "domains/vik/book.h"

#include <QStringList>

namespace vik {

struct RouteCheck
{
    QStringList errors; // the route cannot be stored or computed so
    QStringList warnings; // to verify on the drawing
    QStringList notes; // not filled by the route check
};

// The book is read for its trenches and its page inventory only.
RouteCheck checkRoute(const Book &book, const Route &route);

} // namespace vik
