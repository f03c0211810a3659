#pragma once
// The list numbering of a DOCX package, internal to the DOCX readers.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>

class XmlPart;

namespace docx {

struct LevelFormat
{
    int start = 1;
    QString numFmt = QStringLiteral("decimal");
    QString lvlText;
};

struct NumInstance
{
    QString abstractId;
    QMap<int, int> startOverrides;
};

struct StyleNumbering
{
    QString numId;
    QString basedOn;
    int ilvl = 0;
};

// What "word/styles.xml" says of each style id.
struct StyleTable
{
    QHash<QString, QString> names; // w:name by style id
    QHash<QString, StyleNumbering> numbering; // numbering and parent by style id
};

// The styles read as the part streams in.
StyleTable readStyles(XmlPart &part);

// The "#" prefix of a heading style, looked up by its id and then by its
// name (Word in other languages gives ids such as "1").
QString headingPrefix(const QString &styleId, const StyleTable &styles);

// The numbering definitions and the counters of one reading of a body.
class Numbering
{
public:
    Numbering(XmlPart &numberingPart, const StyleTable &styles);

    // The label of a paragraph; numId and level come from the paragraph
    // (numIdGiven: numId stood in the paragraph itself).
    QString label(QString numId, bool numIdGiven, int level, const QString &styleId);

private:
    void read(XmlPart &part);
    [[nodiscard]] LevelFormat format(const QString &abstractId, int level) const;

    const StyleTable &m_styles;
    QHash<QString, QHash<int, LevelFormat>> m_abstract;
    QHash<QString, NumInstance> m_instances;
    QHash<QString, std::array<int, 9>> m_counters;
    QSet<QString> m_used;
};

} // namespace docx
