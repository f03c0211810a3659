#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The act and protocol forms of Ordinance No. 3: one plain-text template per
// form, parsed into a Form, and the catalogue of all eighteen forms.
//
// Template lines: header directives ("@образец", "@приложение", "@изменения",
// "@вид", "@име", "@кратко", "@основание"), "@раздел ID Заглавие", "@общо",
// "@страница"; "~ " hints; "[таблица …]", "[скица …]", "[подписи …]",
// "[подпис …]" slots; "^^ ", "^ ", "> ", "## " prefixed lines; and text lines.
// Placeholders "{Име}" declare fields, "?" after the name marks it optional,
// "*" long. Inside a section a field's key is "ID/Име", else the bare name.
namespace akt {

struct FormSection
{
    QString id;
    QString title;
};

struct FormSignature
{
    QString mark;  // "А", "1" …
    QString field; // key of the field that names the signer; empty when none
};

struct FormLine
{
    enum Kind : int {
        Right = 0,
        Title = 1,
        Centered = 2,
        Hint = 3,
        Heading = 4,
        Text = 5,
        Table = 6,
        Sketch = 7,
        Signatures = 8,
        Signature = 9,
        PageBreak = 10,
    };
    Kind kind = Text;
    // Without its prefix; placeholders rewritten to "{key}".
    QString text;
    QString section;
    // Table and Sketch lines: the key of the slot.
    QString ref;
    // Signatures lines: the caption before the colon and the signers.
    QString label;
    QList<FormSignature> signatures;
};

struct FormField
{
    QString key;
    QString name;
    QString section;
    QString hint;
    // The first line the field stands in, the field as "[Име]" and the
    // line's other placeholders as "…".
    QString context;
    bool optional = false;
    // A long text (marker "*").
    bool isLong = false;
};

struct FormTable
{
    QString key;
    QString name;
    QString section;
    QStringList columns;
};

struct FormSketch
{
    QString key;
    QString name;
    QString section;
    QString description;
};

struct Form
{
    QString id;         // "1" … "17", "2а"
    QString annex;      // "@приложение"
    QString amendments; // "@изменения"
    QString kind;       // "@вид": "ПРОТОКОЛ", "КОНСТАТИВЕН АКТ", "ЗАПОВЕДНА КНИГА", "АКТ"
    QString name;       // "@име"
    QString shortName;  // "@кратко"
    QString basis;      // "@основание"
    QList<FormSection> sections;
    QList<FormLine> lines;
    QList<FormField> fields;
    QList<FormTable> tables;
    QList<FormSketch> sketches;

    const FormField *field(const QString &key) const;
    const FormTable *table(const QString &key) const;
    // The first sketch slot whose key or name is keyOrName.
    const FormSketch *sketch(const QString &keyOrName) const;
    bool hasSection(const QString &id) const;
    // The kind in sentence case: "Констативен акт", "Протокол",
    // "Заповедна книга", else "Акт".
    QString kindWord() const;
};

// Parses one template. Each problem is appended to errors (when given) and
// the line concerned is dropped, or a signer kept with an empty field.
Form parseForm(const QString &text, QList<QString> *errors);

// All forms whose templates load, in the order 1, 2, 2а, 3 … 17; built once.
const QList<Form> &forms();

// The canonical id of the catalogue form that text names ("Образец № 2А",
// "обр.12", "02"), or empty.
QString normalizeFormId(const QString &text);

// The catalogue form that text names, or null.
const Form *findForm(const QString &text);

// The file ids of the templates in catalogue order: "01", "02", "02a" … "17".
QStringList formFileIds();

// Loads the templates "obr-NN.txt" of a folder (a resource folder too) in
// catalogue order; a missing one is skipped, and the missing ones are logged
// as a warning.
QList<Form> loadForms(const QString &root);

// Points the catalogue to another template folder. Only before the catalogue
// is first used (returns false afterwards); for tests.
[[nodiscard]] bool setTemplateRoot(const QString &root);

} // namespace akt
