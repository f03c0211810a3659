#pragma once
#include "domains/seq/report.h"

#include <QList>

namespace tp {
struct Kss;
struct Schedule;
} // namespace tp

namespace seq::detail {

inline Finding finding(const QString &code, Sev sev, int n, int related, const QString &text)
{
    Finding f;
    f.code = code;
    f.sev = sev;
    f.n = n;
    f.related = related;
    f.text = text;
    return f;
}

// The coverage of the bill of quantities (a bill with positions).
void coverage(const tp::Schedule &schedule, const tp::Kss &kss, QList<Finding> &out);

} // namespace seq::detail
