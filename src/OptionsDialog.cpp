/*
 * Builds the options dialog and ties the join controls together: picking a mode or typing in the
 * separator field redraws the preview through joinParts, and typing also selects 自定义. The export
 * and platform tabs are forms of their own, read back through exportProfile and checkOptions.
 * accept keeps the dialog open while 自定义 is chosen with a separator isValidCustomSeparator
 * refuses, or while the export form reports itself invalid. options() falls back on the separator
 * the dialog opened with whenever the typed one is not valid.
 */
#include "OptionsDialog.h"

#include "ExportForm.h"
#include "PlatformForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace tarvique;

namespace {

// One radio button of the join tab: the mode it selects, its label and its object name.
struct ModeChoice {
    JoinMode mode;
    const char16_t *text;
    const char16_t *objectName;
};

// The buttons are laid out in this order. The Custom entry shares a row with the separator field
// instead of standing alone.
constexpr ModeChoice kModeChoices[] = {
    {JoinMode::Blank, u"空格（默认）", u"joinBlank"},
    {JoinMode::None, u"无", u"joinNone"},
    {JoinMode::Smart, u"智能连接", u"joinSmart"},
    {JoinMode::SmartSpaced, u"智能连接（中英文间加空格）", u"joinSmartSpaced"},
    {JoinMode::Custom, u"自定义", u"joinCustom"},
};

// Shown under the separator field while the typed separator fails isValidCustomSeparator under the
// custom mode.
const QString kCustomRule = QStringLiteral("自定义分隔符不能为空，最多 8 个字符，且不能包含换行符或制表符。");

// The main keyword and the first two secondary keywords, or an example when there are none.
QStringList previewParts(const QString &mainKeyword, const QStringList &keywords)
{
    // With no secondary keywords the preview joins a sample of three parts. A given main keyword
    // takes the place of the sample's first part.
    if (keywords.isEmpty())
        return {mainKeyword.isEmpty() ? QStringLiteral("手机") : mainKeyword, QStringLiteral("iPhone 15"),
                QStringLiteral("壳")};
    // mid(0, 2) takes at most two. One secondary keyword gives two parts (main plus it), and five
    // give three.
    return QStringList{mainKeyword} + keywords.mid(0, 2);
}

} // namespace

OptionsDialog::OptionsDialog(const PhraseOptions &options, const ExportProfile &profile,
                             const QString &mainKeyword, const QStringList &keywords, QWidget *parent)
    : QDialog(parent),
      m_previewParts(previewParts(mainKeyword, keywords)),
      m_goodCustom(options.custom),
      m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    m_tabs->addTab(makeJoinTab(options), QStringLiteral("组合"));
    m_tabs->addTab(makeImportTab(), QStringLiteral("导入"));
    m_exportForm =
        new ExportForm(profile, mainKeyword, joinParts(options.join, options.custom, m_previewParts));
    m_tabs->addTab(m_exportForm, QStringLiteral("导出"));
    // Made with default checks. The caller shows its own through setCheckOptions once the dialog
    // is built.
    m_platformForm = new PlatformForm(CheckOptions{});
    m_tabs->addTab(m_platformForm, QStringLiteral("平台"));
    m_tabs->addTab(makeGeneralTab(), QStringLiteral("常规"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_makeDefaults = buttons->addButton(QStringLiteral("设为默认"), QDialogButtonBox::ActionRole);
    m_makeDefaults->setObjectName(QStringLiteral("makeDefaults"));
    m_makeDefaults->setToolTip(QStringLiteral("确定，并把这些设置也作为没有打开项目时的默认设置"));
    // Stays hidden until offerMakingDefaults(true).
    m_makeDefaults->hide();
    // Refused as OK is (a wrong value shown), it is not asked for.
    connect(m_makeDefaults, &QPushButton::clicked, this, [this] {
        accept();
        // accept can return without closing when a value is wrong, so result() tells whether it
        // really accepted. m_makesDefaults turns true only then.
        m_makesDefaults = result() == Accepted;
    });
    // Goes to the overridden accept, so OK passes the same checks as 设为默认.
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionsDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // At least as large as its longest tab needs in the font it is shown in.
    setFixedSize(QSize(440, 380).expandedTo(sizeHint()));
    // Fills the preview before the dialog is first shown. The connections only fire on later
    // changes.
    showPreview();
}

QWidget *OptionsDialog::makeJoinTab(const PhraseOptions &options)
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(QStringLiteral("主关键词与副关键词之间：")));
    // Button ids are JoinMode values as int, so chosenMode casts the checked id straight back to a
    // mode.
    m_modes = new QButtonGroup(tab);
    for (const ModeChoice &choice : kModeChoices) {
        auto *button = new QRadioButton(QString::fromUtf16(choice.text));
        button->setObjectName(QString::fromUtf16(choice.objectName));
        m_modes->addButton(button, int(choice.mode));
        button->setChecked(choice.mode == options.join);
        if (choice.mode != JoinMode::Custom) {
            layout->addWidget(button);
            continue;
        }
        // Made only in the Custom branch. kModeChoices has exactly one Custom entry, so the field
        // exists by the time the loop ends; the connection below and showPreview rely on that.
        m_custom = new QLineEdit(options.custom);
        m_custom->setObjectName(QStringLiteral("joinCustomText"));
        auto *row = new QHBoxLayout;
        row->addWidget(button);
        row->addWidget(m_custom, 1);
        layout->addLayout(row);
    }
    m_customError = new QLabel(kCustomRule);
    m_customError->setObjectName(QStringLiteral("joinCustomError"));
    m_customError->setWordWrap(true);
    m_customError->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_customError->hide();
    layout->addWidget(m_customError);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("joinPreview"));
    // Plain text, so keywords holding markup are shown as typed.
    m_preview->setTextFormat(Qt::PlainText);
    layout->addWidget(m_preview);
    m_tidyBeforeRun = new QCheckBox(QStringLiteral("生成前自动整理"));
    m_tidyBeforeRun->setObjectName(QStringLiteral("tidyBeforeRun"));
    m_tidyBeforeRun->setChecked(options.tidyBeforeRun);
    layout->addWidget(m_tidyBeforeRun);
    m_anyOrder = new QCheckBox(QStringLiteral("副关键词任意顺序"));
    m_anyOrder->setObjectName(QStringLiteral("anyOrder"));
    m_anyOrder->setToolTip(
        QStringLiteral("选出的副关键词按每种顺序各生成一行：鲜花 北京 速递、鲜花 速递 北京"));
    m_anyOrder->setChecked(options.anyOrder);
    layout->addWidget(m_anyOrder);
    layout->addStretch();
    // idToggled fires for the button turned off as well as the one turned on. The preview is
    // simply drawn again.
    connect(m_modes, &QButtonGroup::idToggled, this, &OptionsDialog::showPreview);
    connect(m_custom, &QLineEdit::textChanged, this, [this] {
        // Typing a separator selects Custom, so the typed text is previewed and checked under the
        // mode it belongs to.
        m_modes->button(int(JoinMode::Custom))->setChecked(true);
        showPreview();
    });
    return tab;
}

QWidget *OptionsDialog::makeImportTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    m_tidyImports = new QCheckBox(QStringLiteral("导入时整理"));
    m_tidyImports->setObjectName(QStringLiteral("tidyOnImport"));
    // Checked by default until the caller sets its value through setTidiesImports.
    m_tidyImports->setChecked(true);
    layout->addWidget(m_tidyImports);
    auto *note = new QLabel(
        QStringLiteral("从文件导入的关键词去除首尾空白、合并空白、全角转半角，并删除空行和重复行。"));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    return tab;
}

QWidget *OptionsDialog::makeGeneralTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    m_restoreSession = new QCheckBox(QStringLiteral("启动时恢复上次的内容"));
    m_restoreSession->setObjectName(QStringLiteral("restoreSession"));
    // Checked by default until setRestoresSession gives the kept choice.
    m_restoreSession->setChecked(true);
    layout->addWidget(m_restoreSession);
    auto *note = new QLabel(QStringLiteral("主关键词、副关键词和关键词列表在改动几秒后自动保存，"
                                           "下次启动时连同光标和滚动位置一起恢复。"));
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    return tab;
}

void OptionsDialog::offerMakingDefaults(bool offered)
{
    m_makeDefaults->setVisible(offered);
}

bool OptionsDialog::restoresSession() const
{
    return m_restoreSession->isChecked();
}

void OptionsDialog::setRestoresSession(bool restore)
{
    m_restoreSession->setChecked(restore);
}

bool OptionsDialog::tidiesImports() const
{
    return m_tidyImports->isChecked();
}

void OptionsDialog::setTidiesImports(bool tidy)
{
    m_tidyImports->setChecked(tidy);
}

JoinMode OptionsDialog::chosenMode() const
{
    return JoinMode(m_modes->checkedId());
}

PhraseOptions OptionsDialog::options() const
{
    // An invalid separator is never returned. For example, opening with "-", then clearing the
    // field and choosing another mode (which accept allows) gives "-" back.
    const QString custom = isValidCustomSeparator(m_custom->text()) ? m_custom->text() : m_goodCustom;
    return {.join = chosenMode(),
            .custom = custom,
            .tidyBeforeRun = m_tidyBeforeRun->isChecked(),
            .anyOrder = m_anyOrder->isChecked()};
}

ExportProfile OptionsDialog::exportProfile() const
{
    return m_exportForm->profile();
}

CheckOptions OptionsDialog::checkOptions() const
{
    return m_platformForm->options();
}

void OptionsDialog::setCheckOptions(const CheckOptions &options)
{
    m_platformForm->showOptions(options);
}

void OptionsDialog::showPreview()
{
    // The error shows only under Custom. A wrong separator left behind under another mode is not
    // flagged; options() drops it instead.
    const bool customInvalid = chosenMode() == JoinMode::Custom && !isValidCustomSeparator(m_custom->text());
    m_customError->setVisible(customInvalid);
    // The preview uses the typed text even when it is invalid, so the user sees what they typed.
    m_preview->setText(QStringLiteral("预览：") + joinParts(chosenMode(), m_custom->text(), m_previewParts));
}

void OptionsDialog::accept()
{
    if (chosenMode() == JoinMode::Custom && !isValidCustomSeparator(m_custom->text())) {
        m_customError->show();
        // Focus goes to the separator so it can be corrected at once. The dialog stays open.
        m_custom->setFocus();
        return;
    }
    if (!m_exportForm->isValid()) {
        // Brings the export tab forward so its wrong value is in view.
        m_tabs->setCurrentWidget(m_exportForm);
        return;
    }
    QDialog::accept();
}
