/*
 * Supplies the fixed field lists of the two tables and fills МАРКИРОВКИ row by row. addMarkup
 * keeps the rows, the list of ids and the subjects in step, so a row put straight into
 * markups.rows would be absent from the other two.
 */
#include "domains/kol/ks/tables.h"

namespace kol::ks {

const QStringList &markupFields()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList fields = {
        QStringLiteral("ПРЕДМЕТ"),    QStringLiteral("ВИД"),        QStringLiteral("СЛОЙ"),
        QStringLiteral("ПОМЕЩЕНИЕ"),  QStringLiteral("ЧЕРТЕЖ"),     QStringLiteral("СТРАНИЦА"),
        QStringLiteral("МЯРКА"),      QStringLiteral("КОЛИЧЕСТВО"), QStringLiteral("ДЪЛЖИНА"),
        QStringLiteral("ПЕРИМЕТЪР"),  QStringLiteral("ПЛОЩ"),       QStringLiteral("ОБЕМ"),
        QStringLiteral("ОБРАМЧВАНЕ"), QStringLiteral("БРОЙ"),       QStringLiteral("ТЕГЛО"),
        QStringLiteral("ВИСОЧИНА"),   QStringLiteral("ШИРИНА"),     QStringLiteral("НАКЛОН"),
        QStringLiteral("К_НАКЛОН"),   QStringLiteral("МАТЕРИАЛ"),   QStringLiteral("СТЪПКА"),
        QStringLiteral("ПРОФИЛ"),     QStringLiteral("СЕМЕЙСТВО"),  QStringLiteral("КЛАС"),
        QStringLiteral("МАРКА"),      QStringLiteral("БРОЙ_МАРКИ"), QStringLiteral("КГ_М"),
        QStringLiteral("ПОВЪРХНОСТ"), QStringLiteral("ДЕБЕЛИНА"),   QStringLiteral("ПЛЪТНОСТ"),
        QStringLiteral("ЗАПИС"),      QStringLiteral("БЕЛЕЖКА"),    QStringLiteral("ЦЕНА"),
        QStringLiteral("СТОЙНОСТ"),   QStringLiteral("ВИДИМА"),
    };
    return fields;
}

const QStringList &rebarFields()
{
    static const QStringList fields = {
        QStringLiteral("ПОЗИЦИЯ"),  QStringLiteral("ЕЛЕМЕНТ"),  QStringLiteral("ЧЕРТЕЖ"),
        QStringLiteral("СТРАНИЦА"), QStringLiteral("ЗАПИС"),    QStringLiteral("КЛАС"),
        QStringLiteral("Ø"),        QStringLiteral("ЕЛЕМЕНТИ"), QStringLiteral("ПРЪТИ"),
        QStringLiteral("L"),        QStringLiteral("ДЪЛЖИНА"),  QStringLiteral("КГ_М"),
        QStringLiteral("ТЕГЛО"),    QStringLiteral("ФОРМА"),    QStringLiteral("РАЗМЕРИ"),
    };
    return fields;
}

Tables::Tables()
{
    // Copying the list into the table shares its data, as Qt lists are copied only when changed.
    markups.name = QStringLiteral("МАРКИРОВКИ");
    markups.fields = markupFields();
    rebar.name = QStringLiteral("АРМИРОВКА");
    rebar.fields = rebarFields();
}

void Tables::addMarkup(const Row &row)
{
    markups.rows << row;
    // A hash lookup replaces a search through `ids`. Two rows with id "a" and subjects "X" and "Y"
    // give two rows, one id and the subject "X".
    if (!subjects.contains(row.id)) { // holds every id of `ids`
        ids << row.id;
        subjects.insert(row.id, row.values.value(QStringLiteral("ПРЕДМЕТ")).text);
    }
}

} // namespace kol::ks
