#include "StatusBar.h"

#include "ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace {

constexpr int kGap = 6;

} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent),
      m_message(new ElidedLabel(this))
{
    m_message->setObjectName(QStringLiteral("statusMessage"));
    // A message hides the widgets on the left, and its end shows them again.
    connect(this, &QStatusBar::messageChanged, this, &StatusBar::placeMessage);
    connect(this, &QStatusBar::messageChanged, m_message, &ElidedLabel::setFullText);
    placeMessage();
}

void StatusBar::setAside(QWidget *aside)
{
    m_aside = aside;
    aside->installEventFilter(this);
    placeMessage();
}

// The layout has placed the widgets when it asks for a new layout or the bar is resized.
bool StatusBar::event(QEvent *event)
{
    const bool handled = QStatusBar::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        placeMessage();
    return handled;
}

bool StatusBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_aside && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placeMessage();
    return QStatusBar::eventFilter(watched, event);
}

// The bar's own drawing without the message, which its label shows: the panel, and, while
// there is no message, a frame around each of the widgets.
void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption panel;
    panel.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &panel, &painter, this);
    if (!currentMessage().isEmpty())
        return;
    for (QWidget *item : shownItems()) {
        QStyleOption frame;
        frame.rect = item->geometry().adjusted(-2, -1, 2, 1);
        frame.palette = palette();
        frame.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &painter, item);
    }
}

void StatusBar::placeMessage()
{
    const int left = messageLeft();
    const int right = m_aside && m_aside->isVisibleTo(this) ? m_aside->x() - kGap : width() - kGap;
    m_message->setGeometry(left, 0, std::max(0, right - left), height());
}

// The widgets the layout shows on the left.
QList<QWidget *> StatusBar::shownItems() const
{
    QList<QWidget *> items;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_message && child != m_aside && child->isVisibleTo(this) && !child->isWindow())
            items.append(child);
    }
    return items;
}

int StatusBar::messageLeft() const
{
    int left = kGap;
    for (const QWidget *item : shownItems())
        left = std::max(left, item->geometry().right() + 1 + kGap);
    return left;
}
