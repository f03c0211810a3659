/*
 * Stores the fields of a proposal's cover in the order's korica.json and answers with the cover as
 * it then reads. A call reads the stored object, lays its own members over it, writes the whole
 * object back and only then announces the change. The introduction may be given as text or asked
 * for by one word, in which case it is built from the client's form. The answer comes from the
 * cover read back through the order, and the introduction in it is checked against the same form.
 */
#include "domains/tp/assembly/covertool.h"

#include "agent/tools/jsonschema.h"
#include "core/fileio.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/assembly/clientform.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace covertool_detail {

// These names only feed the schema. The merge goes by the members the call brings, so a name added
// here needs no other change unless its value may span several lines.
const char *const kKeys[] = {"obekt",       "zaglavie",    "podzaglavie", "uchastnik", "prilozhenie",
                             "vazlozhitel", "data",        "uvod",        "zakluchenie"};

constexpr qint64 kMaxCoverBytes = 4LL * 1024 * 1024;
constexpr int kMaxUvodShown = 3000;
constexpr int kMaxDetail = 80;

// Shared by all the ways a stored file can fail to be read: it does not open, it is too large or
// it holds no JSON object.
const QString kDamaged = QStringLiteral("Файлът korica.json е повреден — корицата не е записана.");

// The stored cover object: empty when the file is missing; false when a file
// is there but does not hold a JSON object (it is then left as it is, so
// that the fields it may still hold are not lost).
[[nodiscard]] bool readStored(const QString &path, QJsonObject *out)
{
    QFile f(path);
    if (!f.exists())
        return true;
    // The size is checked before reading, so an oversized file is not loaded. A file of exactly
    // 4194304 bytes still passes.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxCoverBytes)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    // An empty file fails here as well, since it parses to a null document; only a missing file
    // counts as an empty cover.
    if (!doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

QString participant(const QJsonObject &input, const QJsonObject &stored, const OrderStore *store,
                    const QString &orderId)
{
    // The call's own value wins over the stored one, and a blank value counts as absent, so "  "
    // in the call falls through to the next source. The order's parameters come last.
    for (const QString &v : {input.value(QStringLiteral("uchastnik")).toString().trimmed(),
                             stored.value(QStringLiteral("uchastnik")).toString().trimmed()}) {
        if (!v.isEmpty())
            return v;
    }
    return ParamsDocument::parse(store->document(orderId, QStringLiteral("params")))
        .value(QStringLiteral("Участник"))
        .trimmed();
}

// Merges the call's members into the stored object; false (with the
// message) when the introduction is asked from a form that is not there.
[[nodiscard]] bool merge(const QJsonObject &input, const tp::Obrazec &form, const OrderStore *store,
                         const QString &orderId, QJsonObject *stored, QString *error)
{
    // A QJsonObject is walked in key order, so "uchastnik" is already merged when "uvod" is
    // reached. If the call blanks the participant, both places looked at first are empty and the
    // name comes from the parameters. Members the call leaves out keep their stored values.
    for (auto it = input.begin(); it != input.end(); ++it) {
        const QString key = it.key();
        // A member that is not a string becomes empty text and so clears the stored field.
        const QString raw = it.value().isString() ? it.value().toString() : QString();
        const bool multiLine = key == QLatin1String("uvod") || key == QLatin1String("zakluchenie");
        // The introduction and the closing text keep their inner line breaks; the other fields are
        // squeezed to one line, so "А \n Б" is stored as "А Б".
        QString value = multiLine ? raw.trimmed() : raw.simplified();
        // The whole value must be this word, in any letter case. An introduction that merely
        // contains it is stored as text. The tool's description teaches the same word, so the two
        // must change together.
        if (key == QLatin1String("uvod") && value.compare(QStringLiteral("образец"), Qt::CaseInsensitive) == 0) {
            if (form.name.isEmpty()) {
                *error = QStringLiteral("Сред входящите няма образец „Техническо предложение“ — "
                                        "подайте текста на увода сами или го оставете празен.");
                return false;
            }
            value = tp::uvodOtObrazec(form.text, participant(input, *stored, store, orderId));
        }
        stored->insert(key, value);
    }
    return true;
}

// Checks the cover as read back, so it also reports on an introduction stored by an earlier call.
// Without a form it adds nothing to the answer.
QString formVerdict(const tp::Obrazec &form, const tp::Cover &cover)
{
    if (form.name.isEmpty())
        return {};
    if (cover.uvod.trimmed().isEmpty())
        return QStringLiteral("\nВНИМАНИЕ: Възложителят е дал образец („%1“), а уводът по него липсва — "
                              "set_cover с uvod: \"образец\" (или текстът му дословно); главите на ТП "
                              "са предложението в него.")
            .arg(form.name);
    const QStringList messages = tp::proveriUvod(form.text, cover.uvod);
    // Both values go into one arg call, so a "%2" inside the form's name is not taken for a place
    // to fill.
    if (!messages.isEmpty())
        return QStringLiteral("\nУводът по образеца „%1“:\n- %2")
            .arg(form.name, messages.join(QStringLiteral("\n- ")));
    return QStringLiteral("\nУводът по образеца „%1“ е пълен (декларациите — дословно).").arg(form.name);
}

ToolResult answer(const tp::Obrazec &form, const tp::Cover &cover)
{
    ToolResult r;
    // The last place has no line break before it; the break comes with the appendix, so a cover
    // without one leaves no blank line.
    r.text = QStringLiteral("Корицата е записана:\nОБЕКТ: %1\n%2\n%3\nУчастник: %4%5")
                 .arg(cover.obekt, cover.zaglavie, cover.podzaglavie,
                      cover.uchastnik.isEmpty() ? QStringLiteral("(не е попълнен)") : cover.uchastnik,
                      cover.prilozhenie.isEmpty() ? QString()
                                                  : QStringLiteral("\n") + cover.prilozhenie);
    r.text += formVerdict(form, cover);
    // Only what is shown is cut to 3000 characters; the check above has seen the whole
    // introduction.
    if (!cover.uvod.trimmed().isEmpty())
        r.text += QStringLiteral("\nУвод:\n") + cover.uvod.left(kMaxUvodShown);
    r.detail = cover.obekt.left(kMaxDetail);
    return r;
}

} // namespace covertool_detail

QString SetCoverTool::name() const
{
    return QStringLiteral("set_cover");
}

QString SetCoverTool::sections() const
{
    return QStringLiteral("03");
}

QString SetCoverTool::description() const
{
    return QStringLiteral(
        "Записва корицата на ТП: obekt (наименованието на обекта дословно от документацията), "
        "zaglavie (по подразбиране „ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ“), podzaglavie (както го назовава "
        "образецът на Възложителя), uchastnik (фирмата или ДЗЗД), vazlozhitel (възложителят), "
        "prilozhenie (напр. „Образец № 2“), data (по избор). Празните полета се взимат от "
        "параметрите на поръчката. Корицата — заглавието в тъмносиньо каре, после ОБЕКТ / "
        "ВЪЗЛОЖИТЕЛ / УЧАСТНИК — се попълва от тези полета. Ако Възложителят е дал образец "
        "„Техническо предложение“, документът следва него (03, раздел 1): uvod — текстът на "
        "образеца ДОСЛОВНО до мястото за предложението (обръщението, предметът, всички "
        "декларации), с попълнени участник и данни; uvod: \"образец\" — програмата го взема от "
        "образеца сама (без указанията към участника); zakluchenie — текстът след предложението "
        "(дата, подпис), ако образецът го има. Отговорът казва какво от образеца липсва.");
}

QJsonObject SetCoverTool::schema() const
{
    QJsonObject properties;
    for (const char *key : covertool_detail::kKeys)
        properties.insert(QLatin1String(key), JsonSchema::typed("string"));
    return JsonSchema::objectSchema(properties);
}

QString SetCoverTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    Q_UNUSED(input);
    // The id depends on the order alone, so all calls for one order name the same document
    // whatever fields they bring.
    return context.orderId + QStringLiteral("/tp/korica");
}

QString SetCoverTool::icon() const
{
    return QStringLiteral("article");
}

QString SetCoverTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Корица на ТП");
}

ToolResult SetCoverTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = covertool_detail;
    OrderStore *store = context.store;
    // This check must stay first, because the form lookup below requires a store that is not null.
    if (!store || !store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const QString dir = tp::tpDir(store, context.orderId);
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/korica.json");
    QJsonObject stored;
    // Stopping here leaves the damaged file as it is; going on would replace it with the call's
    // fields alone.
    if (!d::readStored(path, &stored))
        return ToolResult::error(d::kDamaged);
    const tp::Obrazec form = tp::obrazecNaTP(store, context.orderId);
    QString error;
    // A failed merge may already have changed some members, but only in the local object, which is
    // dropped here before the write.
    if (!d::merge(input, form, store, context.orderId, &stored, &error))
        return ToolResult::error(error);
    if (!writeFileViaTemp(path, QJsonDocument(stored).toJson(QJsonDocument::Indented), &error))
        return ToolResult::error(error);
    // Comes after the write, so that whoever reacts to the signal finds the new file.
    emit store->orderChanged(context.orderId);
    return d::answer(form, tp::orderCover(store, context.orderId));
}
