#include "domains/tp/schedule/reader/xmlread.h"

#include "domains/tp/schedule/reader/numbers.h"
#include "domains/tp/schedule/reader/finalise.h"
#include "domains/tp/schedule/reader/columnkeys.h"
#include "domains/resources/resourceclasses.h"
#include "domains/resources/schedulereadertext.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace tp::g5 {

// Helpers in a named namespace: the unity build joins the library's sources.
namespace mspdi {

// One predecessor link as written in the file.
struct XmlVrazka
{
    qint64 uid = 0;
    QString tip;
    double lag_dni = 0; // while the file is read: the lag's minutes, unless in per cent
    std::optional<double> lag_procent;
    bool elapsed = false; // the lag is in elapsed time
};

// FieldID → value of a task's extended attributes, in the file's order.
using PoletaOtFaila = QList<std::pair<QString, QString>>;

// A task's custom fields by key: a few, so a flat list (a hash of its own
// would cost kilobytes a task).
struct PoletaNaRed
{
    PoletaOtFaila items;

    void insert(const QString &key, const QString &value)
    {
        for (auto &item : items) {
            if (item.first == key) {
                item.second = value;
                return;
            }
        }
        items.append({key, value});
    }
    [[nodiscard]] QString value(const QString &key) const
    {
        for (const auto &item : items) {
            if (item.first == key)
                return item.second;
        }
        return {};
    }
};

// One task as collected from a "Task" element.
struct XmlRed
{
    std::optional<qint64> uid;
    int id = 0;
    QString ime;
    int nivo = 0;
    bool obobshtavashta = false;
    bool zhalon = false;
    QDateTime nachalo;
    QDateTime krai;
    std::optional<double> prodalzhitelnost; // while the file is read: in minutes
    PoletaNaRed poleta;
    QList<XmlVrazka> vrazki;
    QList<Resurs> resursi;
    double rabotnici = 0;  // units of the assigned workers
    QString mehanizacia;   // the assigned resources as a machinery text
    // Kept until the whole file is read: the UID as written, for the
    // assignments after the tasks, and the custom fields when their aliases
    // came after the tasks.
    QString uidText;
    bool poletaChakat = false;
    PoletaOtFaila poletaOtFaila;
};

// An assignment as written; its resource is named once the file is read.
struct XmlNaznachenie
{
    QString task;
    QString resource;
    std::optional<double> units;
};

// The lists of the file read record by record.
enum class Spisak { Nito, Zadachi, Resursi, Naznachenia, Poleta };

struct Chetene : XmlRecordSink
{
    bool startsRecord(const XmlTree &tree, const std::vector<int> &open, int records, QStringView name) override;
    void recordRead(const XmlTree &record) override;

    const XmlTree *t = nullptr; // the file without its lists' records, once read
    int root = 0;
    double m = 480;              // minutes per working day
    QTime t0 = QTime(8, 0);      // default start time
    QDateTime ps0;
    QHash<QString, QString> poleta;        // FieldID → field key
    QHash<QString, QString> resursi;       // resource UID → name
    QList<XmlNaznachenie> naznachenia;     // as written
    QHash<QString, QList<Resurs>> zadachi; // task UID → assigned resources
    QHash<QString, std::pair<double, QString>> naznacheni; // task UID → workers, machinery text
    QList<XmlRed> redove;
    QStringList preduprezhdeniya;
    XmlTextPool teksti;           // units and specialities, shared
    Spisak spisak = Spisak::Nito; // the list of the record being read
    bool poletaIzvestni = false;  // the (first) field list was read before the tasks
};

// The child text, or `fallback` when the element has no such child.
QString tekstIli(const XmlTree &t, int e, QStringView name, const QString &fallback)
{
    return t.child(e, name) < 0 ? fallback : t.childText(e, name);
}

int int32(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

double chislo(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QList<int> spisak(const Chetene &c, QStringView list, const QString &item)
{
    const int l = c.t->child(c.root, list);
    return l < 0 ? QList<int>() : xmlDeca(*c.t, l, item);
}

void chetiGlava(Chetene &c)
{
    const XmlTree &t = *c.t;
    const double m = chislo(tekstIli(t, c.root, u"MinutesPerDay", QStringLiteral("480")));
    c.m = m > 0 ? m : 480;
    const QTime t0 = QTime::fromString(tekstIli(t, c.root, u"DefaultStartTime", QStringLiteral("08:00:00")),
                                       QStringLiteral("HH:mm:ss"));
    c.t0 = t0.isValid() ? t0 : QTime(8, 0);
    c.ps0 = xmlData(t.childText(c.root, u"StartDate"));
}

void chetiPole(Chetene &c, const XmlTree &t)
{
    const QString key = kluchOtAlias(t.childText(0, u"Alias"));
    if (t.child(0, u"FieldID") >= 0 && !key.isEmpty())
        c.poleta.insert(t.childText(0, u"FieldID"), key);
}

void chetiResurs(Chetene &c, const XmlTree &t)
{
    c.resursi.insert(t.childText(0, u"UID"), t.childText(0, u"Name"));
}

void chetiNaznachenie(Chetene &c, const XmlTree &t)
{
    c.naznachenia.append({t.childText(0, u"TaskUID"), t.childText(0, u"ResourceUID"),
                          chisloOtTekst(t.childText(0, u"Units"))});
}

// The warning on fields and the tasks' assigned resources, once the whole
// file is read.
void poletaIResursi(Chetene &c)
{
    if (c.poleta.isEmpty()) {
        c.preduprezhdeniya.append(QStringLiteral("В XML няма потребителски полета с разпознати псевдоними – дните "
                                                 "се изчисляват от датите, а количества/ресурси липсват."));
    }
    for (const XmlNaznachenie &a : std::as_const(c.naznachenia)) {
        const QString ime = c.resursi.value(a.resource);
        if (a.resource == u"-65535" || ime.isEmpty())
            continue;
        c.zadachi[a.task].append(Resurs{ime, a.units});
    }
    c.naznachenia = {};
}

// The minutes of an MSPDI duration (a day is 24 hours); none when it does not read.
std::optional<double> minuti(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^-?P(?:(\d+(?:\.\d+)?)D)?(?:T(?:(\d+(?:\.\d+)?)H)?(?:(\d+(?:\.\d+)?)M)?(?:(\d+(?:\.\d+)?)S)?)?$)"));
    const QRegularExpressionMatch r = re.match(text);
    if (!r.hasMatch())
        return std::nullopt;
    return (r.captured(1).toDouble() * 24 + r.captured(2).toDouble() + r.captured(3).toDouble() / 60
            + r.captured(4).toDouble() / 3600) * 60;
}

// The duration in working days of `m` minutes each.
std::optional<double> prodalzhitelnost(std::optional<double> minutes, double m)
{
    if (!minutes)
        return std::nullopt;
    const double days = *minutes / m;
    return std::isfinite(days) ? std::optional<double>(days) : std::nullopt;
}

// A link as written; a lag not in per cent stays in minutes until the
// minutes per day are known.
std::optional<XmlVrazka> vrazka(const XmlTree &t, int e)
{
    bool ok = false;
    const qint64 u = t.childText(e, u"PredecessorUID").toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    static const QString kTipove[] = {QStringLiteral("FF"), QStringLiteral("FS"), QStringLiteral("SF"),
                                      QStringLiteral("SS")};
    const int kod = int32(tekstIli(t, e, u"Type", QStringLiteral("1")));
    XmlVrazka v;
    v.uid = u;
    v.tip = kod >= 0 && kod <= 3 ? kTipove[kod] : QStringLiteral("FS");
    const double lag = chislo(tekstIli(t, e, u"LinkLag", QStringLiteral("0")));
    const int format = int32(tekstIli(t, e, u"LagFormat", QStringLiteral("7")));
    if (format == 19 || format == 20 || format == 51 || format == 52) {
        v.lag_procent = lag;
    } else {
        static const QList<int> elapsed = {4, 6, 8, 10, 12, 36, 38, 40, 42, 44};
        v.lag_dni = lag / 10;
        v.elapsed = elapsed.contains(format);
    }
    return v;
}

} // namespace mspdi

namespace mspdi {

// A field's value; units and specialities, repeated from task to task, as
// one shared text.
QString stoinost(Chetene &c, const QString &key, const QString &value)
{
    return key == u"mka" || key == u"specialnost" ? c.teksti.shared(value) : value;
}

// The task element's own fields; what needs the rest of the file waits in
// the row until zavarshiRed.
XmlRed red(Chetene &c, const XmlTree &t, int e)
{
    XmlRed r;
    if (t.child(e, u"UID") >= 0) {
        bool ok = false;
        const qint64 uid = t.childText(e, u"UID").toLongLong(&ok, 10);
        r.uid = ok ? uid : 0;
    }
    r.id = int32(t.childText(e, u"ID"));
    r.ime = t.childText(e, u"Name");
    r.nivo = int32(tekstIli(t, e, u"OutlineLevel", QStringLiteral("0")));
    r.obobshtavashta = t.childText(e, u"Summary") == u"1";
    r.zhalon = t.childText(e, u"Milestone") == u"1";
    r.nachalo = xmlData(t.childText(e, u"Start"));
    r.krai = xmlData(t.childText(e, u"Finish"));
    if (t.child(e, u"Duration") >= 0)
        r.prodalzhitelnost = minuti(t.childText(e, u"Duration"));
    for (int a : xmlDeca(t, e, QStringLiteral("ExtendedAttribute"))) {
        if (!c.poletaIzvestni) {
            r.poletaOtFaila.append({t.childText(a, u"FieldID"), t.childText(a, u"Value")});
            continue;
        }
        const auto key = c.poleta.constFind(t.childText(a, u"FieldID"));
        if (key != c.poleta.constEnd())
            r.poleta.insert(*key, stoinost(c, *key, t.childText(a, u"Value")));
    }
    r.poletaChakat = !c.poletaIzvestni;
    for (int l : xmlDeca(t, e, QStringLiteral("PredecessorLink"))) {
        if (const std::optional<XmlVrazka> v = vrazka(t, l))
            r.vrazki.append(*v);
    }
    r.uidText = t.childText(e, u"UID");
    return r;
}

void naznacheni(Chetene &c, const QString &uid, XmlRed &r);

void chetiZadacha(Chetene &c, const XmlTree &t)
{
    if (t.childText(0, u"IsNull") == u"1" || t.child(0, u"ID") < 0)
        return;
    c.redove.append(red(c, t, 0));
}

// The row's duration, lags, late fields and assigned resources, now that the
// whole file is read.
void zavarshiRed(Chetene &c, XmlRed &r)
{
    r.prodalzhitelnost = prodalzhitelnost(r.prodalzhitelnost, c.m);
    for (XmlVrazka &v : r.vrazki) {
        if (!v.lag_procent)
            v.lag_dni = v.lag_dni / (v.elapsed ? 1440 : c.m);
    }
    if (r.poletaChakat) {
        for (const auto &[id, value] : std::as_const(r.poletaOtFaila)) {
            const auto key = c.poleta.constFind(id);
            if (key != c.poleta.constEnd())
                r.poleta.insert(*key, stoinost(c, *key, value));
        }
        r.poletaOtFaila = {};
    }
    r.resursi = c.zadachi.value(r.uidText);
    naznacheni(c, r.uidText, r);
    r.uidText = QString();
}

// Working days a week of the project calendar (the last matching calendar
// that names weekdays); none when no calendar matches.
std::optional<double> dniSedmica(const Chetene &c)
{
    const XmlTree &t = *c.t;
    const QString uid = t.childText(c.root, u"CalendarUID");
    std::optional<double> out;
    for (int cal : spisak(c, u"Calendars", QStringLiteral("Calendar"))) {
        const int weekDays = t.child(cal, u"WeekDays");
        if (t.childText(cal, u"UID") != uid || weekDays < 0)
            continue;
        int n = 0;
        int w = 0;
        for (int d : xmlDeca(t, weekDays, QStringLiteral("WeekDay"))) {
            const QString type = t.childText(d, u"DayType");
            if (type.size() != 1 || !QStringLiteral("1234567").contains(type))
                continue;
            ++n;
            w += t.childText(d, u"DayWorking") == u"1" ? 1 : 0;
        }
        if (n > 0)
            out = w;
    }
    return out;
}

// Day 1 is the project's start date, else the earliest task start.
QDateTime pochatak(const Chetene &c)
{
    if (c.ps0.isValid())
        return c.ps0;
    QDateTime ps;
    for (const XmlRed &r : c.redove) {
        if (r.nachalo.isValid() && (!ps.isValid() || r.nachalo < ps))
            ps = r.nachalo;
    }
    return ps;
}

std::optional<int> poleDni(const XmlRed &r, const char *key)
{
    const std::optional<double> v = chisloOtTekst(r.poleta.value(QString::fromLatin1(key)));
    return v ? std::optional<int>(roundedDays(*v)) : std::nullopt;
}

void dniNaRed(const Chetene &c, const QDateTime &ps, const XmlRed &r, SurovRed &s)
{
    s.den_nachalo = poleDni(r, "den_nachalo");
    if (!s.den_nachalo && ps.isValid() && r.nachalo.isValid())
        s.den_nachalo = heldDays(ps.date().daysTo(r.nachalo.date()) + 1);
    s.den_krai = poleDni(r, "den_krai");
    if (!s.den_krai && ps.isValid() && r.krai.isValid()) {
        const qint64 d = ps.date().daysTo(r.krai.date());
        s.den_krai = heldDays(r.krai.time() > c.t0 || d <= 0 ? d + 1 : d);
    }
    if (r.zhalon && s.den_krai)
        s.den_nachalo = s.den_krai;
    if (const std::optional<int> dni = poleDni(r, "dni"))
        s.dni = dni;
    else if (r.zhalon)
        s.dni = 0;
    else if (r.prodalzhitelnost)
        s.dni = roundedDays(*r.prodalzhitelnost);
    else if (s.den_nachalo && s.den_krai)
        s.dni = heldDays(qint64(*s.den_krai) - *s.den_nachalo + 1);
}

void horaNaRed(const XmlRed &r, SurovRed &s)
{
    if (const std::optional<double> x = chisloOtTekst(r.poleta.value(QStringLiteral("hora")))) {
        const double whole = std::round(*x);
        s.hora = std::fabs(*x - whole) < 1e-9 ? whole : std::round(*x * 1000) / 1000;
    }
    const double sum = r.rabotnici;
    if (sum > 0) {
        s.hora = sum;
        s.hora_fiksirani = true;
    }
}

void mehanizaciaNaRed(const XmlRed &r, SurovRed &s)
{
    s.mehanizacia_text = r.poleta.value(QStringLiteral("mehanizacia_text"));
    if (!s.mehanizacia_text.isEmpty() || r.resursi.isEmpty())
        return;
    s.mehanizacia_text = r.mehanizacia;
    s.mehanizacia_resursi = true;
}

// The workers and the machinery text of an assignment list, worked out once
// per task UID: many tasks sharing a UID must not walk a long list each.
void naznacheni(Chetene &c, const QString &uid, XmlRed &r)
{
    if (r.resursi.isEmpty()) {
        r.rabotnici = 0;
        r.mehanizacia = QString();
        return;
    }
    const auto cached = c.naznacheni.constFind(uid);
    if (cached != c.naznacheni.constEnd()) {
        r.rabotnici = cached->first;
        r.mehanizacia = cached->second;
        return;
    }
    r.rabotnici = 0;
    for (const Resurs &res : r.resursi) {
        if (eRabotnikResurs(res.ime))
            r.rabotnici += res.broi.value_or(1);
    }
    QStringList parts;
    for (const Resurs &res : r.resursi) {
        if (normT(res.ime) == u"работна ръка")
            continue;
        if (!res.broi || std::fabs(*res.broi - 1) < 1e-9)
            parts.append(res.ime);
        else
            parts.append(QStringLiteral("%1[%2]").arg(res.ime, fmtChislo(*res.broi, 2).replace(QLatin1Char(','),
                                                                                             QLatin1Char('.'))));
    }
    r.mehanizacia = parts.join(QLatin1Char(';'));
    c.naznacheni.insert(uid, {r.rabotnici, r.mehanizacia});
}

void vrazkiNaRed(Chetene &c, const QHash<qint64, int> &ids, const XmlRed &r, SurovRed &s)
{
    for (const XmlVrazka &v : r.vrazki) {
        const auto id = ids.constFind(v.uid);
        if (id == ids.constEnd()) {
            c.preduprezhdeniya.append(
                QStringLiteral("Ред № %1: връзка към несъществуващ UID %2 – пропусната.").arg(r.id).arg(v.uid));
            continue;
        }
        const double lag = std::isfinite(v.lag_dni) ? std::round(v.lag_dni) : 0.0;
        s.vrazki.append(SurovaVrazka{*id, v.tip, lag, v.lag_procent});
    }
}

SurovRed surovRed(Chetene &c, const QDateTime &ps, const QHash<qint64, int> &ids, const XmlRed &r)
{
    SurovRed s;
    s.id = r.id;
    s.uid = r.uid;
    s.nivo = r.id == 0 ? 0 : r.nivo;
    s.ime = r.ime;
    s.obobshtavashta = r.obobshtavashta || r.id == 0;
    s.zhalon = r.zhalon;
    s.osn = r.poleta.value(QStringLiteral("osn"));
    s.mka = r.poleta.value(QStringLiteral("mka"));
    s.kvo = r.poleta.value(QStringLiteral("kvo"));
    s.specialnost = r.poleta.value(QStringLiteral("specialnost"));
    s.materiali = r.poleta.value(QStringLiteral("materiali"));
    s.eksperti = r.poleta.value(QStringLiteral("eksperti"));
    s.rabotnici_text = r.poleta.value(QStringLiteral("rabotnici_text"));
    dniNaRed(c, ps, r, s);
    horaNaRed(r, s);
    mehanizaciaNaRed(r, s);
    vrazkiNaRed(c, ids, r, s);
    return s;
}

} // namespace mspdi

namespace mspdi {

Grafik greshka(const QString &text)
{
    Grafik g;
    g.greshka = text;
    return g;
}

// The element tree of the file; a refusal or an error before the document
// element fails, an error inside it keeps what was read before it.
std::optional<XmlTree> stablo(QIODevice *device, Chetene &c, const QString &path, QString *problem)
{
    XmlTreeReader reader(device, kMaxXmlBajta);
    reader.setSkipped({QStringLiteral("TimephasedData"), QStringLiteral("Baseline")});
    reader.setRecordSink(&c);
    const bool found = reader.findRoot();
    if (found && reader.rootName() != u"Project") {
        *problem = QStringLiteral("XML файлът не е във формат на MS Project (MSPDI).");
        return std::nullopt;
    }
    if (!found || (!reader.readRoot() && reader.refused())) {
        *problem = QStringLiteral("Файлът „%1“ не е валиден XML: %2").arg(path, reader.errorText());
        return std::nullopt;
    }
    return reader.takeTree();
}

// The root's first list of each kind is read, its items one record each; the
// items of a later list of the same name are records passed over.
bool Chetene::startsRecord(const XmlTree &tree, const std::vector<int> &open, int records, QStringView name)
{
    if (records > 0 || open.size() != 2)
        return false;
    struct Row
    {
        QStringView list;
        QStringView item;
        Spisak kind;
    };
    static constexpr Row kRows[] = {
        {u"Tasks", u"Task", Spisak::Zadachi},
        {u"Resources", u"Resource", Spisak::Resursi},
        {u"Assignments", u"Assignment", Spisak::Naznachenia},
        {u"ExtendedAttributes", u"ExtendedAttribute", Spisak::Poleta},
    };
    const QString &listName = tree.nodes[size_t(open.back())].name;
    for (const Row &row : kRows) {
        if (listName != row.list || name != row.item)
            continue;
        spisak = tree.child(0, row.list) == open.back() ? row.kind : Spisak::Nito;
        // The first field list, when there is one, lies before the tasks and is read.
        if (spisak == Spisak::Zadachi)
            poletaIzvestni = poletaIzvestni || tree.child(0, u"ExtendedAttributes") >= 0;
        return true;
    }
    return false;
}

void Chetene::recordRead(const XmlTree &record)
{
    switch (spisak) {
    case Spisak::Zadachi:
        chetiZadacha(*this, record);
        break;
    case Spisak::Resursi:
        chetiResurs(*this, record);
        break;
    case Spisak::Naznachenia:
        chetiNaznachenie(*this, record);
        break;
    case Spisak::Poleta:
        chetiPole(*this, record);
        break;
    case Spisak::Nito:
        break;
    }
    spisak = Spisak::Nito;
}

} // namespace mspdi

Grafik chetiXml(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return mspdi::greshka(QStringLiteral("Файлът „%1“ не съществува.").arg(path));
    return chetiXmlOt(&f, path);
}

Grafik chetiXmlBajtove(const QByteArray &bytes, const QString &path)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return chetiXmlOt(&buffer, path);
}

Grafik chetiXmlOt(QIODevice *device, const QString &path)
{
    using namespace mspdi;
    QString problem;
    Chetene c;
    const std::optional<XmlTree> tree = stablo(device, c, path, &problem);
    if (!tree)
        return greshka(problem);
    c.t = &*tree;
    chetiGlava(c);
    poletaIResursi(c);
    for (XmlRed &r : c.redove)
        zavarshiRed(c, r);
    if (c.redove.isEmpty())
        return greshka(QStringLiteral("В XML файла няма задачи."));
    Meta meta;
    meta.proekt = tree->childText(0, u"Title");
    meta.iztochnik = QFileInfo(path).absoluteFilePath();
    meta.dni_sedmica = dniSedmica(c);
    QHash<qint64, int> ids;
    for (const XmlRed &r : c.redove) {
        if (r.uid)
            ids.insert(*r.uid, r.id);
    }
    const QDateTime ps = pochatak(c);
    QList<SurovRed> rows;
    rows.reserve(c.redove.size());
    for (XmlRed &r : c.redove) {
        rows.append(surovRed(c, ps, ids, r));
        r = XmlRed();
    }
    c.redove = {};
    std::stable_sort(rows.begin(), rows.end(), [](const SurovRed &a, const SurovRed &b) { return a.id < b.id; });
    meta.nachalna_data = ps.isValid() ? ps.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    Grafik g = finalizirai(std::move(rows), meta, &c.preduprezhdeniya);
    g.preduprezhdeniya = c.preduprezhdeniya;
    return g;
}

QDateTime xmlData(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QDateTime::fromString(text.left(19), Qt::ISODate);
}

QList<int> xmlDeca(const XmlTree &tree, int element, const QString &name)
{
    return tree.children(element, name);
}

std::optional<double> chisloOtTekst(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(-?\d+(?:[.,]\d+)?)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = number.match(QString(text).replace(QChar(0x00A0), QLatin1Char(' ')).trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = m.captured().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

} // namespace tp::g5
