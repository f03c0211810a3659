#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QtEndian>

class CfbFile;

// The containers of an MS Project file and the rules for taking values out of
// them: CompObj, property streams, the block set of a table with its field
// map, variable data, dates, texts and notes. Every read stays within the
// bytes it reads; damaged or missing data gives empty bytes, 0 or a null date.
namespace mpp {

// A signed 32-bit little-endian field; 0 when it lies (partly) beyond the bytes.
inline qint32 i32(const QByteArray &b, qint64 at)
{
    return (at < 0 || at + 4 > b.size()) ? 0 : qFromLittleEndian<qint32>(b.constData() + at);
}

struct FormatInfo
{
    int number = 0;
    QString projectStorage; // "   1%1": three blanks, the digit one, the number
    QString secondStorage;  // "   2%1"
};

struct CompObj
{
    QString application;
    QString formatString;
    bool found = false;
};

using PropMap = QMap<qint32, QByteArray>;

struct VarIndex
{
    QHash<quint64, qint32> offsets; // (unique id << 16 | field type) → offset in Var2Data
    QSet<quint32> uniqueIds;
};

struct FieldEntry
{
    int fieldId = 0;
    int block = -1; // 0 fixed record, 1 fixed2 record, -1 none
    int offset = -1;
    int category = 0;
    int size = 0;
    bool variable = false;
    bool unplaced = false; // categories 11 and 100: never read
    quint32 mask = 0;
};

using FieldMap = QHash<int, FieldEntry>;

struct BlockSet
{
    QList<QByteArray> metaItems;
    QList<QByteArray> fixed2MetaItems;
    QByteArray fixedData;
    QByteArray fixed2Data;
    VarIndex varIndex;
    QByteArray varData;
    FieldMap fields;
    int recordSize[2] = {0, 0};
    QList<qint32> itemOffsets; // sorted, without duplicates
};

// One item of a block set; refers into the set and must not outlive it.
struct ItemView
{
    const FieldMap *fields = nullptr;
    const QByteArray *varData = nullptr;
    const VarIndex *varIndex = nullptr;
    QByteArray fixed;
    QByteArray fixed2;
    int uniqueId = 0;
};

// Format and properties.
[[nodiscard]] CompObj readCompObj(const QByteArray &bytes);
// True for the known format numbers 9, 12 and 14.
[[nodiscard]] bool detectFormat(const QString &formatString, FormatInfo *info);
// True when the map holds at least one entry.
[[nodiscard]] bool readProps(const QByteArray &bytes, PropMap *map);
QByteArray propBytes(const PropMap &map, qint32 id);
int propInt(const PropMap &map, qint32 id);
int propShort(const PropMap &map, qint32 id);
QString propText(const PropMap &map, qint32 id);
QDateTime propDate(const PropMap &map, qint32 id);
// The first section of an OLE summary property set: property id → text.
QHash<int, QString> readPropertySet(const QByteArray &bytes);

// Tables.
[[nodiscard]] bool readMetaItems(const QByteArray &bytes, int recordSize, QList<QByteArray> *out);
// Fills the set from dir + "/FixedMeta" … "/Var2Data"; false when the table's
// FixedMeta is unusable, and then nothing else is read.
[[nodiscard]] bool loadBlocks(BlockSet *set, const CfbFile &file, const QString &dir,
                              int recordSize, const QByteArray &fieldMap);
const FieldEntry *findField(const FieldMap &map, int fieldId);
ItemView itemView(const BlockSet &set, int index);
QByteArray fieldBytes(const ItemView &view, int fieldId);
quint32 fieldInt(const ItemView &view, int fieldId, quint32 fallback);
quint16 fieldShort(const ItemView &view, int fieldId, quint16 fallback);
double fieldDouble(const ItemView &view, int fieldId);
QDateTime fieldDate(const ItemView &view, int fieldId);

// Variable data.
void readVarMeta(VarIndex *index, const QByteArray &bytes);
QByteArray varBytes(const QByteArray &data, const VarIndex &index, int uniqueId, int type);
QString varText(const QByteArray &data, const VarIndex &index, int uniqueId, int type);
bool hasVarData(const VarIndex &index, int uniqueId, int type);

// Values.
QString utf16Text(const QByteArray &bytes); // up to the first 0x0000 unit
QDateTime dateFromBytes(const QByteArray &bytes);
QString unitsCode(int units, int fallback);
QString notesText(const QByteArray &bytes);
double finiteDouble(const QByteArray &bytes, qint64 at); // 0 when short, infinite or NaN

// For the diagnostic dump.
QString hexBytes(const QByteArray &bytes, qint64 from, qint64 count);
void splitFixedData(const QList<QByteArray> &metaItems, const QByteArray &data,
                    QList<QByteArray> *slices, QList<qint64> *offsets);

} // namespace mpp
