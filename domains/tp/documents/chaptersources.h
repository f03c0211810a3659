#pragma once
#include <QJsonArray>
#include <QString>

class OrderStore;

// The chapter sources file "документи/тп/glavi/kontrol.json" of an order:
// per chapter id, the characters copied into the chapter from the base
// ("osnovaZnaci") and one record per copy ("iztochnici": "ot", "znaci",
// "koga"), oldest first. A missing or damaged file reads as empty. Also the
// reading of a chapter reference ("3", "glava-03", "tp/3") as a chapter id.
namespace tp {

// The chapter's "osnovaZnaci"; 0 when the file, the chapter or the number is
// missing.
int chapterBaseChars(const OrderStore *store, const QString &orderId, const QString &chapterId);

// The chapter's "iztochnici"; empty when missing.
QJsonArray chapterSources(const OrderStore *store, const QString &orderId, const QString &chapterId);

// Records one copy of `chars` characters from `source` ("база: 412") into
// the chapter and adds them to its "osnovaZnaci". Members the program does
// not know are kept. A failed write leaves the old file and is only logged.
void addChapterBase(OrderStore *store, const QString &orderId, const QString &chapterId, int chars,
    const QString &source);

// The chapter id ("tp/glava-03") that a reference names: a number of 1 to
// 99, optionally with leading zeros and the prefixes "tp/" and "glava-";
// empty for anything else.
QString chapterRef(const QString &text);

} // namespace tp
