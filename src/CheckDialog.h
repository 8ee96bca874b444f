#pragma once

#include "core/PlatformCheck.h"

#include <QDialog>

#include <functional>

class QTableWidget;

// What the check of a list found, for the dialog that shows it.
struct CheckFindings {
    tarvique::Platform platform = tarvique::Platform::None;
    qint64 lines = 0;
    qint64 violations = 0;
    QString fileProblem; // the ad-group limit passed, or empty
    QList<tarvique::CheckProblem> listed;
    // The whole problem list as TSV, made when the user copies it.
    std::function<QString()> allProblemsTsv;

    bool foundAnything() const { return violations > 0 || !fileProblem.isEmpty(); }
};

// checkDialog: 「平台检查：百度」, how many lines break the rules, a table 行号 | 关键词 |
// 原因 of the first ones, and 复制问题列表. Before an export it asks what to do with them:
// 跳过这些行并导出 (the default), 仍然导出 or 取消 (Esc); opened only to check, it has 关闭.
// A double click on a line's row asks to show that line in the list.
class CheckDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Purpose { BeforeExport, CheckOnly };

    CheckDialog(const CheckFindings &findings, Purpose purpose, QWidget *parent = nullptr);

    // After exec(): what to do with the phrases that break the rules.
    tarvique::ViolationAction choice() const { return m_choice; }

signals:
    // The line of the list (from 1) the user wants to see.
    void lineChosen(qint64 line);

private:
    QTableWidget *makeTable(const CheckFindings &findings);
    void addButtons(Purpose purpose, const std::function<QString()> &allProblemsTsv);

    tarvique::ViolationAction m_choice = tarvique::ViolationAction::Ask;
};

// The dialog before an export: Skip or Export, or nothing when the user cancelled. showLine
// is given the lines the user double-clicks.
std::optional<tarvique::ViolationAction> askAboutViolations(QWidget *parent, const CheckFindings &findings,
                                                            const std::function<void(qint64)> &showLine);
