/*
 * Draws an organisation or communication scheme as a PNG and inserts it as a captioned figure in a
 * chapter. The description of the scheme comes from the call or is built from the order's own
 * data, then its box labels are checked against the order before anything is drawn. run holds the
 * order of steps: description, caption, label check, drawing, picture file, chapter text, checked
 * write. The picture is saved before the text is built because the Markdown needs its final path.
 * Helpers report failure through a shared error string or an empty result, and run stops at the
 * first one.
 */
#include "core/fileio.h"
#include "domains/tp/writing/blocksources.h"
#include "domains/tp/writing/chapterframe.h"
#include "domains/tp/writing/chapterwrite.h"
#include "domains/tp/checks/foreigncontent.h"
#include "domains/tp/writing/delegatetools.h"
#include "domains/tp/checks/scope.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/organisation/orgscheme.h"
#include "domains/tp/chapters/sectionops.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

namespace tp_orgschemetool_detail {

// Limits of a scheme the model describes, below what the drawing accepts.
constexpr qsizetype kMaxBoxes = 150;
// These constants are used both by withinLimits and by the refusal text, so changing one here
// keeps the check and the message in step.
constexpr qsizetype kMaxEdges = 400;
// Counted in QString units, so a Cyrillic letter counts as one here but takes two bytes towards
// kMaxSpecBytes.
constexpr qsizetype kMaxLabel = 200;
// Can be reached before the other limits: 150 labels of 200 Cyrillic letters are already 60000 of
// the 65536 bytes, before ids, styles and edges.
constexpr qsizetype kMaxSpecBytes = 64 * 1024;

QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Any other value of vid, including a missing one, is handled as the organisation scheme.
bool isDvoika(const QJsonObject &input)
{
    return str(input, "vid") == QLatin1String("dvoika");
}

// A caption that cannot break the picture's Markdown: no brackets, one line.
QString cleanCaption(QString caption)
{
    // The caption becomes the text between the square brackets of a Markdown image, where a stray
    // bracket could end it early.
    caption.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    // The pair is replaced before the single characters so that a Windows line end becomes one
    // space, not two.
    caption.replace(QLatin1String("\r\n"), QLatin1String(" "));
    caption.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return caption.trimmed();
}

QString tooLargeText()
{
    // The byte limit is shown in KB, so 64 * 1024 prints as 64.
    return QStringLiteral("Описанието на схемата е твърде голямо: най-много %1 кутийки, %2 връзки, надписи до %3 "
                          "знака и %4 KB — опростете го.")
        .arg(QString::number(kMaxBoxes), QString::number(kMaxEdges), QString::number(kMaxLabel),
             QString::number(kMaxSpecBytes / 1024));
}

// Applied only to a scheme given in the call; one built from the order does not pass through here.
// A value exactly at a limit is accepted.
bool withinLimits(const QJsonObject &scheme)
{
    const QJsonArray nodes = scheme.value(QStringLiteral("nodes")).toArray();
    const QJsonArray edges = scheme.value(QStringLiteral("edges")).toArray();
    // The counts are compared first, so a scheme with too many boxes or edges is refused without
    // being serialised. The size of the compact JSON also bounds what has no limit of its own,
    // such as ids, styles and same_rank.
    if (nodes.size() > kMaxBoxes || edges.size() > kMaxEdges
        || QJsonDocument(scheme).toJson(QJsonDocument::Compact).size() > kMaxSpecBytes)
        return false;
    // A node without a label reads as an empty string and passes, as does an entry that is not an
    // object.
    for (const QJsonValue &n : nodes)
        if (n.toObject().value(QStringLiteral("label")).toString().size() > kMaxLabel)
            return false;
    for (const QJsonValue &e : edges)
        if (e.toObject().value(QStringLiteral("label")).toString().size() > kMaxLabel)
            return false;
    return scheme.value(QStringLiteral("title")).toString().size() <= kMaxLabel;
}

// The description of the scheme and its caption; empty description with
// `error` set when the call cannot give one.
QJsonObject schemeSpec(const QJsonObject &input, const ToolContext &context, QString &caption, QString &error)
{
    // caption is both input and output: the caller passes the trimmed nadpis, and an empty one is
    // replaced by a default. The two-box form returns from this branch and ignores shema
    // altogether.
    if (isDvoika(input)) {
        const QString upper = str(input, "gorna").trimmed();
        const QString lower = str(input, "dolna").trimmed();
        if (upper.isEmpty() || lower.isEmpty()) {
            error = QStringLiteral("Двойната схема иска gorna и dolna (напр. „ВЪЗЛОЖИТЕЛ“ и „ИЗПЪЛНИТЕЛ / ТЕХНИЧЕСКИ "
                                   "РЪКОВОДИТЕЛ“) и vrazka.");
            return {};
        }
        // The default names both sides: "ВЪЗЛОЖИТЕЛ" and "ИЗПЪЛНИТЕЛ" give "Схема на
        // комуникацията: ВЪЗЛОЖИТЕЛ – ИЗПЪЛНИТЕЛ".
        if (caption.isEmpty())
            caption = QStringLiteral("Схема на комуникацията: %1 – %2").arg(upper, lower);
        return tp::dvoikaSpec(upper, lower, str(input, "vrazka"));
    }
    // A missing shema, one that is not an object and an empty object all end up as an empty
    // object, which means the scheme is built from the order.
    QJsonObject scheme = input.value(QStringLiteral("shema")).toObject();
    if (!scheme.isEmpty() && !withinLimits(scheme)) {
        error = tooLargeText();
        return {};
    }
    if (scheme.isEmpty()) {
        const tp::TablicaVhod facts = tp::orderTableInput(context.store, context.orderId);
        // Without key experts there is nothing to build from, so the call is refused with the two
        // ways forward: record them in the parameters or pass shema.
        if (facts.eksperti.isEmpty()) {
            error = QStringLiteral("Няма „Ключови експерти“ в параметрите — запишете ги дословно от договора "
                                   "(update_order_params) или подайте shema.");
            return {};
        }
        // A parameter that is absent comes out of the map as an empty string and is passed on as
        // such; only the missing experts stop the call.
        const QMap<QString, QString> params =
            ParamsDocument::parse(context.store->document(context.orderId, QStringLiteral("params")));
        scheme = tp::orgSpec(params.value(QStringLiteral("Възложител")).trimmed(),
                           params.value(QStringLiteral("Участник")).trimmed(), facts.eksperti, facts.grupi);
    }
    if (caption.isEmpty())
        caption = QStringLiteral("Организационна схема за изпълнение на поръчката");
    // Makes sure the figure is captioned as a scheme. "Екип" becomes "Организационна схема –
    // Екип", while "СХЕМА на екипа" stays as it is because case is ignored. The default above
    // already contains the word.
    if (!caption.contains(QStringLiteral("схема"), Qt::CaseInsensitive))
        caption = QStringLiteral("Организационна схема – ") + caption;
    return scheme;
}

// The refusal for boxes that name what the order does not hold; empty when
// every box belongs to the order.
QString foreignBoxes(const QJsonObject &scheme, const ToolContext &context)
{
    // Labels are joined one per line for the check below, so the two-character sequence backslash
    // and n inside a label is turned into a space first. Otherwise the label would reach the check
    // with that sequence between its words.
    QStringList labels;
    for (const QJsonValue &n : scheme.value(QStringLiteral("nodes")).toArray())
        labels << n.toObject().value(QStringLiteral("label")).toString().replace(QStringLiteral("\\n"),
                                                                                 QStringLiteral(" "));
    const QStringList lines = tp::noviChuzhdiRedove(QString(), labels.join(QLatin1Char('\n')),
                                                    tp::obhvatNaPoruchkata(context.store, context.orderId), 6);
    if (lines.isEmpty())
        return {};
    return QStringLiteral("Схемата има чужди кутийки:\n- ") + lines.join(QStringLiteral("\n- ")) + QLatin1Char('\n')
           + tp::chuzhdoPoyasnenie();
}

// Saves the picture under the first free number of its stem; the relative
// path from the chapters' folder, empty when it could not be saved.
QString savePicture(const QImage &picture, const ToolContext &context, const QString &stem)
{
    // The returned path starts at snimki, so it is relative to glavi, the parent of this folder.
    const QString folder = tp::tpDir(context.store, context.orderId) + QStringLiteral("/glavi/snimki");
    if (!QDir().mkpath(folder))
        return {};
    // Takes the lowest free number, so gaps are filled: with orgshema-1.png and orgshema-3.png
    // present the new file is orgshema-2.png. Pictures that chapters already refer to keep their
    // names.
    int n = 1;
    while (QFileInfo::exists(QStringLiteral("%1/%2-%3.png").arg(folder, stem, QString::number(n))))
        ++n;
    // The PNG is encoded in memory first, so a failed encoding returns before any picture file is
    // written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return {};
    if (!writeFileViaTemp(QStringLiteral("%1/%2-%3.png").arg(folder, stem, QString::number(n)), bytes))
        return {};
    return QStringLiteral("snimki/%1-%2.png").arg(stem, QString::number(n));
}

// The chapter text with the figure put in its place; empty with `error`.
QString withFigure(const QJsonObject &input, const QString &chapterId, const QString &text, const QString &block,
                   QString &error)
{
    // section wins when it is given, and the figure goes to the end of that section. run has
    // already made sure that exactly one of section and after is present.
    const QString section = str(input, "section").trimmed();
    if (!section.isEmpty())
        return tp::insertInSection(text, tp::parseNumberOf(chapterId), section, tp::InsertWhere::End, block, &error);
    // after is passed untrimmed because it is an exact excerpt of the chapter, where spaces at the
    // ends may matter.
    return tp::insertAfterText(text, str(input, "after"), block, &error);
}

} // namespace tp_orgschemetool_detail

QString OrgSchemeTool::name() const
{
    return QStringLiteral("org_scheme");
}

QString OrgSchemeTool::sections() const
{
    return QStringLiteral("03");
}

QString OrgSchemeTool::description() const
{
    return QStringLiteral(
        "Организационна схема като фигура в главата (както скриптът за схеми на умението за ТП): vid „organizacia“ — "
        "по подразбиране от поръчката (Възложител, строителен надзор, участникът, ключовите експерти по договора, "
        "звената по групите на КСС) или по shema ({title, nodes: [{id, label, style}], edges: [{from, to, type: "
        "sub|koord|info, label, dir}], same_rank: [[id…]]}; стилове vazl, inzh, izp, upr, proekt, ekip, sluzhba, "
        "logist); vid „dvoika“ — двойната схема на комуникацията (gorna, dolna, vrazka). Кутийките са само "
        "длъжностите от договора и звената от КСС/графика — без чужди. Вмъква се в раздел (section) или след откъс "
        "(after) с надпис (nadpis); под схемата — текстът, който описва всяко ниво (⟦ПОПЪЛНИ⟧).");
}

QJsonObject OrgSchemeTool::schema() const
{
    // The description key is added only when there is one, so plain fields carry just their type.
    const auto typed = [](const char *type, const QString &description = QString()) {
        QJsonObject o{{QStringLiteral("type"), QLatin1String(type)}};
        if (!description.isEmpty())
            o.insert(QStringLiteral("description"), description);
        return o;
    };
    QJsonObject vid = typed("string");
    vid.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("organizacia"), QStringLiteral("dvoika")});
    // Only chapter and vid are required here. The rules that depend on other fields are enforced
    // when the call runs: section or after in run, gorna and dolna in schemeSpec.
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"),
             QJsonObject{{QStringLiteral("chapter"), tp::chapterArgSchema()},
                         {QStringLiteral("section"), typed("string")},
                         {QStringLiteral("after"), typed("string")},
                         {QStringLiteral("vid"), vid},
                         {QStringLiteral("shema"),
                          typed("object", QStringLiteral("Описанието на схемата (по избор; иначе — от поръчката)"))},
                         {QStringLiteral("gorna"), typed("string")},
                         {QStringLiteral("dolna"), typed("string")},
                         {QStringLiteral("vrazka"), typed("string")},
                         {QStringLiteral("nadpis"), typed("string", QStringLiteral("Надписът на фигурата"))}}},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("chapter"), QStringLiteral("vid")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString OrgSchemeTool::writesDocument(const QJsonObject &input, const ToolContext &context) const
{
    return tp::chapterDocKey(context, tp::chapterArg(input));
}

QString OrgSchemeTool::icon() const
{
    return QStringLiteral("account_tree");
}

QString OrgSchemeTool::title(const QJsonObject &input) const
{
    return tp_orgschemetool_detail::isDvoika(input) ? QStringLiteral("Схема на комуникацията")
                                                    : QStringLiteral("Организационна схема");
}

ToolResult OrgSchemeTool::run(const QJsonObject &input, const ToolContext &context)
{
    namespace d = tp_orgschemetool_detail;
    if (!tp::orderBound(context))
        return ToolResult::error(tp::notBoundText());
    const QString chapterId = tp::chapterArg(input);
    if (chapterId.isEmpty() || context.store->version(context.orderId, chapterId) < 1)
        return ToolResult::error(tp::noChapterText(input));
    // The two sides are equal when both places are missing or both are given, and either case is
    // refused. With section "3.2" and no after, false is compared with true and the call goes on.
    // A section of spaces counts as missing.
    if (d::str(input, "section").trimmed().isEmpty() == d::str(input, "after").isEmpty())
        return ToolResult::error(QStringLiteral("Подайте или section (раздел), или after (точен откъс) — едното от двете."));
    QString caption = d::str(input, "nadpis").trimmed();
    QString error;
    // caption may be changed by this call. Success is judged by error below, not by whether the
    // returned object is empty.
    const QJsonObject scheme = d::schemeSpec(input, context, caption, error);
    if (!error.isEmpty())
        return ToolResult::error(error);
    // Cleaning has to follow schemeSpec, since the default caption can be made from gorna and
    // dolna, which may contain brackets or line breaks of their own.
    caption = d::cleanCaption(caption);
    // Runs for both kinds of scheme and before drawing, so a refused scheme leaves no picture on
    // disk.
    const QString foreign = d::foreignBoxes(scheme, context);
    if (!foreign.isEmpty())
        return ToolResult::error(foreign);
    const QImage picture = tp::narisuvaiShema(scheme, &error);
    // A null image is the sign of failure; the general message is used when the drawing gave no
    // reason.
    if (picture.isNull())
        return ToolResult::error(error.isEmpty() ? QStringLiteral("Схемата не се начерта.") : error);
    // The kind of scheme picks the file stem, so the two kinds are numbered separately.
    const QString path = d::savePicture(picture, context, d::isDvoika(input) ? QStringLiteral("komunikacia")
                                                                             : QStringLiteral("orgshema"));
    if (path.isEmpty())
        return ToolResult::error(QStringLiteral("Схемата не се записа."));
    // The blank line keeps the picture and the marker in separate Markdown paragraphs. Caption and
    // path are substituted in one pass, so a percent sign in the caption cannot be taken for a
    // placeholder.
    const QString block = QStringLiteral("![%1](%2)\n\n⟦ПОПЪЛНИ: текстът под схемата — всяко ниво: кой на кого е "
                                         "подчинен, с кого координира, кой докладва на кого и с какъв документ⟧\n")
                              .arg(caption, path);
    const QString text =
        d::withFigure(input, chapterId, context.store->document(context.orderId, chapterId), block, error);
    // A section or excerpt that cannot be used ends the call here, before the chapter is written.
    if (!error.isEmpty())
        return ToolResult::error(error);
    ToolResult result = tp::writeChapterChecked(
        context, chapterId, text, QStringLiteral("схема: %1").arg(caption),
        tp::expectedVersion(input, context, chapterId),
        QStringLiteral("Схемата е начертана (%1×%2) и вмъкната: %3.")
            .arg(QString::number(picture.width()), QString::number(picture.height()), path),
        0, QString());
    // The reminder is added only after a successful write, because the marker it speaks of is in
    // the chapter only then.
    if (!result.isError)
        result.text += QStringLiteral("\nОпишете под нея всяко ниво (маркерът ⟦ПОПЪЛНИ⟧) с наименованията от схемата "
                                      "— дума по дума като в договора.");
    return result;
}
