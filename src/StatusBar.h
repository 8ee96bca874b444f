#pragma once

#include <QStatusBar>

class ElidedLabel;

// The window's status bar. Its message is a label of its own between the widgets on the
// left and the one set aside on the right: a message too long for that room ends in "…"
// and gives its whole text as the tool tip, instead of running under the widgets beside it.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit StatusBar(QWidget *parent = nullptr);

    // The message ends before this widget (the help link) while it shows.
    void setAside(QWidget *aside);
    // The message as shown: elided to the room it has, the whole text in its tool tip.
    const ElidedLabel *messageLabel() const { return m_message; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeMessage();
    QList<QWidget *> shownItems() const;
    int messageLeft() const;

    ElidedLabel *m_message;
    QWidget *m_aside = nullptr;
};
