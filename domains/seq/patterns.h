#pragma once
#include <QRegularExpression>
#include <QString>

namespace seq::detail {

// A pattern of the check: searched anywhere in a text, without regard to
// case; "\b", "\s" and "\d" keep their ASCII meaning.
inline QRegularExpression pattern(const QString &text)
{
    QRegularExpression re(text, QRegularExpression::CaseInsensitiveOption);
    re.optimize();
    return re;
}

} // namespace seq::detail
