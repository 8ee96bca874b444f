#include "Menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

namespace testsupport {

bool withContextMenu(QWidget *widget, QPoint at, const std::function<void(QMenu *)> &action)
{
    // The menu runs a loop of its own; a timer in it finds the menu once it is open.
    bool ran = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            poll.stop();
            action(menu);
            ran = true;
            menu->close();
        }
    });
    poll.start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    return ran;
}

QStringList menuLayout(QMenu *menu)
{
    QStringList items;
    for (QAction *action : menu->actions())
        items.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return items;
}

QStringList enabledItems(QMenu *menu)
{
    QStringList items;
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
            items.append(action->text());
    return items;
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace testsupport
