/*
 * Turns plain-text templates into forms and finds a form by the way a person writes its number.
 * parseForm goes through a template once from top to bottom, and the section it is in decides the
 * key of each field, table and sketch it meets. loadForms parses a folder of templates, and
 * forms() does so once for the whole program. The template folder can be changed only until that
 * first use; a mutex guards the folder and the flag that closes it. normalizeFormId and findForm
 * search the loaded catalogue, so calling either of them builds it.
 */
#include "domains/akt/forms.h"

#include "domains/akt/log.h"
#include "domains/akt/skeleton.h"
#include "resources/naredbi/naredbi.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace akt {

namespace {

// Captures the slot word and the rest up to the closing bracket, which must be the line's last
// character. At least one space must follow the word.
const QRegularExpression &bracketPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^\\[(таблица|скица|подписи|подпис)\\s+(.*)\\]$"));
    return re;
}

// One placeholder of a line: where it stands and what it declares.
struct Placeholder
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString name;
    bool optional = false;
    bool isLong = false;
};

// Lists the placeholders in the order they stand in the text, which rewritePlaceholders relies on.
QList<Placeholder> placeholdersOf(const QString &text)
{
    QList<Placeholder> found;
    auto it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        Placeholder p;
        p.start = m.capturedStart(0);
        p.length = m.capturedLength(0);
        p.name = m.captured(1).trimmed();
        // The markers may stand in either order and are taken off from the end: "Име?*" gives the
        // name "Име", optional and long.
        while (p.name.endsWith(u'?') || p.name.endsWith(u'*')) {
            if (p.name.endsWith(u'?'))
                p.optional = true;
            else
                p.isLong = true;
            p.name.chop(1);
        }
        found.append(p);
    }
    return found;
}

// The text with each placeholder replaced by what replace gives for it.
template<typename Replace>
QString rewritePlaceholders(const QString &text, const QList<Placeholder> &found, Replace replace)
{
    // Copies the text between placeholders unchanged, with at standing just after the last one
    // replaced. The list must be in text order without overlaps, and its positions must come from
    // this same text.
    QString out;
    qsizetype at = 0;
    for (const Placeholder &p : found) {
        out += QStringView(text).mid(at, p.start - at);
        out += replace(p);
        at = p.start + p.length;
    }
    out += QStringView(text).mid(at);
    return out;
}

// The single place where a key is built, so declarations, rewritten lines and signers agree:
// section "А" and name "Дата" give "А/Дата".
QString qualified(const QString &section, const QString &name)
{
    return section.isEmpty() ? name : section + u'/' + name;
}

// The text before and after the first occurrence of sep (all of it before,
// nothing after, when sep is absent); both trimmed.
std::pair<QString, QString> splitFirst(const QString &text, QChar sep)
{
    const qsizetype at = text.indexOf(sep);
    if (at < 0)
        return {text.trimmed(), QString()};
    return {text.left(at).trimmed(), text.mid(at + 1).trimmed()};
}

// The text after the first colon, untrimmed; empty when there is none.
QString afterColon(const QString &text)
{
    const qsizetype at = text.indexOf(u':');
    return at < 0 ? QString() : text.mid(at + 1);
}

// Takes off the "\r" that Windows line ends leave after the split on "\n". Leading spaces stay, so
// an indented line does not count as prefixed.
QString cutTrailing(QString line)
{
    while (!line.isEmpty() && (line.endsWith(u'\r') || line.endsWith(u' ')))
        line.chop(1);
    return line;
}

// Guards the two variables below, which must be read and changed together.
QMutex rootMutex;
QString templateRoot;
bool catalogueBuilt = false;

} // namespace

// The pointer leads into the form's own list and holds only until that list changes or the form
// goes away. The same is true of table() and sketch().
const FormField *Form::field(const QString &key) const
{
    for (const FormField &f : fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

const FormTable *Form::table(const QString &key) const
{
    for (const FormTable &t : tables)
        if (t.key == key)
            return &t;
    return nullptr;
}

// A bare name that occurs in several sections gives the first slot in template order; the full key
// picks a particular one.
const FormSketch *Form::sketch(const QString &keyOrName) const
{
    for (const FormSketch &s : sketches)
        if (s.key == keyOrName || s.name == keyOrName)
            return &s;
    return nullptr;
}

bool Form::hasSection(const QString &id) const
{
    for (const FormSection &s : sections)
        if (s.id == id)
            return true;
    return false;
}

QString Form::kindWord() const
{
    if (kind == u"КОНСТАТИВЕН АКТ")
        return QStringLiteral("Констативен акт");
    if (kind == u"ПРОТОКОЛ")
        return QStringLiteral("Протокол");
    if (kind == u"ЗАПОВЕДНА КНИГА")
        return QStringLiteral("Заповедна книга");
    return QStringLiteral("Акт");
}

// Every line is handled by its opening characters, in the order directive, hint, bracket slot,
// prefixed or plain text. Two things carry over between lines: the current section, and the keys
// of the last line with placeholders, to which a following hint belongs.
Form parseForm(const QString &text, QList<QString> *errors)
{
    Form form;
    QString section;
    QStringList lastKeys;
    const auto error = [errors](const QString &message) {
        if (errors)
            errors->append(message);
    };
    // Maps each header directive to the member it fills. The whole word is compared, and a
    // directive given twice keeps the later value.
    const std::pair<QString, QString Form::*> directives[] = {
        {QStringLiteral("@образец"), &Form::id},
        {QStringLiteral("@приложение"), &Form::annex},
        {QStringLiteral("@изменения"), &Form::amendments},
        {QStringLiteral("@вид"), &Form::kind},
        {QStringLiteral("@име"), &Form::name},
        {QStringLiteral("@кратко"), &Form::shortName},
        {QStringLiteral("@основание"), &Form::basis},
    };

    const QStringList rawLines = text.split(u'\n');
    for (const QString &raw : rawLines) {
        const QString line = cutTrailing(raw);
        if (line.trimmed().isEmpty())
            continue;

        if (line.startsWith(u'@')) {
            const qsizetype space = line.indexOf(u' ');
            const QString word = space < 0 ? line : line.left(space);
            const QString value = space < 0 ? QString() : line.mid(space + 1).trimmed();
            bool known = false;
            for (const auto &[name, member] : directives) {
                if (word == name) {
                    form.*member = value;
                    known = true;
                    break;
                }
            }
            if (known)
                continue;
            if (word == u"@раздел") {
                const auto [id, title] = splitFirst(value, u' ');
                form.sections.append({id, title});
                section = id;
                // Without this, a hint at the start of the new section would be added to a field
                // of the previous one.
                lastKeys.clear();
            } else if (word == u"@общо") {
                // Back to the part outside sections: names declared from here on are keys by
                // themselves.
                section.clear();
                lastKeys.clear();
            } else if (word == u"@страница") {
                FormLine pageBreak;
                pageBreak.kind = FormLine::PageBreak;
                pageBreak.section = section;
                form.lines.append(pageBreak);
            } else {
                error(QStringLiteral("Непознато: %1").arg(line));
            }
            continue;
        }

        FormLine out;
        out.section = section;

        if (line.startsWith(u"~ ")) {
            out.kind = FormLine::Hint;
            out.text = line.mid(2);
            // A hint belongs to the last placeholder of the nearest earlier line that had any.
            // Several hint lines are joined with a space. The hint is also kept as a line of its
            // own, even when there is no field to take it.
            if (!lastKeys.isEmpty()) {
                for (FormField &f : form.fields) {
                    if (f.key == lastKeys.last()) {
                        f.hint = f.hint.isEmpty() ? out.text : f.hint + u' ' + out.text;
                        break;
                    }
                }
            }
            form.lines.append(out);
            continue;
        }

        // A line opening with "[" is either a known slot or an error; it never becomes text.
        if (line.startsWith(u'[')) {
            const auto m = bracketPattern().match(line);
            if (!m.hasMatch()) {
                error(QStringLiteral("Непознат ред: %1").arg(line));
                continue;
            }
            const QString word = m.captured(1);
            const QString content = m.captured(2);
            if (word == u"таблица") {
                const QString name = splitFirst(content, u':').first;
                FormTable table{qualified(section, name), name, section, {}};
                // With no colon the text to split is empty, and splitting it gives one empty part,
                // so the table gets a single column with an empty title.
                for (const QString &column : afterColon(content).split(u'|'))
                    table.columns.append(column.trimmed());
                form.tables.append(table);
                out.kind = FormLine::Table;
                out.ref = table.key;
            } else if (word == u"скица") {
                const auto [name, description] = splitFirst(content, u':');
                form.sketches.append({qualified(section, name), name, section, description});
                out.kind = FormLine::Sketch;
                out.ref = form.sketches.last().key;
            } else if (word == u"подписи") {
                out.kind = FormLine::Signatures;
                out.label = splitFirst(content, u':').first;
                // Unlike a table, a caption without a colon has no signers, so the split that
                // would give one empty signer is skipped.
                if (content.contains(u':')) {
                    for (const QString &part : afterColon(content).split(u'|')) {
                        const auto [mark, name] = splitFirst(part, u'=');
                        FormSignature signature{mark, QString()};
                        if (!name.isEmpty()) {
                            // A signer is looked up among the fields read so far, so the field
                            // must be declared above this line. The section's own field comes
                            // first, then one outside sections: in section "А" the name "Лице"
                            // tries "А/Лице", then "Лице".
                            const FormField *f = section.isEmpty()
                                                     ? nullptr
                                                     : form.field(qualified(section, name));
                            if (!f)
                                f = form.field(name);
                            if (f)
                                signature.field = f->key;
                            else
                                error(QStringLiteral("Образец %1: подпис за непознато поле „%2“")
                                          .arg(form.id, name));
                        }
                        out.signatures.append(signature);
                    }
                }
            } else {
                out.kind = FormLine::Signature;
                out.text = content.trimmed();
            }
            form.lines.append(out);
            continue;
        }

        QString body = line;
        // The three-character "^^ " and two-character "^ " differ in their second character, so
        // neither can be taken for the other.
        if (line.startsWith(u"^^ ")) {
            out.kind = FormLine::Title;
            body = line.mid(3);
        } else if (line.startsWith(u"^ ")) {
            out.kind = FormLine::Centered;
            body = line.mid(2);
        } else if (line.startsWith(u"> ")) {
            out.kind = FormLine::Right;
            body = line.mid(2);
        } else if (line.startsWith(u"## ")) {
            out.kind = FormLine::Heading;
            body = line.mid(3);
        } else {
            out.kind = FormLine::Text;
        }

        const QList<Placeholder> found = placeholdersOf(body);
        // Puts full keys into the text and drops the markers: in section "А", "{Дата?}" becomes
        // "{А/Дата}". The line can then be filled without knowing its section.
        out.text = rewritePlaceholders(body, found, [&section](const Placeholder &p) {
            return QString(u'{' + qualified(section, p.name) + u'}');
        });
        QStringList keys;
        for (const Placeholder &p : found) {
            const QString key = qualified(section, p.name);
            keys.append(key);
            // The first occurrence declares the field and settles whether it is optional or long;
            // markers on later occurrences change nothing.
            if (!form.field(key))
                form.fields.append({key, p.name, section, QString(), QString(), p.optional, p.isLong});
        }
        // Runs after the whole line is declared, so each key is found. Only an empty context is
        // filled, which keeps the first line: "На {Дата} в {Място}" gives "На [Дата] в …" for
        // "Дата" and "На … в [Място]" for "Място".
        for (const Placeholder &p : found) {
            const QString key = qualified(section, p.name);
            for (FormField &f : form.fields) {
                if (f.key != key)
                    continue;
                if (f.context.isEmpty()) {
                    f.context = rewritePlaceholders(body, found, [&f](const Placeholder &other) {
                        return other.name == f.name ? QString(u'[' + f.name + u']')
                                                    : QStringLiteral("…");
                    });
                }
                break;
            }
        }
        // A line without placeholders leaves the earlier keys in force, so a hint below it still
        // reaches the field above.
        if (!keys.isEmpty())
            lastKeys = keys;
        form.lines.append(out);
    }

    // The form is returned all the same, with an empty id and whatever was read.
    if (form.id.isEmpty())
        error(QStringLiteral("Образецът няма @образец"));
    return form;
}

// These are parts of file names: two digits and a Latin "a" in "02a". The form's own id comes from
// its template's "@образец" line.
QStringList formFileIds()
{
    return {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("02a"), QStringLiteral("03"),
            QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"),
            QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("11"),
            QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"),
            QStringLiteral("16"), QStringLiteral("17")};
}

QList<Form> loadForms(const QString &root)
{
    QList<Form> loaded;
    QStringList missing;
    const QStringList ids = formFileIds();
    for (const QString &id : ids) {
        QFile file(root + QStringLiteral("/obr-%1.txt").arg(id));
        if (!file.open(QIODevice::ReadOnly)) {
            missing.append(id);
            continue;
        }
        loaded.append(parseForm(QString::fromUtf8(file.readAll()), nullptr));
    }
    // The folder and the list go in with one arg call, so a "%" and digit in the folder's path are
    // not taken for another place to fill.
    if (!missing.isEmpty()) {
        qCWarning(lcAkt).noquote() << QStringLiteral("only %1 of %2 act form templates loaded from %3; missing: %4")
                                          .arg(loaded.size())
                                          .arg(ids.size())
                                          .arg(root, missing.join(QStringLiteral(", ")));
    }
    return loaded;
}

// Refusing after the first use keeps a caller from believing that a catalogue already built has
// changed.
bool setTemplateRoot(const QString &root)
{
    QMutexLocker lock(&rootMutex);
    if (catalogueBuilt)
        return false;
    templateRoot = root;
    return true;
}

const QList<Form> &forms()
{
    // Built by the first caller while other threads wait, and not changed afterwards, so pointers
    // from findForm stay valid as long as the catalogue does.
    static const QList<Form> catalogue = [] {
        QString root;
        {
            // The flag is set under the same lock that reads the folder: a new folder is either
            // used here or refused by setTemplateRoot. The lock ends before the files are read.
            QMutexLocker lock(&rootMutex);
            catalogueBuilt = true;
            root = templateRoot.isEmpty() ? naredbi::formTemplatesRoot() : templateRoot;
        }
        return loadForms(root);
    }();
    return catalogue;
}

QString normalizeFormId(const QString &text)
{
    QString id = text.toLower().simplified();
    // A Latin "a" becomes the Cyrillic letter that the ids use. With the words, spaces and leading
    // zeros then removed, "Образец № 02A" becomes "2а".
    id.replace(u'a', QChar(0x0430));
    // "обр." comes before "обр", since otherwise its full stop would be left behind and no id
    // would match.
    for (const QString &word : {QStringLiteral("образец"), QStringLiteral("обр."), QStringLiteral("обр"),
                                QStringLiteral("№"), QStringLiteral("приложение")})
        id.remove(word);
    id.remove(u' ');
    // The last character is kept, so "0" does not become empty.
    while (id.size() > 1 && id.startsWith(u'0'))
        id.remove(0, 1);
    for (const Form &form : forms())
        if (form.id == id)
            return id;
    return QString();
}

const Form *findForm(const QString &text)
{
    const QString id = normalizeFormId(text);
    if (id.isEmpty())
        return nullptr;
    for (const Form &form : forms())
        if (form.id == id)
            return &form;
    return nullptr;
}

} // namespace akt
