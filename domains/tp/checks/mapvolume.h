#pragma once
#include "domains/tp/documents/proposalmap.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class OrderStore;

// The volume in characters that the proposal map expects of a chapter and of
// each of its topics, measured from their sources: sections of the base
// chapters of the order ("основа") and variants of the library of ready
// texts ("база"); "график" and "ново" carry no volume. Characters are counted
// as the chapter parser counts them. Nothing here writes.
namespace tp {

// The expected volume of one topic with its sub-topics.
struct MapTopicVolume
{
    QString title;
    int chars = 0;
    QString sources;           // what the volume was measured from, for messages
    bool typicalTheme = false; // part of it is the usual size of a typical theme file
};

// The working record of one topic: its own characters and one label per
// source that contributed.
struct TopicSources
{
    int chars = 0;
    QStringList labels;
};

// What one chapter's measuring has counted so far: each base section and
// library variant counts once per chapter.
struct MapVolumeCounting
{
    const OrderStore *store = nullptr;
    QString orderId;
    QList<QPair<QString, QString>> counted; // (document id, section without the point)
    QSet<QString> baseDocuments;            // documents named by topics
    QSet<qint64> variants;                  // variants already counted
    QHash<qint64, int> variantChars;        // parsed characters by variant
};

// The chapter's own base (when no topic names its document) plus every
// topic's own characters.
int mapChapterChars(const OrderStore *store, const QString &orderId, const MapChapter &chapter);

// One record per topic, in map order; empty for a chapter without topics.
QList<MapTopicVolume> mapTopicVolumes(
    const OrderStore *store, const QString &orderId, const MapChapter &chapter);

// The own volume of each topic, in map order; `ownBase`, when given,
// receives the characters of the chapter's own base source.
QList<TopicSources> topicSourceVolumes(const OrderStore *store, const QString &orderId,
    const MapChapter &chapter, int *ownBase = nullptr);

// The characters of one "основа" source; 0 when its document or section was
// already counted, is inside a counted section, or is missing.
int baseSourceChars(MapVolumeCounting &counting, const MapSource &source);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::MapTopicVolume, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tp::TopicSources, Q_RELOCATABLE_TYPE);
