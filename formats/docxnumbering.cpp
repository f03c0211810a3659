/*
 * Turns the styles and numbering parts of a DOCX into heading prefixes and list labels. Numbering
 * keeps a reference to the style table, so the table must be read first and outlive it. label() is
 * then called once per paragraph in body order, since it moves counters that later labels depend
 * on. A numId leads to an instance, the instance to an abstract definition, and formatNumber()
 * writes the counts into the text of the level.
 */
#include "formats/docxnumbering.h"

#include "formats/docxreader.h"
#include "formats/xmlpart.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <limits>

namespace docx {
namespace {

// Label numbers past this are written as plain numbers: repeated letters and
// Roman numerals would grow without bound.
constexpr int MaxRepeatedForm = 10000;
// Styles looked at per paragraph, its own included; this also ends a basedOn chain that loops back
// on itself.
constexpr int MaxStyleChain = 8;

QString attr(const QXmlStreamReader &xml, QLatin1String qualifiedName)
{
    return xml.attributes().value(qualifiedName).toString();
}

int intAttr(const QXmlStreamReader &xml, QLatin1String qualifiedName, int fallback)
{
    bool ok = false;
    const int v = xml.attributes().value(qualifiedName).toInt(&ok);
    return ok ? v : fallback;
}

// n counts from 1. With 26 letters, 28 gives index 27 % 26 = 1 and 27 / 26 + 1 = 2 copies: "bb".
QString repeatedLetter(int n, const QString &alphabet)
{
    const int size = int(alphabet.size());
    return QString(alphabet.at((n - 1) % size)).repeated((n - 1) / size + 1);
}

QString roman(int n)
{
    // Sorted downwards with the subtractive pairs as entries of their own, so greedy subtraction
    // is enough: 1994 gives M, CM, XC, IV.
    static const std::pair<int, const char *> parts[] = { { 1000, "M" }, { 900, "CM" },
        { 500, "D" }, { 400, "CD" }, { 100, "C" }, { 90, "XC" }, { 50, "L" }, { 40, "XL" },
        { 10, "X" }, { 9, "IX" }, { 5, "V" }, { 4, "IV" }, { 1, "I" } };
    QString out;
    for (const auto &[value, text] : parts) {
        for (; n >= value; n -= value)
            out += QLatin1String(text);
    }
    return out;
}

} // namespace

QString formatNumber(int n, const QString &numFmt)
{
    static const QString latin = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    static const QString cyrillic = QStringLiteral("абвгдежзиклмнопрстуфхцчшщъьюя");
    if (n > MaxRepeatedForm)
        return QString::number(n);
    if (numFmt == u"lowerLetter")
        return repeatedLetter(n, latin);
    if (numFmt == u"upperLetter")
        return repeatedLetter(n, latin).toUpper();
    if (numFmt == u"russianLower" || numFmt == u"bulgarianLower")
        return repeatedLetter(n, cyrillic);
    if (numFmt == u"russianUpper" || numFmt == u"bulgarianUpper")
        return repeatedLetter(n, cyrillic).toUpper();
    if (numFmt == u"lowerRoman")
        return roman(n).toLower();
    if (numFmt == u"upperRoman")
        return roman(n);
    if (numFmt == u"decimalZero" && n < 10)
        return QStringLiteral("0") + QString::number(n);
    return QString::number(n);
}

StyleTable readStyles(XmlPart &part)
{
    StyleTable t;
    const QXmlStreamReader &xml = part.xml;
    // Empty outside a style element, so that the same element names elsewhere in the part are
    // passed over.
    QString style;
    while (!xml.atEnd()) {
        const auto token = part.next();
        const auto name = xml.name();
        if (token == QXmlStreamReader::EndElement && name == u"style") {
            style.clear();
        } else if (token != QXmlStreamReader::StartElement) {
            continue;
        } else if (name == u"style") {
            style = attr(xml, QLatin1String("w:styleId"));
        } else if (style.isEmpty()) {
            continue;
        } else if (name == u"name") {
            t.names.insert(style, attr(xml, QLatin1String("w:val")));
        } else if (name == u"numId") {
            // The entry is made on first need; a style with none of numId, ilvl and basedOn has no
            // entry, which ends the walk in Numbering::label().
            t.numbering[style].numId = attr(xml, QLatin1String("w:val"));
        } else if (name == u"ilvl") {
            t.numbering[style].ilvl = intAttr(xml, QLatin1String("w:val"), 0);
        } else if (name == u"basedOn") {
            t.numbering[style].basedOn = attr(xml, QLatin1String("w:val"));
        }
    }
    return t;
}

QString headingPrefix(const QString &styleId, const StyleTable &styles)
{
    static const QRegularExpression heading(QStringLiteral("(?i)(heading|заглавие)\\s*(\\d)"));
    // The id wins if both match. The pattern is not anchored and takes one digit: "heading 2"
    // gives "## ".
    for (const QString &s : { styleId, styles.names.value(styleId) }) {
        const QRegularExpressionMatch m = heading.match(s);
        if (m.hasMatch())
            return QString(QLatin1Char('#')).repeated(m.captured(2).toInt()) + QLatin1Char(' ');
        if (s.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("# ");
    }
    return {};
}

Numbering::Numbering(XmlPart &numberingPart, const StyleTable &styles) : m_styles(styles)
{
    read(numberingPart);
}

void Numbering::read(XmlPart &part)
{
    const QXmlStreamReader &xml = part.xml;
    // The elements now open, empty or -1 for none. Inside a lvlOverride only startOverride is
    // taken; a lvl there leaves the abstract definition, which other instances may share, as it
    // is.
    QString abstractId, numId;
    int level = -1, overrideLevel = -1;
    while (!xml.atEnd()) {
        const auto token = part.next();
        const auto name = xml.name();
        if (token == QXmlStreamReader::EndElement) {
            if (name == u"abstractNum")
                abstractId.clear();
            else if (name == u"lvl")
                level = -1;
            else if (name == u"num")
                numId.clear();
            else if (name == u"lvlOverride")
                overrideLevel = -1;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (name == u"abstractNum") {
            abstractId = attr(xml, QLatin1String("w:abstractNumId"));
        } else if (name == u"lvl" && overrideLevel < 0) {
            level = intAttr(xml, QLatin1String("w:ilvl"), -1);
        } else if (name == u"num") {
            numId = attr(xml, QLatin1String("w:numId"));
        } else if (name == u"abstractNumId" && !numId.isEmpty()) {
            m_instances[numId].abstractId = attr(xml, QLatin1String("w:val"));
        } else if (name == u"lvlOverride") {
            overrideLevel = intAttr(xml, QLatin1String("w:ilvl"), -1);
        } else if (name == u"startOverride" && !numId.isEmpty() && overrideLevel >= 0) {
            m_instances[numId].startOverrides.insert(
                overrideLevel, intAttr(xml, QLatin1String("w:val"), 0));
        } else if (!abstractId.isEmpty() && level >= 0 && overrideLevel < 0) {
            // This creates the entry, so whatever the level leaves out keeps the defaults of
            // LevelFormat: start 1, decimal, no text.
            LevelFormat &f = m_abstract[abstractId][level];
            if (name == u"numFmt")
                f.numFmt = attr(xml, QLatin1String("w:val"));
            else if (name == u"start")
                f.start = intAttr(xml, QLatin1String("w:val"), 0);
            else if (name == u"lvlText")
                f.lvlText = attr(xml, QLatin1String("w:val"));
        }
    }
}

LevelFormat Numbering::format(const QString &abstractId, int level) const
{
    return m_abstract.value(abstractId).value(level);
}

QString Numbering::label(QString numId, bool numIdGiven, int level, const QString &styleId)
{
    // Without a numId of its own the paragraph takes numId and level from the nearest style in the
    // chain that names one; the level passed in is dropped.
    if (!numIdGiven && !styleId.isEmpty()) {
        numId.clear();
        QString style = styleId;
        int chainLevel = 0;
        for (int i = 0; i < MaxStyleChain && !style.isEmpty(); ++i) {
            const auto it = m_styles.numbering.constFind(style);
            if (it == m_styles.numbering.cend())
                break;
            // "0" ends the search too, so a style can switch off numbering inherited from its
            // parent.
            if (!it->numId.isEmpty()) {
                numId = it->numId;
                chainLevel = it->ilvl;
                break;
            }
            style = it->basedOn;
        }
        level = numId.isEmpty() ? 0 : chainLevel;
    }
    const auto inst = m_instances.constFind(numId);
    // Returns before any counter moves. Levels outside 0 to 8 would overrun the arrays of nine.
    if (numId.isEmpty() || numId == u"0" || level < 0 || level > 8 || inst == m_instances.cend()
        || inst->abstractId.isEmpty())
        return {};
    // Counters belong to the abstract definition, so instances that share one continue the same
    // count. -1 marks a level not counted yet.
    auto counters = m_counters.find(inst->abstractId);
    if (counters == m_counters.end()) {
        std::array<int, 9> fresh;
        fresh.fill(-1);
        counters = m_counters.insert(inst->abstractId, fresh);
    }
    std::array<int, 9> &c = *counters;
    // Overrides are applied once, at the first paragraph of the instance, and stored one lower
    // because the step below adds one: 5 is kept as 4 and comes out as 5. The lowest int stays, as
    // subtracting would overflow.
    if (!m_used.contains(numId)) {
        m_used.insert(numId);
        for (auto o = inst->startOverrides.cbegin(); o != inst->startOverrides.cend(); ++o) {
            if (o.key() >= 0 && o.key() <= 8)
                c[size_t(o.key())]
                    = o.value() == std::numeric_limits<int>::min() ? o.value() : o.value() - 1;
        }
    }
    // Parents not counted yet get their start value, so a first paragraph at level 1 with "%1.%2"
    // reads "1.1" when both start at 1.
    for (int k = 0; k < level; ++k) {
        if (c[size_t(k)] < 0)
            c[size_t(k)] = format(inst->abstractId, k).start;
    }
    int &own = c[size_t(level)];
    own = own < 0 ? format(inst->abstractId, level).start
                  : (own < std::numeric_limits<int>::max() ? own + 1 : own);
    // Deeper levels begin anew after this one: 1, 1.1, 1.2, 2, 2.1.
    for (int k = level + 1; k < 9; ++k)
        c[size_t(k)] = -1;

    const LevelFormat f = format(inst->abstractId, level);
    // Checked after the counting, so unlabelled and bulleted paragraphs move the counters too.
    if (f.numFmt == u"none")
        return {};
    if (f.numFmt == u"bullet")
        return QStringLiteral("•");
    QString text = f.lvlText;
    // %1 to %9 stand for levels 0 to 8, each in its own format: decimal counts 2 and 3 turn
    // "%1.%2." into "2.3.". Raising values to 1 keeps the index in repeatedLetter() from going
    // negative.
    for (int k = 0; k < 9; ++k) {
        const QString placeholder = QLatin1Char('%') + QString::number(k + 1);
        if (text.contains(placeholder))
            text.replace(placeholder,
                formatNumber(std::max(c[size_t(k)], 1), format(inst->abstractId, k).numFmt));
    }
    return text.trimmed();
}

} // namespace docx
