#pragma once
// Writes Microsoft Project files for the tests from a short description: the
// CompObj stream, Props14, the project storage's property stream with its
// field maps, the block sets of the task, resource and assignment tables,
// the calendar and link tables and the summary information, laid out as the
// reader expects them. Tests change the description (or the bytes) to break
// one thing at a time.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

class CfbWriter;

namespace mppw {

// Value encoders (little-endian).
QByteArray i32(qint32 v);
QByteArray u16(quint16 v);
QByteArray dbl(double v);
QByteArray text(const QString &s);      // UTF-16LE with a terminating 0x0000
QByteArray date(const QDateTime &dt);   // time in tenths of a minute, days after 1983-12-31
QByteArray dayNumber(int days, int tenths = 0);

QByteArray compObj(const QString &application, const QString &formatString);
using Props = QList<std::pair<qint32, QByteArray>>;
QByteArray propStream(const Props &entries);
QByteArray metaStream(const QList<QByteArray> &items); // magic header, then the items

// One field of a table's field map.
struct Field
{
    enum Place { Fixed, Fixed2, Var, Unplaced };
    int id = 0;
    Place place = Fixed;
    int size = 4;
};

struct Row
{
    int uid = 0;
    QHash<int, QByteArray> values; // fixed and fixed2 fields by field id
    QHash<int, QByteArray> var;    // variable data by type
    quint8 metaFlags = 0;          // byte 0 of the FixedMeta item
    QHash<int, quint8> metaBytes;  // further bytes of the FixedMeta item by position
    quint8 fixed2Flags = 0;        // byte 8 of the Fixed2Meta item
    QByteArray record;             // when set: the whole fixed record (a blank row has 16 bytes)
};

struct Table
{
    QString storage; // "TBkndTask" …
    int metaSize = 47;
    int fixed2MetaSize = 12;
    quint32 fieldHigh = 0x0B40;
    QList<Field> fields;
    QHash<int, QByteArray> defaults; // values of fields a row does not set
    QList<Row> rows;

    int offset(int fieldId) const;
    int recordSize(Field::Place block) const;
    QByteArray fieldMap() const;
    QList<std::pair<QString, QByteArray>> streams(const QString &projectStorage) const;
};

Table taskTable();
Table resourceTable();
Table assignmentTable();
Row task(int uid, int id, const QString &name, int level = 1);
Row blankRow(int uid, int id); // a 16-byte record
Row resource(int uid, int id, const QString &name, int type = 0, const QString &label = {});
Row assignment(int uid, int taskUid, int resourceUid, double units);

struct Exception
{
    Exception(int first_, int last_, int kind_, bool working_ = false, int at76_ = 0, int at78_ = 0,
              int occurrences_ = 0, const QString &name_ = {})
        : first(first_), last(last_), kind(kind_), working(working_), at76(at76_), at78(at78_),
          occurrences(occurrences_), name(name_)
    {
    }
    int first = 0;
    int last = 0;
    int kind = 1;
    bool working = false;
    int at76 = 0; // u16 at 76
    int at78 = 0; // u16 at 78
    int occurrences = 0;
    QString name;
};
// Calendar data: seven days of (kind, working flag), Sunday first, then the exceptions.
QByteArray calendarData(const QList<std::pair<int, int>> &days, const QList<Exception> &exceptions = {});
QByteArray standardWeek(); // the seven days alone, Monday to Friday working

struct CalendarRow
{
    CalendarRow(qint32 a, qint32 b, qint32 c, const QString &name_ = {}, const QByteArray &data_ = {})
        : values {a, b, c}, name(name_), data(data_)
    {
    }
    qint32 values[3] = {0, 0, 0}; // unique id, base id, resource id (first layout)
    QString name;
    QByteArray data;
    quint8 flags = 0;
    int varUid = 0; // the unique id of its names and data; 0: the first value
};

struct LinkRow
{
    LinkRow(qint32 uid_, qint32 predecessor_, qint32 successor_, int type_ = 1, qint32 lag_ = 0,
            quint16 units_ = 7, quint16 flags_ = 0)
        : uid(uid_), predecessor(predecessor_), successor(successor_), type(type_), lag(lag_),
          units(units_), flags(flags_)
    {
    }
    qint32 uid = 0;
    qint32 predecessor = 0;
    qint32 successor = 0;
    int type = 1; // 0 FF, 1 FS, 2 SF, 3 SS
    qint32 lag = 0;
    quint16 units = 7;
    quint16 flags = 0;
};

// (full field identifier, text) pairs of the alias property of "TBkndTask/Props".
QByteArray aliasTable(const QList<std::pair<quint32, QString>> &entries);
QByteArray formulaTable(const QList<std::pair<quint32, QString>> &entries);

// A summary property set; values are (id, type, payload after the type word).
struct SetProperty
{
    int id = 0;
    int type = 0;
    QByteArray payload;
};
QByteArray propertySet(const QList<SetProperty> &properties);
SetProperty setString(int id, const QByteArray &bytes); // type 30
SetProperty setUnicode(int id, const QString &s);       // type 31
SetProperty setFileTime(int id, const QDateTime &utc);  // type 64
SetProperty setCodePage(int codePage);                  // id 1, type 2

struct File
{
    QString application = QStringLiteral("Microsoft Project 14.0");
    QString formatString = QStringLiteral("MSProject.MPP14");
    bool compObj = true;
    QByteArray props14;   // written when not empty
    bool projectProps = true;
    Props props;          // besides the field maps
    bool taskTable = true;
    bool resourceTable = true;
    bool assignmentTable = true;
    Table tasks = mppw::taskTable();
    Table resources = mppw::resourceTable();
    Table assignments = mppw::assignmentTable();
    QList<CalendarRow> calendars;
    QList<LinkRow> links;
    bool layout2013 = false; // link records of Project 2013 and later
    QByteArray aliases;      // property 0x4400001 of "TBkndTask/Props"
    QList<std::pair<QString, QByteArray>> extra; // further streams by path

    QString storage() const; // "   1%1" from the format string
    QByteArray bytes() const;

private:
    void writeCalendars(CfbWriter *w, const QString &dir) const;
    void writeLinks(CfbWriter *w, const QString &dir) const;
};

// A project with a standard calendar, the project summary task and no other rows.
File project();

} // namespace mppw
