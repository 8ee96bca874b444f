#pragma once

#include <QPoint>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace testsupport {

// Right-clicks the widget at a point and runs the action on the context menu that opens,
// then closes the menu; false when no menu opened.
bool withContextMenu(QWidget *widget, QPoint at, const std::function<void(QMenu *)> &action);

// The menu's items by their text, "|" for a separator.
QStringList menuLayout(QMenu *menu);
// The texts of the items that can be chosen.
QStringList enabledItems(QMenu *menu);
QAction *menuAction(QMenu *menu, const QString &text);

} // namespace testsupport
