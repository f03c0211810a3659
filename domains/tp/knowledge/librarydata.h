#pragma once
#include "folders/registry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The user's proposal library built from the Word proposals in the attached
// folders: the topic catalogue, the files under the library root, the cutting
// of chapters into variants, the indexing run and its report.
namespace tp::biblioteka {

// One topic of the catalogue.
struct Tema
{
    QString id;
    QString zaglavie;
    QStringList dumiZaglavie; // looked for in a section's heading
    QStringList dumiTekst;    // counted in a section's text
};

// The catalogue, in priority order; built once, never changed.
const QList<Tema> &temi();
// The title of a topic id; the id itself when the catalogue lacks it.
QString zaglavieNaTema(const QString &id);
// The topic id of one section.
QString klasificirai(const QString &heading, const QString &text);

// One variant cut from a proposal.
struct Variant
{
    QString tema;
    QString title;
    QString text;
    int chars = 0;  // letters and digits
    int snimki = 0; // picture lines
    int abzaci = 0; // paragraph lines
};

// The state record of one Word file found in an attached folder.
struct Razrabotka
{
    QString folder; // folder key
    QString rel;
    qint64 size = 0;
    qint64 mtime = 0; // ms since the epoch
    int no = 0;
    bool ok = false;
    QString why;
    int varianti = 0;
    int chars = 0;
    int snimki = 0;
    QStringList temi;
};

// The library as seen for a set of attached folders.
struct Sastoyanie
{
    QList<Razrabotka> docs;
    bool promeneno = false;
    QString greshka;
};

// The whole state file.
struct Opis
{
    int nextNo = 1;
    QList<Razrabotka> docs;
};

// Files under the library root.
QJsonObject chetiJson(const QString &path);
Opis chetiOpis(const QString &root);
QJsonObject opisJson(const Opis &opis);
QString failNaRazrabotka(const QString &root, const QString &key, int no);
void iztriiRazrabotka(const QString &root, const QString &key, int no);
void zapishiVarianti(const QString &root, const folders::Folder &folder, const Opis &opis);
[[nodiscard]] bool zapishiFail(const QString &path, const QByteArray &bytes);
// The id of variant `index` of document `no`: 10000001 + 1000 × no + index.
int idNaVariant(int no, int index);
// A picture name reduced to [A-Za-z0-9._-]; empty when nothing usable is left.
QString chistoImeNaSnimka(const QString &name);

// Library thresholds, in letters and digits.
int minTekst();  // a document's least total (5000)
int minRazdel(); // a part's least size (300)
void setPragove(int minText, int minSection);
// Letters and digits of a text.
int bukviICifri(const QString &text);
// Cuts one chapter's lines into variants appended to `out`.
void razdeli(const QStringList &lines, const QString &title, int depth, QList<Variant> &out);

// One .docx file met in the walk.
struct NamerenFail
{
    folders::Folder folder;
    QString key;
    QString rel;
    QString path;
    qint64 size = 0;
    qint64 mtime = 0;
};

using Progress = std::function<void(int done, int total)>;
// Brings the library at `root` up to date with the given folders. One run at
// a time in the process: a second waits for the first.
Sastoyanie obnovi(const QString &root, const QList<folders::Folder> &folders, const Progress &progress);

// The stored state restricted to the given folders, nothing indexed.
Sastoyanie sastoyanie(const QString &root, const QList<folders::Folder> &folders);
// The report of the library for the given folders.
QString otchet(const Sastoyanie &state, const QList<folders::Folder> &folders);

} // namespace tp::biblioteka
