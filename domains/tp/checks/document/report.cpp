#include "domains/tp/checks/checkreport.h"
#include "domains/tp/checks/document/p5.h"

#include <QFileInfo>

namespace tp::p5 {

namespace p5_otchet_detail {

// A table cell that shows its text as written: the proposal's and the
// order's texts end up in place labels and messages, and a "|", a line break,
// an HTML tag or a picture or link in them would break the table or put
// something into the report that the text only quotes.
QString kletka(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
        case u'|':
        case u'<':
        case u'>':
        case u'[':
        case u']':
            out += QLatin1Char('\\');
            out += c;
            break;
        case u'\n':
        case u'\r':
            out += QLatin1Char(' ');
            break;
        default:
            out += c;
        }
    }
    return out;
}

void tablica(QStringList &lines, const QString &title, const QList<const Nahodka *> &group)
{
    if (group.isEmpty())
        return;
    lines << QStringLiteral("## ") + title << QString() << QStringLiteral("| Вид | Къде | Текст |")
          << QStringLiteral("|---|---|---|");
    for (const Nahodka *n : group)
        lines << QStringLiteral("| %1 | %2 | %3 |").arg(kletka(n->vid), kletka(n->kade), kletka(n->tekst));
    lines << QString();
}

} // namespace p5_otchet_detail

QString otchet(const Rezultat &rezultat, const QString &docxPath)
{
    using namespace p5_otchet_detail;
    QList<const Nahodka *> errors;
    QList<const Nahodka *> review;
    for (const Nahodka &n : rezultat.nahodki)
        (n.greshka() ? errors : review).append(&n);
    QStringList lines;
    lines << QStringLiteral("# Проверка на „%1“").arg(QFileInfo(docxPath).fileName()) << QString()
          << QStringLiteral("Грешки: %1 · за преглед: %2").arg(errors.size()).arg(review.size())
          << QString();
    tablica(lines, QString::fromUtf16(kGreshka), errors);
    tablica(lines, QString::fromUtf16(kVnimanie), review);
    if (!rezultat.akti.isEmpty()) {
        lines << QStringLiteral("## Цитирани нормативни актове (провери в %1 дали са в сила и в коя "
                                "редакция)")
                     .arg(legalActsSite())
              << QString();
        for (const QString &act : rezultat.akti)
            lines << QStringLiteral("- ") + act;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace tp::p5
