/*
 * Holds the table of skills and answers lookups on it. all() builds the table once and keeps it;
 * available() copies out the skills whose tools are present, find() resolves an id or a name to
 * one entry of a given list, and toVariant() turns a list into generic maps. Nothing here changes
 * or sorts the table after it is built, so the order of its rows carries through to the lists and
 * maps. A row stores just the code of its section, and sectionName() supplies the heading when the
 * maps are made.
 */
#include "agent/skills/skills.h"

#include <QVariantMap>

namespace skills {

namespace {

// Builds a fresh table on each call; all() is what keeps a single copy. Ids and names have to stay
// unique without regard to case, because find() returns the first exact match, and a later row
// with the same id could not be reached by that id.
QList<Skill> skillsBuildTable()
{
    // Makes one row from positional arguments: id, section, name, icon, outputs, tools,
    // description, example. The two lists stand side by side and have the same type, so swapping
    // them would still compile; available() would then ask for tools called "Excel" or "Word", and
    // the skill would drop out.
    const auto S = [](const char *id, const char *section, const char *name, const char *icon,
                      QStringList outputs, QStringList tools, const char *description,
                      const char *example) {
        Skill s;
        // The literals hold Cyrillic text in UTF-8, which a Latin-1 conversion would garble.
        s.id = QString::fromUtf8(id);
        s.section = QString::fromUtf8(section);
        s.name = QString::fromUtf8(name);
        s.description = QString::fromUtf8(description);
        s.icon = QString::fromUtf8(icon);
        s.example = QString::fromUtf8(example);
        s.outputs = outputs;
        s.tools = tools;
        return s;
    };
    using L = QStringList;
    // Labels for the outputs lists, which toVariant() passes on unchanged. Using the constants
    // keeps a label spelled alike in every row that has it.
    const QString XL = QStringLiteral("Excel"), WD = QStringLiteral("Word"),
                  PDF = QStringLiteral("PDF"), MSP = QStringLiteral("MS Project"),
                  ZM = QStringLiteral("Zamrik");

    QList<Skill> t;
    // Rows stand in ascending order of section, and no later step sorts them, so a new skill
    // belongs next to the others of its section. The chart of a skill is looked up by id as
    // ":/skills/<id>.flow"; changing an id means renaming that resource as well.
    t << S("analizi", "01", "КСС с анализни цени", "receipt_long", L{XL, ZM},
           L{"kss_positions", "write_analyses", "check_analyses"},
           "Анализ на единичната цена за всяка позиция на КСС — труд, материали и механизация по "
           "норми, с ценообразуващите показатели; сверен с цените в КСС.",
           "Направи анализите на единичните цени по прикачената КСС.");
    t << S("ceni", "01", "Остойностяване на КСС", "request_quote", L{XL, ZM},
           L{"price_kss", "check_prices"},
           "Единични цени по позициите на КСС, разпределение до зададена крайна сума и попълване "
           "на оригиналния образец на възложителя.",
           "Остойности прикачената КСС с пазарни цени без ДДС.");
    // "Остойностяване" is part of this name and of the one before it, so that word alone gives
    // find() two hits and no skill. "готови сметки" occurs in this name only and leads here.
    t << S("ceni-smetki", "01", "Остойностяване по готови сметки", "price_check", L{XL, ZM},
           L{"price_library", "match_prices", "price_by_library"},
           "Цените на КСС — от ваши вече направени сметки в закачена папка (СМР, материали, "
           "механизация, труд), а не по знанието на модела; до всяка цена пише от коя сметка и "
           "ред е.",
           "Остойности прикачената КСС по готовите сметки в закачената папка.");
    t << S("sravnenie", "01", "Сравнителна таблица", "compare_arrows", L{XL},
           L{"compare_tables"},
           "Съпоставка на КСС с оферти на подизпълнители или с прогнозната стойност — "
           "отклоненията над прага са отбелязани.",
           "Сравни прикачените оферти на подизпълнителите с нашата КСС.");
    // Some tools serve several rows. write_drawing is needed here and by detayl, skica and
    // ekzekutiv, so a program without it loses four skills at once; write_montage is shared with
    // sglobka.
    t << S("zapitvane", "01", "Запитване към подизпълнител", "contact_mail", L{WD, XL},
           L{"write_montage", "write_drawing", "write_inquiry"},
           "Задание за оферта за една част от обекта: количествата от КСС без цени, задълженията "
           "на изпълнителя, прехвърлени върху подизпълнителя, и детайлите от проекта с маркировки "
           "и схеми — в Word, с бланка за офертата в Excel.",
           "Направи запитване за оферта за стоманобетонната конструкция на обекта.");
    t << S("inzhenering", "01", "Инженерингова сметка", "engineering", L{XL, ZM},
           L{"engineering_spec", "classify_spec_points", "set_engineering_scope",
             "set_engineering_items", "check_engineering"},
           "Проектосметка за инженеринг (проектиране, СМР, авторски надзор) само от документите "
           "на възложителя: заданието точка по точка, всяка позиция с основание от него и сверка "
           "с прогнозната стойност.",
           "Направи инженеринговата сметка по прикачената документация за поръчката.");
    t << S("lkg", "02", "Линеен календарен график", "view_timeline", L{XL, MSP, ZM},
           L{"lkg_build", "lkg_edit", "lkg_check"},
           "График от КСС: продължителността — от количеството и нормата време, звената и "
           "механизацията — в срока по договора.",
           "Изготви линеен график по прикачената КСС в срок от 90 дни.");
    t << S("diagrami", "02", "Диаграми към графика", "stacked_bar_chart", L{XL},
           L{"lkg_diagrams"},
           "Работна ръка, механизация, материали и плащания по линейния график.",
           "Направи диаграмите на работната ръка, механизацията и плащанията към графика.");
    t << S("posledovatelnost", "02", "Проверка на технологичната последователност", "rule", L{XL},
           L{"check_sequence"},
           "Проверява реда на дейностите в график — коя работа не може да започне преди друга.",
           "Провери технологичната последователност на прикачения график.");
    t << S("tp", "03", "Вариант А", "description", L{WD},
           L{"choose_tp_variant", "write_requirements", "write_map", "write_style",
             "create_chapter", "rewrite_section", "run_check"},
           "Техническо предложение — работна програма по изискванията на методиката: "
           "материалът — от базата с технически, преразказан в един стил; обемът е според "
           "материала по картата (не под 200 страници); главите — паралелно с подагенти, "
           "проверката — до 0 грешки.",
           "Напиши техническото предложение по вариант А по прикачената документация.");
    // Both variants need choose_tp_variant, write_style, rewrite_section and run_check, so the
    // lack of one of these hides the two rows together, while the lack of delegate_tp hides this
    // one alone. The names differ in their last letter: find() takes "вариант б" as an exact
    // match, but "вариант" fits both and gives nothing.
    t << S("tp-barzo", "03", "Вариант Б", "bolt", L{WD},
           L{"choose_tp_variant", "write_style", "rewrite_section", "delegate_tp", "run_check"},
           "Техническо предложение като вариант А, но всяка тема се пише в пълния обем на "
           "материала ѝ от базата (излиза по-обемно), грешките се хващат още в главата, а "
           "поправките вървят по глави едновременно.",
           "Напиши техническото предложение по вариант Б по прикачената документация.");
    t << S("tp-proverka", "03", "Проверка на готово техническо предложение", "fact_check",
           L{WD, XL}, L{"import_tp", "run_check", "classify_tp_files", "write_tp_analysis"},
           "Внася готово ТП (Word или PDF) и го проверява: вътрешни противоречия в офертата, "
           "противоречия с документацията на поръчката и — ако е качена — с Техническата "
           "спецификация на АПИ; накрая обобщен резултат.",
           "Провери прикаченото техническо предложение по методиката.");
    t << S("kol", "04", "КС — част Конструктивна", "foundation", L{ZM},
           L{"add_elements", "check_quantities"},
           "Количествата на стоманобетонните елементи от PDF чертежите — по елементи и нива, "
           "всяко число проверимо от чертежа.",
           "Извади количествата по част Конструктивна от прикачените чертежи.");
    t << S("armirovka", "04", "Армировка — КС и спецификация", "grid_on", L{ZM},
           L{"add_rebar", "check_rebar"},
           "Армировката на стоманобетонните елементи по позиции и форми: количествената сметка и "
           "спецификацията за арматурния двор.",
           "Направи количествената сметка и спецификацията на армировката от чертежите.");
    t << S("arh", "04", "КС — част Архитектура", "architecture", L{ZM},
           L{"add_arch_items", "check_architecture"},
           "Зидарии, мазилки, подове, облицовки и отворите — от архитектурните планове.",
           "Извади количествата по част Архитектура от прикачените планове.");
    // The Latin key "ks" finds this row by its id in the first pass of find(). The Cyrillic "КС"
    // is no id; as a fragment it sits in several names, those with "КСС" among them, and so finds
    // nothing.
    t << S("ks", "04", "Количествена сметка (проектосметка)", "calculate", L{XL, ZM},
           L{"draft_estimate", "set_estimate", "check_estimate"},
           "Количествената сметка от извадените количества — позициите с изчисленията им, по "
           "образеца и с лист „Изчисления“.",
           "Направи количествената сметка по извадените количества.");
    // An empty outputs list is valid: toVariant() still writes the "outputs" key, with an empty
    // list as its value. The tools list does the gating, so it is filled in even for a skill that
    // produces no file.
    t << S("naredba3", "05", "Наредба № 3 — справки", "menu_book", L{},
           L{"regulation", "search_regulation"},
           "Отговори по текста на Наредба № 3 за актовете и протоколите по време на "
           "строителството — с точния член.",
           "Кой съставя акт обр. 12 и кога?");
    t << S("aktove", "05", "Актове и протоколи", "gavel", L{WD},
           L{"act_forms", "write_act", "check_acts"},
           "Актове и протоколи по образците на Наредба № 3 с данните на обекта — съставителите, "
           "последователността и датите.",
           "Състави протокол обр. 2 за откриване на строителната площадка.");
    t << S("pipsmr", "05", "ПИПСМР — справки", "library_books", L{},
           L{"pipsmr", "search_pipsmr"},
           "Справки по текста на правилата за изпълнение и приемане на СМР (ПИПСМР).",
           "Какви са допустимите отклонения при бетонови работи по ПИПСМР?");
    t << S("fakturi", "06", "Масова обработка на фактури", "receipt", L{XL},
           L{"view_invoice", "add_invoices", "check_invoices"},
           "Набира прикачените фактури (PDF, сканирани, снимки, Word, Excel) в регистър — "
           "реквизитите и всички редове, с проверка на сметките, ЕИК, дублираните и "
           "пропуснатите — и го записва в Excel.",
           "Набери прикачените фактури в регистър и го запиши в Excel.");
    t << S("razpredelenie", "06", "Разпределение на разходи върху СМР", "account_tree", L{XL},
           L{"cost_items", "set_cost_materials", "check_distribution"},
           "Разпределя разходите по фактурите върху позициите на КСС — материалите по нормите от "
           "анализите или с оценка, общите разходи по стойността — и дава заложено срещу "
           "фактурирано (икономии и преразходи) в Excel.",
           "Разпредели разходите по прикачените фактури върху СМР от КСС.");
    t << S("excel", "06", "Excel файлове", "table_view", L{XL},
           L{"read_excel", "write_workbook", "check_workbook"},
           "Чете, прави и редактира таблици на Excel за всякаква задача: нова книга с формули и "
           "оформление или промени върху копие на прикачен файл — формулите са сметнати и "
           "проверени от програмата.",
           "Направи от прикачената КСС обобщение по групи в Excel — стойност и дял на всяка "
           "група.");
    // The description refers to another row by its name, „Excel файлове“, so renaming that skill
    // means changing this text too. find() accepts the name with its quotation marks, since
    // skillsLooseKey() strips them. The tools list asks for use_skill but not for the tools of the
    // other skill, so this row can be available while that one is not.
    t << S("delovoditel", "06", "Деловодител", "inventory_2", L{XL},
           L{"folder_inventory", "search_folder_text", "read_folder_files", "view_folder_file",
             "scans_to_pdf", "use_skill"},
           "Преравя закачената папка на всички нива — какво има, къде е и какво пише в "
           "документите — и прави справки от тях; за таблица, регистър или сметка вика друго "
           "умение, най-често „Excel файлове“; сканираните листове (снимки) ги събира в един "
           "PDF. Съществуващите файлове в папката не се променят.",
           "Направи справка в Excel за договорите в закачената папка — номер, дата, възложител, "
           "стойност и срок.");
    t << S("sglobka", "06", "Сглобка от чертежи", "view_quilt", L{PDF},
           L{"write_montage", "view_montage"},
           "Отговор на въпрос по чертежите, показан върху самите чертежи: намира листовете, "
           "изрязва местата от различни чертежи и ги сглобява в един PDF с очертавания, "
           "маркировки и легенда.",
           "Покажи на чертежите къде се зауства дъждовната канализация и сглоби местата в един "
           "PDF.");
    // Icons are not keys and may repeat: this row shares "view_timeline" with lkg, as detayl
    // shares "architecture" with arh.
    t << S("mpp", "06", "MS Project файлове", "view_timeline", L{}, L{"read_mpp"},
           "Чете графици на Microsoft Project (.mpp) направо, без MS Project: задачите с нивата, "
           "продължителностите, датите и връзките, критичните задачи и резервите, ресурсите и "
           "колоните на файла — за справки, проверки и таблици.",
           "Прочети прикачения график (.mpp) и изброй критичните задачи с датите им.");
    t << S("darvo", "07", "Дървени конструкции", "carpenter", L{XL, ZM},
           L{"add_timber_items", "check_timber"},
           "Количествата на дървените конструкции от PDF чертежите — греди, елементи през "
           "стъпка, обшивки — спецификацията на дървения материал и количествената сметка.",
           "Извади количествата на дървената покривна конструкция от прикачените чертежи.");
    t << S("metal", "07", "Метални конструкции", "construction", L{XL, ZM},
           L{"add_steel_items", "set_steel_marks", "find_steel_labels", "check_steel"},
           "Количествата на металните конструкции от PDF чертежите — профили по каталога, "
           "листовете и крепежът от детайлите, сборните марки — спецификацията „Стомана“ и "
           "количествената сметка.",
           "Извади количествата на металната конструкция от прикачените чертежи.");
    t << S("detayl", "08", "Строителен детайл", "architecture", L{ZM, PDF},
           L{"detail_materials", "write_drawing", "check_drawings"},
           "Строителен детайл в мащаб — слоевете с материалите им, размери, коти, позиции, "
           "легенда и антетка — като чертеж за Zamrik и PDF.",
           "Начертай детайл на цокъл с топлоизолация XPS 10 cm.");
    t << S("skica", "08", "Скица — и от ръчна скица", "draw", L{ZM, PDF},
           L{"view_sketch_photo", "write_drawing", "check_drawings"},
           "Скица в мащаб с размерите — по описание или от снимка на скица, начертана на ръка; "
           "нечетливото и липсващите размери се питат.",
           "Превърни прикачената ръчна скица в чертеж.");
    t << S("ekzekutiv", "08", "Екзекутивен чертеж", "picture_as_pdf", L{PDF},
           L{"write_drawing", "make_executive"},
           "Екзекутив върху лист от проекта — действителните размери, коти и отклонения в "
           "червено; PDF-ът влиза във входящите и е основа за количествените сметки.",
           "Направи екзекутив на кофражния план с действителните размери.");
    // The longest tools list of the table. Ten tools have to be present, and a single missing or
    // misspelled name is enough for available() to leave the skill out without a message.
    t << S("vik", "09", "Външни ВиК мрежи — количества", "plumbing", L{XL, ZM},
           L{"set_vik_pages", "set_vik_scope", "set_vik_trenches", "write_vik_route",
             "set_vik_sheet", "place_vik_route", "write_vik_sections", "write_vik_items",
             "mark_vik_items", "check_vik"},
           "Количествата за външен (площадков и уличен) водопровод и канализация от PDF "
           "чертежите — тръбите по надлъжните профили и ситуацията, земните работи участък по "
           "участък, шахтите по дълбочина, арматурата и фасонните части от монтажния план, "
           "опорните блокове — и по етапи. Всичко сметнато е отбелязано върху чертежите за "
           "проверка, с количествената сметка и сравнение със сметката на проектанта.",
           "Извади количествата за външния водопровод и канализацията от чертежите в "
           "закачената папка.");
    return t;
}

// Key of find(): trimmed, NFC, without the quotation marks „ “ and ".
QString skillsLooseKey(const QString &key)
{
    // QString compares code units, so "й" sent as "и" plus a combining breve would not equal the
    // single character; composing the key first makes the two forms meet. The names in the list
    // are not normalised here, so they have to be written in composed form.
    QString k = key.trimmed().normalized(QString::NormalizationForm_C);
    // The marks are removed from the key but not from the names it is compared with. A skill name
    // containing one of them could therefore not be found by its full text.
    k.remove(QChar(0x201E));
    k.remove(QChar(0x201C));
    k.remove(QChar(0x0022));
    return k;
}

} // namespace

// The table is built on the first call, which C++ makes safe against concurrent first calls, and
// lives until the program ends. Pointers that find() returns into this list therefore stay valid,
// unlike those into a list from available(), which last as long as the caller keeps that list
// unchanged.
const QList<Skill> &all()
{
    static const QList<Skill> table = skillsBuildTable();
    return table;
}

// Looks for an exact id or name first and for a fragment of a name second, both without regard to
// case. The result points into `list` and is not a copy, so the list has to outlive it; a
// temporary list passed here is gone at the end of the statement. Returns nullptr for an empty
// key, for no match and for an ambiguous fragment.
const Skill *find(const QList<Skill> &list, const QString &key)
{
    const QString k = skillsLooseKey(key);
    // An empty string is contained in every name, so without this test a list of one skill would
    // return that skill for an empty key. A key made up of quotation marks alone ends here as
    // well.
    if (k.isEmpty())
        return nullptr;
    // The exact pass covers the whole list before fragments are tried, so a full id or name wins
    // even if it is also part of another name.
    for (const Skill &s : list) {
        if (s.id.compare(k, Qt::CaseInsensitive) == 0 || s.name.compare(k, Qt::CaseInsensitive) == 0)
            return &s;
    }
    const Skill *hit = nullptr;
    for (const Skill &s : list) {
        // Fragments are sought in names, not in ids: "фактури" finds "Масова обработка на
        // фактури", but "tp-b" does not find tp-barzo. The loop goes on after a first hit, because
        // a second one has to cancel it.
        if (s.name.contains(k, Qt::CaseInsensitive)) {
            if (hit)
                return nullptr; // an ambiguous fragment never picks a skill
            hit = &s;
        }
    }
    return hit;
}

// Keeps the skills for which hasTool() accepts every listed tool, in table order. With price_kss
// present but check_prices missing, for instance, the skill ceni is left out. The entries are
// copies, separate from those in all().
QList<Skill> available(const HasTool &hasTool)
{
    // Without a predicate there is nothing to test, and calling an empty one would fail, so the
    // whole table is returned.
    if (!hasTool)
        return all();
    QList<Skill> out;
    for (const Skill &s : all()) {
        bool ok = true;
        // One missing tool settles the matter, so the rest are not asked about. A skill with an
        // empty tools list would pass unconditionally.
        for (const QString &tool : s.tools) {
            if (!hasTool(tool)) {
                ok = false;
                break;
            }
        }
        if (ok)
            out.append(s);
    }
    return out;
}

// The order matters beyond display: sectionName() uses the position of a code here as the index
// into its own list of names.
const QStringList &sectionCodes()
{
    static const QStringList codes = {
        QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
        QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06"),
        QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09"),
    };
    return codes;
}

QString sectionName(const QString &code)
{
    // Runs parallel to sectionCodes(), entry for entry. A section added or moved there needs the
    // same change here; with more codes than names, names.at() would be called with an index past
    // the end.
    static const QStringList names = {
        QStringLiteral("Стойностни сметки"),
        QStringLiteral("Графици"),
        QStringLiteral("Технически предложения"),
        QStringLiteral("Количествени сметки"),
        QStringLiteral("Наредби"),
        QStringLiteral("Общи задачи"),
        QStringLiteral("Метални и дървени конструкции"),
        QStringLiteral("Чертежи"),
        QStringLiteral("Инфраструктура"),
    };
    // "04" is at index 3 and gives "Количествени сметки". An unknown code such as "10" gives -1
    // and is returned as it is, so a skill with a new section still shows something.
    const qsizetype i = sectionCodes().indexOf(code);
    return i < 0 ? code : names.at(i);
}

// Makes one map per skill, in the order of the list. The tools are left out, so a receiver cannot
// tell from the maps what a skill depends on; filtering by tools has to come first, through
// available().
QVariantList toVariant(const QList<Skill> &list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const Skill &s : list) {
        QVariantMap m;
        m.insert(QStringLiteral("id"), s.id);
        m.insert(QStringLiteral("section"), s.section);
        // Looked up for each skill, so the receiver gets the heading together with the code and
        // needs no section table of its own.
        m.insert(QStringLiteral("sectionName"), sectionName(s.section));
        m.insert(QStringLiteral("name"), s.name);
        m.insert(QStringLiteral("description"), s.description);
        m.insert(QStringLiteral("icon"), s.icon);
        m.insert(QStringLiteral("example"), s.example);
        m.insert(QStringLiteral("outputs"), s.outputs);
        out.append(m);
    }
    return out;
}

} // namespace skills
