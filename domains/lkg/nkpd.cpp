// Occupation codes of the national classification (НКПД) by trade keyword.
#include "domains/lkg/ramka.h"

namespace lkg {

namespace {

struct NkpdEntry
{
    QStringList keywords; // lower case
    QString code;
};

// The first entry with a keyword in the name wins, so the order matters:
// "Ел. заварчик" is an electrician, not a welder.
QList<NkpdEntry> buildNkpd()
{
    const auto e = [](std::initializer_list<const char16_t *> words, const char16_t *code) {
        NkpdEntry entry;
        for (const char16_t *w : words)
            entry.keywords << QString::fromUtf16(w);
        entry.code = QString::fromUtf16(code);
        return entry;
    };
    return {
        e({ u"бояджи" }, u"7131 0001"),
        e({ u"мазач", u"гипсаджи", u"шпаклов" }, u"7123 0001"),
        e({ u"плочкаджи" }, u"7122 0002"),
        e({ u"настил", u"облицов", u"паркет" }, u"7122 0001"),
        e({ u"електро", u"ел." }, u"7411 0001"),
        e({ u"водопровод", u"вик", u"тръбопровод" }, u"7126 0001"),
        e({ u"зидар" }, u"7112 0001"),
        e({ u"кофраж", u"бетонджи" }, u"7114 0001"),
        e({ u"арматур" }, u"7214 0001"),
        e({ u"дърводел", u"дограм" }, u"7115 2009"),
        e({ u"заварч" }, u"7212 0001"),
        e({ u"изолатор", u"изолац" }, u"7124 0001"),
        e({ u"машинист" }, u"8342 0001"),
        e({ u"шофьор" }, u"8332 0001"),
        e({ u"дървосек", u"дървар" }, u"6210 1005"),
        e({ u"озелен" }, u"9214 0001"),
        e({ u"общ работник", u"работник" }, u"9313 0001"),
    };
}

} // namespace

QString nkpdFor(const QString &trade)
{
    static const QList<NkpdEntry> table = buildNkpd();
    const QString name = trade.toLower();
    for (const NkpdEntry &entry : table) {
        for (const QString &k : entry.keywords) {
            if (name.contains(k))
                return entry.code;
        }
    }
    return QString();
}

} // namespace lkg
