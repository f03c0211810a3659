#pragma once

// Constants that more than one check of the whole-proposal check relies on:
// the Office Open XML namespaces (matched by URI, never by prefix) and the
// shared patterns. The severity words are in p5.h.
namespace tp::p5 {

inline constexpr char16_t kNsW[] = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr char16_t kNsA[] = u"http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr char16_t kNsR[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char16_t kNsV[] = u"urn:schemas-microsoft-com:vml";
inline constexpr char16_t kNsWp[] = u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr char16_t kNsMc[] = u"http://schemas.openxmlformats.org/markup-compatibility/2006";

// Words that name staff rather than machines (matched ignoring case).
inline constexpr char16_t kIzrazPersonal[] =
    u"ръководител|експерт|лице\\b|инженер|техник|геодезист|работни[кц]|специалист|машинист|монтажник|"
    u"шофьор|оператор|бригадир|кофражист|арматурист|бетонджия|зидар|мазач|бояджия|заварчик|"
    u"електромонтьор|водопроводчик|асфалтаджия|регулировчик|охрана|пазач|еколог|координатор|проектант|"
    u"управител|отговорник";

// Headings of the technology section (matched ignoring case).
inline constexpr char16_t kIzrazTehnologia[] =
    u"технологи\\w*\\s+(?:на|за)\\s+(?:изпълнение|строителство|основните|СМР|видовете)|"
    u"описание и технология|технологи\\w* по видове|методи\\w* (?:на|за) изпълнение";

// The characters that separate digit groups: space, no-break space and
// narrow no-break space.
inline constexpr char16_t kRazdelitelCifri[] = u"[ \u00A0\u202F]";

// What stands just before a number that is a bound or a measure rather than
// a quantity (matched ignoring case against the text before the number).
inline constexpr char16_t kIzrazSravnenie[] =
    u"(?:(?<![\\wА-Яа-я])|(?<=[≥≤<>±+]))(?:(?:не\\s+)?по-\\s?(?:малк|голям|дълг|къс|висок|нис|широк|тес)\\w*|"
    u"(?:не\\s+)?повече|не\\s+по-късно|минимум|максимум|мин\\.|макс\\.|най-малко|най-много|поне|до|над|под|"
    u"около|приблизително|≥|≤|<|>|±|\\+|на\\s+всеки|всеки|през|в\\s+рамките\\s+на|в\\s+срок|срок\\s+(?:от|до)|"
    u"в\\s+продължение\\s+на|дълбочина|височина|ширина|дебелина|разстояние|отстояние|застъп\\w*|радиус|"
    u"диаметър|наклон|не\\s+надвишава\\w*|допуск\\w*|отклонение)\\s*(?:на\\s+|от\\s+|до\\s+)?$";

// The group key of requirement lines before the first heading.
inline constexpr char16_t kKluchPrediZaglavie[] = u"\u0001";

} // namespace tp::p5
