#include "domains/kol/ks/booktables.h"

namespace kol::ks {

Tables tablesFor(const Book &book)
{
    Q_UNUSED(book);
    return Tables();
}

Tables tablesFor(const ArhBook &book)
{
    Q_UNUSED(book);
    return Tables();
}

Tables tablesFor(const WoodBook &book)
{
    Q_UNUSED(book);
    return Tables();
}

} // namespace kol::ks
