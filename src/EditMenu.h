#pragma once

#include <QList>

class QAction;
class TextBox;

namespace tarvique {

// Gives a text box the program's own right-click menu:
// 撤销 | 剪切 复制 粘贴 删除 | 全部选择, each enabled only when it can act, then the box's own
// commands after a separator, enabled while the box is editable.
void installEditMenu(TextBox *box, const QList<QAction *> &commands = {});

} // namespace tarvique
