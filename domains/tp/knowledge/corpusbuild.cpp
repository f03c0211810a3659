/*
 * Turns the base files into a corpus held in memory and hands out the same object while its key
 * stays equal. loadCorpus lists the files, derives a key from them and, under one mutex, either
 * returns the cached corpus or has build replace it. build reads the index descriptions first,
 * then each file, and makeEntry describes every variant that is long enough. Callers share a
 * constant corpus, so an older one stays alive as long as someone still holds it.
 */
#include "domains/tp/knowledge/corpus.h"

#include "domains/tp/knowledge/wordroots.h"
#include "domains/tp/knowledge/varianttexts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

namespace tp::varianti {

namespace korpusbuildimpl {

constexpr int kMinChars = 600;
constexpr int kHeadingRootsOf = 40;

QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

// Read and replaced only with cacheMutex held.
CorpusPtr &cacheSlot()
{
    static CorpusPtr slot;
    return slot;
}

// Path, size and modification time of each file, then the roots. Masks enter only through the
// files they select, so two mask lists that pick the same files share one corpus.
QString corpusKey(const QList<BaseFile> &files, const QList<QString> &roots)
{
    QString key;
    for (const BaseFile &f : files) {
        const QFileInfo info(f.path);
        key += QStringLiteral("%1|%2|%3\n")
                   .arg(f.path)
                   .arg(info.size())
                   .arg(info.lastModified().toMSecsSinceEpoch());
    }
    return key + QStringList(roots).join(QLatin1Char('|'));
}

// File name → the descriptions of its rows in the roots' index files.
QHash<QString, QString> readIndexTexts(const QList<QString> &roots)
{
    static const QRegularExpression row(
        QStringLiteral("^\\|\\s*([0-9][\\w.-]*\\.md)\\s*\\|([^|]*)\\|(.*)$"),
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
    QHash<QString, QString> texts;
    for (const QString &root : roots) {
        for (const char *name : {"00-index.md", "00-index-2.md", "00-index-4.md"}) {
            const QString path = root + QLatin1Char('/') + QLatin1String(name);
            if (!QFileInfo(path).isFile())
                continue;
            auto it = row.globalMatch(readUtf8File(path));
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                // Keyed by bare file name, so rows of the same name from several index files or
                // roots are joined into one text instead of replacing each other.
                QString &entry = texts[m.captured(1).trimmed()];
                entry = entry + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + m.captured(3);
            }
        }
    }
    return texts;
}

int countOf(const QRegularExpression &re, const QString &text)
{
    int n = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

double qualityOf(const QMap<QString, QString> &m)
{
    const QString format = foldForMatch(m.value(QStringLiteral("формат")));
    // Tested before "pdf": a format that names both is rated 0.4, not 0.7.
    if (format.contains(QLatin1String("ocr")) || format.contains(QStringLiteral("сканиран")))
        return 0.4;
    if ((format + m.value(QStringLiteral("fail"))).contains(QLatin1String("pdf")))
        return 0.7;
    return 1.0;
}

bool ownOf(const CorpusEntry &e)
{
    const QString folded = foldForMatch(e.source + QLatin1Char(' ') + e.path);
    for (const QString &word : {QStringLiteral("стрелча"), QStringLiteral("google drive"),
                                QStringLiteral("собствена")}) {
        if (folded.contains(word))
            return true;
    }
    return e.path.contains(QLatin1String("baza-4"));
}

void describeHeadings(CorpusEntry *e)
{
    static const QRegularExpression heading(QStringLiteral("^#{2,6}\\s+(.+)$"),
                                            QRegularExpression::MultilineOption);
    QStringList headings;
    auto it = heading.globalMatch(e->text);
    while (it.hasNext())
        headings.append(it.next().captured(1));
    e->headingCount = int(headings.size());
    // With 55 headings headingCount is 55, but only the first 40 add roots.
    e->headingRoots = rootSet(QStringList(headings.mid(0, kHeadingRootsOf)).join(QLatin1Char(' '))
                              + QLatin1Char(' ') + e->title);
    e->titleRoots = rootSet(e->title + QLatin1Char(' ')
                            + QStringList(headings.mid(0, 2)).join(QLatin1Char(' ')));
}

void describeCounts(CorpusEntry *e)
{
    static const QRegularExpression tableLine(QStringLiteral("^\\|.*\\|\\s*$"),
                                              QRegularExpression::MultilineOption);
    // Counts a line with nothing but a number of one to three digits, and a run of four or more
    // single small Cyrillic letters set apart by white space: "т е к с т" counts once, "и в с"
    // does not.
    static const QRegularExpression garbage(
        QStringLiteral("^\\s*\\d{1,3}\\s*$|(?<![а-я])[а-я](?:\\s[а-я]){3,}(?![а-я])"),
        QRegularExpression::MultilineOption);
    e->chars = int(e->text.size());
    e->images = countOf(imagePattern(), e->text);
    e->tableLines = countOf(tableLine, e->text);
    e->garbage = countOf(garbage, e->text);
}

// The order of the steps matters: describeHeadings needs title and text, kindText and quality need
// meta, and ownOf needs source and path.
CorpusEntry makeEntry(const BaseFile &file, const Variant &v, const QSet<QString> &fileRoots)
{
    CorpusEntry e;
    e.root = file.root;
    e.relPath = file.relPath;
    e.path = file.path;
    e.fileName = QFileInfo(file.path).fileName();
    e.number = v.number;
    e.line = v.line;
    e.source = v.source;
    e.title = v.title;
    e.text = v.text;
    e.meta = meta(v.source);
    e.textRoots = rootSet(v.text);
    describeHeadings(&e);
    e.fileRoots = fileRoots;
    e.kindText = e.meta.value(QStringLiteral("вид")) + QLatin1Char(' ')
                 + e.meta.value(QStringLiteral("poruchka")) + QLatin1Char(' ')
                 + e.meta.value(QStringLiteral("обект")) + QLatin1Char(' ') + v.source;
    e.kinds = kindClassesOf(e.kindText);
    describeCounts(&e);
    e.quality = qualityOf(e.meta);
    e.own = ownOf(e);
    return e;
}

std::shared_ptr<Corpus> build(const QString &key, const QList<BaseFile> &files,
                              const QList<QString> &roots)
{
    auto corpus = std::make_shared<Corpus>();
    corpus->key = key;
    corpus->indexText = readIndexTexts(roots);
    QHash<QString, QSet<QString>> fileRootsByName;
    for (const BaseFile &file : files) {
        const QString name = QFileInfo(file.path).fileName();
        // The roots of a name are worked out once and shared by all files so called. Hyphens
        // become spaces so that the parts of a name like "05-vodoprovod.md" stand as separate
        // words.
        if (!fileRootsByName.contains(name)) {
            fileRootsByName.insert(name, rootSet(corpus->indexText.value(name))
                                             + rootSet(QString(name).replace(u'-', u' ')));
        }
        for (const Variant &v : parseVariants(file.path, readUtf8File(file.path))) {
            if (v.text.size() < kMinChars)
                continue;
            corpus->variants.append(makeEntry(file, v, fileRootsByName.value(name)));
            // textRoots is a set, so a root adds one per entry however often the text repeats it.
            for (const QString &root : corpus->variants.last().textRoots)
                ++corpus->docFreq[root];
        }
    }
    return corpus;
}

} // namespace korpusbuildimpl

CorpusPtr loadCorpus(const QList<QString> &roots, const QList<QString> &masks)
{
    using namespace korpusbuildimpl;
    const QList<BaseFile> files = baseFiles(roots, masks);
    const QString key = corpusKey(files, roots);
    // Held through build as well, so a second caller with the same key waits and then gets the
    // finished corpus instead of building it again.
    QMutexLocker lock(&cacheMutex());
    CorpusPtr &slot = cacheSlot();
    if (slot && slot->key == key)
        return slot;
    slot = build(key, files, roots);
    return slot;
}

// Fills the one cache slot for a later call without masks; a call whose masks select other files
// replaces it.
void prepare(const QList<QString> &roots)
{
    (void)loadCorpus(roots, {});
}

} // namespace tp::varianti
