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

void LinkLabel::setLink(const QString &caption, const QUrl &url)
{
    m_caption = caption;
    m_url = url;
    setToolTip(url.toString());
    showLink();
}

void LinkLabel::showLink()
{
    const QString blank = QStringLiteral(" ");
    const int room = contentsRect().width() - fontMetrics().horizontalAdvance(m_caption + blank);
    setText(m_caption + fontMetrics().elidedText(m_url.toString(), Qt::ElideMiddle, room) + blank);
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

void LinkLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showLink();
}

void LinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        showLink();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QDesktopServices::openUrl(m_url);
    QLabel::mouseReleaseEvent(event);
}
