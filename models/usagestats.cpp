/*
 * Turns the rows of the usage log into nested maps and lists that QML can read. A call of
 * summary() fixes the period, sums it and hands the same bounds to the helpers for bars, models
 * and tasks, which read the log again and group its rows in their own way. They share one
 * accumulator, whose map form is the base of an entry, with labels and names added on top. The
 * log's signals raise the revision, so that bindings ask again. Building the task list also writes
 * titles back to the log, so a summary is not purely a read.
 */
#include "models/usagestats.h"

#include "core/clock.h"
#include "llm/usagelog.h"

#include <QMap>

#include <algorithm>
#include <utility>

namespace {

// Sums are doubles, which hold whole numbers exactly up to 2^53 and reach QML as plain numbers.
struct Counts
{
    double requests = 0, input = 0, output = 0, cacheRead = 0, cacheWrite = 0;

    void add(const UsageLog::Row &r)
    {
        requests += double(r.requests);
        input += double(r.input);
        output += double(r.output);
        cacheRead += double(r.cacheRead);
        cacheWrite += double(r.cacheWrite);
    }
    // Requests are left out, being a count of calls and not of tokens.
    double total() const { return input + output + cacheRead + cacheWrite; }
    QVariantMap toMap() const
    {
        // Output stays out of the base: input 100, cacheRead 300 and cacheWrite 0 give 300 / 400 =
        // 0.75. A base below 1 gives 0 instead of a division by zero.
        const double cacheBase = input + cacheRead + cacheWrite;
        return {{QStringLiteral("requests"), requests},
                {QStringLiteral("input"), input},
                {QStringLiteral("output"), output},
                {QStringLiteral("cacheRead"), cacheRead},
                {QStringLiteral("cacheWrite"), cacheWrite},
                {QStringLiteral("total"), total()},
                {QStringLiteral("cacheShare"), cacheBase < 1 ? 0.0 : cacheRead / cacheBase}};
    }
};

QString monthAbbrev(int month)
{
    static const char *const names[] = {"яну", "фев", "мар", "апр", "май", "юни",
                                        "юли", "авг", "сеп", "окт", "ное", "дек"};
    // The month must be 1 to 12; the 0 of an invalid QDate would read before the array.
    return QString::fromUtf8(names[month - 1]);
}

QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

bool inRange(const QDate &d, const QDate &from, const QDate &to)
{
    return d >= from && d <= to;
}

void sortByTotal(QVariantList &entries)
{
    // Largest first. std::sort is not stable, so entries with equal totals may come out in either
    // order.
    std::sort(entries.begin(), entries.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value(QStringLiteral("total")).toDouble()
               > b.toMap().value(QStringLiteral("total")).toDouble();
    });
}

} // namespace

UsageStats::UsageStats(UsageLog *log, Names names, QObject *parent)
    : QObject(parent)
    , m_log(log)
    , m_names(std::move(names))
{
    // The title is stored while the chat still exists, so that taskEntries() can fall back on it
    // after the chat is deleted.
    connect(m_log, &UsageLog::recorded, this, [this](const QString &chat) {
        const QString title = m_names.chatTitle ? m_names.chatTitle(chat) : QString();
        if (!title.isEmpty())
            m_log->rememberTitle(chat, title);
    });
    connect(m_log, &UsageLog::changed, this, [this] {
        ++m_revision;
        Q_EMIT changed();
    });
    // Comes after the connections, so that a signal sent while the path is set is not missed.
    m_log->setPath(UsageLog::defaultPath());
}

void UsageStats::clear()
{
    m_log->clear();
}

QVariantMap UsageStats::summary(int days, int revision)
{
    Q_UNUSED(revision);
    const QList<UsageLog::Row> rows = m_log->rows();
    const QDate today = zclock::now().date();
    // Starting from today gives an empty log a valid one-day period.
    QDate first = today;
    for (const UsageLog::Row &r : rows)
        first = std::min(first, r.day);
    // Both ends count, so 7 days go back 6 from today.
    const QDate periodStart = days > 0 ? today.addDays(-(days - 1)) : first;
    Counts total;
    for (const UsageLog::Row &r : rows)
        if (inRange(r.day, periodStart, today))
            total.add(r);
    // The bars cover at least 14 days; with a period of 7, the first 7 bars lie before it and get
    // inPeriod false.
    const QDate seriesStart = std::min(periodStart, today.addDays(-13));
    QVariantMap out;
    out.insert(QStringLiteral("tasks"), taskEntries(periodStart, today, total.total()));
    out.insert(QStringLiteral("total"), total.toMap());
    out.insert(QStringLiteral("days"), bars(seriesStart, periodStart, today));
    out.insert(QStringLiteral("models"), modelEntries(periodStart, today));
    out.insert(QStringLiteral("empty"), rows.isEmpty());
    out.insert(QStringLiteral("since"), rows.isEmpty() ? QString() : dayText(first));
    return out;
}

QVariantList UsageStats::bars(const QDate &seriesStart, const QDate &periodStart,
                              const QDate &today) const
{
    const QList<UsageLog::Row> rows = m_log->rows();
    QVariantList out;
    // A series of 63 days has daysTo 62 and is drawn by day; 64 days switch to months. Days
    // without rows still get a bar of zeros.
    if (seriesStart.daysTo(today) < 63) {
        for (QDate d = seriesStart; d <= today; d = d.addDays(1)) {
            Counts c;
            for (const UsageLog::Row &r : rows)
                if (r.day == d)
                    c.add(r);
            QVariantMap bar = c.toMap();
            const QString label = QStringLiteral("%1.%2")
                                      .arg(d.day(), 2, 10, QLatin1Char('0'))
                                      .arg(d.month(), 2, 10, QLatin1Char('0'));
            bar.insert(QStringLiteral("label"), label);
            bar.insert(QStringLiteral("tip"),
                       d == today ? QStringLiteral("днес, %1").arg(label) : dayText(d));
            bar.insert(QStringLiteral("inPeriod"), d >= periodStart);
            out.append(bar);
        }
        return out;
    }
    // Starting on the 1st keeps addMonths() from clipping the day, as it would from 31 January to
    // the end of February.
    for (QDate m(seriesStart.year(), seriesStart.month(), 1); m <= today; m = m.addMonths(1)) {
        Counts c;
        for (const UsageLog::Row &r : rows)
            if (r.day.year() == m.year() && r.day.month() == m.month() && r.day <= today)
                c.add(r);
        QVariantMap bar = c.toMap();
        bar.insert(QStringLiteral("label"), monthAbbrev(m.month()));
        bar.insert(QStringLiteral("tip"), QStringLiteral("%1 %2 г.").arg(monthAbbrev(m.month())).arg(m.year()));
        // A series this long exceeds the 14-day minimum, so it starts at periodStart itself and no
        // month lies wholly before the period.
        bar.insert(QStringLiteral("inPeriod"), true);
        out.append(bar);
    }
    return out;
}

QVariantList UsageStats::modelEntries(const QDate &from, const QDate &today) const
{
    QMap<QString, Counts> groups;
    for (const UsageLog::Row &r : m_log->rows())
        if (inRange(r.day, from, today))
            groups[r.provider + QLatin1Char('\n') + r.model].add(r);
    QVariantList out;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QString provider = it.key().section(QLatin1Char('\n'), 0, 0);
        // Takes everything after the first newline, so a model name may contain one, but a
        // provider id must not.
        const QString model = it.key().section(QLatin1Char('\n'), 1);
        const QString providerName = m_names.providerName ? m_names.providerName(provider) : QString();
        const QString modelName = m_names.modelName ? m_names.modelName(provider, model) : QString();
        QVariantMap e = it.value().toMap();
        e.insert(QStringLiteral("provider"), providerName.isEmpty() ? provider : providerName);
        e.insert(QStringLiteral("model"), model);
        e.insert(QStringLiteral("name"), modelName.isEmpty() ? model : modelName);
        out.append(e);
    }
    sortByTotal(out);
    return out;
}

QVariantList UsageStats::taskEntries(const QDate &from, const QDate &today, double periodTotal)
{
    QMap<QString, Counts> groups;
    QHash<QString, QDate> last;
    for (const UsageLog::Row &r : m_log->rows()) {
        if (!inRange(r.day, from, today))
            continue;
        groups[r.chat].add(r);
        // A chat not met before yields a null QDate, which sorts before valid dates, so its first
        // row sets the day.
        last[r.chat] = std::max(last.value(r.chat), r.day);
    }
    QVariantList out;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QString &chat = it.key();
        QVariantMap e = it.value().toMap();
        QString title, note;
        if (chat.isEmpty()) {
            title = QStringLiteral("По-ранни заявки");
            note = QStringLiteral("преди разбивката по задачи");
        } else {
            title = m_names.chatTitle ? m_names.chatTitle(chat) : QString();
            if (!title.isEmpty()) {
                m_log->rememberTitle(chat, title);
            } else {
                // The remembered title comes first, then a generic one; the note marks the chat as
                // deleted in both cases.
                title = m_log->title(chat);
                if (title.isEmpty())
                    title = QStringLiteral("Изтрит чат");
                note = QStringLiteral("чатът е изтрит");
            }
        }
        const QDate day = last.value(chat);
        e.insert(QStringLiteral("chat"), chat);
        e.insert(QStringLiteral("title"), title);
        e.insert(QStringLiteral("note"), note);
        e.insert(QStringLiteral("last"), day == today ? QStringLiteral("днес") : dayText(day));
        // A chat with 250 of 1000 tokens gets 0.25; a period without tokens gives 0.
        e.insert(QStringLiteral("share"), periodTotal < 1 ? 0.0 : it.value().total() / periodTotal);
        out.append(e);
    }
    sortByTotal(out);
    return out;
}
