#pragma once
// One data row of a Markdown table read with its header, as the register's
// and the cost distribution's text forms read their tables.
#include "domains/kol/markdown.h"
#include "domains/kol/num.h"

#include <QString>
#include <QStringList>

namespace fak {

// Columns are found by name, an exact header first, else the first header
// beginning with the name; messages carry the line's number.
struct TableRow
{
    const QStringList &header;
    const QStringList &cells;
    int lineNo;
    QStringList *messages;

    QString text(const QString &name) const
    {
        int at = -1;
        for (int i = 0; i < header.size() && at < 0; ++i) {
            if (header.at(i).compare(name, Qt::CaseInsensitive) == 0)
                at = i;
        }
        if (at < 0)
            at = kol::md::colIndex(header, name);
        return kol::md::cell(cells, at);
    }

    void message(const QString &m) const
    {
        if (messages)
            messages->append(QStringLiteral("Ред %1: ").arg(lineNo) + m);
    }

    // The cell as a number: true when one was read; an empty cell leaves
    // `out` alone quietly, an unreadable one with a message.
    bool number(const QString &name, double *out) const
    {
        const QString t = text(name);
        if (t.isEmpty())
            return false;
        if (kol::parseNum(t, out))
            return true;
        message(QStringLiteral("„%1“ не е число (%2).").arg(t, name));
        return false;
    }
};

} // namespace fak
