#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The skills table: the agent's built-in kinds of work, grouped in nine
// sections. The table is fixed in the program and never changes at run time.
namespace skills {

struct Skill
{
    QString id;          // lowercase ASCII id, also the name of the flow chart
    QString section;     // two-digit section code "01" … "09"
    QString name;        // Bulgarian name shown in the menu and to the model
    QString description; // one or two sentences, ending with a period
    QString icon;        // glyph of the icon font
    QString example;     // example task put into the composer
    QStringList outputs; // "Excel", "Word", "PDF", "MS Project", "Zamrik"
    QStringList tools;   // wire names of the tools the skill works with
};

using HasTool = std::function<bool(const QString &toolName)>;

// The whole table, 31 skills in table order; built once.
const QList<Skill> &all();

// The skill of list that key names (id or name, loosely written), or nullptr.
// The pointer refers into list.
const Skill *find(const QList<Skill> &list, const QString &key);

// The skills of all() whose every tool satisfies hasTool, in table order;
// an empty callable accepts every tool.
QList<Skill> available(const HasTool &hasTool = {});

// The nine section codes in order.
const QStringList &sectionCodes();

// Name of a section code; an unknown code names itself.
QString sectionName(const QString &code);

// One map per skill for QML: id, section, sectionName, name, description,
// icon, example, outputs.
QVariantList toVariant(const QList<Skill> &list);

} // namespace skills
