/*
 * Picks the catalogue pictures that suit a kind of work. katalogSnimki asks the installed provider
 * for the roots, takes the sections of the first root that has a "karti" folder, chooses one by
 * shared word stems and keeps the pictures that exist under some root. Until setKatalogRoots has
 * installed a provider, the lookup returns nothing. Two separate mutexes guard the provider and
 * the cache of sections, so both can be used from several threads.
 */
#include "domains/tp/knowledge/cardcatalogue.h"

#include "domains/tp/chapters/log.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tp {

namespace {

QMutex &rootsMutex()
{
    static QMutex mutex;
    return mutex;
}

// To be touched with rootsMutex() held; setKatalogRoots and katalogRoots both do so.
std::function<QStringList()> &rootsProvider()
{
    static std::function<QStringList()> provider;
    return provider;
}

// The sections of every catalogue folder read so far, by the folder's path;
// read on first use and kept for the process.
struct KatalogCache
{
    QMutex mutex;
    // An empty result is kept as well, and files changed after the first read are not seen again
    // in this process.
    QHash<QString, QList<KartaRazdel>> sections;
};

KatalogCache &katalogCache()
{
    static KatalogCache cache;
    return cache;
}

// Stems that do not count as a match between a title and a kind of work. katalogStems compares
// them with the first four letters of a lower-case word, so an entry must be exactly four
// lower-case letters to have an effect.
const QSet<QString> &stopStems()
{
    static const QSet<QString> stems{
        QStringLiteral("дост"), QStringLiteral("пола"), QStringLiteral("монт"), QStringLiteral("изпъ"),
        QStringLiteral("вклю"), QStringLiteral("нато"), QStringLiteral("тран"), QStringLiteral("всич"),
        QStringLiteral("свър"), QStringLiteral("разх"), QStringLiteral("мате"), QStringLiteral("рабо"),
        QStringLiteral("същ") + QLatin1Char('e'), // with a Latin "e", as such titles are sometimes typed
        QStringLiteral("съще"), QStringLiteral("напр"), QStringLiteral("ремо"), QStringLiteral("извъ"),
        QStringLiteral("нова"), QStringLiteral("нови"), QStringLiteral("ново"), QStringLiteral("съгл"),
        QStringLiteral("техн"), QStringLiteral("етап"), QStringLiteral("орга"), QStringLiteral("общи"),
        QStringLiteral("дебе"), QStringLiteral("разм"), QStringLiteral("необ"), QStringLiteral("прис"),
        QStringLiteral("прев"), QStringLiteral("депо"), QStringLiteral("пред"), QStringLiteral("друг"),
        QStringLiteral("като"), QStringLiteral("това"), QStringLiteral("осно"), QStringLiteral("кога"),
        QStringLiteral("имат"), QStringLiteral("иман"), QStringLiteral("един"), QStringLiteral("мярк"),
        QStringLiteral("ширн"),
    };
    return stems;
}

// The word stems of a text: the first four letters of each word of four
// letters or more, with a few word families brought to one stem.
QSet<QString> katalogStems(const QString &text)
{
    static const QRegularExpression words(QStringLiteral("\\p{L}+"), QRegularExpression::UseUnicodePropertiesOption);
    // Plain substring replacements, made in this order on the lower-case text before it is cut
    // into words. "изкърпване" and "дупки" both come to begin with "кръпк" and so share the stem
    // "кръп".
    static const QList<QPair<QString, QString>> families{
        {QStringLiteral("изкърп"), QStringLiteral("кръпк")},
        {QStringLiteral("дупк"), QStringLiteral("кръпк")},
        {QStringLiteral("знак"), QStringLiteral("знац")},
        {QStringLiteral("дъждоприемн"), QStringLiteral("дш дъждоприемн")},
        {QStringLiteral("асфалтобетон"), QStringLiteral("асфалт")},
    };
    QString lower = text.toLower();
    for (const auto &[from, to] : families)
        lower.replace(from, to);
    QSet<QString> stems;
    for (auto it = words.globalMatch(lower); it.hasNext();) {
        const QString word = it.next().captured(0);
        // Two letters would fall under the length limit, so this word is let in by name; the
        // family above adds it to texts with "дъждоприемн", which then match a title that has just
        // "ДШ".
        if (word == QLatin1String("дш"))
            stems.insert(word);
        else if (word.size() >= 4 && !stopStems().contains(word.left(4)))
            stems.insert(word.left(4));
    }
    return stems;
}

// Divides the files into two families, these two against the rest; katalogChooseSection compares
// the answers for two files to see whether they belong together.
bool katalogInfrastructure(const QString &file)
{
    return file == QLatin1String("karta-patishta.md") || file == QLatin1String("karta-vik.md");
}

// The first root with the folder wins, and catalogues in later roots are not read. Pictures, by
// contrast, are looked for under all the roots.
QString katalogFolder(const QStringList &roots)
{
    for (const QString &root : roots) {
        const QString folder = root + QStringLiteral("/karti");
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return QString();
}

QList<KartaRazdel> katalogSections(const QString &folder)
{
    KatalogCache &cache = katalogCache();
    // Held while the files are read, so that a second thread asking for the same folder waits for
    // the result and does not read it again.
    QMutexLocker lock(&cache.mutex);
    if (const auto it = cache.sections.constFind(folder); it != cache.sections.constEnd())
        return it.value();
    QList<KartaRazdel> sections;
    // Sorting by name fixes the order of the sections, and with it the winner among equal scores,
    // since razdelZaVidRabota keeps the earlier one.
    const QStringList files = QDir(folder).entryList({QStringLiteral("karta-*.md")},
                                                     QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive,
                                                     QDir::Name);
    for (const QString &name : files)
        sections.append(chetiKarta(folder + QLatin1Char('/') + name));
    cache.sections.insert(folder, sections);
    return sections;
}

// The section for the kind of work: first among the preferred file's
// sections, then among the other files of its family (all files when no
// file is preferred).
const KartaRazdel *katalogChooseSection(const QList<KartaRazdel> &sections, const QString &kindOfWork,
                                 const QString &preferred, QList<KartaRazdel> &primary,
                                 QList<KartaRazdel> &secondary)
{
    // The two lists belong to the caller because the returned pointer leads into one of them. Both
    // are filled before the search; a later append could move the elements and leave the pointer
    // dangling.
    for (const KartaRazdel &s : sections) {
        if (!preferred.isEmpty() && s.fail == preferred)
            primary.append(s);
        else if (preferred.isEmpty() || katalogInfrastructure(s.fail) == katalogInfrastructure(preferred))
            secondary.append(s);
    }
    // No preferred file is passed on, as the split into two lists already gives it precedence: a
    // weak match in the primary list beats a strong one in the secondary.
    const KartaRazdel *section = razdelZaVidRabota(primary, kindOfWork, QString());
    return section ? section : razdelZaVidRabota(secondary, kindOfWork, QString());
}

// The picture's file under the root, when it exists there and stays inside
// the root: catalogue text is outside input, so an absolute path or one
// that climbs out of the root (also through a link) is not followed.
bool existsUnderRoot(const QString &root, const QString &path)
{
    // Paths in the catalogue are meant relative to a root, so an absolute one is refused before
    // the disk is asked.
    if (QDir::isAbsolutePath(path))
        return false;
    const QFileInfo file(root + QLatin1Char('/') + path);
    if (!file.isFile())
        return false;
    QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
    // The closing slash keeps "/base2" from passing for "/base"; a root that is "/" itself already
    // ends with one.
    if (!canonicalRoot.endsWith(QLatin1Char('/')))
        canonicalRoot += QLatin1Char('/');
    if (file.canonicalFilePath().startsWith(canonicalRoot))
        return true;
    qCInfo(lcTp) << "catalogue picture outside its root passed over:" << path;
    return false;
}

} // namespace

void setKatalogRoots(std::function<QStringList()> provider)
{
    QMutexLocker lock(&rootsMutex());
    rootsProvider() = std::move(provider);
}

QStringList katalogRoots()
{
    // The provider is copied under the lock and called after its release. A provider that itself
    // calls setKatalogRoots would otherwise wait for a mutex its own thread holds.
    std::function<QStringList()> provider;
    {
        QMutexLocker lock(&rootsMutex());
        provider = rootsProvider();
    }
    return provider ? provider() : QStringList();
}

QString kartaZaVid(const QList<QString> &orderTexts)
{
    struct Rule
    {
        QStringList words;
        QString file;
    };
    // The rules are tried in this order and one word of a rule is enough, so an order naming both
    // "ВиК" and "пътища" gets karta-vik.md. The comparison is case-sensitive.
    static const QList<Rule> rules{
        {{QStringLiteral("ВиК")}, QStringLiteral("karta-vik.md")},
        {{QStringLiteral("пътища")}, QStringLiteral("karta-patishta.md")},
        {{QStringLiteral("училищ")}, QStringLiteral("karta-uchilishta.md")},
        {{QStringLiteral("покрив"), QStringLiteral("инженеринг")}, QStringLiteral("karta-pokrivi-inzhenering.md")},
        {{QStringLiteral("фасада"), QStringLiteral("сград")}, QStringLiteral("karta-sgradi-ee.md")},
    };
    const QString joined = QStringList(orderTexts).join(QLatin1Char(' '));
    for (const Rule &rule : rules) {
        for (const QString &word : rule.words) {
            if (joined.contains(word))
                return rule.file;
        }
    }
    return QString();
}

// The result points into `sections` and is valid as long as that list lives unchanged.
const KartaRazdel *razdelZaVidRabota(const QList<KartaRazdel> &sections, const QString &kindOfWork,
                                     const QString &preferredFile)
{
    const QSet<QString> kind = katalogStems(kindOfWork);
    const KartaRazdel *best = nullptr;
    int bestScore = 0;
    for (const KartaRazdel &section : sections) {
        const int shared = int(katalogStems(section.zaglavie).intersect(kind).size());
        if (shared == 0)
            continue;
        // The bonus of 5 is less than one stem's 10, so the preferred file decides between equals
        // but cannot outweigh a further shared stem: 1 stem with the bonus makes 15, 2 stems
        // without it make 20.
        int score = shared * 10;
        if (!preferredFile.isEmpty() && section.fail == preferredFile)
            score += 5;
        // Strictly greater, so of equal scores the earlier section stays.
        if (!best || score > bestScore) {
            best = &section;
            bestScore = score;
        }
    }
    return best;
}

QList<QPair<QString, QString>> katalogSnimki(const QString &kindOfWork, const QList<QString> &orderTexts,
                                             int maxCount, QString *sectionLabel)
{
    QList<QPair<QString, QString>> out;
    if (maxCount < 1)
        return out;
    const QStringList roots = katalogRoots();
    const QString folder = katalogFolder(roots);
    if (folder.isEmpty())
        return out;
    const QList<KartaRazdel> sections = katalogSections(folder);
    // `section` points into one of these two lists, so they have to live to the end of the
    // function.
    QList<KartaRazdel> primary;
    QList<KartaRazdel> secondary;
    const KartaRazdel *section = katalogChooseSection(sections, kindOfWork, kartaZaVid(orderTexts), primary, secondary);
    if (!section)
        return out;
    // Set before the pictures are checked: the caller can get a label together with an empty list.
    // When no section fits, the variable keeps its old value.
    if (sectionLabel)
        *sectionLabel = QStringLiteral("%1 › %2").arg(section->fail, section->zaglavie);
    for (const auto &picture : section->snimki) {
        // The path goes out as written in the catalogue, without the root under which it was
        // found.
        const bool found = std::any_of(roots.begin(), roots.end(),
                                       [&](const QString &root) { return existsUnderRoot(root, picture.first); });
        if (found)
            out.append(picture);
        // Tested after the append, which is correct because a maxCount below 1 has already
        // returned.
        if (out.size() >= maxCount)
            break;
    }
    return out;
}

} // namespace tp
