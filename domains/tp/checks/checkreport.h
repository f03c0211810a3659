#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The findings of a check of the whole technical proposal and the report
// they make: counts, a Markdown text for the user and the stored JSON form.
namespace tp {

// One finding of a check.
struct CheckIssue
{
    bool error = false; // false: a warning
    QString doc;        // document id ("tp/glava-03"); empty for the proposal as a whole
    int line = 0;       // 1-based; 0 when no line applies
    QString code;       // "chapter-missing"
    QString message;    // Bulgarian
};

// The result of one check.
struct CheckReport
{
    QList<CheckIssue> issues; // in the order the rules added them
    int chapters = 0;
    int chars = 0;        // characters of the proposal chapters
    int osnovaChars = 0;  // characters of the base texts; 0 without a base
    int osnovaImages = 0; // distinct images of the base texts
    int usedImages = 0;   // base images the chapters use
    int positions = 0;
    bool docx = false;    // the assembled document was checked too
    QStringList acts;     // normative acts cited, one display text each

    int errors() const;
    int warnings() const;

    // The report for the user under the title (the check's "dd.MM.yyyy HH:mm").
    // The acts are to be verified on `actsSite`; empty reads the setting.
    QString markdown(const QString &title, const QString &actsSite = QString()) const;

    // "errors", "warnings", the counts, "issues" (objects with exactly sev,
    // doc, line, code and message), "docx" and "acts".
    QJsonObject toJson() const;
    // The issues of the "issues" array that toJson() writes.
    [[nodiscard]] static QList<CheckIssue> issuesFromJson(const QJsonArray &array);
};

// The key of the setting that names the public legal-acts website.
inline constexpr char kLegalActsSiteKey[] = "tp/legalActsSite";
// The site used while the setting is not set: the State Gazette.
inline constexpr char16_t kDefaultLegalActsSite[] = u"dv.parliament.bg";

// The legal-acts website where cited acts are to be verified: the setting,
// or the State Gazette's site when it is unset or blank.
QString legalActsSite();

} // namespace tp

Q_DECLARE_TYPEINFO(tp::CheckIssue, Q_RELOCATABLE_TYPE);
