/*
 * Gives read-only access to the text files in one order's proposal folder. run describes the
 * folder once as a Root, checks the path argument against it, then hands over to searchMode,
 * readMode or listMode, in that order of preference. The modes do not check the path again, so a
 * new mode must also come after pathAllowed. Reading and searching share readLines, which keeps
 * the line number of a search hit valid for a later read with start. Listing and folder-wide
 * search both draw on textFiles.
 */
#include "domains/tp/writing/chapterframe.h"
#include "core/bgcount.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/writing/delegatetools.h"
#include "domains/tp/documents/ordertexts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace tp_readorderfile_detail {

// The schema and the description repeat this 400 as literal text, so the three must change
// together; readMode clamps to the constant.
constexpr int kMaxLines = 400;
constexpr int kMaxListed = 300;
// Bounds the hits that are printed, while ReadOrderFileTool::MaxMatches bounds those that are
// counted.
constexpr int kMaxEntries = 150;
constexpr int kMaxLineChars = 300;

const QStringList &textSuffixes()
{
    static const QStringList suffixes{QStringLiteral("md"), QStringLiteral("txt"), QStringLiteral("json"),
                                      QStringLiteral("csv")};
    return suffixes;
}

// The proposal folder, cleaned, and its canonical form (empty when the
// folder does not exist).
struct Root
{
    QString clean;
    // Links are resolved here but not in clean: file paths are built from clean, and holds
    // compares against this one.
    QString canonical;

    // True when the existing path resolves to the folder or below it.
    bool holds(const QString &path) const
    {
        // canonicalFilePath is empty for a path that does not exist, so holds is false for it. The
        // added slash keeps a sibling such as "tp-old" from passing as part of "tp".
        const QString real = QFileInfo(path).canonicalFilePath();
        return !canonical.isEmpty() && !real.isEmpty()
               && (real == canonical || real.startsWith(canonical + QLatin1Char('/')));
    }
};

// Looks at each part of the path, with backslashes taken as separators too. "." and ".." also
// begin with a point, so "../x" and "./izbor.md" count as hidden, while "a..b" does not.
bool hiddenSegment(const QString &path)
{
    const QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString &p) { return p.startsWith(QLatin1Char('.')); });
}

// True when the relative path may be read: a plain relative path, no hidden
// part, inside the folder once cleaned, and, when it exists, once resolved.
bool pathAllowed(const Root &root, const QString &path)
{
    if (!tp::isSafeRelativePath(path) || hiddenSegment(path))
        return false;
    const QString full = QDir::cleanPath(root.clean + QLatin1Char('/') + path);
    if (full != root.clean && !full.startsWith(root.clean + QLatin1Char('/')))
        return false;
    // A missing file passes here so that readMode can answer that there is no such file, rather
    // than that the path lies outside. An existing one must also resolve inside, which catches
    // links that lead out.
    return !QFileInfo::exists(full) || root.holds(full);
}

// Keeps the size limit apart from other failures: readMode words the two differently, and
// searchMode gathers the names of oversized files for its answer.
enum class Read { Ok, TooLarge, Failed };

// The file's lines as the tool numbers them.
Read readLines(const QString &path, QStringList &lines)
{
    QFile file(path);
    if (file.size() > ReadOrderFileTool::MaxFileBytes)
        return Read::TooLarge;
    if (!file.open(QIODevice::ReadOnly))
        return Read::Failed;
    // Splitting "a\nb\n" gives three lines, the last one empty, and an empty file gives one empty
    // line, so after Ok the list has at least one entry.
    lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return Read::Ok;
}

QString sizeCap()
{
    return QStringLiteral("%1 MB").arg(ReadOrderFileTool::MaxFileBytes / (1024 * 1024));
}

QString tooLargeText(const QString &path)
{
    return QStringLiteral("Файлът „%1“ не може да се прочете: по-голям е от %2.").arg(path, sizeCap());
}

// The text files below the folder, relative and sorted; links that lead out
// and hidden files are left out.
QStringList textFiles(const Root &root)
{
    QStringList out;
    if (root.canonical.isEmpty())
        return out;
    // Linked folders are not entered, since FollowSymlinks is not set, but links to files do turn
    // up, which is why holds is asked below.
    QDirIterator it(root.clean, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root.clean).relativeFilePath(path);
        // The hidden test gets the relative path, so a point in a folder above the root does not
        // hide everything.
        if (hiddenSegment(rel) || !textSuffixes().contains(QFileInfo(path).suffix().toLower()) || !root.holds(path))
            continue;
        out << rel;
    }
    // Directory order is not fixed; sorting makes the cut-offs in listMode and searchMode fall at
    // the same place each time.
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the fallback for a missing or non-numeric value. Clamping happens in 64 bits before the
// cast, so 5000000000 becomes 1000000, and start + count - 1 in readMode cannot overflow an int.
int intArg(const QJsonObject &input, const char *key, int fallback)
{
    const QJsonValue v = input.value(QLatin1String(key));
    return v.isDouble() ? int(std::clamp<qint64>(v.toInteger(), -1, 1000000)) : fallback;
}

ToolResult readMode(const Root &root, const QString &path, const QJsonObject &input)
{
    const QString file = root.clean + QLatin1Char('/') + path;
    if (!QFileInfo(file).isFile())
        return ToolResult::error(QStringLiteral("Няма файл „%1“ в документи/тп — списъкът е без path.").arg(path));
    QStringList lines;
    switch (readLines(file, lines)) {
    case Read::TooLarge:
        return ToolResult::error(tooLargeText(path));
    case Read::Failed:
        return ToolResult::error(QStringLiteral("Файлът „%1“ не може да се прочете.").arg(path));
    case Read::Ok:
        break;
    }
    const int start = std::max(1, intArg(input, "start", 1));
    const int count = std::clamp(intArg(input, "lines", kMaxLines), 1, kMaxLines);
    const int last = std::min(start + count - 1, int(lines.size()));
    QStringList out;
    for (int i = start; i <= last; ++i)
        out << QStringLiteral("%1\t%2").arg(QString::number(i), lines.at(i - 1));
    ToolResult result;
    const QString span = out.size() == 1
        ? QStringLiteral("ред %1").arg(start)
        : QStringLiteral("редове %1–%2").arg(QString::number(start), QString::number(start - 1 + out.size()));
    result.text = QStringLiteral("%1 (%2 от %3):\n").arg(path, span, QString::number(lines.size()))
                  + out.join(QLatin1Char('\n'));
    result.detail = bgnum::counted(out.size(), QStringLiteral("ред"), QStringLiteral("реда"));
    return result;
}

ToolResult listMode(const Root &root)
{
    const QStringList files = textFiles(root);
    ToolResult result;
    result.detail = bgnum::counted(files.size(), QStringLiteral("файл"), QStringLiteral("файла"));
    if (files.isEmpty()) {
        result.text = QStringLiteral("В документи/тп още няма файлове.");
        return result;
    }
    QStringList lines;
    // Sizes round up to whole KB: 1 byte shows as 1, 1025 bytes as 2, and only an empty file as 0.
    for (const QString &rel : files.mid(0, kMaxListed))
        lines << QStringLiteral("- %1 (%2 KB)").arg(rel, QString::number((QFileInfo(root.clean + QLatin1Char('/') + rel).size() + 1023) / 1024));
    result.text = QStringLiteral("Файловете в документи/тп:\n") + lines.join(QLatin1Char('\n'));
    if (files.size() > kMaxListed)
        result.text += QStringLiteral("\n… и още %1").arg(files.size() - kMaxListed);
    return result;
}

ToolResult searchMode(const Root &root, const QString &path, const QString &find)
{
    // Unicode properties make \w and \b work for Cyrillic letters, which would otherwise count as
    // non-word characters.
    const QRegularExpression re(find, QRegularExpression::CaseInsensitiveOption
                                          | QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid())
        return ToolResult::error(QStringLiteral("Невалиден израз за търсене: %1").arg(re.errorString()));
    const QStringList files = path.isEmpty() ? textFiles(root) : QStringList{path};
    QStringList entries;
    QStringList tooLarge;
    QString stoppedAt; // "file:line" where the expression engine gave up
    int matches = 0;
    for (const QString &rel : files) {
        QStringList lines;
        const Read state = readLines(root.clean + QLatin1Char('/') + rel, lines);
        // A named file that is too large is an error, because there is nothing else to search; in
        // a folder-wide search it is noted and the rest goes on.
        if (state == Read::TooLarge && !path.isEmpty())
            return ToolResult::error(tooLargeText(rel));
        if (state == Read::TooLarge)
            tooLarge << rel;
        if (state != Read::Ok)
            continue;
        // matches runs across all files. Once it reaches MaxMatches, this loop ends at once for
        // the remaining files, but they still pass through readLines, so oversized ones are still
        // noted.
        for (int i = 0; i < lines.size() && matches < ReadOrderFileTool::MaxMatches; ++i) {
            const QRegularExpressionMatch m = re.match(lines.at(i));
            // An invalid match of a valid expression: the engine hit its
            // match or depth limit, so the search cannot go on honestly.
            if (!m.isValid()) {
                stoppedAt = QStringLiteral("%1:%2").arg(rel, QString::number(i + 1));
                break;
            }
            if (!m.hasMatch())
                continue;
            // Counts matching lines, not single hits, and goes on after entries is full so that
            // the total can be reported at the end.
            ++matches;
            if (entries.size() < kMaxEntries)
                entries << QStringLiteral("%1:%2: %3").arg(rel, QString::number(i + 1), lines.at(i).left(kMaxLineChars));
        }
        if (!stoppedAt.isEmpty())
            break;
    }
    ToolResult result;
    result.detail = bgnum::counted(matches, QStringLiteral("съвпадение"), QStringLiteral("съвпадения"));
    const QString skipped = tooLarge.isEmpty()
        ? QString()
        : QStringLiteral("\nНе са претърсени (по-големи от %1): %2").arg(sizeCap(), tooLarge.join(QStringLiteral(", ")));
    if (!stoppedAt.isEmpty()) {
        const QString costly = QStringLiteral("Търсенето спря на %1: изразът „%2“ е твърде скъп за търсачката (стигна "
                                              "границата ѝ за опити) — опростете го (без вложени повторения като "
                                              "„(a+)+“).")
                                   .arg(stoppedAt, find);
        // Hits gathered before the stop are still returned as a normal result; without them the
        // stop itself is the error.
        if (entries.isEmpty())
            return ToolResult::error(costly + skipped);
        result.text = entries.join(QLatin1Char('\n')) + QLatin1Char('\n') + costly + skipped;
        return result;
    }
    if (matches == 0) {
        result.text = QStringLiteral("Няма съвпадения за „%1“.").arg(find) + skipped;
        return result;
    }
    result.text = entries.join(QLatin1Char('\n'));
    // Tested first: at the cap the count is only a lower bound, so no total is given. Below it
    // matches is the full count, shown when kMaxEntries cut the printed lines.
    if (matches >= ReadOrderFileTool::MaxMatches)
        result.text += QStringLiteral("\n… над %1 съвпадения — търсенето спря; стеснете израза.")
                           .arg(ReadOrderFileTool::MaxMatches);
    else if (matches > entries.size())
        result.text += QStringLiteral("\n… общо ") + bgnum::counted(matches, QStringLiteral("съвпадение"), QStringLiteral("съвпадения"));
    result.text += skipped;
    return result;
}

} // namespace tp_readorderfile_detail

QString ReadOrderFileTool::name() const
{
    return QStringLiteral("read_order_file");
}

QString ReadOrderFileTool::sections() const
{
    return QStringLiteral("03");
}

QString ReadOrderFileTool::description() const
{
    return QStringLiteral(
        "Файловете на ТП в папката на поръчката (документи/тп) — само за четене: без path — списъкът им (път, "
        "размер); с path — редовете с номерата им (start — от кой ред, lines — колко, до 400); с find — търсене "
        "(без значение от главни/малки; регулярен израз) в този файл или във всички текстови файлове, ако path е "
        "празен. Тук са izbor.md (изборът от базата), iztochnici.md (кой вариант е копиран къде), stari/ "
        "(непипнатото копие на стария текст — за сверката на числата), proverka/otchet-docx.md (проверката на "
        "целия документ), proverka/iziskvania.md, grafik/ (опис, легенда, proverka-grafik.txt, таблиците .json), "
        "korica.json, otchet-proverka.md, otchet-palnota.md. Главите се редактират с edit_chapter / insert_block, "
        "не тук.");
}

QJsonObject ReadOrderFileTool::schema() const
{
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("path"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                      {QStringLiteral("description"),
                                       QStringLiteral("Пътят спрямо документи/тп, напр. izbor.md или stari/baza-412.md")}}},
                         {QStringLiteral("start"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 1}}},
                         {QStringLiteral("lines"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                      {QStringLiteral("minimum"), 1},
                                      {QStringLiteral("maximum"), 400}}},
                         {QStringLiteral("find"),
                          QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                      {QStringLiteral("description"),
                                       QStringLiteral("Търсене (регулярен израз, без значение от главни/малки)")}}}}},
            {QStringLiteral("additionalProperties"), false}};
}

QString ReadOrderFileTool::icon() const
{
    return QStringLiteral("folder_open");
}

// Follows the same precedence as run: find before path, and the plain list when both are empty.
QString ReadOrderFileTool::title(const QJsonObject &input) const
{
    const QString path = input.value(QStringLiteral("path")).toString().trimmed();
    const QString find = input.value(QStringLiteral("find")).toString();
    if (!find.isEmpty())
        return QStringLiteral("Търси „%1“%2")
            .arg(find.left(40), path.isEmpty() ? QString() : QStringLiteral(" в %1").arg(path));
    if (!path.isEmpty())
        return QStringLiteral("Чете %1").arg(path);
    return QStringLiteral("Файловете на ТП");
}

ToolResult ReadOrderFileTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = tp_readorderfile_detail;
    if (!tp::orderBound(context))
        return ToolResult::error(tp::notBoundText());
    d::Root root;
    root.clean = QDir::cleanPath(tp::tpDir(context.store, context.orderId));
    // Empty while the folder does not exist; textFiles then returns nothing and listMode answers
    // that there are no files yet.
    root.canonical = QFileInfo(root.clean).canonicalFilePath();
    const QString path = input.value(QStringLiteral("path")).toString().trimmed();
    const QString find = input.value(QStringLiteral("find")).toString();
    if (!path.isEmpty() && !d::pathAllowed(root, path))
        return ToolResult::error(QStringLiteral("Пътят „%1“ не е в документи/тп на поръчката.").arg(path));
    // find wins over path, which then only narrows the search; start and lines are ignored.
    if (!find.isEmpty())
        return d::searchMode(root, path, find);
    if (!path.isEmpty())
        return d::readMode(root, path, input);
    return d::listMode(root);
}
