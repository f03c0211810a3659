/*
 * Offers the model two tools over the base of ready variants: one selects material for
 * requirements or topics, the other lists the variants of a single earlier development. Both first
 * ask basesOrError for the folders, read their lists of words and masks through spisak, pass
 * idLabel along so that variants can be named by their index id, and cut the reply with zaModela.
 * The selection also uses the order's bill and, when it works from the stored requirements, writes
 * its full report into the order's folder. No results are kept between runs.
 */
#include "domains/tp/knowledge/corpustools.h"
#include "core/bgcount.h"

#include "core/fileio.h"
#include "domains/base/baseindex.h"
#include "domains/base/scope.h"
#include "domains/tp/knowledge/library.h"
#include "domains/tp/knowledge/proposalvariants.h"
#include "domains/kss/billload.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/proposalmodes.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace tp::varianti {

namespace korpustoolsimpl {

constexpr int kModelLimit = 30000;

QString obj(const char *key)
{
    return QString::fromUtf8(key);
}

QJsonObject stringArray(const QString &description)
{
    return {{obj("type"), obj("array")},
            {obj("items"), QJsonObject{{obj("type"), obj("string")}}},
            {obj("description"), description}};
}

// The base folders the thread's library scope allows, or the refusal.
QStringList basesOrError(const std::function<QString()> &techRoot, const base::BaseIndex *index,
                         QString *error)
{
    // The folders come back even when the index is still building, so callers go by the error text
    // and not by the list. It is written only on refusal and has to be empty beforehand.
    const base::Scope scope = base::threadScope();
    const QStringList folders =
        biblioteka::baziZaIzbor(techRoot ? techRoot() : QString(), biblioteka::root(), scope);
    if (folders.isEmpty()) {
        *error = scope.library && !scope.own
                     ? QStringLiteral("Източникът на ТП за тази поръчка е „папката“, а в закачените "
                                      "папки няма разложени разработки — пусни tp_library (обхожда "
                                      "папките) или попитай потребителя дали да се ползват шаблоните "
                                      "на програмата.")
                     : QStringLiteral("Базата с технически не е намерена (вградената липсва и не е "
                                      "избрана папка).");
    } else if (index && index->isBuilding()) {
        *error = QStringLiteral("Базата се индексира в момента — опитайте след малко.");
    }
    return folders;
}

// Only a whole JSON number is used; text, a missing value or 2.5 gives the fallback. The result is
// held to 1–10, so 25 becomes 10 and 0 becomes 1.
int clampedTop(const QJsonValue &value, int fallback)
{
    // The wide clamp comes before the cast to int, so a large 64-bit number cannot wrap round into
    // a plausible small one.
    const int n = value.isDouble() && value.toDouble() == double(value.toInteger())
                      ? int(std::clamp<qint64>(value.toInteger(), -1000000, 1000000))
                      : fallback;
    return std::clamp(n, 1, 10);
}

// The order's bill as text for the selection: group paths, then position names.
void readKss(const OrderStore *store, const QString &orderId, IzberiOptions *o)
{
    // A bill without positions leaves the options as they are, even when it has groups, so the
    // selection then gets no bill text.
    const Kss kss = loadKss(store, orderId, true);
    if (kss.positions.isEmpty())
        return;
    QStringList lines = kss.groups;
    for (const KssPosition &p : kss.positions)
        lines.append(p.name);
    o->kssText = lines.join(QLatin1Char('\n'));
    o->kssSource = kss.file;
}

// Writes izbor.md into the order's proposal folder; the reason on failure.
QString writeIzbor(const OrderStore *store, const QString &orderId, const QString &report)
{
    const QString dir = tp::tpDir(store, orderId);
    // An empty error means success to the caller, so a write that fails without a reason gets a
    // general one; left empty, it would pass for success.
    QString error;
    if (!QDir().mkpath(dir))
        error = QStringLiteral("папката „%1“ не може да се създаде").arg(dir);
    else if (!writeFileViaTemp(dir + QStringLiteral("/izbor.md"), report.toUtf8(), &error) && error.isEmpty())
        error = QStringLiteral("неизвестна грешка");
    if (!error.isEmpty())
        qCWarning(lcTp) << "selection report not written:" << dir << error;
    return error;
}

} // namespace korpustoolsimpl

// The returned function keeps the plain index pointer, so the index has to outlive it; both tools
// make a new one for each run. It answers with an empty text when there is no index or no id above
// zero.
VariantLabel idLabel(const base::BaseIndex *index)
{
    return [index](const QString &root, const QString &relPath, int number) -> QString {
        if (!index)
            return {};
        const QString full = root + QLatin1Char('/') + relPath;
        const QString library = biblioteka::root();
        qint64 id = 0;
        // The slash keeps a neighbour such as "/lib2" from passing as inside "/lib". Library files
        // are looked up under a prefix of their own: root "/lib/a" with "x.md" becomes
        // "@папка/a/x.md".
        if (full.startsWith(library + QLatin1Char('/'))) {
            id = index->variantId(QStringLiteral("@папка/") + full.mid(library.size() + 1), number);
            return id > 0 ? QStringLiteral("база: %1 (от папката)").arg(id) : QString();
        }
        const QString indexRoot = index->root();
        // QDir of an empty path is the working directory, so without this check the relative path
        // would be measured from there.
        if (indexRoot.isEmpty())
            return {};
        id = index->variantId(QDir(indexRoot).relativeFilePath(full), number);
        return id > 0 ? QStringLiteral("база: %1").arg(id) : QString();
    };
}

QString zaModela(const QString &text)
{
    using namespace korpustoolsimpl;
    if (text.size() <= kModelLimit)
        return text;
    return text.left(kModelLimit) + QStringLiteral("\n… (пълният текст е във файла)");
}

// Accepts an array or a single string. Values are trimmed, and blank or non-text items are
// dropped, so an empty list stands both for a missing field and for one without usable text.
QList<QString> spisak(const QJsonValue &value)
{
    QList<QString> list;
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray()) {
            if (!v.toString().trimmed().isEmpty())
                list.append(v.toString().trimmed());
        }
    } else if (value.isString() && !value.toString().trimmed().isEmpty()) {
        list.append(value.toString().trimmed());
    }
    return list;
}

} // namespace tp::varianti

// ---- select_variants ----

SelectVariantsTool::SelectVariantsTool(base::BaseIndex *index, std::function<QString()> techRoot)
    : m_index(index), m_techRoot(std::move(techRoot))
{
}

SelectVariantsTool::~SelectVariantsTool() = default;

QString SelectVariantsTool::name() const
{
    return QStringLiteral("select_variants");
}

QString SelectVariantsTool::sections() const
{
    return QStringLiteral("03");
}

// Text the model reads to decide how to call the tool. It names input fields of schema(), the
// "база: N" form built by idLabel and the file izbor.md, so a change to one of these has to be
// made here too.
QString SelectVariantsTool::description() const
{
    return QStringLiteral("Изборът на материала от ЦЯЛАТА база (умението, стъпка 2")
           + QStringLiteral(
               "): за всяко изискване и всяка подточка от iziskvania.md — 2–3 варианта с оценка "
               "0–100 и разбивка (покритие на думите на изискването, заглавие, подточки, вид обект, "
               "пълнота, чистота, съвпадение с КСС на поръчката). Записва izbor.md. Преди избора "
               "отвори началото на първите кандидати (get_variant) — оценката е помощ, решението е "
               "по съдържание: оценка ≥ 60 и вариантът покрива подточките → той е материалът на "
               "главата; под 60 → главата се сглобява от вариантите по подточки (по един за "
               "подточка). Не смесвай варианти от различни видове поръчки. Изборът (файл #№, "
               "оценка, защо) влиза в картата и се показва на потребителя. Вариантът се копира с "
               "create_chapter / insert_block с from: {baza: N} — N е „база: N“ в таблицата. С tema "
               "— изборът за вид работа или тема (напр. технологията на позиция: tema „Полагане на "
               "ПЕВП тръби“, failove [")
           + QStringLiteral("\"tehnologii-arhiv*\", \"0[5-8]-*\"") + QStringLiteral("]).");
}

QJsonObject SelectVariantsTool::schema() const
{
    using namespace tp::varianti;
    using namespace tp::varianti::korpustoolsimpl;
    const QJsonObject integer{{obj("type"), obj("integer")}};
    QJsonObject props;
    props.insert(obj("vid"), QJsonObject{{obj("type"), obj("string")},
                                         {obj("description"),
                                          QStringLiteral("Думи за вида обект: „сграда енергийна“, "
                                                         "„водопровод“, „улица“, „училище“…")}});
    props.insert(obj("tema"), stringArray(QStringLiteral(
                                  "Вместо изискванията — текст на тема или вид работа (едно или няколко)")));
    // baseFiles tries masks against the file name and the relative path, and "*" crosses "/", so
    // "tehnologii-arhiv*" takes whole archive subfolders.
    props.insert(obj("failove"), stringArray(QStringLiteral(
                                     "Само тези файлове на базата (маска, напр. „15-*“, „tehnologii-arhiv*“)")));
    // The defaults 3 and 2 quoted in these two descriptions are set in run() through clampedTop;
    // the schema itself gives no range.
    QJsonObject top = integer;
    top.insert(obj("description"), QStringLiteral("Вариантите за цялото изискване (3)"));
    QJsonObject topPod = integer;
    topPod.insert(obj("description"), QStringLiteral("Вариантите за всяка подточка (2)"));
    props.insert(obj("top"), top);
    props.insert(obj("top_pod"), topPod);
    return {{obj("type"), obj("object")},
            {obj("properties"), props},
            {obj("required"), QJsonArray{obj("vid")}},
            {obj("additionalProperties"), false}};
}

QString SelectVariantsTool::icon() const
{
    return QStringLiteral("rule");
}

QString SelectVariantsTool::title(const QJsonObject &input) const
{
    using namespace tp::varianti;
    using namespace tp::varianti::korpustoolsimpl;
    const QList<QString> topics = spisak(input.value(QStringLiteral("tema")));
    if (topics.isEmpty())
        return QStringLiteral("Избира материала от базата");
    return QStringLiteral("Избира варианти: %1").arg(topics.first().left(50));
}

// Runs in two modes. With topics, each one becomes a requirement of its own with nothing but its
// text; without them, the stored requirements of the order are parsed. Checks that can refuse the
// call come before the selection, and an empty report from izberi is turned into an error.
ToolResult SelectVariantsTool::run(const QJsonObject &input, const ToolContext &context)
{
    using namespace tp::varianti;
    using namespace tp::varianti::korpustoolsimpl;
    if (context.scope.isEmpty() && tp::lipsvaVariant(context.store, context.orderId))
        return ToolResult::error(tp::lipsvaVariantText());
    QString error;
    const QStringList folders = basesOrError(m_techRoot, m_index, &error);
    if (!error.isEmpty())
        return ToolResult::error(error);
    const QList<QString> topics = spisak(input.value(QStringLiteral("tema")));
    QList<Iziskvane> requirements;
    for (const QString &topic : topics)
        requirements.append(Iziskvane{topic, {}, {}});
    const QString reqId = QStringLiteral("tp/iziskvania");
    if (topics.isEmpty()) {
        if (!context.store || context.store->version(context.orderId, reqId) < 1)
            return ToolResult::error(QStringLiteral(
                "Няма изисквания (tp/iziskvania) — първо write_requirements, или подай tema."));
        requirements = parseIziskvania(context.store->document(context.orderId, reqId));
    }
    IzberiOptions options;
    // The schema requires this field, yet a blank one is accepted and simply adds no kind words.
    const QString vid = input.value(QStringLiteral("vid")).toString().trimmed();
    if (!vid.isEmpty())
        options.kindWords.append(vid);
    options.fileMasks = spisak(input.value(QStringLiteral("failove")));
    options.top = clampedTop(input.value(QStringLiteral("top")), 3);
    options.topPod = clampedTop(input.value(QStringLiteral("top_pod")), 2);
    readKss(context.store, context.orderId, &options);
    options.variantLabel = idLabel(m_index);
    const QString report = izberi(folders, requirements, options, &error);
    if (report.isEmpty())
        return ToolResult::error(error);
    ToolResult r;
    // Only the reply is cut; writeIzbor below gets the uncut report.
    r.text = zaModela(report);
    // A topic search leaves izbor.md alone, so it cannot overwrite the selection made for the
    // requirements.
    if (topics.isEmpty()) {
        // A failed write does not fail the tool: the selection is still returned, and the warning
        // is added after the cut, so it cannot be cut off.
        const QString failed = writeIzbor(context.store, context.orderId, report);
        if (!failed.isEmpty())
            r.text += QStringLiteral("\nВНИМАНИЕ: izbor.md не е записан: %1").arg(failed);
        r.detail = QStringLiteral("%1 изисквания → izbor.md").arg(requirements.size());
    } else {
        r.detail = bgnum::counted(requirements.size(), QStringLiteral("тема"), QStringLiteral("теми"));
    }
    return r;
}

// ---- own_development ----

OwnDevelopmentTool::OwnDevelopmentTool(base::BaseIndex *index, std::function<QString()> techRoot)
    : m_index(index), m_techRoot(std::move(techRoot))
{
}

OwnDevelopmentTool::~OwnDevelopmentTool() = default;

QString OwnDevelopmentTool::name() const
{
    return QStringLiteral("own_development");
}

QString OwnDevelopmentTool::sections() const
{
    return QStringLiteral("03");
}

// Read by the model. The advice on the next steps names decompose_base and select_variants, so it
// depends on those tool names staying as they are.
QString OwnDevelopmentTool::description() const
{
    return QStringLiteral("Всички варианти от една разработка в базата")
           + QStringLiteral(": думи от реда ИЗТОЧНИК — населено място, възложител, фирма, вид (напр. [")
           + QStringLiteral("\"стара загора\", \"енергийна\"")
           + QStringLiteral(
               "]); групирани по източник, по обем, с броя снимки и „база: N“. Цяла собствена "
               "разработка е гръбнак само ако е от същия възложител и същия вид обект и "
               "потребителят я потвърди; тогава оригиналът (.docx със снимките) се разлага с "
               "decompose_base, а главите ѝ влизат като кандидати до избора от select_variants.");
}

QJsonObject OwnDevelopmentTool::schema() const
{
    using namespace tp::varianti;
    using namespace tp::varianti::korpustoolsimpl;
    // minItems is added to the shared list schema because this search has no fallback: run()
    // refuses an empty list, while the selection tool treats an empty topic list as a request for
    // all requirements.
    QJsonObject dumi = stringArray(QStringLiteral("Думи, които ВСИЧКИ трябва да ги има в реда ИЗТОЧНИК"));
    dumi.insert(obj("minItems"), 1);
    QJsonObject props;
    props.insert(obj("dumi"), dumi);
    props.insert(obj("failove"), stringArray(QStringLiteral("Само тези файлове на базата (маска)")));
    return {{obj("type"), obj("object")},
            {obj("properties"), props},
            {obj("required"), QJsonArray{obj("dumi")}},
            {obj("additionalProperties"), false}};
}

QString OwnDevelopmentTool::icon() const
{
    return QStringLiteral("inventory_2");
}

QString OwnDevelopmentTool::title(const QJsonObject &input) const
{
    using namespace tp::varianti;
    using namespace tp::varianti::korpustoolsimpl;
    const QString words = QStringList(spisak(input.value(QStringLiteral("dumi")))).join(QStringLiteral(", "));
    return QStringLiteral("Търси разработка: %1").arg(words.left(60));
}

// Refuses first when the base is not available, then when no words are left, and hands the search
// to razrabotka. The order takes no part; only the thread's library scope, read in basesOrError,
// narrows the folders.
ToolResult OwnDevelopmentTool::run(const QJsonObject &input, const ToolContext &context)
{
    using namespace tp::varianti;
    using namespace tp::varianti::korpustoolsimpl;
    Q_UNUSED(context);
    QString error;
    const QStringList roots = basesOrError(m_techRoot, m_index, &error);
    if (!error.isEmpty())
        return ToolResult::error(error);
    // Checked here too because the schema counts items, not content: a list of one blank string
    // satisfies minItems but comes out of spisak empty.
    const QList<QString> words = spisak(input.value(QStringLiteral("dumi")));
    if (words.isEmpty())
        return ToolResult::error(QStringLiteral("Няма думи за търсене."));
    const QList<QString> masks = spisak(input.value(QStringLiteral("failove")));
    ToolResult r;
    r.text = zaModela(razrabotka(roots, words, masks, idLabel(m_index)));
    r.detail = QStringList(words).join(QStringLiteral(", "));
    return r;
}
