/*
 * Recognises the key experts of a proposal by the wording of their positions. One static table
 * pairs each role group with a short key and a pattern, and the lookup walks the caller's expert
 * list with the pattern of the requested group.
 */
#include "domains/tp/organisation/expertroles.h"

namespace tp {

const QList<EkspertnaRolya> &ekspertniRoli()
{
    // The lambda runs once, on first use, so the patterns are not rebuilt for each lookup.
    static const QList<EkspertnaRolya> roles = [] {
        const auto options = QRegularExpression::CaseInsensitiveOption
                             | QRegularExpression::UseUnicodePropertiesOption;
        auto role = [&](const char *group, const char *key, const char *pattern) {
            return EkspertnaRolya{QString::fromUtf8(group), QString::fromUtf8(key),
                                  QRegularExpression(QString::fromUtf8(pattern), options)};
        };
        // The \\p{L}* parts accept inflected endings: "Техническия ръководител" matches as well as
        // "Технически ръководител".
        return QList<EkspertnaRolya>{
            role("ръководство", "ruk",
                 "технически\\p{L}*\\s+ръководител\\p{L}*|ръководител\\p{L}*\\s+(?:на\\s+)?"
                 "(?:обекта|проекта|строежа|строителството|екипа|СМР)|главни?\\p{L}*\\s+"
                 "инженер\\p{L}*|ръководител\\s+обект"),
            role("качество", "kach",
                 "(?:отговорник|експерт|специалист|инженер|контрольор)\\p{L}*\\s+(?:(?:по|за|на)\\s+)?"
                 "(?:контрол\\p{L}*\\s+(?:по|на|за)\\s+)?качеството"),
            role("безопасност", "bez",
                 "длъжностно\\s+лице\\s+по\\s+безопасност\\p{L}*(?:\\s+и\\s+здраве(?:то)?)?|"
                 "(?:отговорник|експерт|специалист)\\p{L}*\\s+(?:по|за)\\s+(?:безопасност\\p{L}*|"
                 "збут|бз|здравословни)(?:\\s+и\\s+здраве(?:то)?)?(?:\\s+(?:при\\s+работа|в\\s+"
                 "строителството))?"),
        };
    }();
    return roles;
}

QString ekspertPoGrupa(const QStringList &experts, const QString &group)
{
    for (const EkspertnaRolya &role : ekspertniRoli()) {
        if (role.grupa != group)
            continue;
        // The order of the list decides, not how well an expert fits; the whole original text is
        // returned, so callers can find the expert again by comparing strings.
        for (const QString &expert : experts) {
            if (role.shablon.match(expert).hasMatch())
                return expert;
        }
        return QString();
    }
    return QString();
}

} // namespace tp
