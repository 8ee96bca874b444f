#pragma once

class QPlainTextEdit;

namespace tarvique {

// Gives a text box the program's own right-click menu:
// 撤销 | 剪切 复制 粘贴 删除 | 全部选择, each enabled only when it can act.
void installEditMenu(QPlainTextEdit *box);

} // namespace tarvique
