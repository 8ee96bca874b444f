#pragma once

#include <QScrollBar>

class QPlainTextEdit;

// The vertical scroll bar standing over a text box's right edge, in the box's parent: it
// shows the box's own vertical scroll state and scrolls the box. It is disabled, with the
// range 0 to 0, while there is nothing to scroll.
class BoxScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit BoxScrollBar(QWidget *parent = nullptr);

    // Mirrors the box's own vertical scroll bar from now on.
    void follow(QPlainTextEdit *box);

private:
    void takeState();

    QScrollBar *m_boxScrollBar = nullptr;
};
