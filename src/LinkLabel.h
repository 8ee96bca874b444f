#pragma once

#include <QLabel>
#include <QUrl>

// A label that reads as a link: underlined, hand cursor, blue under the pointer,
// and opens its address in the user's browser when clicked. It shows a caption, the
// address and a blank; an address too long for the label loses its middle, and the tool
// tip gives it whole.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

    void setLink(const QString &caption, const QUrl &url);
    QUrl url() const { return m_url; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHovered(bool hovered);
    void showLink();

    QString m_caption;
    QUrl m_url;
};
