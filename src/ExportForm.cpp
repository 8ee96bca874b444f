/*
 * Edits an export profile in a form and shows, as the user changes it, the first row that the
 * chosen format would write and which fields hold values that cannot be written. The constructor
 * builds the widgets, loads the profile into them, and only then connects every editable control
 * to showPreview. showPreview reads the whole profile back through profile(), then updates the
 * enabled fields, the template row, the preview and the fault marks, and emits validityChanged
 * when validity flips. Template headers are kept per platform in m_templates, and the read and
 * clear buttons act on the platform of the current format entry.
 */
#include "ExportForm.h"

#include "ElidedLabel.h"
#include "Prompts.h"
#include "Wording.h"
#include "core/BulkTemplate.h"
#include "core/ExportValues.h"
#include "core/ExportWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace tarvique;

namespace {

QComboBox *comboNamed(const QString &name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    return combo;
}

// The minimum, 0, is displayed as the special text instead of a number; the tooltips below treat a
// set value as a row limit.
QSpinBox *countBox(const QString &name)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(0, int(kMaxSplit));
    box->setSpecialValueText(QStringLiteral("不限"));
    box->setGroupSeparatorShown(true);
    return box;
}

QLineEdit *textBox(const QString &name, const QString &placeholder)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    box->setPlaceholderText(placeholder);
    return box;
}

// findData returns -1 for a value that has no item, and setCurrentIndex(-1) then leaves the combo
// with no selection.
template <typename Enum>
void selectData(QComboBox *combo, Enum value)
{
    combo->setCurrentIndex(combo->findData(int(value)));
}

// With no current item, currentData is invalid and toInt gives 0, so the result is Enum(0).
template <typename Enum>
Enum dataOf(const QComboBox *combo)
{
    return Enum(combo->currentData().toInt());
}

// The format entries of the Chinese platforms' sheets name their platform here.
constexpr int kPlatformRole = Qt::UserRole + 1;

} // namespace

// An empty first phrase falls back to a fixed example, so the preview always has a phrase to show.
ExportForm::ExportForm(const ExportProfile &profile, const QString &mainKeyword, const QString &firstPhrase,
                       QWidget *parent)
    : QWidget(parent),
      m_mainKeyword(mainKeyword),
      m_phrase(firstPhrase.isEmpty() ? QStringLiteral("手机 价格") : firstPhrase)
{
    setObjectName(QStringLiteral("exportForm"));
    addFields();
    showProfile(profile);
    // Set after showProfile to the loaded format's kind, so the first showMatchChoice sees no
    // switch and keeps the values that showProfile put in both the check boxes and m_matchOne.
    m_oneMatch = takesOneMatchType(profile.format);
    // activated fires only on the user's choice, not on selectFormat, so a loaded profile keeps
    // its own encoding while a user-picked format resets it.
    connect(m_format, &QComboBox::activated, this, &ExportForm::takeFormat);
    for (QComboBox *combo : {m_format, m_encoding, m_eol, m_matchOne})
        connect(combo, &QComboBox::currentIndexChanged, this, &ExportForm::showPreview);
    for (QCheckBox *box : m_match)
        connect(box, &QCheckBox::toggled, this, &ExportForm::showPreview);
    connect(m_csvGuard, &QCheckBox::toggled, this, &ExportForm::showPreview);
    for (QLineEdit *box : {m_campaign, m_adgroup, m_bid, m_url})
        connect(box, &QLineEdit::textChanged, this, &ExportForm::showPreview);
    // The first run sets which match controls are visible, which fields are enabled, and m_valid.
    showPreview();
}

void ExportForm::addFields()
{
    // Each Chinese platform's sheet is a format of its own to the user: 百度批量上传表 ...
    m_format = comboNamed(QStringLiteral("exportFormat"));
    // A CnBulk entry is added once per platform, all with the same format data, so only
    // kPlatformRole tells them apart, and findData on the format alone would find just the first.
    for (ExportFormat format : kExportFormats) {
        if (format != ExportFormat::CnBulk) {
            m_format->addItem(exportFormatTitle(format), int(format));
            continue;
        }
        for (BulkPlatform platform : kBulkPlatforms) {
            m_format->addItem(bulkPlatformTitle(platform) + exportFormatTitle(format), int(format));
            // count() - 1 is the item just added.
            m_format->setItemData(m_format->count() - 1, int(platform), kPlatformRole);
        }
    }
    m_encoding = comboNamed(QStringLiteral("exportEncoding"));
    for (TextEncoding encoding : kTextEncodings)
        m_encoding->addItem(textEncodingTitle(encoding), int(encoding));
    m_eol = comboNamed(QStringLiteral("exportEol"));
    for (LineEnd eol : {LineEnd::CrLf, LineEnd::Lf})
        m_eol->addItem(lineEndTitle(eol), int(eol));
    m_split = countBox(QStringLiteral("exportSplit"));
    m_split->setToolTip(QStringLiteral(
        "一个关键词的每种匹配方式各占一行；N 不小于匹配方式的个数时，同一关键词的各行在同一个文件里"));
    m_perAdgroup = countBox(QStringLiteral("exportPerAdgroup"));
    m_perAdgroup->setToolTip(
        QStringLiteral("设置后单元依次命名为 单元名_001、单元名_002…，只有一个单元时也编号"));
    auto *matchRow = new QHBoxLayout;
    const std::pair<const char16_t *, const char16_t *> matchBoxes[] = {
        {u"广泛", u"matchBroad"}, {u"短语 \"kw\"", u"matchPhrase"}, {u"精确 [kw]", u"matchExact"}};
    // The code treats check box i as MatchType(i) in the lookup below, in showProfile and in
    // profile(), so this order must follow the enum's.
    for (const auto &[text, name] : matchBoxes) {
        auto *box = new QCheckBox(QString::fromUtf16(text));
        box->setObjectName(QString::fromUtf16(name));
        m_match.append(box);
        matchRow->addWidget(box);
    }
    m_matchOne = comboNamed(QStringLiteral("matchOne"));
    // Data -1 at index 0 stands for no match type, and profile() leaves the match list empty for
    // it; each type then sits at index int(type) + 1, which showMatchChoice relies on.
    m_matchOne->addItem(QStringLiteral("不设置"), -1);
    for (MatchType type : {MatchType::Broad, MatchType::Phrase, MatchType::Exact})
        m_matchOne->addItem(m_match[int(type)]->text(), int(type));
    m_matchOne->setToolTip(QStringLiteral("中文平台每个推广单元中同一关键词只能有一种匹配方式"));
    matchRow->addWidget(m_matchOne);
    matchRow->addStretch();
    const QString fromMain = QStringLiteral("默认：主关键词");
    m_campaign = textBox(QStringLiteral("exportCampaign"), fromMain);
    m_adgroup = textBox(QStringLiteral("exportAdgroup"), fromMain);
    m_bid = textBox(QStringLiteral("exportBid"), QStringLiteral("留空"));
    m_url = textBox(QStringLiteral("exportUrl"), QStringLiteral("留空"));
    m_csvGuard = new QCheckBox(QStringLiteral("防止表格软件改写"));
    m_csvGuard->setObjectName(QStringLiteral("exportCsvGuard"));
    m_csvGuard->setToolTip(
        QStringLiteral("CSV/TSV 中以 = + - @、制表符或回车开头的值前加 '，表格软件打开时当作文字，"
                       "不当作公式。要上传到广告平台的文件不要勾选。"));
    auto *workbookNote = new QLabel(
        QStringLiteral("表格软件打开 CSV/TSV 时仍会改写 0086、3-5 这样的值；xlsx 工作簿保留每个值的原样。"));
    workbookNote->setObjectName(QStringLiteral("exportWorkbookNote"));
    workbookNote->setWordWrap(true);
    workbookNote->setStyleSheet(QStringLiteral("font-size: small; color: palette(mid);"));
    m_preview = new ElidedLabel;
    m_preview->setObjectName(QStringLiteral("exportPreview"));
    m_valueError = new QLabel;
    m_valueError->setObjectName(QStringLiteral("exportValueError"));
    m_valueError->setTextFormat(Qt::PlainText);
    m_valueError->setWordWrap(true);
    m_valueError->setStyleSheet(QStringLiteral("color: #c00000;"));

    auto *grid = new QGridLayout(this);
    // Field column 0 takes grid columns 0 and 1, and field column 1 takes 2 and 3, which is why
    // the wide rows span columns 1 to 3.
    const auto addPair = [grid](int row, int column, const QString &label, QWidget *field) {
        grid->addWidget(new QLabel(label), row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
    };
    // The long labels share the first column; the short ones the second.
    grid->addWidget(new QLabel(QStringLiteral("格式")), 0, 0);
    grid->addWidget(m_format, 0, 1, 1, 3);
    addPair(1, 0, QStringLiteral("每个文件最多 N 行"), m_split);
    addPair(1, 1, QStringLiteral("编码"), m_encoding);
    addPair(2, 0, QStringLiteral("每个单元最多 N 行"), m_perAdgroup);
    addPair(2, 1, QStringLiteral("换行"), m_eol);
    grid->addWidget(new QLabel(QStringLiteral("匹配方式")), 3, 0);
    grid->addLayout(matchRow, 3, 1, 1, 3);
    addPair(4, 0, QStringLiteral("推广计划"), m_campaign);
    addPair(4, 1, QStringLiteral("推广单元"), m_adgroup);
    addPair(5, 0, QStringLiteral("出价"), m_bid);
    addPair(5, 1, QStringLiteral("访问URL"), m_url);
    grid->addWidget(new QLabel(QStringLiteral("表头")), 6, 0, Qt::AlignTop);
    grid->addLayout(makeTemplateRow(), 6, 1, 1, 3);
    grid->addWidget(m_csvGuard, 7, 0, 1, 4);
    grid->addWidget(workbookNote, 8, 0, 1, 4);
    grid->addWidget(m_preview, 9, 0, 1, 4);
    grid->addWidget(m_valueError, 10, 0, 1, 4);
    // The stretch on the empty last row keeps the rows packed at the top when the form is taller
    // than its fields.
    grid->setRowStretch(11, 1);
}

// The header of the Chinese sheets: the platform's default, or its own template's.
QLayout *ExportForm::makeTemplateRow()
{
    m_templateState = new QLabel;
    m_templateState->setObjectName(QStringLiteral("exportTemplateState"));
    m_templateState->setTextFormat(Qt::PlainText);
    m_readTemplate = new QPushButton(QStringLiteral("从模板文件读取表头…"));
    m_readTemplate->setObjectName(QStringLiteral("exportTemplateRead"));
    m_clearTemplate = new QPushButton(QStringLiteral("清除模板"));
    m_clearTemplate->setObjectName(QStringLiteral("exportTemplateClear"));
    connect(m_readTemplate, &QPushButton::clicked, this, &ExportForm::readTemplate);
    connect(m_clearTemplate, &QPushButton::clicked, this, &ExportForm::clearTemplate);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_readTemplate);
    buttons->addWidget(m_clearTemplate);
    buttons->addStretch();
    auto *rows = new QVBoxLayout;
    rows->addWidget(m_templateState);
    rows->addLayout(buttons);
    return rows;
}

// The template is the chosen platform's; a file that cannot head a sheet leaves the header
// as it was.
void ExportForm::readTemplate()
{
    // An empty path means the dialog was cancelled.
    const QString path = askTemplateFile(this);
    if (path.isEmpty())
        return;
    const BulkTemplate bulkTemplate = readBulkTemplate(path);
    if (!bulkTemplate.ok()) {
        showTemplateFailure(this, path, templateFaultText(bulkTemplate));
        return;
    }
    // Only the header is kept, under the platform of the current entry, or under m_keptPlatform
    // while a non-sheet format is chosen.
    m_templates[size_t(chosenPlatform())] = bulkTemplate.header;
    // showPreview refreshes the template state and preview from the updated m_templates through
    // profile().
    showPreview();
}

void ExportForm::clearTemplate()
{
    m_templates[size_t(chosenPlatform())].clear();
    showPreview();
}

void ExportForm::showTemplate(const ExportProfile &chosen)
{
    const bool bulk = chosen.format == ExportFormat::CnBulk;
    // The header is looked up even for other formats, using the kept platform, so the row still
    // shows that platform's header while disabled.
    const QStringList &header = chosen.templates[size_t(chosen.platform)];
    const QList<BulkField> fields = bulkFieldsOf(header);
    // A template of 5 columns, 2 of which map to BulkField::Other, reads "模板：5 列，2 列留空".
    m_templateState->setText(header.isEmpty() ? QStringLiteral("默认表头")
                                              : QStringLiteral("模板：%1 列，%2 列留空")
                                                    .arg(header.size())
                                                    .arg(fields.count(BulkField::Other)));
    m_templateState->setToolTip(
        (header.isEmpty() ? defaultBulkHeader(chosen.platform) : header).join(QStringLiteral("、")));
    m_templateState->setEnabled(bulk);
    m_readTemplate->setEnabled(bulk);
    // Clearing is offered only when a template header is set for the current platform.
    m_clearTemplate->setEnabled(bulk && !header.isEmpty());
}

void ExportForm::showProfile(const ExportProfile &profile)
{
    // Set first so that chosenPlatform falls back to the profile's platform whenever the selected
    // format has no platform.
    m_keptPlatform = profile.platform;
    selectFormat(profile.format, profile.platform);
    selectData(m_encoding, profile.encoding);
    selectData(m_eol, profile.eol);
    m_split->setValue(int(profile.split));
    m_perAdgroup->setValue(int(profile.perAdgroup));
    for (qsizetype i = 0; i < m_match.size(); ++i)
        m_match[i]->setChecked(profile.match.contains(MatchType(i)));
    // The one-type combo shows the profile's first match type, or "不设置" for an empty list.
    m_matchOne->setCurrentIndex(profile.match.isEmpty() ? 0
                                                        : m_matchOne->findData(int(profile.match.first())));
    m_campaign->setText(profile.campaign);
    m_adgroup->setText(profile.adgroup);
    m_bid->setText(profile.bid);
    m_url->setText(profile.url);
    m_templates = profile.templates;
    m_csvGuard->setChecked(profile.csvGuard);
}

void ExportForm::selectFormat(ExportFormat format, BulkPlatform platform)
{
    for (int at = 0; at < m_format->count(); ++at) {
        const QVariant sheetOf = m_format->itemData(at, kPlatformRole);
        // Entries without the platform role match on format alone, while sheet entries must also
        // match the platform; if nothing matches, the current index is left as it was.
        if (m_format->itemData(at).toInt() == int(format)
            && (!sheetOf.isValid() || sheetOf.toInt() == int(platform))) {
            m_format->setCurrentIndex(at);
            return;
        }
    }
}

// The platform of the sheet chosen, or the profile's while another format is.
BulkPlatform ExportForm::chosenPlatform() const
{
    // Only sheet entries carry kPlatformRole, so for the others the QVariant is invalid.
    const QVariant sheetOf = m_format->currentData(kPlatformRole);
    return sheetOf.isValid() ? BulkPlatform(sheetOf.toInt()) : m_keptPlatform;
}

// A format chosen by the user brings its own encoding: Excel reads CSV only with the BOM.
void ExportForm::takeFormat()
{
    // Called only from activated, so the encoding follows the format only when the user picks one.
    selectData(m_encoding, defaultEncodingFor(dataOf<ExportFormat>(m_format)));
    showPreview();
}

ExportProfile ExportForm::profile() const
{
    ExportProfile profile;
    profile.format = dataOf<ExportFormat>(m_format);
    profile.encoding = dataOf<TextEncoding>(m_encoding);
    profile.eol = dataOf<LineEnd>(m_eol);
    profile.platform = chosenPlatform();
    profile.split = m_split->value();
    profile.perAdgroup = m_perAdgroup->value();
    // The hidden control's state is ignored: a sheet format yields at most one match type, and -1
    // yields none; other formats take the checked boxes in enum order.
    if (takesOneMatchType(profile.format)) {
        if (m_matchOne->currentData().toInt() >= 0)
            profile.match.append(MatchType(m_matchOne->currentData().toInt()));
    } else {
        for (qsizetype i = 0; i < m_match.size(); ++i) {
            if (m_match[i]->isChecked())
                profile.match.append(MatchType(i));
        }
    }
    profile.campaign = m_campaign->text();
    profile.adgroup = m_adgroup->text();
    profile.bid = m_bid->text();
    profile.url = m_url->text();
    profile.templates = m_templates;
    profile.csvGuard = m_csvGuard->isChecked();
    return profile;
}

void ExportForm::showPreview()
{
    // Runs before profile() because profile() reads only the control shown for the format, so a
    // format switch must carry the choice over first.
    showMatchChoice();
    const ExportProfile chosen = profile();
    // xlsx ignores the text encoding, so that field is disabled for it.
    m_encoding->setEnabled(chosen.format != ExportFormat::Xlsx);
    showTemplate(chosen);
    m_csvGuard->setEnabled(chosen.format == ExportFormat::Csv || chosen.format == ExportFormat::Tsv);
    m_preview->setFullText(QStringLiteral("首行预览：") + firstRowPreview(chosen, m_mainKeyword, m_phrase));
    showFaults(chosen);
}

bool ExportForm::isValid() const
{
    return m_valid;
}

// The Chinese sheets offer one match type, the others any of the three; a change of format
// carries the choice over.
void ExportForm::showMatchChoice()
{
    // Only a switch between one-type and many-type formats moves the choice; otherwise both
    // controls are left as they are.
    const bool one = takesOneMatchType(dataOf<ExportFormat>(m_format));
    if (one && !m_oneMatch) {
        const auto checked =
            std::find_if(m_match.cbegin(), m_match.cend(), [](QCheckBox *box) { return box->isChecked(); });
        // Only the first checked box carries over: with Phrase and Exact checked, the first
        // checked box has index 1, so the combo goes to index 2 (Phrase), and with none checked it
        // goes to "不设置".
        m_matchOne->setCurrentIndex(checked == m_match.cend() ? 0 : int(checked - m_match.cbegin()) + 1);
    } else if (!one && m_oneMatch) {
        // Checks only box currentIndex - 1, so index 0 ("不设置") unchecks them all.
        for (qsizetype i = 0; i < m_match.size(); ++i)
            m_match[i]->setChecked(m_matchOne->currentIndex() == i + 1);
    }
    m_oneMatch = one;
    m_matchOne->setVisible(one);
    for (QCheckBox *box : m_match)
        box->setVisible(!one);
}

// Each faulty field is outlined and says what is wrong, in its tip and under the form.
void ExportForm::showFaults(const ExportProfile &chosen)
{
    const ProfileFaults faults = faultsOf(chosen);
    const NameLimits limits = nameLimitsOf(chosen);
    // Bid and URL take a name limit of 0; only the campaign and ad group names are checked against
    // the limits.
    const struct {
        QLineEdit *box;
        ValueFault fault;
        int nameLimit;
    } fields[] = {{m_bid, faults.bid, 0},
                  {m_url, faults.url, 0},
                  {m_campaign, faults.campaign, limits.campaign},
                  {m_adgroup, faults.adgroup, limits.adgroup}};
    QStringList texts;
    for (const auto &field : fields) {
        const QString text = valueFaultText(field.fault, chosen, field.nameLimit);
        field.box->setToolTip(text);
        // An empty style sheet removes the outline once a field is fixed.
        field.box->setStyleSheet(text.isEmpty() ? QString() : QStringLiteral("border: 1px solid #c00000;"));
        if (!text.isEmpty())
            texts.append(text);
    }
    m_valueError->setText(texts.join(u'\n'));
    m_valueError->setVisible(!texts.isEmpty());
    // The signal fires only when validity changes, not on every refresh.
    if (m_valid != !faults.any()) {
        m_valid = !faults.any();
        emit validityChanged(m_valid);
    }
}
