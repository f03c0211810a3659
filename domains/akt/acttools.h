#pragma once
#include "domains/akt/naredbitool.h"

// The agent's tools for the acts of an order: the guide to the forms with a
// ready skeleton, the site and participants data, and writing, deleting and
// checking acts. All but act_forms need the chat's order.

// act_forms: the list of forms, or one form's guide, the ordinance's words on
// who draws it up and, with an order, a skeleton for write_act.
class ActFormsTool : public NaredbiTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// set_site_data: replaces the order's site and participants document.
class SetSiteDataTool : public NaredbiTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// write_act: creates or replaces one act from its text.
class WriteActTool : public NaredbiTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// delete_act: removes one act by form and number.
class DeleteActTool : public NaredbiTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// check_acts: the order's acts with the findings of their cross-check, and
// the buttons that open and save them.
class CheckActsTool : public NaredbiTool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
