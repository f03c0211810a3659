#pragma once
// The plain-text report of the timber book for the model: sheets and
// markups, the totals of every group and kind with their levels, the timber
// by section, the kinds used with each section, the scope and every error
// and warning of the book check; and check_timber, which reports the chat's
// order and, with a book free of errors, offers the buttons that open the
// book and save it for Zamrik.
#include "domains/kol/books.h"
#include "domains/kol/toolfamily.h"

#include <QJsonObject>
#include <QString>

namespace kol {

QString woodReport(const WoodBook &book);
// The same with the book's check already made.
QString woodReport(const WoodBook &book, const Issues &issues);

} // namespace kol

class CheckWoodTool : public WoodTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
