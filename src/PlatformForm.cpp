/*
 * Edits the platform check options. The form offers a platform chooser, the chosen platform's
 * rules, a restore-defaults button and the action on violation. m_options holds the whole
 * CheckOptions, and the rule fields show only m_options.current(). Each field's change handler
 * goes through edit, which copies the current rules, changes one member and stores them back with
 * setRules. m_showing is raised while the code itself fills the widgets, so the change signals
 * that filling fires write nothing back. Choosing another platform redraws its rules, and while
 * m_options.checks() is false the rule fields are disabled.
 */
#include "PlatformForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

using namespace tarvique;

namespace {

// The order of the platform chooser. Each item carries platformName as its data, which showOptions
// finds and takePlatform reads back.
constexpr Platform kPlatforms[] = {Platform::None,  Platform::Google, Platform::Microsoft, Platform::Baidu,
                                   Platform::So360, Platform::Sogou,  Platform::Shenma};

// Each action's label, with the action's name as item data. The change handler maps that name back
// through violationActionNamed.
constexpr std::pair<ViolationAction, const char16_t *> kActions[] = {{ViolationAction::Ask, u"询问"},
                                                                     {ViolationAction::Skip, u"跳过这些行"},
                                                                     {ViolationAction::Export, u"仍然导出"}};

QSpinBox *limitBox(const QString &name, int maximum)
{
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(0, maximum);
    // At 0 the box shows 不限, so 0 stands for no limit in every limit box.
    box->setSpecialValueText(QStringLiteral("不限"));
    box->setGroupSeparatorShown(true);
    return box;
}

QString unitText(const PlatformRules &rules)
{
    if (rules.platform == Platform::None)
        return {};
    // The suffix after the length box follows rules.unit; it is empty when no platform is chosen.
    return rules.unit == LengthUnit::Bytes ? QStringLiteral("字节（汉字计 2）") : QStringLiteral("个字符");
}

} // namespace

PlatformForm::PlatformForm(const CheckOptions &options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("platformForm"));
    addFields();
    // Filled before the connections are made, so showing the first options calls none of the
    // handlers.
    showOptions(options);
    connect(m_platform, &QComboBox::currentIndexChanged, this, &PlatformForm::takePlatform);
    connect(m_onViolation, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            m_options.onViolation = *violationActionNamed(m_onViolation->currentData().toString());
    });
    connect(m_maxLength, &QSpinBox::valueChanged, this,
            [this](int value) { edit([value](PlatformRules &rules) { rules.maxLength = value; }); });
    connect(m_maxWords, &QSpinBox::valueChanged, this,
            [this](int value) { edit([value](PlatformRules &rules) { rules.maxWords = value; }); });
    connect(m_forbidden, &QLineEdit::textChanged, this,
            [this](const QString &text) { edit([&text](PlatformRules &rules) { rules.forbidden = text; }); });
    connect(m_perAdgroup, &QSpinBox::valueChanged, this,
            [this](int value) { edit([value](PlatformRules &rules) { rules.perAdgroup = value; }); });
    connect(m_restore, &QPushButton::clicked, this, &PlatformForm::restoreDefaults);
}

void PlatformForm::addFields()
{
    // Made in the order a user tabs through them.
    auto *form = new QFormLayout(this);
    m_platform = new QComboBox;
    m_platform->setObjectName(QStringLiteral("checkPlatform"));
    for (Platform platform : kPlatforms)
        m_platform->addItem(platformTitle(platform), platformName(platform));
    form->addRow(QStringLiteral("检查平台"), m_platform);

    m_maxLength = limitBox(QStringLiteral("checkMaxLength"), kMaxLengthLimit);
    m_lengthUnit = new QLabel;
    m_lengthUnit->setObjectName(QStringLiteral("checkLengthUnit"));
    auto *lengthRow = new QHBoxLayout;
    lengthRow->addWidget(m_maxLength);
    lengthRow->addWidget(m_lengthUnit, 1);
    form->addRow(QStringLiteral("长度上限"), lengthRow);
    m_maxWords = limitBox(QStringLiteral("checkMaxWords"), kMaxWordsLimit);
    form->addRow(QStringLiteral("词数上限"), m_maxWords);
    m_forbidden = new QLineEdit;
    m_forbidden->setObjectName(QStringLiteral("checkForbidden"));
    form->addRow(QStringLiteral("不允许的字符"), m_forbidden);
    m_perAdgroup = limitBox(QStringLiteral("checkPerAdgroup"), int(kMaxPerAdgroupLimit));
    form->addRow(QStringLiteral("每个单元关键词上限"), m_perAdgroup);
    // The limits line up, as wide as the widest needs.
    const int limitWidth = std::max(
        {m_maxLength->sizeHint().width(), m_maxWords->sizeHint().width(), m_perAdgroup->sizeHint().width()});
    for (QSpinBox *box : {m_maxLength, m_maxWords, m_perAdgroup}) {
        box->setMinimumWidth(limitWidth);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    m_restore = new QPushButton(QStringLiteral("恢复默认值"));
    m_restore->setObjectName(QStringLiteral("checkRestoreDefaults"));
    auto *restoreRow = new QHBoxLayout;
    restoreRow->addWidget(m_restore);
    restoreRow->addStretch();
    // An empty label puts the button under the field column.
    form->addRow(QString(), restoreRow);

    m_onViolation = new QComboBox;
    m_onViolation->setObjectName(QStringLiteral("checkOnViolation"));
    for (const auto &[action, text] : kActions)
        m_onViolation->addItem(QString::fromUtf16(text), violationActionName(action));
    form->addRow(QStringLiteral("不符合要求时"), m_onViolation);

    auto *note = new QLabel(
        QStringLiteral("各平台的上限以账户后台为准：百度的关键词长度，有的资料写 40 字节，有的写 30 字节。"));
    note->setObjectName(QStringLiteral("checkSourcesNote"));
    note->setWordWrap(true);
    form->addRow(note);
}

void PlatformForm::showOptions(const CheckOptions &options)
{
    m_options = options;
    // The guard keeps takePlatform and the violation handler from writing back while the combos
    // are set. showRules is called directly afterwards, because takePlatform returns early.
    m_showing = true;
    m_platform->setCurrentIndex(m_platform->findData(platformName(options.platform)));
    m_onViolation->setCurrentIndex(m_onViolation->findData(violationActionName(options.onViolation)));
    m_showing = false;
    showRules();
}

void PlatformForm::takePlatform()
{
    if (m_showing)
        return;
    // A name platformNamed does not know falls back to no platform.
    m_options.platform = platformNamed(m_platform->currentData().toString()).value_or(Platform::None);
    showRules();
}

void PlatformForm::showRules()
{
    const PlatformRules rules = m_options.current();
    m_showing = true;
    // A value beyond a box's range stays in the options as it is unless the field is edited.
    m_maxLength->setValue(rules.maxLength);
    m_lengthUnit->setText(unitText(rules));
    m_maxWords->setValue(rules.maxWords);
    m_forbidden->setText(rules.forbidden);
    // perAdgroup is a qint64, clamped to the box's maximum before the int cast. A value of
    // 5,000,000,000 shows as that maximum without overflowing int.
    m_perAdgroup->setValue(int(std::min<qint64>(rules.perAdgroup, m_perAdgroup->maximum())));
    m_showing = false;
    const bool checks = m_options.checks();
    // Only the rule fields and the restore button are disabled. The platform and violation
    // choosers stay usable.
    for (QWidget *field : std::initializer_list<QWidget *>{m_maxLength, m_lengthUnit, m_maxWords, m_forbidden,
                                                           m_perAdgroup, m_restore})
        field->setEnabled(checks);
}

void PlatformForm::restoreDefaults()
{
    if (!m_options.checks())
        return;
    // Replaces the rules of the current platform with that platform's own defaults. The fields
    // then show them, with m_showing raised.
    m_options.setRules(PlatformRules::defaults(m_options.platform));
    showRules();
}

void PlatformForm::edit(const std::function<void(PlatformRules &)> &change)
{
    // Skips the widgets' own signals while the form fills itself, and any edit while no checks
    // apply.
    if (m_showing || !m_options.checks())
        return;
    PlatformRules rules = m_options.current();
    change(rules);
    m_options.setRules(rules);
}
