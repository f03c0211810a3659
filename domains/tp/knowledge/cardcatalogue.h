#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// The technology-card catalogue of the technical-solutions library: Markdown
// files "karta-*.md" in the folder "karti", each section a kind of work with
// the pictures that show it; and the lookup of those pictures for a kind of
// work, in the folders the program installs as the catalogue's roots.
namespace tp {

// One section of a catalogue file that has at least one picture.
struct KartaRazdel
{
    QString fail;     // the catalogue file's name, without folders
    QString zaglavie; // the section's title; never empty
    QList<QPair<QString, QString>> snimki; // (path relative to a root, caption)
};

// Installs the provider, replacing the one before; an empty function leaves none.
void setKatalogRoots(std::function<QStringList()> provider);
// The provider's folders, asked on the calling thread; empty without a provider.
QStringList katalogRoots();

// The sections of the catalogue file at `path`, in file order; empty when
// the file cannot be read.
[[nodiscard]] QList<KartaRazdel> chetiKarta(const QString &path);

// The catalogue file for an order's object kinds ("karta-vik.md"); empty
// when none fits.
[[nodiscard]] QString kartaZaVid(const QList<QString> &orderTexts);

// The section whose title shares the most word stems with the kind of work
// (a section of `preferredFile` wins a tie over a later one); null for none.
[[nodiscard]] const KartaRazdel *razdelZaVidRabota(const QList<KartaRazdel> &sections, const QString &kindOfWork,
                                                   const QString &preferredFile);

// At most `maxCount` pictures (path relative to a root, caption) of the
// catalogue section that fits the kind of work, each found under a root;
// `sectionLabel` (null allowed) receives "file › title" when a section fits.
// The catalogue files are read once per process.
[[nodiscard]] QList<QPair<QString, QString>> katalogSnimki(const QString &kindOfWork,
                                                           const QList<QString> &orderTexts, int maxCount,
                                                           QString *sectionLabel);

} // namespace tp
