#include "MixerWindow.h"

#include "ExcludeLoader.h"
#include "ImportFlow.h"
#include "KeywordReader.h"
#include "RunController.h"
#include "SchemeFlow.h"
#include "TextBox.h"
#include "Wording.h"
#include "core/KeywordImport.h"
#include "core/LineList.h"
#include "core/PlatformCheck.h"
#include "core/Settings.h"
#include "core/Tidy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace tarvique;

namespace {

struct JoinChoice {
    JoinMode mode;
    const char16_t *text;
};

// As 选项 ▸ 组合 names them.
constexpr JoinChoice kJoinChoices[] = {
    {JoinMode::Blank, u"空格（默认）"}, {JoinMode::None, u"无"},
    {JoinMode::Smart, u"智能连接"},     {JoinMode::SmartSpaced, u"智能连接（中英文间加空格）"},
    {JoinMode::Custom, u"自定义"},
};

constexpr QSize kFirstSize(1120, 720);
// The state is told, and lines pasted to exclude are read, this long after the last change.
constexpr int kStateDelayMs = 300;

const QString kCustomRule = QStringLiteral("自定义分隔符不能为空，最多 8 个字符，且不能包含换行符或制表符。");

// A pattern as the list shows it: 地域 + 产品 + 修饰.
QString patternText(const QStringList &names)
{
    return names.join(QStringLiteral(" + "));
}

QPushButton *button(const QString &text, const QString &objectName)
{
    auto *made = new QPushButton(text);
    made->setObjectName(objectName);
    return made;
}

// The boxes below the groups take what height the groups leave them, down to a few lines:
// the groups' words are the window's main matter.
void keepBelowTheGroups(QAbstractScrollArea *box)
{
    constexpr int kLeastLines = 3;
    QSizePolicy policy = box->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Ignored);
    box->setSizePolicy(policy);
    box->setMinimumHeight(kLeastLines * box->fontMetrics().lineSpacing() + 4 * box->frameWidth());
}

QPlainTextEdit *wordBox(const QString &objectName, const QString &placeholder)
{
    auto *box = new QPlainTextEdit;
    keepBelowTheGroups(box);
    box->setObjectName(objectName);
    box->setPlaceholderText(placeholder);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setTabChangesFocus(true);
    return box;
}

QSpinBox *limitBox(const QString &objectName, int maximum)
{
    auto *box = new QSpinBox;
    box->setObjectName(objectName);
    box->setRange(0, maximum);
    box->setSpecialValueText(QStringLiteral("不限"));
    return box;
}

QStringList wordsOf(const QPlainTextEdit *box)
{
    return keywordLinesOf(box->document());
}

} // namespace

MixerWindow::MixerWindow(QWidget *owner, RunController &runs, SchemeFlow &schemes, SettingsFile &settings)
    : QWidget(owner, Qt::Window),
      m_runs(runs),
      m_schemes(schemes),
      m_settings(settings)
{
    setObjectName(QStringLiteral("mixerWindow"));
    setWindowTitle(QStringLiteral("多列组合"));
    m_content = new QWidget;
    auto *lower = new QHBoxLayout;
    lower->addWidget(makePatterns(), 2);
    lower->addWidget(makeFilters(), 3);
    lower->addWidget(makeOutput(), 2);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(makeGroupsRow(), 2);
    contentLayout->addLayout(lower, 1);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("mixerStatus"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_content, 1);
    layout->addWidget(m_status);
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, &m_runs, &RunController::cancel);
    connect(&m_runs, &RunController::runningChanged, this, &MixerWindow::setRunning);
    connect(&m_schemes, &SchemeFlow::statusMessage, this, &MixerWindow::showStatus);
    m_stateDelay.setSingleShot(true);
    m_stateDelay.setInterval(kStateDelayMs);
    connect(&m_stateDelay, &QTimer::timeout, this, &MixerWindow::stateChanged);
    m_pastedDelay.setSingleShot(true);
    m_pastedDelay.setInterval(kStateDelayMs);
    connect(&m_pastedDelay, &QTimer::timeout, this, &MixerWindow::readPastedList);
    setState(defaultMixerState());
    watchChanges();
    const QSize kept = m_settings.mixerSize();
    resize(kept.isValid() ? kept : kFirstSize);
}

MixerWindow::~MixerWindow() = default;

QWidget *MixerWindow::makeColumn(int index)
{
    Column &column = m_columns[size_t(index)];
    const QString suffix = QString::number(index + 1);
    column.frame = new QWidget;
    column.name = new QLineEdit;
    column.name->setObjectName(u"groupName" + suffix);
    // Patterns name groups separated by blanks: a name holds none.
    column.name->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), column.name));
    column.optional = new QCheckBox(QStringLiteral("可空"));
    column.optional->setObjectName(u"groupOptional" + suffix);
    column.optional->setToolTip(QStringLiteral("短语可以不含这一组的词"));
    column.words = new TextBox;
    column.words->setObjectName(u"groupWords" + suffix);
    column.words->setLineWrapMode(QPlainTextEdit::NoWrap);
    column.words->setTabChangesFocus(true);
    column.words->setTakesKeywords(true);
    column.words->setPlaceholderText(QStringLiteral("一行一个词"));
    column.count = new QLabel;
    column.count->setObjectName(u"groupCount" + suffix);
    column.imports = new ImportFlow(this, m_runs, column.words);
    connect(column.imports, &ImportFlow::statusMessage, this, &MixerWindow::showStatus);
    connect(column.words, &TextBox::filesDropped, column.imports, &ImportFlow::importFiles);
    QPushButton *import = button(QStringLiteral("导入"), u"groupImport" + suffix);
    QPushButton *tidy = button(QStringLiteral("整理"), u"groupTidy" + suffix);
    connect(import, &QPushButton::clicked, column.imports, &ImportFlow::chooseFiles);
    connect(tidy, &QPushButton::clicked, this, [this, index] { tidyGroup(index); });
    connect(column.name, &QLineEdit::textEdited, this, [this, index] { renameGroup(index); });
    auto *top = new QHBoxLayout;
    top->addWidget(column.name, 1);
    top->addWidget(column.optional);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(import);
    bottom->addWidget(tidy);
    bottom->addWidget(column.count, 1, Qt::AlignRight);
    auto *layout = new QVBoxLayout(column.frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(column.words, 1);
    layout->addLayout(bottom);
    return column.frame;
}

QWidget *MixerWindow::makeGroupsRow()
{
    auto *box = new QGroupBox(QStringLiteral("词组"));
    auto *layout = new QHBoxLayout(box);
    for (int index = 0; index < kMaxGroups; ++index)
        layout->addWidget(makeColumn(index), 1);
    m_addGroup = button(QStringLiteral("添加一组"), QStringLiteral("addGroup"));
    m_removeGroup = button(QStringLiteral("删除末组"), QStringLiteral("removeGroup"));
    connect(m_addGroup, &QPushButton::clicked, this, [this] {
        showGroupCount(m_shown + 1);
        changed();
    });
    connect(m_removeGroup, &QPushButton::clicked, this, [this] {
        Column &last = m_columns[size_t(m_shown - 1)];
        last.words->clear();
        last.optional->setChecked(false);
        last.name->setText(defaultGroupName(m_shown - 1));
        last.shownName = last.name->text();
        showGroupCount(m_shown - 1);
        changed();
    });
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_addGroup);
    buttons->addWidget(m_removeGroup);
    buttons->addStretch();
    layout->addLayout(buttons);
    return box;
}

QWidget *MixerWindow::makePatterns()
{
    auto *box = new QGroupBox(QStringLiteral("组合顺序（为空时按组的顺序）"));
    m_patterns = new QListWidget;
    m_patterns->setObjectName(QStringLiteral("patterns"));
    keepBelowTheGroups(m_patterns);
    m_patternNames = new QLineEdit;
    m_patternNames->setObjectName(QStringLiteral("patternNames"));
    m_patternNames->setPlaceholderText(QStringLiteral("组名以空格分隔；空着为全部组"));
    QPushButton *add = button(QStringLiteral("添加"), QStringLiteral("addPattern"));
    QPushButton *everyOrder = button(QStringLiteral("全部顺序"), QStringLiteral("addEveryOrder"));
    everyOrder->setToolTip(QStringLiteral("添加这些组的每一种排列顺序"));
    QPushButton *remove = button(QStringLiteral("删除"), QStringLiteral("removePattern"));
    QPushButton *up = button(QStringLiteral("上移"), QStringLiteral("patternUp"));
    QPushButton *down = button(QStringLiteral("下移"), QStringLiteral("patternDown"));
    connect(add, &QPushButton::clicked, this, &MixerWindow::addChosenPattern);
    connect(m_patternNames, &QLineEdit::returnPressed, this, &MixerWindow::addChosenPattern);
    connect(everyOrder, &QPushButton::clicked, this, &MixerWindow::addEveryOrder);
    connect(remove, &QPushButton::clicked, this, &MixerWindow::removePattern);
    connect(up, &QPushButton::clicked, this, [this] { movePattern(-1); });
    connect(down, &QPushButton::clicked, this, [this] { movePattern(1); });
    auto *entry = new QHBoxLayout;
    entry->addWidget(m_patternNames, 1);
    entry->addWidget(add);
    entry->addWidget(everyOrder);
    auto *moves = new QHBoxLayout;
    moves->addWidget(remove);
    moves->addWidget(up);
    moves->addWidget(down);
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(entry);
    layout->addWidget(m_patterns, 1);
    layout->addLayout(moves);
    return box;
}

QWidget *MixerWindow::makeFilters()
{
    auto *box = new QGroupBox(QStringLiteral("连接与筛选"));
    m_join = new QComboBox;
    m_join->setObjectName(QStringLiteral("mixerJoin"));
    for (const JoinChoice &choice : kJoinChoices)
        m_join->addItem(QString::fromUtf16(choice.text), int(choice.mode));
    m_custom = new QLineEdit;
    m_custom->setObjectName(QStringLiteral("mixerCustom"));
    m_custom->setPlaceholderText(QStringLiteral("分隔符"));
    m_onlyWith = wordBox(QStringLiteral("onlyWith"), QStringLiteral("含其中任一词的才保留"));
    m_without = wordBox(QStringLiteral("without"), QStringLiteral("含其中任一词的都去掉"));
    m_minCharacters = limitBox(QStringLiteral("minCharacters"), 999);
    m_maxCharacters = limitBox(QStringLiteral("maxCharacters"), 999);
    m_maxBytes = limitBox(QStringLiteral("maxBytes"), 9999);
    m_maxBytes->setToolTip(QStringLiteral("按百度的算法：汉字等非 ASCII 字符计 2 字节"));
    m_noRepeat = new QCheckBox(QStringLiteral("去掉重复词"));
    m_noRepeat->setObjectName(QStringLiteral("noRepeat"));
    m_noRepeat->setToolTip(QStringLiteral("去掉一个词包含另一个词的短语，如“鲜花 鲜花速递”"));
    auto *join = new QHBoxLayout;
    join->addWidget(m_join, 1);
    join->addWidget(m_custom);
    auto *characters = new QHBoxLayout;
    characters->addWidget(m_minCharacters);
    characters->addWidget(new QLabel(QStringLiteral("至")));
    characters->addWidget(m_maxCharacters);
    characters->addStretch();
    auto *bytes = new QHBoxLayout;
    bytes->addWidget(m_maxBytes);
    bytes->addWidget(m_noRepeat);
    bytes->addStretch();
    auto *layout = new QGridLayout(box);
    layout->addWidget(new QLabel(QStringLiteral("连接方式：")), 0, 0);
    layout->addLayout(join, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("包含：")), 1, 0, Qt::AlignTop);
    layout->addWidget(m_onlyWith, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("不包含：")), 2, 0, Qt::AlignTop);
    layout->addWidget(m_without, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("字数：")), 3, 0);
    layout->addLayout(characters, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("字节上限：")), 4, 0);
    layout->addLayout(bytes, 4, 1);
    return box;
}

QWidget *MixerWindow::makeOutput()
{
    auto *box = new QGroupBox(QStringLiteral("排除与生成"));
    QPushButton *chooseFile = button(QStringLiteral("选择文件…"), QStringLiteral("excludeFile"));
    QPushButton *clear = button(QStringLiteral("清除"), QStringLiteral("excludeClear"));
    connect(chooseFile, &QPushButton::clicked, this, &MixerWindow::chooseExcludeFile);
    connect(clear, &QPushButton::clicked, this, &MixerWindow::clearExclude);
    m_excludeFile = new QLabel;
    m_excludeFile->setObjectName(QStringLiteral("excludeFileName"));
    m_excludeFile->setTextFormat(Qt::PlainText);
    m_excludeText = wordBox(QStringLiteral("excludeText"), QStringLiteral("或粘贴已有关键词，一行一个"));
    m_excludeLines = new QLabel;
    m_excludeLines->setObjectName(QStringLiteral("excludeLines"));
    m_excludeLoader = new ExcludeLoader(this);
    connect(m_excludeLoader, &ExcludeLoader::listRead, this, &MixerWindow::takeExcludeList);
    connect(m_excludeLoader, &ExcludeLoader::readFailed, this, &MixerWindow::refuseExcludeFile);
    m_adgroupBy = new QComboBox;
    m_adgroupBy->setObjectName(QStringLiteral("adgroupBy"));
    m_adgroupBy->setToolTip(QStringLiteral("批量上传表格中，单元以这一组的词命名"));
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("mixerCount"));
    m_count->setWordWrap(true);
    m_toList = button(QStringLiteral("生成到列表"), QStringLiteral("mixerToList"));
    m_toFile = button(QStringLiteral("写入文件…"), QStringLiteral("mixerToFile"));
    connect(m_toList, &QPushButton::clicked, this, [this] { startRun(Output::List); });
    connect(m_toFile, &QPushButton::clicked, this, [this] { startRun(Output::File); });
    auto *excludeRow = new QHBoxLayout;
    excludeRow->addWidget(new QLabel(QStringLiteral("排除已有关键词：")));
    excludeRow->addStretch();
    excludeRow->addWidget(m_excludeLines);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(chooseFile);
    fileRow->addWidget(clear);
    fileRow->addWidget(m_excludeFile, 1);
    auto *adgroupRow = new QHBoxLayout;
    adgroupRow->addWidget(new QLabel(QStringLiteral("单元按组命名：")));
    adgroupRow->addWidget(m_adgroupBy, 1);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(m_toList);
    runRow->addWidget(m_toFile);
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(excludeRow);
    layout->addLayout(fileRow);
    layout->addWidget(m_excludeText, 1);
    layout->addLayout(adgroupRow);
    layout->addWidget(m_count);
    layout->addLayout(runRow);
    return box;
}

// Every control the state holds tells of its changes.
void MixerWindow::watchChanges()
{
    for (const Column &column : m_columns) {
        connect(column.optional, &QCheckBox::toggled, this, &MixerWindow::changed);
        connect(column.words, &QPlainTextEdit::textChanged, this, &MixerWindow::changed);
    }
    for (const QPlainTextEdit *box : {m_onlyWith, m_without})
        connect(box, &QPlainTextEdit::textChanged, this, &MixerWindow::changed);
    connect(m_excludeText, &QPlainTextEdit::textChanged, this, [this] {
        if (m_excludePath.isEmpty() && !m_settingState)
            m_pastedDelay.start();
        changed();
    });
    for (const QSpinBox *box : {m_minCharacters, m_maxCharacters, m_maxBytes})
        connect(box, &QSpinBox::valueChanged, this, &MixerWindow::changed);
    connect(m_noRepeat, &QCheckBox::toggled, this, &MixerWindow::changed);
    connect(m_join, &QComboBox::currentIndexChanged, this, &MixerWindow::changed);
    connect(m_custom, &QLineEdit::textChanged, this, &MixerWindow::changed);
    connect(m_adgroupBy, &QComboBox::currentIndexChanged, this, &MixerWindow::changed);
}

MixerState MixerWindow::state() const
{
    MixerState state;
    for (int index = 0; index < m_shown; ++index) {
        const Column &column = m_columns[size_t(index)];
        state.groups.append({column.name->text(), column.words->toPlainText(), column.optional->isChecked()});
    }
    state.patterns = patterns();
    state.join = JoinMode(m_join->currentData().toInt());
    state.custom = m_custom->text();
    state.onlyWith = m_onlyWith->toPlainText();
    state.without = m_without->toPlainText();
    state.minCharacters = m_minCharacters->value();
    state.maxCharacters = m_maxCharacters->value();
    state.maxBytes = m_maxBytes->value();
    state.noRepeat = m_noRepeat->isChecked();
    state.excludePath = m_excludePath;
    state.excludeText = m_excludeText->toPlainText();
    state.adgroupBy = m_adgroupBy->currentIndex() > 0 ? m_adgroupBy->currentText() : QString();
    return state;
}

void MixerWindow::setState(const MixerState &state)
{
    m_stateDelay.stop(); // the state shown stands over a change held back
    m_settingState = true;
    const int shown = int(std::clamp<qsizetype>(state.groups.size(), 1, kMaxGroups));
    for (int index = 0; index < kMaxGroups; ++index) {
        Column &column = m_columns[size_t(index)];
        const MixerState::Group group =
            index < state.groups.size() ? state.groups[index] : MixerState::Group{defaultGroupName(index)};
        column.name->setText(group.name);
        column.shownName = group.name;
        column.optional->setChecked(group.optional);
        column.words->setPlainText(group.words);
    }
    showGroupCount(shown);
    m_patterns->clear();
    for (const QStringList &pattern : state.patterns)
        addPattern(pattern);
    m_join->setCurrentIndex(std::max(0, m_join->findData(int(state.join))));
    m_custom->setText(state.custom);
    m_onlyWith->setPlainText(state.onlyWith);
    m_without->setPlainText(state.without);
    m_minCharacters->setValue(state.minCharacters);
    m_maxCharacters->setValue(state.maxCharacters);
    m_maxBytes->setValue(state.maxBytes);
    m_noRepeat->setChecked(state.noRepeat);
    m_excludePath = state.excludePath;
    m_excludeText->setPlainText(state.excludeText);
    readExcludeList();
    showAdgroupChoices();
    m_adgroupBy->setCurrentIndex(std::max(0, m_adgroupBy->findText(state.adgroupBy)));
    if (state.adgroupBy.isEmpty())
        m_adgroupBy->setCurrentIndex(0);
    m_settingState = false;
    refreshCount();
}

void MixerWindow::setTidiesImports(bool tidy)
{
    for (const Column &column : m_columns)
        column.imports->setTidies(tidy);
}

void MixerWindow::showGroupCount(int shown)
{
    m_shown = std::clamp(shown, 1, kMaxGroups);
    for (int index = 0; index < kMaxGroups; ++index)
        m_columns[size_t(index)].frame->setVisible(index < m_shown);
    m_addGroup->setEnabled(m_shown < kMaxGroups);
    m_removeGroup->setEnabled(m_shown > 1);
    showAdgroupChoices();
}

QStringList MixerWindow::groupNames() const
{
    QStringList names;
    for (int index = 0; index < m_shown; ++index)
        names.append(m_columns[size_t(index)].name->text());
    return names;
}

// The patterns, and the ad group's naming, follow a group's new name.
void MixerWindow::renameGroup(int index)
{
    Column &column = m_columns[size_t(index)];
    const QString renamed = column.name->text();
    for (int row = 0; row < m_patterns->count(); ++row) {
        QStringList names = m_patterns->item(row)->data(Qt::UserRole).toStringList();
        std::replace(names.begin(), names.end(), column.shownName, renamed);
        m_patterns->item(row)->setData(Qt::UserRole, names);
        m_patterns->item(row)->setText(patternText(names));
    }
    const bool namedAdgroups =
        m_adgroupBy->currentText() == column.shownName && m_adgroupBy->currentIndex() > 0;
    column.shownName = renamed;
    showAdgroupChoices();
    if (namedAdgroups)
        m_adgroupBy->setCurrentIndex(m_adgroupBy->findText(renamed));
    changed();
}

// The names typed for a pattern, or every group's when none are.
QStringList MixerWindow::chosenNames() const
{
    const QStringList typed =
        m_patternNames->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return typed.isEmpty() ? groupNames() : typed;
}

void MixerWindow::addPattern(const QStringList &names)
{
    auto *item = new QListWidgetItem(patternText(names), m_patterns);
    item->setData(Qt::UserRole, names);
}

void MixerWindow::addChosenPattern()
{
    addPattern(chosenNames());
    changed();
}

void MixerWindow::addEveryOrder()
{
    for (const QStringList &order : everyOrder(chosenNames()))
        addPattern(order);
    changed();
}

void MixerWindow::removePattern()
{
    delete m_patterns->currentItem();
    changed();
}

void MixerWindow::movePattern(int by)
{
    const int row = m_patterns->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= m_patterns->count())
        return;
    m_patterns->insertItem(to, m_patterns->takeItem(row));
    m_patterns->setCurrentRow(to);
    changed();
}

QList<QStringList> MixerWindow::patterns() const
{
    QList<QStringList> patterns;
    for (int row = 0; row < m_patterns->count(); ++row)
        patterns.append(m_patterns->item(row)->data(Qt::UserRole).toStringList());
    return patterns;
}

void MixerWindow::tidyGroup(int index)
{
    TextBox *words = m_columns[size_t(index)].words;
    TidyReport report;
    const QStringList tidy = tidyKeywords(linesOf(words->toPlainText()), &report);
    if (report.changedAnything())
        words->replaceText(tidy.join(u'\n'));
    showStatus(tidyReportText(report));
}

void MixerWindow::chooseExcludeFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("排除已有关键词"), QFileInfo(m_excludePath).absolutePath(),
        QStringLiteral("关键词文件 (*.txt *.csv *.tsv *.xlsx);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    m_excludePath = path;
    readExcludeList();
    changed();
}

void MixerWindow::clearExclude()
{
    m_excludePath.clear();
    m_excludeText->clear();
    readExcludeList();
    changed();
}

// A file chosen is read on a thread of its own (ExcludeLoader); without one, the lines pasted.
void MixerWindow::readExcludeList()
{
    m_excludeFile->setText(QFileInfo(m_excludePath).fileName());
    m_excludeFile->setToolTip(m_excludePath);
    m_excludeLines->setToolTip(QString());
    if (m_excludePath.isEmpty()) {
        m_excludeLoader->forget();
        m_waitingRun = Output::None;
        readPastedList();
        return;
    }
    m_pastedDelay.stop();
    m_exclude.reset();
    m_excludeLines->setText(QStringLiteral("正在读取…"));
    m_excludeLoader->read(m_excludePath);
}

void MixerWindow::readPastedList()
{
    m_pastedDelay.stop();
    if (!m_excludePath.isEmpty())
        return;
    std::shared_ptr<ExcludeList> read;
    if (!m_excludeText->document()->isEmpty()) {
        read = std::make_shared<ExcludeList>();
        for (const QString &line : wordsOf(m_excludeText))
            read->addLine(line);
    }
    m_exclude = read;
    m_excludeLines->setText(read ? QStringLiteral("%1 行").arg(groupedNumber(read->size())) : QString());
    refreshCount();
}

// A run clicked while the file was read goes now, with it.
void MixerWindow::takeExcludeList(std::shared_ptr<const ExcludeList> list)
{
    m_exclude = std::move(list);
    m_excludeLines->setText(QStringLiteral("%1 行").arg(groupedNumber(m_exclude->size())));
    refreshCount();
    startRun(std::exchange(m_waitingRun, Output::None));
}

// No run goes without the list chosen: one clicked meanwhile is dropped.
void MixerWindow::refuseExcludeFile(const ImportResult &failure)
{
    const QString reason = importFailureText(failure);
    m_excludeLines->setText(QStringLiteral("未读取"));
    m_excludeLines->setToolTip(reason);
    m_waitingRun = Output::None;
    showStatus(reason);
}

void MixerWindow::showAdgroupChoices()
{
    const QString chosen = m_adgroupBy->currentIndex() > 0 ? m_adgroupBy->currentText() : QString();
    const QSignalBlocker quiet(m_adgroupBy);
    m_adgroupBy->clear();
    m_adgroupBy->addItem(QStringLiteral("不按组命名"));
    m_adgroupBy->addItems(groupNames());
    m_adgroupBy->setCurrentIndex(std::max(0, chosen.isEmpty() ? 0 : int(m_adgroupBy->findText(chosen))));
}

void MixerWindow::changed()
{
    if (m_settingState)
        return;
    refreshCount();
    m_stateDelay.start();
    emit edited();
}

void MixerWindow::flushState()
{
    if (!m_stateDelay.isActive())
        return;
    m_stateDelay.stop();
    emit stateChanged();
}

GroupRun MixerWindow::runOfControls() const
{
    GroupRun run;
    for (int index = 0; index < m_shown; ++index) {
        const Column &column = m_columns[size_t(index)];
        run.groups.append({column.name->text(), wordsOf(column.words), column.optional->isChecked()});
    }
    run.patterns = patterns();
    run.join = JoinMode(m_join->currentData().toInt());
    run.custom = m_custom->text();
    run.filters = {.onlyWith = wordsOf(m_onlyWith),
                   .without = wordsOf(m_without),
                   .minCharacters = m_minCharacters->value(),
                   .maxCharacters = m_maxCharacters->value(),
                   .maxBytes = m_maxBytes->value(),
                   .noRepeat = m_noRepeat->isChecked(),
                   .exclude = m_exclude};
    return run;
}

// Why the controls describe no run; empty when they do.
QString MixerWindow::faultOf(const GroupRun &run) const
{
    if (run.join == JoinMode::Custom && !isValidCustomSeparator(run.custom))
        return kCustomRule;
    return groupFaultText(checkGroupRun(run));
}

std::optional<GroupWriting> MixerWindow::writing() const
{
    GroupRun run = runOfControls();
    if (!faultOf(run).isEmpty())
        return std::nullopt;
    return GroupWriting{std::move(run), m_adgroupBy->currentIndex() - 1};
}

// The count line, the groups' word counts, and whether there is anything to run.
void MixerWindow::refreshCount()
{
    const GroupRun run = runOfControls();
    for (int index = 0; index < m_shown; ++index)
        m_columns[size_t(index)].count->setText(
            QStringLiteral("%1 个词").arg(groupedNumber(run.groups[index].words.size())));
    const QString fault = faultOf(run);
    const std::optional<GroupCount> count = fault.isEmpty() ? countGroupPhrases(run) : std::nullopt;
    if (!fault.isEmpty())
        m_count->setText(fault);
    else
        m_count->setText(count ? groupCountText(*count) : QStringLiteral("组合数量过大，无法计数"));
    m_custom->setEnabled(run.join == JoinMode::Custom);
    const bool runnable = count && count->phrases > 0 && !m_runs.isRunning();
    m_toList->setEnabled(runnable);
    m_toFile->setEnabled(runnable);
}

void MixerWindow::showStatus(const QString &message)
{
    m_status->setText(message);
}

void MixerWindow::setRunning(bool running)
{
    m_content->setEnabled(!running);
    m_escape->setEnabled(running);
    if (!running)
        refreshCount();
}

// Lines pasted a moment ago are read first; while the file chosen is read, the run waits for it.
void MixerWindow::startRun(Output output)
{
    if (output == Output::None)
        return;
    if (m_pastedDelay.isActive())
        readPastedList();
    if (m_excludeLoader->isReading()) {
        m_waitingRun = output;
        showStatus(QStringLiteral("正在读取排除已有关键词的文件，读完后开始生成。"));
        return;
    }
    const std::optional<GroupWriting> run = writing();
    if (!run || m_runs.isRunning())
        return;
    if (output == Output::List)
        m_schemes.generateGroups(*run);
    else
        m_schemes.writeGroupsToFile(*run);
}

void MixerWindow::hideEvent(QHideEvent *event)
{
    m_settings.setMixerSize(size());
    flushState();
    QWidget::hideEvent(event);
}
