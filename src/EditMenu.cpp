#include "EditMenu.h"

#include "BoxHistory.h"
#include "TextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>

namespace tarvique {

namespace {

void showEditMenu(TextBox *box, const QList<QAction *> &commands, const QPoint &at)
{
    const bool editable = !box->isReadOnly();
    const bool selected = box->textCursor().hasSelection();
    QMenu menu(box);
    menu.setObjectName(QStringLiteral("editMenu"));
    menu.addAction(QStringLiteral("撤销"), box, &TextBox::undoStep)
        ->setEnabled(editable && box->history().canUndo());
    menu.addSeparator();
    menu.addAction(QStringLiteral("剪切"), box, &QPlainTextEdit::cut)->setEnabled(editable && selected);
    menu.addAction(QStringLiteral("复制"), box, &QPlainTextEdit::copy)->setEnabled(selected);
    menu.addAction(QStringLiteral("粘贴"), box, &QPlainTextEdit::paste)
        ->setEnabled(editable && box->canPaste());
    menu.addAction(QStringLiteral("删除"), box, [box] { box->textCursor().removeSelectedText(); })
        ->setEnabled(editable && selected);
    menu.addSeparator();
    menu.addAction(QStringLiteral("全部选择"), box, &QPlainTextEdit::selectAll)
        ->setEnabled(!box->document()->isEmpty());
    if (!commands.isEmpty()) {
        menu.addSeparator();
        for (QAction *command : commands) {
            command->setEnabled(editable);
            menu.addAction(command);
        }
    }
    menu.exec(box->viewport()->mapToGlobal(at));
}

} // namespace

void installEditMenu(TextBox *box, const QList<QAction *> &commands)
{
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box,
                     [box, commands](const QPoint &at) { showEditMenu(box, commands, at); });
}

} // namespace tarvique
