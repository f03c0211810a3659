#pragma once
#include "agent/tools/tool.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// What the chapter tools (create_chapter, edit_chapter, move_section …)
// share: the `chapter` argument, the version they hand to the guarded
// write, the block source and its reader, and the order's list of foreign
// names.
namespace tp {

// The schema property of the `chapter` argument.
QJsonObject chapterArgSchema();
// "tp/glava-NN" named by the `chapter` argument; empty when it names none.
QString chapterArg(const QJsonObject &args);
// The version the tool read: the current one for a sub-agent, else
// `base_version` when given, else the current one.
int expectedVersion(const QJsonObject &args, const ToolContext &context, const QString &chapterId);

// The schema of one block source {document | baza, section, drug_vid}.
QJsonObject sourceArgSchema();
// The text of one block source; empty with *error set on failure. A library
// variant also leaves its copy in документи/тп/stari and a line in
// документи/тп/iztochnici.md; a copy or list left unwritten is said in
// `notes` (the base guard reads them). Substitution reports of the fast
// proposal go to the pending note of `noteKey`.
QString readSource(const OrderStore *store, const QString &orderId, const QJsonObject &source,
                   QString *label, QString *error, QList<QString> *names, int *proveri,
                   int *images, int *chuzhdo, QStringList *notes = nullptr,
                   const QString &noteKey = QString());
// Copied text cleaned and with its foreign lines marked (their number is
// added to *chuzhdo when given).
QString markCopiedText(const OrderStore *store, const QString &orderId, int *chuzhdo,
                       const QString &text);
// The report note on n lines marked foreign.
QString foreignLinesNote(int n);
// Adds names to the order's "документи/тп/glavi/chuzhdi-baza.txt".
void addForeignNames(const OrderStore *store, const QString &orderId, const QList<QString> &names);
// The object kinds of the order, from its name and parameters.
QList<QString> orderKindsFromParams(const OrderStore *store, const QString &orderId);

// True when the context names an order of its store.
bool orderBound(const ToolContext &context);
QString notBoundText();
// "Няма глава „%1“ — създава се с create_chapter."
QString noChapterText(const QJsonObject &args);
// "<order>/<chapter id>", the document a chapter tool writes.
QString chapterDocKey(const ToolContext &context, const QString &chapterId);
// The chapter's outline down to level 3, one indented line per heading.
QString outlineLines(const QString &text, int chapterNumber);
// The chapter number used for parsing: the id's number, at least 1.
int parseNumberOf(const QString &chapterId);

// The pending substitution note of one chat or sub-agent task: the source
// reader appends to it, the next successful guarded write of the same chat
// and task shows and empties it. Used on the GUI thread only.
QString &pendingSubstitutionNote(const QString &key);
// The key of the calling chat and, for a sub-agent, its task's scope.
QString noteKeyOf(const ToolContext &context);

} // namespace tp
