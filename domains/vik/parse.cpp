#include "domains/vik/text.h"

namespace vik {

Book parse(const QString &, QStringList *errors)
{
    if (errors)
        errors->clear();
    return {};
}

} // namespace vik
