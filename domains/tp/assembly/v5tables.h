#pragma once
#include "domains/tp/assembly/v5state.h"

#include <QJsonValue>

#include <optional>

// Tables of the template-V5 assembly: {{tablica}} files, pipe tables and
// the cell builder the boxes share.
namespace tp {

// The cell parameters of tableCell.
struct CellSpec
{
    int width = 0;         // twips
    QString text;          // inline markup, "<br>" separates paragraphs
    bool bold = false;
    QString align;         // left, center, right, justify
    QString font;          // empty: none
    QString fill;          // hex RGB, empty: none
    double sizePt = 10;
    QString vAlign;        // empty: none
    int span = 1;
    bool keepNext = false;
};

// One "<w:tc>" of "Tablica tekst" paragraphs.
QString tableCell(const V5State &state, const CellSpec &cell);
// The table of a {{tablica: file}} include, with its caption (the pending
// one wins over the file's own).
void renderTablica(V5State &state, const QString &fileName, const std::optional<QString> &caption);
// A pipe table of the chapter markup; the first row is the header.
void renderPipeTable(V5State &state, const QList<QStringList> &rows, const std::optional<QString> &caption);
// A cell value of a table file: numbers with at most 12 significant digits.
QString tablicaCellText(const QJsonValue &value);

} // namespace tp
