#pragma once

#include <QLabel>
#include <QUrl>

// A label that reads as a link: underlined, hand cursor, blue under the pointer,
// and opens its address in the user's browser when clicked.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHovered(bool hovered);

    QUrl m_url;
};
