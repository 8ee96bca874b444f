#pragma once

#include "core/KeywordImport.h"

#include <QObject>
#include <QStringList>

#include <optional>

class QWidget;
class RunController;
class TextBox;

// 导入: keyword files (TXT, CSV, TSV, XLSX) into the secondary keywords, chosen in a dialog
// or dropped on the box. Asks for an encoding or a column where the file leaves it open,
// and whether to append or replace; the box changes as one undo step.
class ImportFlow : public QObject
{
    Q_OBJECT

public:
    ImportFlow(QWidget *window, RunController &runs, TextBox *keywords);

    // 导入时整理: imported keywords are tidied (on unless set off).
    bool tidies() const { return m_tidies; }
    void setTidies(bool tidy) { m_tidies = tidy; }

    // Asks for keyword files and imports them.
    void chooseFiles();
    // Imports the files' keywords, in order. A file that cannot be read is named with the
    // reason, and the box stays as it was.
    void importFiles(const QStringList &paths);

signals:
    void statusMessage(const QString &message);
    // The box is rewritten in steps: it holds still until the run ends.
    void keywordsHeld();

private:
    std::optional<tarvique::ImportResult> readForImport(const QString &path);
    void putImported(const QStringList &keywords, const QString &summary);

    QWidget *m_window;
    RunController &m_runs;
    TextBox *m_keywords;
    bool m_tidies = true;
};
