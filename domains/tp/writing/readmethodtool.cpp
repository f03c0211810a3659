/*
 * Serves the method, a Markdown guide, as a list of its numbered headings or one section at a
 * time. A run asks the m_roots callback for folders, methodPath picks a file from them, and
 * methodSection cuts the wanted part out of its text. Requested numbers and headings meet through
 * sectionKey and headingPattern, which must agree on how a number is spelled. The text is not
 * cached, so each run finds and reads the file again.
 */
#include "domains/tp/writing/delegatetools.h"
#include "core/bgcount.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>

namespace tp_readmethod_detail {

// A method larger than this is not read.
constexpr qint64 kMaxMethodBytes = 4 * 1024 * 1024;

// Captures the # marks, the number and the title: "### 5.2. Блок" gives "###", "5.2" and "Блок". A
// number is digits, at most one lowercase Cyrillic letter and at most one further part, so "##
// 5.2.1 Блок" is not a heading here.
const QRegularExpression &headingPattern()
{
    static const QRegularExpression re(QStringLiteral("^(#{2,3})\\s+(\\d+[а-я]?(?:\\.\\d+)?)\\.?\\s+(.*)$"));
    return re;
}

QString notFoundText()
{
    return QStringLiteral("Методът (01-skelet-i-metod.md) не е намерен в папката на базата (Настройки → База с "
                          "технически предложения).");
}

// Indents level-three headings by two spaces. The strings go into one arg() call, so a "%1" inside
// a title stays as written.
QString headingList(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = headingPattern().match(line);
        if (m.hasMatch())
            out << QStringLiteral("%1%2 %3").arg(m.captured(1).size() == 3 ? QStringLiteral("  ") : QString(),
                                                 m.captured(2), m.captured(3));
    }
    return out.join(QLatin1Char('\n'));
}

// Brings a requested number to the spelling that headingPattern captures: " 5a. " with a Latin a
// becomes "5а" with the Cyrillic letter, which looks the same but would not compare equal.
QString sectionKey(const QString &number)
{
    QString key = number.trimmed();
    if (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    return key.replace(QLatin1Char('a'), QChar(0x0430));
}

} // namespace tp_readmethod_detail

namespace tp {

QString methodPath(const QStringList &roots)
{
    static const QStringList names{QStringLiteral("01-metod-v4.md"), QStringLiteral("01-skelet-i-metod.md")};
    static const QStringList places{
        QStringLiteral("/"), QStringLiteral("/reference/"), QStringLiteral("/references/"),
        QStringLiteral("/rabotna-programa-5/references/"), QStringLiteral("/rabotna-programa-4/references/"),
        QStringLiteral("/../rabotna-programa-4/references/")};
    // Names go in the outer loop, so 01-metod-v4.md in the last root still wins over
    // 01-skelet-i-metod.md in the first.
    for (const QString &name : names) {
        for (const QString &root : roots) {
            // An empty root would turn "/" plus the name into a path at the top of the file
            // system.
            if (root.isEmpty())
                continue;
            for (const QString &place : places) {
                const QFileInfo candidate(root + place + name);
                if (candidate.isFile())
                    return candidate.canonicalFilePath();
            }
        }
    }
    return {};
}

// Returns the heading list for an empty key, otherwise the first section whose number matches, up
// to the next numbered heading of the same or a higher level. Asking for 5 thus includes "### 5.1"
// and stops at "## 5а". error may be null and is written only when the section is not found.
QString methodSection(const QString &text, const QString &number, QString *error)
{
    namespace d = tp_readmethod_detail;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString key = d::sectionKey(number);
    if (key.isEmpty())
        return d::headingList(lines);
    int first = -1;
    int level = 0;
    int end = int(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = d::headingPattern().match(lines.at(i));
        if (first < 0) {
            if (m.hasMatch() && m.captured(2) == key) {
                first = i;
                level = int(m.captured(1).size());
            }
            continue;
        }
        // The pattern needs two or three marks, so a "# " title is tested for separately. Headings
        // without a number do not match and stay part of the section.
        if (lines.at(i).startsWith(QStringLiteral("# ")) || (m.hasMatch() && m.captured(1).size() <= level)) {
            end = i;
            break;
        }
    }
    if (first < 0) {
        if (error)
            *error = QStringLiteral("В метода няма раздел %1.").arg(number);
        return {};
    }
    return lines.mid(first, end - first).join(QLatin1Char('\n')).trimmed();
}

} // namespace tp

ReadMethodTool::ReadMethodTool(Roots roots) : m_roots(std::move(roots)) {}

QString ReadMethodTool::name() const
{
    return QStringLiteral("read_method");
}

QString ReadMethodTool::sections() const
{
    return QStringLiteral("03");
}

QString ReadMethodTool::description() const
{
    return QStringLiteral(
        "Методът на работната програма — 01-metod-v4.md на умението rabotna-programa-5 (заменя 01-skelet-i-metod.md "
        "на базата 3): 0 шестте правила; 0а видът на възлагането; 1 входът; 2 картата изискване → раздел → "
        "материал; 3 скелетът на документа; 4 обща част и започване (протокол обр. 2 / 2а / възлагателно писмо); 5 "
        "технология на всяка позиция (шаблонът на блока); 5а одобрение на материалите и план за изпитвания; 6 "
        "технологична последователност по вид обект; 7 ресурси, персонал, организационна схема; 7а контрол на "
        "сроковете; 8 шаблони на мерки и рискове; 9 имената дума по дума; 10 нормативната рамка; 11 ТП ↔ ЛКГ; 12 "
        "чеклист „защо връщат/отстраняват“; 13 пълнота и приложимост; 14 инженеринг и ФИДИК. Без razdel — "
        "съдържанието. Прочетете съответния раздел, преди да пишете такъв вид глава.");
}

QJsonObject ReadMethodTool::schema() const
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("razdel"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                      {QStringLiteral("description"),
                                       QStringLiteral("Номер на раздел: „0а“, „5“, „5а“, „8“, „12“")}}}}},
            {QStringLiteral("additionalProperties"), false}};
}

QString ReadMethodTool::icon() const
{
    return QStringLiteral("menu_book");
}

QString ReadMethodTool::title(const QJsonObject &input) const
{
    const QString razdel = input.value(QStringLiteral("razdel")).toString();
    return razdel.isEmpty() ? QStringLiteral("Чете метода (съдържание)")
                            : QStringLiteral("Чете метода, раздел %1").arg(razdel);
}

ToolResult ReadMethodTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = tp_readmethod_detail;
    Q_UNUSED(context);
    const QString path = tp::methodPath(m_roots ? m_roots() : QStringList());
    if (path.isEmpty())
        return ToolResult::error(d::notFoundText());
    QFile file(path);
    // The size is checked before opening, so an oversized file is not loaded into memory.
    if (file.size() > d::kMaxMethodBytes || !file.open(QIODevice::ReadOnly))
        return ToolResult::error(QStringLiteral("Методът не може да се прочете."));
    const QString text = QString::fromUtf8(file.readAll());
    const QString razdel = input.value(QStringLiteral("razdel")).toString();
    QString error;
    const QString section = tp::methodSection(text, razdel, &error);
    // An empty number makes methodSection return the headings, so the caller can pick a number
    // that exists.
    if (!error.isEmpty())
        return ToolResult::error(error + QStringLiteral(" Съдържанието:\n") + tp::methodSection(text, QString()));
    ToolResult result;
    result.text = section;
    result.detail = razdel.isEmpty() ? QStringLiteral("съдържание")
                                     : QStringLiteral("раздел %1 · %2").arg(razdel, bgnum::counted(section.size(), QStringLiteral("знак"), QStringLiteral("знака")));
    return result;
}
