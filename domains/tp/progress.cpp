/*
 * Works out how far an order's technical proposal has come and writes the message that says what
 * to do next. tpProgress goes through the stages in order, from the requirements over variant,
 * parameters, map and its approval to the chapters and the cover, and adds the step of the stage
 * that is still open. The helpers return an empty string when they have nothing to ask for, and
 * the caller tests for that. Once a chapter exists, the check's issues are counted as well, and
 * steps and counts together decide the score, the done flag and the message.
 */
#include "domains/tp/progress.h"

#include "core/safepath.h"
#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/checks/checkhistory.h"
#include "domains/tp/checks/checkreport.h"
#include "domains/tp/assembly/clientform.h"
#include "domains/tp/checks/scope.h"
#include "domains/tp/checks/ordercheck.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/checks/fullcheck.h"
#include "domains/tp/documents/proposalmodes.h"
#include "domains/tp/documents/reqcheck.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/regimeb.h"
#include "domains/tp/schedule/scheduleload.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace tp {

namespace progress_detail {

// Issue codes that wait for data from the user. tpProgress counts warnings with these codes apart
// and leaves them out of the list and the counts by kind; an error with such a code still counts
// as an error.
const QSet<QString> &userDataCodes()
{
    static const QSet<QString> codes{QStringLiteral("no-kss"),      QStringLiteral("no-schedule"),
                                     QStringLiteral("no-category"), QStringLiteral("no-deadline"),
                                     QStringLiteral("guarantee-years"), QStringLiteral("no-source")};
    return codes;
}

// The Unicode option makes \b and \s follow Unicode classes. Without it Cyrillic letters are not
// word characters, and "\bзаявк" would not match at the start of a word.
QRegularExpression ci(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
}

// The note on a schedule the proposal has not imported; empty when none.
QString scheduleNote(const OrderStore *store, const QString &orderId)
{
    const QString orderDir = store->orderDir(orderId);
    for (const QJsonValue &v : store->inputs(orderId)) {
        const QJsonObject input = v.toObject();
        const QString name = input.value(QStringLiteral("name")).toString();
        const QString suffix = QFileInfo(name).suffix().toLower();
        bool schedule = suffix == QLatin1String("xml") || suffix == QLatin1String("zmgantt")
                        || suffix == QLatin1String("zm7");
        // A spreadsheet can hold anything, so its suffix proves nothing: it counts as a schedule
        // only when the reader finds tasks in it. The suffixes above are accepted without opening
        // the file.
        if (!schedule && (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")
                          || suffix == QLatin1String("csv"))) {
            // When the join gives an empty path, the input counts as no schedule and nothing is
            // read.
            const QString path = safepath::join(orderDir, input.value(QStringLiteral("file")).toString());
            schedule = !path.isEmpty() && !readScheduleFile(path).tasks.isEmpty();
        }
        // The first schedule found ends the search, so the note names one file even when the order
        // has several.
        if (schedule)
            return QStringLiteral("Графикът „%1“ не е внесен (import_schedule) — таблиците на етапите и „Позиция N – …“ "
                                  "в главите са от него.")
                .arg(name);
    }
    // Reached only when no input is a schedule; an uploaded file therefore takes precedence over
    // the programme's own schedule.
    if (store->version(orderId, QStringLiteral("lkg")) >= 1)
        return QStringLiteral("Линейният график на програмата (lkg) не е внесен в ТП (import_schedule с from_lkg: true) — "
                              "таблиците на етапите, съставът, механизацията и „Позиция N – …“ в главите са от него.");
    return {};
}

// The parameters that decide the content and are still missing; empty when
// none is or the order has no input text.
QString paramsNote(const OrderStore *store, const QString &orderId)
{
    const QMap<QString, QString> params = ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    const Obhvat scope = obhvatNaPoruchkata(store, orderId);
    // Without input text there are no signs to judge by, so nothing is asked for, even if the
    // parameters are blank.
    if (scope.vhodoveTekst.isEmpty())
        return {};
    static const QRegularExpression letters = ci(QStringLiteral("възлагателн\\p{L}*\\s+писм|\\bзаявк"));
    // The closing \b keeps longer numbers out: "обр. 2", "Образец № 2" and "обр. 2а" match, "обр.
    // 25" does not.
    static const QRegularExpression opening =
        ci(QStringLiteral("строителна\\s+линия\\s+и\\s+ниво|обр(?:азец)?\\.?\\s*(?:№\\s*)?2а?\\b"));
    static const QRegularExpression act15 = ci(QStringLiteral(
        "акт\\s+обр(?:азец)?\\.?\\s*(?:№\\s*)?15|констативен\\s+акт\\s+за\\s+установяване\\s+годността"));
    static const QRegularExpression permit = ci(QStringLiteral("разрешение\\s+за\\s+строеж"));
    static const QRegularExpression experts = ci(QStringLiteral(
        "ключов\\p{L}*\\s+експерт|технически\\s+ръководител|персонал\\s+за\\s+изпълнението|длъжностно\\s+лице\\s+по\\s+"
        "безопасност"));
    // The signs are sought in dokumentiTekst, while the early return above tests vhodoveTekst; the
    // two fields are not interchangeable here.
    const QString &text = scope.dokumentiTekst;
    const bool hasLetters = letters.match(text).hasMatch();
    const bool hasOpening = opening.match(text).hasMatch();
    const bool hasAct15 = act15.match(text).hasMatch();
    QStringList signs;
    if (hasLetters)
        signs << QStringLiteral("възлагателни писма/заявки");
    if (hasOpening)
        signs << QStringLiteral("протокол за откриване на площадка (обр. 2/2а, строителна линия и ниво)");
    if (hasAct15)
        signs << QStringLiteral("Акт обр. 15 / констативен акт за годността");
    if (permit.match(text).hasMatch())
        signs << QStringLiteral("разрешение за строеж");
    // An absent label and a value of blanks both count as missing. The label must equal the key in
    // the parameters document exactly, so renaming it there makes the parameter look missing here.
    const auto empty = [&params](const char *label) { return params.value(QString::fromUtf8(label)).trimmed().isEmpty(); };
    QStringList missing;
    // Asked for whatever the documents say; the two parameters below are asked for only when the
    // text shows a sign that they matter.
    if (empty("Вид на възлагането"))
        missing << QStringLiteral("„Вид на възлагането“");
    if ((hasLetters || hasOpening || hasAct15) && empty("Протокол за откриване"))
        missing << QStringLiteral("„Протокол за откриване“ (2, 2а или „няма“ — както го иска договорът)");
    // The text is searched only if the parameter is blank, since a filled one needs no sign.
    if (empty("Ключови експерти") && experts.match(text).hasMatch())
        missing << QStringLiteral("„Ключови експерти“ — наименованията дословно от договора/указанията, с „;“ между тях");
    if (missing.isEmpty())
        return {};
    // Both values go into one arg() call, which fills the places in a single pass, so a "%"
    // sequence inside an inserted value is not taken for a place marker.
    return QStringLiteral("Параметрите, които решават съдържанието (01, раздел 0а и раздел 9) — преди избора и картата: "
                          "%1 (update_order_params). В документите: %2. Смесени признаци (възлагателни писма, но и "
                          "протокол със строителна линия или Акт обр. 15) — договорът решава кой протокол и кой акт се "
                          "пишат; ако не е еднозначно, питай с ask_user.")
        .arg(missing.join(QStringLiteral(", ")),
             signs.isEmpty() ? QStringLiteral("—") : signs.join(QStringLiteral("; ")));
}

// What the chapter steps need to know of the order, gathered once by tpProgress. The store is
// borrowed and must outlive the object. Chapter k belongs to requirements.at(k - 1). tpProgress
// fills the fields by position, so reordering them or adding one in the middle means changing that
// initializer too.
struct Order
{
    const OrderStore *store = nullptr;
    QString id;
    QString dir; // the proposal folder
    bool variantB = false;
    bool unified = false;
    QList<Requirement> requirements;
};

// The chapter step of an approved map; empty when none applies. `remaining`
// is given the remaining-chapters text.
QString chapterStep(const Order &o)
{
    // Sorts the chapters into unwritten, written and unfinished, then returns the first step that
    // fits. The order of the returns is the priority: the sample chapter, the remaining chapters
    // in bulk, one unfinished chapter, the approval of the sample, the next unwritten chapter, and
    // the cover last.
    const int n = int(o.requirements.size());
    QList<int> unwritten;
    QStringList written;
    QStringList unfinished;
    bool approved = false;
    // The numbers are 1-based, as in the chapter ids. A version below 1 means that the chapter is
    // not written yet, and such a chapter is not put through the control.
    for (int k = 1; k <= n; ++k) {
        const QString id = TpChapterDocument::chapterId(k);
        if (o.store->version(o.id, id) < 1) {
            unwritten << k;
            continue;
        }
        written << id;
        // One approved chapter is enough, whichever it is; after the first one found, the
        // approvals are not looked up again.
        if (!approved)
            approved = !o.store->approval(o.id, id).isEmpty();
        const ChapterControl control = chapterControlInOrder(o.store, o.id, id, true);
        // A negative percent does not hold the chapter back. Otherwise it must be 80 or more: with
        // no errors and no markers, 79 is still unfinished and 80 is finished.
        const bool finished = control.errors == 0 && control.markers == 0 && (control.percent < 0 || control.percent > 79);
        if (!finished)
            unfinished << QStringLiteral("%1 (%2)").arg(id, controlSummary(control));
    }
    // With one or two requirements there is no sample chapter: neither the sample step nor the
    // request for its approval is given.
    const bool few = n < 3;
    // 0 stands for "nothing unwritten", which is free because chapters count from 1; the tests on
    // first > 0 below rely on it.
    const int first = unwritten.isEmpty() ? 0 : unwritten.first();
    const QString firstTitle = first > 0 ? o.requirements.at(first - 1).title.left(90) : QString();
    QString remaining;
    // Work is handed out in bulk only after a chapter is approved and when at least two chapters
    // need work; one unwritten and one unfinished are enough. In all other cases the text stays
    // empty and the single-chapter steps below apply.
    if (approved && unfinished.size() + unwritten.size() >= 2) {
        QStringList parts;
        if (!unwritten.isEmpty()) {
            QStringList numbers;
            for (int k : std::as_const(unwritten))
                numbers << QString::number(k);
            parts << QStringLiteral("ненаписани — изисквания %1").arg(numbers.join(QStringLiteral(", ")));
        }
        // At most four unfinished chapters are named, to keep the step short; the unwritten ones
        // are all listed by number.
        if (!unfinished.isEmpty())
            parts << QStringLiteral("недовършени — %1").arg(unfinished.mid(0, 4).join(QStringLiteral("; ")));
        remaining = QStringLiteral("Останалите глави (%1): създай ненаписаните по картата (create_chapter и скелетите им — "
                                   "insert_block с kss/pozicii) и възложи писането на подагенти (delegate_tp) — "
                                   "паралелно, по задачи с близък обем; после прегледай съгласуваността и check_chapter "
                                   "на всяка.")
                        .arg(parts.join(QStringLiteral("; ")));
    }
    if (first > 0 && written.isEmpty()) {
        if (few)
            return QStringLiteral("Главата за изискване %1 „%2“ (create_chapter по картата), после check_chapter.")
                .arg(QString::number(first), firstTitle);
        // The places are filled by number and not by position in the text: %4, the clause on how
        // material is taken, comes before %3, the chapter id, so the arguments must keep this
        // order.
        QString step = QStringLiteral("Главата-образец: изискване %1 „%2“ (create_chapter по картата — %4), check_chapter, "
                                      "после одобрение с request_approval (document: %3) — останалите глави се пишат "
                                      "след него.")
                           .arg(QString::number(first), firstTitle, TpChapterDocument::chapterId(first),
                                o.unified ? QStringLiteral("материалът се взима от базата и се преразказва веднага в "
                                                           "стила на ТП")
                                          : QStringLiteral("материалът се копира и се редактира на място"));
        if (o.unified)
            step += QStringLiteral(" Единен стил: преразказът е веднага след намирането на оригинала — внасяй материала "
                                   "вече преразказан (insert_block с from + text; fill_position с {baza, section, text}) "
                                   "или след пренасянето подай раздела наново с rewrite_section, преди да пренесеш "
                                   "следващия; фактите се сверяват при преразказа, не се редактира на парчета.");
        return step;
    }
    // An approved chapter is also a written one, so the sample step above cannot have hidden this
    // text. It goes before the step for a single unfinished chapter, which would name only the
    // first of them.
    if (!remaining.isEmpty())
        return remaining;
    if (!unfinished.isEmpty()) {
        const QString entry = unfinished.first();
        QString step = QStringLiteral("Довърши главата %1 — check_chapter до готова, преди следващата.").arg(entry);
        // With a single written chapter, the unfinished entry is that chapter, so the size is read
        // from written.first(). The advice to split the work applies only before an approval and
        // above a size of 60000.
        if (o.variantB && !approved && written.size() == 1
            && o.store->document(o.id, written.first()).size() > 60000)
            step += QStringLiteral(" Главата-образец е голяма — не я довършвай сам ред по ред: разпредели я между "
                                   "подагенти (delegate_tp със задачи само в нея — sections за разделите, positions за "
                                   "технологичните карти, без whole); одобрението ѝ се иска след тях.");
        // The two hints depend on words in the text that controlSummary returned for this chapter.
        // If its wording changes, these tests stop matching and the hints disappear without any
        // error.
        if (entry.contains(QStringLiteral("за обем")))
            step += QStringLiteral(" „За обем“: главата, тема или технологична карта е под материала, който картата ѝ "
                                   "дава — пренеси го от базата (insert_block с from: {baza: N}; за част на карта "
                                   "fill_position с {baza, section, text}) и го преразкажи в стила на ТП; check_chapter "
                                   "казва кой вариант не е пренесен и кое е тънко.");
        if (entry.contains(QStringLiteral("за стил")))
            step += QStringLiteral(" „За стил“ е намерен текст от базата, който още е дословен: не се маха и нов материал "
                                   "не се пренася, докато не се преразкаже — за всеки изброен раздел едно "
                                   "rewrite_section (check_chapter дава номерата им); много блокове — delegate_tp с "
                                   "positions/sections, по 3–5 карти на подагент.");
        return step;
    }
    // The unfinished list is empty at this point, so the one written chapter has passed its
    // control and can be put up for approval. The version goes along so that the request names the
    // text that was checked.
    if (first > 0 && written.size() == 1 && !approved && !few)
        return QStringLiteral("Главата-образец %1 е готова — опиши я накратко и поискай одобрение с request_approval "
                              "(document: %1, version: %2).")
            .arg(written.first(), QString::number(o.store->version(o.id, written.first())));
    // If a chapter is approved, exactly one unwritten chapter can be left here, because two or
    // more would have gone into the bulk step.
    if (first > 0)
        return QStringLiteral("Следващата глава: изискване %1 „%2“ (create_chapter по картата), после check_chapter — по "
                              "една-две глави, с контрол след всяка.")
            .arg(QString::number(first), firstTitle);
    // Every chapter is written and finished by now. The presence of korica.json alone marks the
    // cover as done; its content is not read here.
    if (!QFileInfo::exists(o.dir + QStringLiteral("/korica.json"))) {
        if (!obrazecNaTP(o.store, o.id).name.isEmpty())
            return QStringLiteral("Корицата и образецът на Възложителя (set_cover с uvod: \"образец\" — текстът и "
                                  "декларациите му дословно, главите са предложението в него): обектът, участникът, "
                                  "възложителят — после run_check (сглобява и проверява целия документ).");
        return QStringLiteral("Корицата (set_cover): обектът дословно от документацията, участникът, възложителят — после "
                              "run_check (сглобява и проверява целия документ).");
    }
    return {};
}

// The recorded check when it was made of the order's present state (and
// with the assembled document when one is asked for); else a new recorded
// run.
QList<CheckIssue> checkIssues(const OrderStore *store, const QString &orderId, const QList<QString> &roots,
                              const QByteArray &wordTemplate)
{
    QFile f(tpDir(store, orderId) + QStringLiteral("/proverka.json"));
    if (f.open(QIODevice::ReadOnly)) {
        const QJsonObject recorded = QJsonDocument::fromJson(f.readAll()).object();
        const QString key = recorded.value(QStringLiteral("kluch")).toString();
        // A recorded check is reused only if its key equals the key of the order's present state;
        // an empty key does not count as a match. When a template is passed, the record must also
        // have been made with the assembled document. Without one, either kind of record will do.
        if (!key.isEmpty() && key == palnaProverkaKluch(store, orderId)
            && (wordTemplate.isEmpty() || recorded.value(QStringLiteral("docx")).toBool())) {
            return CheckReport::issuesFromJson(recorded.value(QStringLiteral("issues")).toArray());
        }
    }
    return checkOrderWith(store, orderId, roots, wordTemplate, true, checkAnalyses()).issues;
}

// Picks the closing instructions. The "fix all" mode takes precedence over variant B, and the
// count of persistent errors appears only in the variant B text.
QString closing(bool fixAll, bool variantB, int persistent)
{
    if (fixAll)
        return QStringLiteral("Режим „Поправи всичко“ (потребителят го пусна с бутона): поправи грешките И всяко ВНИМАНИЕ "
                              "на място (edit_chapter, insert_block, fill_position, move_section) — по групи, "
                              "най-многобройните първо; после run_check, докато не остане нищо. Пълния списък чети в "
                              "документи/тп/otchet-proverka.md (read_order_file). Чуждото се маха или пренаписва за "
                              "поръчката; числата — от документите на поръчката и базата, не по памет. Не спирай и не "
                              "питай дали да продължиш.");
    if (variantB)
        return QStringLiteral("Вариант Б — поправките: run_check дава грешките по глави с текста на редовете (целият "
                              "списък — документи/тп/popravki.md). Грешки в две и повече глави или над 15 — delegate_tp "
                              "с popravki: true (по глави, едновременно), после един run_check; малко грешки — сам, по "
                              "списъка, без да четеш главите наново и без assemble_preview преди проверката.%1 Всяко "
                              "ВНИМАНИЕ прегледай: поправи го, ако е вярно; не пиши текст само за да мине праг.")
            .arg(persistent > 0
                     ? QStringLiteral(" %1 от грешките са упорити (остават след %2 опита) — не ги гони по същия начин: "
                                      "ако трябват данни или решение — ask_user, иначе ги кажи на потребителя с "
                                      "причината.")
                           .arg(QString::number(persistent), QString::number(2))
                     : QString());
    return QStringLiteral("Поправяй на място (edit_chapter, insert_block, move_section; ⟦ПРОВЕРИ⟧ — по документите на "
                          "тази поръчка), после run_check — до 0 ГРЕШКИ. Всяко ВНИМАНИЕ прегледай: поправи го, ако е "
                          "вярно; не пиши текст само за да мине праг.");
}

} // namespace progress_detail

TpProgress tpProgress(const OrderStore *store, const QString &orderId, const QList<QString> &imageRoots,
                      const QByteArray &wordTemplate, bool fixAll)
{
    namespace d = progress_detail;
    TpProgress p;
    if (!store || !store->hasOrder(orderId))
        return p;
    // The requirements start empty and are filled two lines below, before chapterStep reads them.
    d::Order o{store, orderId, tpDir(store, orderId), barzoTP(store, orderId), edinenStil(store, orderId), {}};
    const int reqVersion = store->version(orderId, QStringLiteral("tp/iziskvania"));
    o.requirements = parseRequirements(store->document(orderId, QStringLiteral("tp/iziskvania"))).items;
    const int n = int(o.requirements.size());
    const int mapVersion = store->version(orderId, QStringLiteral("tp/karta"));
    // An order whose loaded schedule has tasks needs no note, so the inputs are searched only when
    // it has none.
    const QString scheduleNote = loadSchedule(store, orderId).tasks.isEmpty() ? d::scheduleNote(store, orderId) : QString();
    const QString paramsNote = reqVersion >= 1 && n > 0 ? d::paramsNote(store, orderId) : QString();

    bool approvalStep = false;
    // Each stage builds on the one before, so the chain stops at the first that is open and adds
    // its step. A saved requirements document from which no item can be parsed counts as missing,
    // since the chapters are numbered by those items.
    if (reqVersion < 1 || n == 0) {
        p.steps << QStringLiteral("Изискванията на методиката/документацията — дословно (read_input → write_requirements).");
    } else if (lipsvaVariant(store, orderId)) {
        p.steps << QStringLiteral("Вариантът на техническото предложение не е избран — choose_tp_variant: програмата пита "
                                  "потребителя (Вариант А или Вариант Б) и записва избора му; ако вече го е казал с думи "
                                  "— update_order_params.");
    } else if (!paramsNote.isEmpty()) {
        p.steps << paramsNote;
    } else if (mapVersion < 1) {
        // The selection file decides between two steps: with izbor.md in the proposal folder the
        // map comes next, without it the material has to be selected first.
        p.steps << (QFileInfo::exists(o.dir + QStringLiteral("/izbor.md"))
                        ? QStringLiteral("Картата на ТП по изискванията и избрания материал (write_map).")
                        : QStringLiteral("Изборът на материала от цялата база за всяко изискване и подточка "
                                         "(select_variants; собствена разработка от същия възложител и вид — "
                                         "own_development) — преди картата."));
    } else if (!store->isApproved(orderId, QStringLiteral("tp/karta"))) {
        // Keeps the approval request as the only step, without a schedule note beside it.
        approvalStep = true;
        p.steps << QStringLiteral("Картата чака одобрение — опиши я накратко и поискай одобрение с request_approval.");
    } else {
        // With an approved map up to three steps can be given together: the schedule, the style
        // and the chapter step.
        if (!scheduleNote.isEmpty())
            p.steps << scheduleNote;
        if (o.unified && stilNaPoruchkata(store, orderId).isEmpty())
            p.steps << QStringLiteral("Стилът на ТП не е записан (write_style) — от чие име се пише и как се назовават "
                                      "страните, време и залог, изреченията, списъците и таблиците, термините, какво не "
                                      "се пише и един образцов абзац; по него се пише новият текст и се преразказва "
                                      "намереният — веднага след намирането му.");
        const QString chapter = d::chapterStep(o);
        if (!chapter.isEmpty())
            p.steps << chapter;
    }
    // Before there is a map, the schedule is asked for beside the stage's own step. The branch for
    // an approved map has added the note itself, and the test on mapVersion keeps it from
    // appearing twice.
    if (!approvalStep && mapVersion < 1 && reqVersion >= 1 && !scheduleNote.isEmpty())
        p.steps << scheduleNote;

    bool hasChapter = false;
    for (const QString &id : store->documentIds(orderId))
        hasChapter = hasChapter || TpChapterDocument::isChapterId(id);
    QMap<QString, int> byCode;
    QStringList listed;
    if (hasChapter) {
        // The template is passed on only when no step is left. While steps remain, an empty one
        // lets checkIssues reuse a record made without the assembled document.
        const QList<CheckIssue> issues =
            d::checkIssues(store, orderId, imageRoots, p.steps.isEmpty() ? wordTemplate : QByteArray());
        // Attempts are looked up for variant B only; for other orders the map is empty and
        // persistentErrors stays as it was.
        const QHash<QString, int> attempts = o.variantB ? opitiNaGreshkite(store, orderId) : QHash<QString, int>();
        // The limit applies to the listed issues alone; the counts below cover all of them.
        const int limit = fixAll ? 25 : 12;
        for (const CheckIssue &issue : issues) {
            const bool userData = d::userDataCodes().contains(issue.code);
            if (issue.error) {
                ++p.errors;
                // The key is made of code, document and message, so an error whose message changes
                // is counted as a new one. A count of 2 makes it persistent, a count of 1 does
                // not.
                if (attempts.value(greshkaKluch(issue.code, issue.doc, issue.message)) > 1)
                    ++p.persistentErrors;
            } else if (userData) {
                ++p.userDataWarnings;
            } else {
                ++p.warnings;
            }
            if (userData)
                continue;
            ++byCode[issue.code];
            // All values go into one arg() call, so a "%1" inside a message stays as it is. An
            // issue without a document gets no place prefix, and messages are cut to 220
            // characters.
            if (listed.size() < limit)
                listed << QStringLiteral("%1%2 %3")
                              .arg(issue.doc.isEmpty() ? QString()
                                                       : QStringLiteral("[%1, ред %2] ").arg(issue.doc, QString::number(issue.line)),
                                   issue.error ? QStringLiteral("ГРЕШКА:") : QStringLiteral("внимание:"),
                                   issue.message.left(220));
        }
        // Asked only when the stages are done and no error is left. A text returned here becomes a
        // step, so it keeps the proposal from being done even though the check has no errors.
        if (p.steps.isEmpty() && p.errors == 0) {
            const QString regimeB = rezhimBSastoyanie(store, orderId, imageRoots);
            if (!regimeB.isEmpty())
                p.steps << regimeB;
        }
    } else if (p.steps.isEmpty()) {
        // Without this step, a proposal with no chapters and no open stage would have no steps and
        // no errors, and would count as done.
        p.steps << QStringLiteral("Няма глави.");
    }

    // Lower means closer to done. A step weighs as much as 1000 errors: two steps and three errors
    // give 2003, and five warnings raise that to 2008 only in the "fix all" mode.
    p.score = p.errors + (fixAll ? p.warnings : 0) + 1000 * int(p.steps.size());
    // Warnings that wait for the user's data do not hold the proposal back in either mode; other
    // warnings do so only under fixAll.
    p.done = p.steps.isEmpty() && p.errors == 0 && (p.warnings == 0 || !fixAll);
    if (p.done)
        return p;
    QStringList lines{QStringLiteral("Техническото предложение още не е готово — продължи работата сам, не спирай и не "
                                     "питай дали да продължиш.")};
    if (!p.steps.isEmpty())
        lines << QStringLiteral("Следващи стъпки:\n- ") + p.steps.join(QStringLiteral("\n- "));
    if (hasChapter) {
        QStringList kinds;
        // These counts can add up to less than the totals, because an error with a user-data code
        // is in p.errors but was skipped before byCode.
        for (auto it = byCode.constBegin(); it != byCode.constEnd(); ++it)
            kinds << QStringLiteral("%1 × %2").arg(it.key(), QString::number(it.value()));
        lines << QStringLiteral("Проверката (run_check): %1 ГРЕШКИ, %2 ВНИМАНИЕ%3. По вид: %4.")
                     .arg(QString::number(p.errors), QString::number(p.warnings),
                          p.userDataWarnings > 0 ? QStringLiteral(" (+%1 за данни от потребителя)").arg(p.userDataWarnings)
                                                 : QString(),
                          kinds.join(QStringLiteral(", ")));
        if (!listed.isEmpty())
            lines << QStringLiteral("Първите:\n- ") + listed.join(QStringLiteral("\n- "));
        lines << d::closing(fixAll, o.variantB, p.persistentErrors);
    }
    // Added to every message of an unfinished proposal, with or without chapters, as data may be
    // lacking at any stage.
    lines << QStringLiteral("Ако ти трябват данни, които ги няма в документите (име на фирма, ЕИК, категория, срок, "
                            "липсващ документ), питай с ask_user — кратък въпрос, с варианти или полета за попълване; не "
                            "пиши въпроси в текста.");
    p.message = lines.join(QLatin1Char('\n'));
    return p;
}

} // namespace tp
