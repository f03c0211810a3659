#pragma once
#include "domains/tp/assembly/bidanalysis.h"
#include "domains/tp/assembly/assembly.h"
#include "orders/documenttype.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// The analysis of a finished bid as an order document ("tp/analiz" in
// "тп/analiz.md"). It exists only once a tool has written it; every write is
// checked for duplicate files and parts, part numbers and findings that lack
// a severity or one of their required fields.
class TpAnalysisDocument : public DocumentType
{
public:
    QString id() const override { return tp::analiz::docId(); }
    QString title() const override { return QStringLiteral("Анализ на техническото предложение"); }
    QString icon() const override { return QStringLiteral("fact_check"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QString(); }
    QString initialText(const QString &orderName) const override;
    bool validate(const QString &text, QStringList *messages) const override;
};

// What the classification and analysis tools ask of an order. A null store
// or an order the store does not hold reads as an order without inputs and
// without a recorded analysis.
namespace tp::analiz {

// The order's recorded analysis (an empty record when there is none).
Analiz zapisan(const OrderStore *store, const QString &orderId);
// The inputs classified "ТС на АПИ" that are still inputs, joined by ", ".
QString tsApi(const OrderStore *store, const QString &orderId);
// The order's input names that the recorded analysis does not list.
QStringList nerazpoznati(const OrderStore *store, const QString &orderId);
// 1 and 2, and 3 while the road agency's technical conditions are among the inputs.
QList<int> nuzhni(const OrderStore *store, const QString &orderId);
// The needed analyses not yet recorded, ascending.
QList<int> lipsvat(const OrderStore *store, const QString &orderId);

// What the assembler gets for a recorded analysis: the order's cover under
// the analysis title, the summary chapter "tp/analiz-0" and one chapter
// "tp/analiz-N" per analysis, numbered from 2 in the record's order.
tp::AssembleInput docxInput(const Analiz &a, const tp::Cover &cover, const QByteArray &wordTemplate);

// The recorded analysis as a Word document made by the proposal's assembler
// with the given template: a cover, the summary chapter and one chapter per
// analysis. Empty, with the reason in *error, when nothing is recorded or the
// assembly fails.
[[nodiscard]] QByteArray docx(const OrderStore *store, const QString &orderId,
                              const QByteArray &wordTemplate, QString *error);

} // namespace tp::analiz
