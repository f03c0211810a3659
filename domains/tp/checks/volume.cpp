/*
 * Holds three independent helpers without shared state that sort issue codes, supply a fixed
 * explanation and turn characters into pages.
 */
#include "domains/tp/checks/volume.h"

#include <QStringList>

namespace tp {

bool zaObem(const QString &code)
{
    static const QStringList codes{QStringLiteral("chapter-volume-map"), QStringLiteral("topic-missing"),
                                   QStringLiteral("topic-volume"), QStringLiteral("tech-card"),
                                   QStringLiteral("card-depth")};
    return codes.contains(code);
}

QString obemPoyasnenie()
{
    return QStringLiteral(
        " При вариант Б обемът е задължителен (техническите предложения са 200–400 страници): "
        "материалът се взема от базата — insert_block/create_chapter с from: {baza: N}; за част на "
        "карта fill_position с {baza, section, text} — и се пренаписва в стила на ТП; не се заменя "
        "с кратък собствен текст.");
}

int straniciPoZnaci(int characters)
{
    // In 64 bits, so that a count near INT_MAX does not overflow.
    const qint64 pages = (qint64(characters) + 1025) / 2050;
    // Zero characters would give 0 pages and are raised to 1.
    return int(qMax<qint64>(pages, 1));
}

} // namespace tp
