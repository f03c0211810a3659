/*
 * Evaluates an arithmetic expression given as text and answers with a number or a Bulgarian error
 * phrase. run takes the expression from the input, evaluate reads it with a parser made for that
 * one call, and format turns the double into text. The parser computes while it reads and builds
 * no tree: sum calls product, product calls power, power calls primary, and parentheses or
 * function arguments lead back to sum, so the call order gives the precedence. These functions
 * share the reading position and the first error, so a returned number counts only while no error
 * is set.
 */
#include "agent/tools/calculatetool.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {

constexpr double CalcPi = 3.141592653589793;

// Recursive descent over the expression; the first error stops the work and
// every part evaluated after it counts as 0.
class CalcParser
{
public:
    explicit CalcParser(const QString &text) : m_s(text) {}

    // Call it once per parser, because the position is not rewound. Text left after a complete sum
    // is an error: "2(3)" stops at the parenthesis, since multiplication is never implied.
    double parseAll()
    {
        const double v = sum();
        skipSpace();
        if (m_error.isEmpty() && m_pos < m_s.size())
            fail(QStringLiteral("неочакван символ „%1“").arg(charAt(m_pos)));
        return v;
    }
    const QString &error() const { return m_error; }

private:
    bool failed() const { return !m_error.isEmpty(); }
    // Keeps the first message, so callers further up may report their own failure without hiding
    // the original cause.
    void fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
    }

    // The character at i, both halves of a surrogate pair together.
    QString charAt(qsizetype i) const
    {
        if (m_s.at(i).isHighSurrogate() && i + 1 < m_s.size() && m_s.at(i + 1).isLowSurrogate())
            return m_s.mid(i, 2);
        return QString(m_s.at(i));
    }

    void skipSpace()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    // Skips spaces and only looks: the caller has to advance m_pos itself when it takes the
    // character.
    bool at(QChar c)
    {
        skipSpace();
        return m_pos < m_s.size() && m_s.at(m_pos) == c;
    }

    // Works from left to right, so 10 - 4 - 3 gives 3. A character it does not know ends the loop
    // without an error, because it may be the parenthesis or separator that a caller waits for.
    double sum()
    {
        double v = product();
        while (!failed()) {
            skipSpace();
            if (m_pos >= m_s.size())
                break;
            const QChar c = m_s.at(m_pos);
            // U+2212, the typographic minus, counts as a hyphen here and in front of an operand.
            if (c == u'+') {
                ++m_pos;
                v += product();
            } else if (c == u'-' || c == QChar(0x2212)) {
                ++m_pos;
                v -= product();
            } else {
                break;
            }
        }
        return failed() ? 0 : v;
    }

    // Also from left to right: 12 / 3 * 2 gives 8. U+00D7 and U+00F7 stand beside * and / for
    // pasted text.
    double product()
    {
        double v = power();
        while (!failed()) {
            skipSpace();
            if (m_pos >= m_s.size())
                break;
            const QChar c = m_s.at(m_pos);
            if (c == u'*' || c == QChar(0x00D7)) {
                ++m_pos;
                v *= power();
            } else if (c == u'/' || c == QChar(0x00F7)) {
                ++m_pos;
                const double d = power();
                // A failed divisor also comes back as 0, so failure is tested before the division
                // by zero.
                if (failed())
                    break;
                if (d == 0) {
                    fail(QStringLiteral("деление на нула"));
                    break;
                }
                v /= d;
            } else {
                break;
            }
        }
        return failed() ? 0 : v;
    }

    // Calls itself for the exponent, which groups powers from the right: 2^3^2 is 2^9 = 512. The
    // exponent may carry its own sign, as in 2^-1 = 0.5, because primary reads it.
    double power()
    {
        const double base = primary();
        if (failed())
            return 0;
        if (at(u'^')) {
            ++m_pos;
            // A chain of powers recurses without passing through parentheses, so it takes a
            // nesting level of its own. A refused enter has not raised m_depth, so that path must
            // not lower it.
            if (!enter())
                return 0;
            const double exponent = power();
            --m_depth;
            return failed() ? 0 : std::pow(base, exponent);
        }
        return base;
    }

    // Every level of nesting (parentheses, signs, calls, powers) passes
    // through here; the bound keeps a pathological expression from
    // exhausting the stack.
    bool enter()
    {
        if (m_depth >= CalculateTool::MaxDepth) {
            fail(QStringLiteral("твърде дълбоко влагане (над %1 нива)")
                     .arg(CalculateTool::MaxDepth));
            return false;
        }
        ++m_depth;
        return true;
    }

    // Wraps primaryInner so that the level is given back on each of its return paths. A plain
    // number takes a level too: with a bound of 200, a number fits inside 199 parentheses and
    // fails inside 200.
    double primary()
    {
        if (!enter())
            return 0;
        const double v = primaryInner();
        --m_depth;
        return failed() ? 0 : v;
    }

    // Expects an operand, so the end of the text is an error here, while sum and product accept
    // it. This is where an empty expression or "2 +" fails.
    double primaryInner()
    {
        skipSpace();
        if (m_pos >= m_s.size()) {
            fail(QStringLiteral("непълен израз"));
            return 0;
        }
        const QChar c = m_s.at(m_pos);
        // A sign applies to the operand right after it, before any power: -2^2 is read as (-2)^2
        // and gives 4. Repeated signs recurse, each one level deeper.
        if (c == u'-' || c == QChar(0x2212)) {
            ++m_pos;
            return -primary();
        }
        if (c == u'+') {
            ++m_pos;
            return primary();
        }
        if (c == u'(') {
            ++m_pos;
            const double v = sum();
            if (failed())
                return 0;
            if (!at(u')')) {
                fail(QStringLiteral("липсва затваряща скоба"));
                return 0;
            }
            ++m_pos;
            return v;
        }
        if (c.isDigit() || c == u'.' || c == u',')
            return number();
        if (c.isLetter())
            return word();
        fail(QStringLiteral("неочакван символ „%1“").arg(charAt(m_pos)));
        return 0;
    }

    double number()
    {
        QString text;
        bool separator = false;
        while (m_pos < m_s.size()) {
            const QChar c = m_s.at(m_pos);
            if (c.isDigit()) {
                text += c;
                ++m_pos;
                continue;
            }
            // Inside function arguments the comma only separates: max(1,5) + 1,5 reads two
            // arguments, then 1.5, and gives 6.5.
            const bool isSeparator = c == u'.' || (c == u',' && m_argDepth == 0);
            // A separator belongs to the number only when a digit follows. In "5." the point stays
            // unread and parseAll reports it, while a lone "." leaves the text empty and fails in
            // the conversion.
            if (isSeparator && !separator && m_pos + 1 < m_s.size()
                && m_s.at(m_pos + 1).isDigit()) {
                separator = true;
                text += u'.';
                ++m_pos;
                continue;
            }
            break;
        }
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) {
            fail(QStringLiteral("невалидно число „%1“").arg(text));
            return 0;
        }
        return v;
    }

    // Reads a run of letters as a name, in either case, so "PI" and "Sqrt(4)" work. Digits end the
    // name. Any name but pi needs a parenthesis after it, with spaces allowed between.
    double word()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_s.size() && m_s.at(m_pos).isLetter())
            ++m_pos;
        const QString name = m_s.mid(start, m_pos - start).toLower();
        if (name == QLatin1String("pi"))
            return CalcPi;
        if (!at(u'(')) {
            fail(QStringLiteral("непозната дума „%1“").arg(name));
            return 0;
        }
        ++m_pos;
        QList<double> args;
        if (at(u')')) {
            ++m_pos;
        } else {
            // A counter and not a flag, since calls nest: in max(min(1,2),3) the comma after the
            // inner call must still separate. It also holds within plain parentheses inside an
            // argument.
            ++m_argDepth;
            for (;;) {
                const double a = sum();
                if (failed())
                    break;
                args << a;
                // After a separator another argument must follow, so "max(1,)" fails when sum
                // meets the parenthesis.
                if (at(u',') || at(u';')) {
                    ++m_pos;
                    continue;
                }
                break;
            }
            // Lowered before the failure test, so that both ways out leave the counter balanced.
            --m_argDepth;
            if (failed())
                return 0;
            if (!at(u')')) {
                fail(QStringLiteral("липсва затваряща скоба след %1").arg(name));
                return 0;
            }
            ++m_pos;
        }
        return apply(name, args);
    }

    // Gets arguments already evaluated and checks their count for each function. Names arrive in
    // lower case; a new function needs a branch here and a mention in description().
    double apply(const QString &name, const QList<double> &args)
    {
        const auto needOne = [&]() {
            if (args.size() == 1)
                return true;
            fail(QStringLiteral("%1 очаква 1 аргумента").arg(name));
            return false;
        };
        if (name == QLatin1String("sqrt")) {
            if (!needOne())
                return 0;
            if (args[0] < 0) {
                fail(QStringLiteral("корен от отрицателно число"));
                return 0;
            }
            return std::sqrt(args[0]);
        }
        if (name == QLatin1String("abs"))
            return needOne() ? std::fabs(args[0]) : 0;
        if (name == QLatin1String("ceil"))
            return needOne() ? std::ceil(args[0]) : 0;
        if (name == QLatin1String("floor"))
            return needOne() ? std::floor(args[0]) : 0;
        if (name == QLatin1String("round")) {
            if (args.size() == 1)
                return std::round(args[0]);
            if (args.size() == 2) {
                // Scales, rounds and scales back: round(3.14159, 2) has h = 100, 314.159 becomes
                // 314 and the result is 3.14. A negative second argument rounds left of the point:
                // round(1234, -2) gives 1200. Halves go away from zero.
                const double h = std::pow(10.0, args[1]);
                return std::round(h * args[0]) / h;
            }
            fail(QStringLiteral("round очаква 2 аргумента"));
            return 0;
        }
        if (name == QLatin1String("min") || name == QLatin1String("max")) {
            if (args.isEmpty()) {
                fail(QStringLiteral("%1 без аргументи").arg(name));
                return 0;
            }
            double v = args[0];
            for (const double a : args)
                v = name == QLatin1String("min") ? std::min(v, a) : std::max(v, a);
            return v;
        }
        fail(QStringLiteral("непозната функция „%1“").arg(name));
        return 0;
    }

    // A copy of its own, so the parser does not depend on the caller's string. m_pos only moves
    // forward over it.
    const QString m_s;
    qsizetype m_pos = 0;
    int m_argDepth = 0;
    int m_depth = 0;
    QString m_error;
};

} // namespace

QString CalculateTool::name() const
{
    return QStringLiteral("calculate");
}

// The model learns the syntax from this text, so it has to change together with the parser.
QString CalculateTool::description() const
{
    return QStringLiteral(
        "Пресмята аритметичен израз точно — за количества, площи, обеми, цени и проценти. "
        "Поддържа + - * / ^, скоби, функциите sqrt, abs, round(x, n), ceil, floor, min, max "
        "и константата pi. Пиши десетична точка; запетаята разделя аргументите на функциите "
        "(извън функция 12,5 също се приема като 12.5). Използвай го вместо да смяташ наум.");
}

// The minimum length excludes only the empty text; a string of spaces still reaches the parser and
// fails there as incomplete.
QJsonObject CalculateTool::schema() const
{
    const QJsonObject expression{
        {QStringLiteral("type"), QStringLiteral("string")},
        {QStringLiteral("minLength"), 1},
        {QStringLiteral("description"),
         QStringLiteral("Например: (12.5 * 3.2 - 4) * 1.05 или round(1250 * 16.18, 2)")},
    };
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), QJsonObject{{QStringLiteral("expression"), expression}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("expression")}},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString CalculateTool::icon() const
{
    return QStringLiteral("calculate");
}

QString CalculateTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Изчисление");
}

// Both output pointers may be null. On success error is left as it was, so callers must go by the
// returned bool.
bool CalculateTool::evaluate(const QString &expression, double *result, QString *error)
{
    CalcParser parser(expression);
    const double v = parser.parseAll();
    QString message = parser.error();
    // Catches what the parser does not report itself: an overflow such as 10^400, or a power
    // without a real value such as (-8)^0.5.
    if (message.isEmpty() && !std::isfinite(v))
        message = QStringLiteral("резултатът не е крайно число (деление на нула?)");
    if (!message.isEmpty()) {
        if (error)
            *error = message;
        return false;
    }
    if (result)
        *result = v;
    return true;
}

QString CalculateTool::format(double value)
{
    const double nearest = std::round(value);
    // Hides small floating-point residue: 2.9999999999 prints as 3. The bound of 1e15 keeps the
    // conversion to qint64 well inside its range.
    if (std::fabs(value) < 1e15 && std::fabs(value - nearest) < 1e-9)
        return QString::number(qint64(nearest));
    QString s = QString::number(value, 'f', 6);
    // Zeros are cut only after a point, so those of a whole number stay: "12.500000" becomes
    // "12.5", and "1000000000000000.000000" loses its fraction and then the point.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A tiny negative value rounds to zero at six decimals: never "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

ToolResult CalculateTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(context);
    // A missing or non-string member gives an empty text, which evaluate refuses, so it ends as an
    // ordinary tool error.
    const QString expression = input.value(QStringLiteral("expression")).toString();
    double value = 0;
    QString error;
    if (!evaluate(expression, &value, &error))
        return ToolResult::error(
            QStringLiteral("Изразът „%1“ не може да се пресметне: %2.").arg(expression, error));
    ToolResult r;
    r.text = format(value);
    r.detail = expression + QStringLiteral(" = ") + r.text;
    return r;
}
