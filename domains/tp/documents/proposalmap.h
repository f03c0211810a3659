#pragma once
#include "domains/tp/chapters/chapters.h"

#include <QList>
#include <QString>
#include <QStringList>

// The proposal map ("тп/karta.md"): one "##" chapter per requirement of the
// method, with "изискване: N", and under it the topics the chapter treats,
// each naming after an arrow the source its text comes from.
namespace tp {

// One source of a topic or a chapter.
struct MapSource
{
    QString kind;       // "основа", "база", "график" or "ново"
    QString ref;        // everything after the kind word, trimmed
    QString docId;      // "основа": "tp/osnova-NN"
    QString section;    // "основа": "3.3." (one trailing point); empty for none
    qint64 variant = 0; // "база": the variant number
};

struct MapTopic
{
    QString text;  // the title before the arrow
    int level = 0; // nesting 0, 1 or 2
    int line = 0;  // 1-based
    QList<MapSource> sources;
};

struct MapChapter
{
    QString title;
    int line = 0;        // 1-based line of the "##" heading
    int requirement = 0; // "изискване: N"; 0 until a valid number is read
    MapSource base;      // the chapter's own "основа:"; empty kind for none
    QList<MapTopic> topics;
    QStringList notes;
};

struct Map
{
    QList<MapChapter> chapters;
    QList<Issue> issues; // sorted by line

    int errors() const;
    int warnings() const;
};

// Reads a map text. Never fails: what breaks the rules is reported in
// `issues`, and chapters and topics stay even when incomplete.
Map parseMap(const QString &text);

// Reads one source ("основа: tp/osnova-03 › 3.3", "база: 412", …). False
// with a full Bulgarian message in `error` when it is none; `source` may then
// be partly filled.
[[nodiscard]] bool parseMapSource(const QString &text, MapSource *source, QString *error);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::MapSource, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tp::MapTopic, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tp::MapChapter, Q_RELOCATABLE_TYPE);
