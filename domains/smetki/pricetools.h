#pragma once
#include "agent/tools/tool.h"
#include "domains/smetki/library.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class ToolTable;

namespace smetki {

class Shelf;

// {"type": "string"} with the description when it is not empty.
[[nodiscard]] QJsonObject priceStringProp(const QString &description);
// {"type": "array", "items": {"type": "string"}} with the description when it is not empty.
[[nodiscard]] QJsonObject priceStringListProp(const QString &description);
// A closed object of the properties, with "required" when it is not empty.
[[nodiscard]] QJsonObject priceObjectSchema(const QJsonObject &properties, const QJsonArray &required);

// The kinds of lines searched for a position in the unit.
[[nodiscard]] QList<Kind> kindsForUnit(const QString &unit);
// One candidate line: id, closeness, price, name, source; targetUnit adds the
// converted price when the units convert (kilograms against tonnes).
[[nodiscard]] QString candidateLine(const Library &library, const Hit &hit, bool withScore,
                                    const QString &targetUnit);

// price_library: reads the order's attached folders as a background job,
// applies the user's fixes of single files and reports every price file.
class PriceLibraryTool : public Tool
{
public:
    explicit PriceLibraryTool(Shelf *shelf);

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
    bool runJob(AgentLoop *loop, const QString &callId, const QJsonObject &input,
                const ToolContext &context) override;

    // Applies the fixes of the input and builds the report of the order's files.
    [[nodiscard]] ToolResult report(const QJsonObject &input, const QString &orderId) const;

private:
    Shelf *m_shelf;
};

// price_columns: shows the first rows and the prices read of one estimate
// file's sheets, or stores the column mappings the model gives for them.
class PriceColumnsTool : public Tool
{
public:
    explicit PriceColumnsTool(Shelf *shelf);

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    Shelf *m_shelf;
};

// search_prices: a word search over the order's price lines, or the
// analysis of one line.
class SearchPricesTool : public Tool
{
public:
    explicit SearchPricesTool(Shelf *shelf);

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    Shelf *m_shelf;
};

// match_prices: the closest library lines for the bill's positions to price.
class MatchPricesTool : public Tool
{
public:
    explicit MatchPricesTool(Shelf *shelf);

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    Shelf *m_shelf;
};

// price_by_library: writes prices from the library rows the model names
// (or composes them from resource rows) into the priced bill "ksc".
class PriceByLibraryTool : public Tool
{
public:
    explicit PriceByLibraryTool(Shelf *shelf);

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    Shelf *m_shelf;
};

// Adds the price tools to the program's tool table at their places.
void addToolRows(ToolTable &table);

} // namespace smetki
