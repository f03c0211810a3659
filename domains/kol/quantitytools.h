#pragma once
// The report tools of the structural book: the quantities by level and kind
// with the book check (check_quantities), and the rebar by mark and diameter
// with the positions that still lack a bar shape (check_rebar). Both read
// only; with a book free of errors they offer the buttons that open the book
// and save it for Zamrik.
#include "domains/kol/toolfamily.h"

class CheckQuantitiesTool : public KolTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

class CheckRebarTool : public KolTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
