#include "domains/tp/checks/checkreport.h"
#include "domains/tp/checks/document/p5.h"

#include <QFileInfo>

namespace tp::p5 {

namespace p5_otchet_detail {

void tablica(QStringList &lines, const QString &title, const QList<const Nahodka *> &group)
{
    if (group.isEmpty())
        return;
    lines << QStringLiteral("## ") + title << QString() << QStringLiteral("| Вид | Къде | Текст |")
          << QStringLiteral("|---|---|---|");
    for (const Nahodka *n : group) {
        QString text = n->tekst;
        text.replace(QLatin1Char('|'), QLatin1Char('/'));
        lines << QStringLiteral("| %1 | %2 | %3 |").arg(n->vid, n->kade, text);
    }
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
