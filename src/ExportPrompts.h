#pragma once

#include <QByteArray>
#include <QString>

class QFileDialog;
class QWidget;

namespace tarvique {

// The save dialog of the export: every file shown, no suffix added, no overwrite question
// of its own (the export asks its own).
void setUpExportDialog(QFileDialog *dialog);

void showNothingToExport(QWidget *parent);
// "F已存在，是否覆盖？" with OK (default) and Cancel (Esc); true for OK.
bool confirmOverwrite(QWidget *parent, const QString &path);
// A line the system encoding cannot hold: true when the user agrees to save as UTF-8.
bool agreeToSaveAsUtf8(QWidget *parent, qsizetype line, const QByteArray &encoding);
void showSaveFailure(QWidget *parent, const QString &path, const QString &reason);

} // namespace tarvique
