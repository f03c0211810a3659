// What the engineering-estimate tools share: their skill section, the
// summary line that ends their answers, and their rows in the tool table.
#include "domains/ing/tools.h"

#include "agent/tools/tooltable.h"
#include "domains/ing/arrange.h"
#include "domains/ing/plan.h"
#include "domains/kc/priced.h"

#include <cmath>

QString IngTool::sections() const
{
    return QStringLiteral("01");
}

QString engineeringSummary(const ing::Plan &plan, const kc::Priced &priced)
{
    const ing::Counts c = ing::counts(plan, priced);
    QString text = QStringLiteral("Точки: %1 — неразгледани %2, работа %3 (без позиция и без причина %4), без работа %5.")
                       .arg(c.points)
                       .arg(c.open)
                       .arg(c.work)
                       .arg(c.gaps)
                       .arg(c.noWork);
    if (priced.positions.isEmpty())
        return text;
    const double sum = priced.sum();
    text += QStringLiteral(" Общо без ДДС: %1 €").arg(kc::money(sum));
    if (plan.hasEstimatedValue && plan.estimatedValue > 0)
        text += QStringLiteral(" (%1 % от прогнозната)")
                    .arg(kc::num(std::round(sum / plan.estimatedValue * 1000) / 10, -1));
    return text + QLatin1Char('.');
}

namespace ing {

void addToolRows(ToolTable &table)
{
    // Reading a DOCX and loading the priced bill with its analyses can take
    // longer than a frame; everything the runs reach is safe off the GUI
    // thread (the order store, the file readers, plain values).
    table.add({
        {59, [] { return new EngineeringSpecTool; }, ToolThread::Worker},
        {60, [] { return new ClassifySpecPointsTool; }, ToolThread::Worker},
    });
}

} // namespace ing
