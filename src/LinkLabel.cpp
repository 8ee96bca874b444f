#include "LinkLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QStyle>

LinkLabel::LinkLabel(QWidget *parent)
    : QLabel(parent)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setProperty("hovered", false);
}

void LinkLabel::setUrl(const QUrl &url)
{
    m_url = url;
}

void LinkLabel::setHovered(bool hovered)
{
    setProperty("hovered", hovered);
    style()->unpolish(this);
    style()->polish(this);
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    setHovered(false);
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QDesktopServices::openUrl(m_url);
    QLabel::mouseReleaseEvent(event);
}
