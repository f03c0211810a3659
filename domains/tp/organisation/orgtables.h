#pragma once
#include "domains/tp/organisation/deadlines.h"

#include <QList>
#include <QString>
#include <QStringList>

// The organisation tables of the technical proposal, generated as chapter
// markup: a caption line "Таблица: …" and a pipe table, with fill markers
// wherever the order's documents must supply what the program cannot know.
namespace tp {

struct TablicaVhod
{
    QStringList eksperti; // the key experts as the order parameter lists them
    QList<Srok> srokove; // the contract's deadlines, in text order
    QString protokol; // the opening protocol asked for ("2", "2а"), lower-cased
    bool poPisma = false; // works are assigned by letters (the kind of procurement is "vazlagatelno")
    bool akt15 = false; // the contract mentions the act of form 15
    QStringList grupi; // the work groups of the bill, in order, without repeats
};

// The six kinds with their descriptions ("cikal — …", …), in order.
[[nodiscard]] QStringList vidoveTablici();

// The table of a kind; empty with `error` set (when given) for an unknown
// kind. `error` is never cleared.
[[nodiscard]] QString generiraiTablica(
    const QString &kind, const TablicaVhod &input, QString *error = nullptr);

} // namespace tp
