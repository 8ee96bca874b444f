#include "CheckDialog.h"

#include "Wording.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace tarvique;

namespace {

QString summaryOf(const CheckFindings &findings)
{
    const QString lines = QStringLiteral("共 %1 行，").arg(groupedNumber(findings.lines));
    if (findings.violations == 0)
        return lines + QStringLiteral("每行都符合要求。");
    return lines + QStringLiteral("其中 %1 行不符合要求。").arg(groupedNumber(findings.violations));
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

} // namespace

CheckDialog::CheckDialog(const CheckFindings &findings, Purpose purpose, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("checkDialog"));
    setWindowTitle(QStringLiteral("平台检查：%1").arg(platformTitle(findings.platform)));
    auto *layout = new QVBoxLayout(this);
    auto *summary = new QLabel(summaryOf(findings));
    summary->setObjectName(QStringLiteral("checkSummary"));
    layout->addWidget(summary);
    if (findings.foundAnything())
        layout->addWidget(makeTable(findings));
    if (const qint64 unlisted = findings.violations - findings.listed.size(); unlisted > 0) {
        auto *more = new QLabel(QStringLiteral("另有 %1 行未列出").arg(groupedNumber(unlisted)));
        more->setObjectName(QStringLiteral("checkUnlisted"));
        layout->addWidget(more);
    }
    addButtons(purpose, findings.allProblemsTsv);
    resize(600, findings.foundAnything() ? 420 : 120);
}

// The file's own problem first, then a row per line.
QTableWidget *CheckDialog::makeTable(const CheckFindings &findings)
{
    const int fileRows = findings.fileProblem.isEmpty() ? 0 : 1;
    auto *table = new QTableWidget(int(findings.listed.size()) + fileRows, 3);
    table->setObjectName(QStringLiteral("checkProblems"));
    table->setHorizontalHeaderLabels(
        {QStringLiteral("行号"), QStringLiteral("关键词"), QStringLiteral("原因")});
    table->verticalHeader()->hide();
    table->setWordWrap(false);
    if (fileRows > 0) {
        table->setItem(0, 0, cell({}));
        table->setItem(0, 1, cell({}));
        table->setItem(0, 2, cell(findings.fileProblem));
    }
    for (int row = 0; row < findings.listed.size(); ++row) {
        const CheckProblem &problem = findings.listed[row];
        table->setItem(row + fileRows, 0, cell(QString::number(problem.line)));
        table->setItem(row + fileRows, 1, cell(problem.phrase));
        table->setItem(row + fileRows, 2, cell(reasonsText(problem.problems)));
    }
    // The phrase and the reasons share what the dialog's width leaves them.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this, table](int row) {
        const qint64 line = table->item(row, 0)->text().toLongLong();
        if (line > 0)
            emit lineChosen(line);
    });
    return table;
}

void CheckDialog::addButtons(Purpose purpose, const std::function<QString()> &allProblemsTsv)
{
    auto *buttons = new QDialogButtonBox(this);
    const auto add = [&](const QString &text, const char *name, QDialogButtonBox::ButtonRole role) {
        QPushButton *button = buttons->addButton(text, role);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    QPushButton *copy = add(QStringLiteral("复制问题列表"), "checkCopy", QDialogButtonBox::ActionRole);
    copy->setAutoDefault(false);
    copy->setEnabled(bool(allProblemsTsv));
    connect(copy, &QPushButton::clicked, this,
            [allProblemsTsv] { QGuiApplication::clipboard()->setText(allProblemsTsv()); });
    if (purpose == Purpose::CheckOnly) {
        QPushButton *close = add(QStringLiteral("关闭"), "checkClose", QDialogButtonBox::RejectRole);
        close->setDefault(true);
    } else {
        QPushButton *skip =
            add(QStringLiteral("跳过这些行并导出"), "checkSkip", QDialogButtonBox::AcceptRole);
        QPushButton *exportAll =
            add(QStringLiteral("仍然导出"), "checkExportAll", QDialogButtonBox::AcceptRole);
        add(QStringLiteral("取消"), "checkCancel", QDialogButtonBox::RejectRole);
        skip->setDefault(true);
        skip->setFocus();
        // The box says which button before it accepts.
        connect(buttons, &QDialogButtonBox::clicked, this, [this, skip, exportAll](QAbstractButton *button) {
            if (button == skip)
                m_choice = ViolationAction::Skip;
            else if (button == exportAll)
                m_choice = ViolationAction::Export;
        });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

std::optional<ViolationAction> askAboutViolations(QWidget *parent, const CheckFindings &findings,
                                                  const std::function<void(qint64)> &showLine)
{
    CheckDialog dialog(findings, CheckDialog::Purpose::BeforeExport, parent);
    QObject::connect(&dialog, &CheckDialog::lineChosen, &dialog, showLine);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}
