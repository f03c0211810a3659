#pragma once
#include "domains/tp/documents/proposalmap.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the proposal method expects of a map: the typical themes that are
// written from their own files of the technical-solutions base, the places a
// proposal treats by chapter kind, and the kinds of a chapter.
namespace tp {

// One required place of the proposal.
struct MapPlace
{
    QString kind;    // "organizacia", "ekip", "komunikacia", "klimat", "dnsh"
    QString title;   // the place's name in the check's message
    QString pattern; // recognises the place in lower-case text (Unicode classes)
    QString base;    // where its text comes from, shown after "база:"
};

// The typical themes of a topic text: title and base-file prefixes ("12-").
QList<QPair<QString, QStringList>> methodThemes(const QString &text);

// The 31 required places, in their fixed order.
const QList<MapPlace> &mapPlaces();

// "ekip", "komunikacia", "organizacia" or empty.
QString mainChapterKind(const QString &text);
// Any of "klimat" and "dnsh", in this order.
QStringList extraChapterKinds(const MapChapter &chapter);
// The main kind (when any) followed by the extra kinds.
QStringList chapterKinds(const QString &title, const QStringList &topics);

} // namespace tp

Q_DECLARE_TYPEINFO(tp::MapPlace, Q_RELOCATABLE_TYPE);
