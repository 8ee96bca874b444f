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
// Text the system encoding cannot hold (where names it: a line, a keyword): true when
// the user agrees to save as UTF-8 instead.
bool agreeToSaveAsUtf8(QWidget *parent, const QString &where, const QByteArray &encoding);
void showSaveFailure(QWidget *parent, const QString &path, const QString &reason);

enum class LargeRunChoice { ToList, ToFile, Cancel };
// A run too large for the list: offers to write its phrases straight to a file.
LargeRunChoice askAboutLargeRun(QWidget *parent, qint64 lines, qint64 listBytes);

} // namespace tarvique
