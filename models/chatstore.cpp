/*
 * Maps chat ids to JSON files in one folder, reads the folder back with checks, and words the
 * times of a chat list. pathFor is the single place where an id becomes a path, so save and remove
 * reach the same file for the same id. loadAll goes the other way, from files to objects, and
 * passes on just those whose own id is plain; for such an id pathFor replaces nothing. The two
 * date functions keep no state: the caller supplies today, and both take the start of the week
 * from mondayOf.
 */
#include "models/chatstore.h"

#include "core/datafolder.h"
#include "core/fileio.h"
#include "models/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

ChatStore::ChatStore(const QString &dir)
    : m_dir(dir)
{
    QDir().mkpath(m_dir);
}

QString ChatStore::defaultDir()
{
    return appDataFolder() + QStringLiteral("/chats");
}

QString ChatStore::pathFor(const QString &chatId) const
{
    // Dots and slashes are replaced too: "../x" becomes "___x.json". Different ids can meet in one
    // name ("a/b" and "a.b" both give "a_b.json"), so a file per chat holds for plain ids only.
    QString name = chatId;
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                          || u == '_' || u == '-';
        if (!keep)
            c = QLatin1Char('_');
    }
    return m_dir + QLatin1Char('/') + name + QStringLiteral(".json");
}

bool ChatStore::isPlainId(const QString &chatId)
{
    if (chatId.isEmpty() || chatId.size() > 128)
        return false;
    for (const QChar c : chatId) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                           || u == '_' || u == '-';
        if (!plain)
            return false;
    }
    return true;
}

QList<QJsonObject> ChatStore::loadAll(QList<Unloadable> *unloadable) const
{
    QList<QJsonObject> out;
    const QFileInfoList files =
        QDir(m_dir).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &fi : files) {
        // isFile() is also true for a link to a file, so links need a test of their own.
        if (fi.isSymLink() || !fi.isFile())
            continue;
        if (fi.size() > kMaxFileBytes) {
            // The content stays unread here, so the id has to come from the name. completeBaseName
            // cuts at the last dot: "a.b.json" gives "a.b", which is not plain.
            const QString id = fi.completeBaseName();
            if (!isPlainId(id)) {
                qCWarning(lcModels, "Chat file %s is skipped: its name is not a plain chat id",
                          qPrintable(fi.fileName()));
                continue;
            }
            qCWarning(lcModels, "Chat file %s is not read: %lld bytes, the limit is %lld",
                      qPrintable(fi.fileName()), static_cast<long long>(fi.size()),
                      static_cast<long long>(kMaxFileBytes));
            // The size is rounded up, so one byte past 64 MB is shown as 65 MB and not as a file
            // of 64 MB over a limit of 64.
            if (unloadable)
                unloadable->append(
                    {id, fi.lastModified(),
                     QStringLiteral("Чатът не може да се зареди: файлът му е твърде голям "
                                    "(%1 MB, а най-много %2 MB).")
                         .arg(QString::number((fi.size() + 1024 * 1024 - 1) / (1024 * 1024)),
                              QString::number(kMaxFileBytes / (1024 * 1024)))});
            continue;
        }
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError pe;
        // The read is capped as well, in case the file has grown since its size was taken.
        const QJsonDocument doc = QJsonDocument::fromJson(f.read(kMaxFileBytes), &pe);
        if (pe.error != QJsonParseError::NoError || !doc.isObject())
            continue;
        const QJsonObject o = doc.object();
        if (o.value(QStringLiteral("version")).toInt(0) != 1)
            continue;
        // This id, not the file name, is what save and remove build a path from later. A missing
        // id reads as an empty string and is refused.
        if (!isPlainId(o.value(QStringLiteral("id")).toString())) {
            qCWarning(lcModels, "Chat file %s is skipped: its id is not a plain chat id",
                      qPrintable(fi.fileName()));
            continue;
        }
        out.append(o);
    }
    return out;
}

bool ChatStore::save(const QJsonObject &chat, QString *error) const
{
    const QString path = pathFor(chat.value(QStringLiteral("id")).toString());
    return writeFileViaTemp(path, QJsonDocument(chat).toJson(QJsonDocument::Compact), error);
}

bool ChatStore::remove(const QString &chatId) const
{
    return removeFileSynced(pathFor(chatId));
}

namespace {

QString monthName(int month)
{
    static const char *const names[] = {"Януари", "Февруари", "Март",     "Април",
                                        "Май",    "Юни",      "Юли",      "Август",
                                        "Септември", "Октомври", "Ноември", "Декември"};
    return (month >= 1 && month <= 12) ? QString::fromUtf8(names[month - 1]) : QString();
}

QDate mondayOf(const QDate &today)
{
    // Qt counts Monday as 1 and Sunday as 7, so Monday goes back 0 days and Sunday 6.
    return today.addDays(-(today.dayOfWeek() - 1));
}

} // namespace

QString chatTimeGroup(const QDate &date, const QDate &today)
{
    // The tests run from the nearest period to the farthest, and the first match wins. If today is
    // Wednesday the 15th, the 14th is yesterday, the 13th this week, the 6th to the 12th last week
    // and the 1st to the 5th this month. An invalid or future date counts as today.
    if (!date.isValid() || date >= today)
        return QStringLiteral("Днес");
    if (date == today.addDays(-1))
        return QStringLiteral("Вчера");
    const QDate monday = mondayOf(today);
    if (date >= monday)
        return QStringLiteral("Тази седмица");
    if (date >= monday.addDays(-7))
        return QStringLiteral("Миналата седмица");
    if (date.year() == today.year() && date.month() == today.month())
        return QStringLiteral("Този месец");
    if (date.year() == today.year())
        return monthName(date.month());
    return QStringLiteral("%1 %2").arg(monthName(date.month())).arg(date.year());
}

QString chatTimeLabel(const QDateTime &when, const QDate &today)
{
    if (!when.isValid())
        return QString();
    // This is the day in the time's own zone, so today must be taken in the same zone.
    const QDate date = when.date();
    if (date >= today)
        return when.toString(QStringLiteral("HH:mm"));
    if (date == today.addDays(-1))
        return QStringLiteral("вчера");
    if (date >= mondayOf(today)) {
        static const char *const days[] = {"пн", "вт", "ср", "чт", "пт", "сб", "нд"};
        return QString::fromUtf8(days[date.dayOfWeek() - 1]);
    }
    return when.toString(date.year() == today.year() ? QStringLiteral("dd.MM")
                                                     : QStringLiteral("dd.MM.yyyy"));
}
