#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// The report of the technological sequence check of a schedule: its findings
// and the Markdown text form kept as the order document "ptg".
namespace seq {

enum class Sev : int { Error = 0, Warning = 1 };

// "грешка" or "внимание".
[[nodiscard]] QString sevName(Sev sev);

struct Finding
{
    Sev sev = Sev::Error;
    QString code;    // the rule's short code; "model" for a finding of the AI model
    int n = 0;       // the activity concerned; 0: the schedule as a whole
    int related = 0; // the related activity; 0: none
    QString text;
    QString reason;  // empty while open; otherwise why it is no problem
    bool model = false;

    // The identity of a finding across runs: "code|n|related".
    [[nodiscard]] QString key() const;

    friend bool operator==(const Finding &, const Finding &) = default;
};

struct Report
{
    QString source;     // "lkg" for the own schedule, else the attached input's name
    QString sourceText; // the "Източник" value as read
    int deadline = 0;   // term in calendar days; 0 or less: none
    QString checked;    // "dd.MM.yyyy HH:mm"
    int activities = 0; // tasks that are not groups
    QList<Finding> findings;
    QStringList messages;

    friend bool operator==(const Report &, const Report &) = default;
};

[[nodiscard]] QString render(const Report &report);
// Reads a report text; lines it does not understand are skipped.
[[nodiscard]] Report parse(const QString &text);
// The order's current report ("ptg"); the empty report and version 0 when
// there is none or no store is given.
[[nodiscard]] Report loadReport(const OrderStore *store, const QString &orderId, int *version = nullptr);

} // namespace seq
