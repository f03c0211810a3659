/*
 * Checks the chapters of an order against its inputs, requirements, parameters and the text
 * library, and appends what it finds to the caller's CheckReport. addOrderRules is the entry: it
 * runs the rules in a fixed order, so findings are grouped by rule before chapter. The rules share
 * no state beyond that report and do not read what earlier rules put there. Rules about missing
 * order-wide content wait until a chapter exists. The first field of a CheckIssue marks an error.
 * Library searches go through a process-wide cache guarded by a mutex.
 */
#include "domains/tp/checks/ordercheck.h"
#include "core/bgcount.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/checks/cardchecks.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/assembly/clientform.h"
#include "domains/tp/chapters/hygiene.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/chapters/methodparts.h"
#include "domains/tp/checks/spelling.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/documents/importrecord.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace tp {

namespace ocrules {

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;

// One row of the search table: the part number, the topic words added to the query, and the file
// pattern handed to basePartSearch. The strings hold UTF-8, so they must pass through
// QString::fromUtf8.
struct PartSearch
{
    int part;
    const char *words;
    const char *files;
};

// The card parts that have a library search; the others have none.
const PartSearch *partSearch(int part)
{
    // Static storage keeps the returned pointers valid. Part 3, for example, has no row, so the
    // caller gets nullptr and must test for it.
    static const PartSearch table[] = {
        {2, "материали изисквания доставка", "20-materiali|tehnolog|0[5-8]-|21-|2[8-9]-|3[0-3]-"},
        {5, "прекъсвания атмосферни условия температура", "22-avarii|tehnolog|0[5-8]-|21-|3[0-3]-"},
        {6, "допустими отклонения допуски", "14-kachestvo|tehnolog|0[5-8]-|21-|3[0-3]-"},
        {7, "контрол приемане изпитвания", "14-kachestvo|35-planove|tehnolog|0[5-8]-|21-|3[0-3]-"},
        {8, "безопасност здраве ЗБУТ", "17-zbut|tehnolog|0[5-8]-|21-|3[0-3]-"},
    };
    for (const PartSearch &p : table) {
        if (p.part == part)
            return &p;
    }
    return nullptr;
}

// Gives an empty string both for an empty file and for one that cannot be opened, so callers treat
// a missing file as having no text.
QString readUtf8(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString partTitle(int part)
{
    for (const CardPart &p : cardParts()) {
        if (p.number == part)
            return p.title;
    }
    return QString::number(part);
}

// Reports substantial card parts that neither come from the library nor carry the mark for having
// no source. The search result picks the message: hits are listed for adaptation, no hits means
// asking for the mark.
void cardPartRule(const CheckInput &input, CheckReport &report)
{
    // Without variant text in the library, the unsourced parts would all be reported as having no
    // variant.
    if (!haveBaseVariantText())
        return;
    for (const ChapterEntry &chapter : input.chapters) {
        const int n = std::max(1, TpChapterDocument::chapterNumber(chapter.id));
        for (const CardPartSource &s : cardPartSources(parseChapter(chapter.text, n))) {
            if (!s.substantial || s.fromBase || s.noSource)
                continue;
            const QList<QString> found = cardPartBaseSearch(s.card, s.part, 2);
            const QString card = s.card.left(80);
            // One arg call with several strings fills the placeholders in a single pass, so a
            // percent sign with a digit inside a card title stays as it is.
            const QString message = found.isEmpty()
                ? QStringLiteral("„%1“ › „%2“ — писана без източник, а в базата няма вариант: отбележете "
                                 "„<!-- без източник: <вид работа> -->“ в началото на частта (за преглед).")
                      .arg(card, partTitle(s.part))
                : QStringLiteral("„%1“ › „%2“ — писана без източник, а в базата има: %3 — вземете раздела "
                                 "(fill_position {\"%4\": {\"baza\": N, \"section\": …}}) и го пригодете с "
                                 "edit_chapter.")
                      .arg(card, partTitle(s.part), QStringList(found).join(QStringLiteral("; ")),
                           QString::number(s.part));
            report.issues.append(CheckIssue{true, chapter.id, s.line, QStringLiteral("card-part-source"), message});
        }
    }
}

void analysesRule(const OrderStore *store, const QString &orderId, const CheckInput &input,
                  const AnalysisAccess &access, CheckReport &report)
{
    // The loader is a callable that may be left empty, and then the analyses are not checked.
    if (!access.load)
        return;
    const an::Sourced analyses = access.load(store, orderId);
    if (!analyses.book.analyses.isEmpty())
        report.issues.append(analysisTechIssuesWith(input, analyses, access));
}

void outputRules(const OrderStore *store, const QString &orderId, const QStringList &roots,
                 const CheckInput &input, CheckReport &report)
{
    // The inputs are joined once because each chapter is checked against the same corpus. The
    // newline keeps the last word of one input apart from the first word of the next.
    QString corpus;
    for (const QJsonValue &v : store->inputs(orderId))
        corpus += store->inputText(orderId, v.toObject().value(QStringLiteral("id")).toString())
                  + QLatin1Char('\n');
    for (const ChapterEntry &chapter : input.chapters) {
        for (const OutputIssue &o : proveriIzhod(chapter.text, corpus))
            report.issues.append(CheckIssue{o.error, chapter.id, o.line, o.code, o.message});
        const QList<QPair<QString, QString>> pairs = podozritelniDumi(chapter.text, roots, 80);
        if (pairs.isEmpty())
            continue;
        QStringList listed;
        for (const auto &p : pairs)
            listed.append(QStringLiteral("%1 → %2?").arg(p.first, p.second));
        report.issues.append(CheckIssue{false, chapter.id, 1, QStringLiteral("spelling"),
            QStringLiteral("Вероятни правописни грешки (рядка дума до честа в базата — прегледайте в "
                           "контекста; склоненията не са грешка): %1")
                .arg(listed.join(QStringLiteral(", ")))});
    }
}

void formRule(const OrderStore *store, const QString &orderId, CheckReport &report)
{
    const Obrazec form = obrazecNaTP(store, orderId);
    if (form.name.isEmpty())
        return;
    // An imported order keeps its introduction in a file, any other in the cover record. A file
    // that cannot be read counts as a missing introduction.
    const QString intro = isImported(store, orderId)
        ? readUtf8(tp::tpDir(store, orderId) + QStringLiteral("/vnos/uvod.md"))
        : orderCover(store, orderId).uvod;
    if (intro.trimmed().isEmpty()) {
        report.issues.append(CheckIssue{true, QString(), 0, QStringLiteral("obrazec"),
            QStringLiteral("Възложителят е дал образец („%1“), а ТП не го следва: липсват уводът и "
                           "декларациите му (приемане на условията без възражения, изпълнение на целия "
                           "обхват без отклонение…) — set_cover с uvod: \"образец\".")
                .arg(form.name)});
    }
    for (const QString &text : proveriUvod(form.text, intro))
        report.issues.append(CheckIssue{true, QString(), 0, QStringLiteral("obrazec"),
                                        text + QStringLiteral(" — set_cover (uvod).")});
}

QString requirementsText(const CheckInput &input)
{
    QString text;
    for (const Requirement &r : input.requirements.items) {
        text += r.title + QLatin1Char('\n');
        for (const Requirement &s : r.subpoints)
            text += s.title + QLatin1Char('\n');
    }
    return text;
}

// Each test pairs a topic in the requirement titles with the table that answers it: the warning
// appears only when the topic is named and no chapter holds the table.
void matrixRules(const CheckInput &input, const QString &chaptersText, CheckReport &report)
{
    static const QRegularExpression responsibility(
        QStringLiteral("О\\s*[—–-]\\s*отговаря|отговаря\\s*/\\s*контролира|\\|\\s*О\\s*\\|\\s*К\\s*\\|"),
        kCaseless | kUnicode);
    // The multiline option lets the caret match at each row of the joined chapters; without it
    // that alternative could match only at the very start of the text.
    static const QRegularExpression communication(
        QStringLiteral("^\\|\\s*Повод\\s*\\||\\|\\s*Инициатор\\s*\\|"),
        kCaseless | kUnicode | QRegularExpression::MultilineOption);
    static const QRegularExpression experts(
        QStringLiteral("ключовите\\s+експерти|между\\s+експертите|"
                       "разпредел\\p{L}*\\s+(?:на\\s+)?(?:отделните\\s+)?дейности"),
        kCaseless | kUnicode);
    static const QRegularExpression communicationNamed(QStringLiteral("комуникаци"), kCaseless);
    const QString requirements = requirementsText(input);
    if (experts.match(requirements).hasMatch() && !responsibility.match(chaptersText).hasMatch()) {
        report.issues.append(CheckIssue{false, QString(), 0, QStringLiteral("matrix-oku"),
            QStringLiteral("Изискването назовава разпределението на дейностите между ключовите експерти, а ТП "
                           "няма матрица „отговаря / контролира / участва“ — insert_block с tablica_tp: "
                           "\"oku\" (стъпките × експертите по договора), после текстът я обяснява.")});
    }
    if (communicationNamed.match(requirements).hasMatch() && !communication.match(chaptersText).hasMatch()) {
        report.issues.append(CheckIssue{false, QString(), 0, QStringLiteral("matrix-komunikacia"),
            QStringLiteral("Изискването назовава комуникацията, а ТП няма матрица „повод – инициатор – "
                           "получател – средство – срок – документ“ с членовете на договора — insert_block "
                           "с tablica_tp: \"komunikacia\".")});
    }
}

// Applies only when the assignment kind normalises to vazlagatelno. Such an order needs a section
// on the assignment cycle and a reaction time, which may stand in different chapters.
void frameworkRule(const OrderStore *store, const QString &orderId, const CheckInput &input,
                   CheckReport &report)
{
    static const QRegularExpression section(
        QStringLiteral("^#{1,3}\\s+.*(?:възлагателн|заявк|рамков|отделн\\p{L}*\\s+(?:обект|възлагане))"),
        kCaseless | kUnicode | QRegularExpression::MultilineOption);
    // The words for a reaction time or a plain limit in hours will do: до 24 часа matches by the
    // last alternative.
    static const QRegularExpression reaction(
        QStringLiteral("(?:време|срок)\\p{L}*\\s+за\\s+реакция|в\\s+рамките\\s+на\\s+\\d+\\s+часа|"
                       "до\\s+\\d+\\s+(?:астрономически\\s+)?часа"),
        kCaseless | kUnicode);
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    if (normVidPoruchka(params.value(QStringLiteral("Вид на възлагането"))) != QLatin1String("vazlagatelno"))
        return;
    bool haveSection = false;
    bool haveReaction = false;
    for (const ChapterEntry &chapter : input.chapters) {
        haveSection = haveSection || section.match(chapter.text).hasMatch();
        haveReaction = haveReaction || reaction.match(chapter.text).hasMatch();
    }
    if (haveSection && haveReaction)
        return;
    // One error names one gap. With both missing it names the section, and the reaction time comes
    // up once the section exists.
    const QString missing = haveSection ? QStringLiteral("време за реакция")
                                        : QStringLiteral("раздел за цикъла на възлагателното писмо");
    report.issues.append(CheckIssue{true, QString(), 0, QStringLiteral("framework-model"),
        QStringLiteral("Възлагането е с възлагателни писма, а ТП няма %1 (01, раздел 6.5): организацията по "
                       "отделно възлагане — получаване на писмото → оглед → КСС/количества → мобилизация → "
                       "изпълнение → приемане, с времето за реакция в часове, едновременните писма и "
                       "аварийната реакция (insert_block с tablica_tp: \"cikal\" — таблицата със сроковете "
                       "от договора и разделите за сценариите); материалът — тема 34 "
                       "(34-tekushti-remonti-ramkovo-vazlagatelni-2.md, вариантите за пътища/улици).")
            .arg(missing)});
}

// The same picture can be linked through different folders, so only the last path segment is
// compared: a/b/foto.png becomes foto.png.
QString fileNameOf(const QString &link)
{
    return link.section(QLatin1Char('/'), -1);
}

QStringList missingMaterialImages(const OrderStore *store, const QString &orderId, const CheckInput &input)
{
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)\\)"));
    static const QRegularExpression pictureName(
        QStringLiteral("[^/\\s)]+\\.(?:jpe?g|png|gif|bmp|emf|wmf)"), kCaseless);
    // A picture counts as present in two ways: used holds the names from image links, while joined
    // also finds a name inside a comment, which is how a picture is marked as not applicable.
    QSet<QString> used;
    QString joined;
    for (const ChapterEntry &chapter : input.chapters) {
        joined += chapter.text;
        auto it = image.globalMatch(chapter.text);
        while (it.hasNext())
            used.insert(fileNameOf(it.next().captured(1)));
    }
    QStringList listed;
    if (isImported(store, orderId))
        return listed;
    const QDir stari(tp::tpDir(store, orderId) + QStringLiteral("/stari"));
    for (const QString &file : stari.entryList({QStringLiteral("baza-*.md")}, QDir::Files, QDir::Name)) {
        auto it = image.globalMatch(readUtf8(stari.filePath(file)));
        while (it.hasNext()) {
            const QString name = fileNameOf(it.next().captured(1));
            // Links without a picture extension are ignored, and the last test keeps a picture
            // linked from several material files from being listed twice.
            if (!pictureName.match(name).hasMatch() || used.contains(name) || joined.contains(name)
                || listed.contains(name))
                continue;
            listed.append(name);
        }
    }
    return listed;
}

void materialImagesRule(const OrderStore *store, const QString &orderId, const CheckInput &input,
                        CheckReport &report)
{
    const QStringList listed = missingMaterialImages(store, orderId, input);
    if (listed.isEmpty())
        return;
    // The count covers the full list but at most twelve names are shown: with 15 missing, the text
    // says 15, names 12 and ends in an ellipsis.
    report.issues.append(CheckIssue{false, QString(), 0, QStringLiteral("material-images"),
        QStringLiteral("%1 от копирания материал (stari/) ги няма в главите: %2%3 — върнете ги под "
                       "стъпката, която показват, или отбележете „<!-- неприложимо: снимка <име> — причина "
                       "-->“ (лого, печат, чужд обект).")
            .arg(bgnum::counted(listed.size(), QStringLiteral("снимка"), QStringLiteral("снимки")), listed.mid(0, 12).join(QStringLiteral(", ")),
                 listed.size() > 12 ? QStringLiteral(" …") : QString())});
}

} // namespace ocrules

// Maps free text to one of four codes. Empty text stays empty, and text that fits no code comes
// back trimmed and in lower case, so callers must compare with a known code.
QString normVidPoruchka(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return QString();
    for (const char *code : {"nov", "remont", "vazlagatelno", "dostavka"}) {
        if (t == QLatin1String(code))
            return t;
    }
    // The order of the tests decides mixed wording. Текущ ремонт gives vazlagatelno because текущ
    // is tested before ремонт, and ремонт и обновяване gives remont although обновяване contains
    // нов, which is tested last.
    if (t.contains(QStringLiteral("възлагат")) || t.contains(QStringLiteral("текущ")))
        return QStringLiteral("vazlagatelno");
    if (t.contains(QStringLiteral("доставк")))
        return QStringLiteral("dostavka");
    if (t.contains(QStringLiteral("ремонт")) || t.contains(QStringLiteral("реконструкц"))
        || t.contains(QStringLiteral("рехабилитац")))
        return QStringLiteral("remont");
    if (t.contains(QStringLiteral("нов")))
        return QStringLiteral("nov");
    return t;
}

QList<QString> cardPartBaseSearch(const QString &title, int part, int limit)
{
    static const QRegularExpression markers(QStringLiteral("\\s*⟦[^⟧]*⟧"));
    static const QRegularExpression reference(QStringLiteral("\\s*\\(поз\\.[^)]*\\)\\s*$"));
    static const QRegularExpression quantity(QStringLiteral("\\s+[–—-]\\s+[\\d\\s]+[,.]?\\d*\\s*\\S*\\s*$"));
    static QMutex mutex;
    static QHash<QString, QList<QString>> cache;
    // The last two patterns are anchored to the end, so the order matters. Изкоп – 120 м3 (поз. 4)
    // first loses the reference, which brings the quantity to the end, then the quantity, leaving
    // Изкоп.
    const QString clean = QString(title).remove(markers).remove(reference).remove(quantity);
    const ocrules::PartSearch *search = ocrules::partSearch(part);
    if (!search)
        return {};
    // The library's stamp is part of the key, so that a rebuilt or replaced
    // library is searched afresh instead of answering from the old one.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(clean, QString::number(part), QString::number(limit), baseStamp());
    {
        // The lock covers the lookup but not the search below, so a slow search does not block
        // other callers. Two threads may miss on the same key and both search; the later insert
        // replaces the earlier entry. A cached empty list counts as a hit.
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(key);
        if (it != cache.cend())
            return *it;
    }
    const QList<QString> found = basePartSearch(clean + QLatin1Char(' ') + QString::fromUtf8(search->words),
                                                QString::fromUtf8(search->files), limit);
    QMutexLocker lock(&mutex);
    cache.insert(key, found);
    return found;
}

void addOrderRules(const OrderStore *store, const QString &orderId, const QStringList &roots,
                   const CheckInput &input, const AnalysisAccess &access, CheckReport &report)
{
    using namespace ocrules;
    cardPartRule(input, report);
    analysesRule(store, orderId, input, access, report);
    outputRules(store, orderId, roots, input, report);
    // Before any chapter is written, these rules would report the introduction or the assignment
    // section as missing.
    if (!input.chapters.isEmpty()) {
        formRule(store, orderId, report);
        QString chaptersText;
        // The newline starts each chapter on a fresh line, which the caret in the communication
        // pattern of matrixRules relies on.
        for (const ChapterEntry &chapter : input.chapters)
            chaptersText += chapter.text + QLatin1Char('\n');
        matrixRules(input, chaptersText, report);
        frameworkRule(store, orderId, input, report);
    }
    materialImagesRule(store, orderId, input, report);
}

} // namespace tp
