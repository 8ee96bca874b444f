#include "BoxScrollBar.h"

#include <QPlainTextEdit>

BoxScrollBar::BoxScrollBar(QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
{
    // Like the box's own bar, it is worked with the mouse; the keyboard scrolls the box.
    setFocusPolicy(Qt::NoFocus);
    setRange(0, 0);
    setEnabled(false);
}

void BoxScrollBar::follow(QPlainTextEdit *box)
{
    m_boxScrollBar = box->verticalScrollBar();
    takeState();
    // The box sets its page step only after the new range: read both once it is done.
    connect(m_boxScrollBar, &QScrollBar::rangeChanged, this, &BoxScrollBar::takeState, Qt::QueuedConnection);
    connect(m_boxScrollBar, &QScrollBar::valueChanged, this, &BoxScrollBar::takeState);
    // Scrolling to the cursor moves the box's bar with its signals blocked; the box still
    // asks for its view to be redrawn.
    connect(box, &QPlainTextEdit::updateRequest, this, &BoxScrollBar::takeState);
    connect(this, &QScrollBar::valueChanged, m_boxScrollBar, &QScrollBar::setValue);
}

void BoxScrollBar::takeState()
{
    setSingleStep(m_boxScrollBar->singleStep());
    setPageStep(m_boxScrollBar->pageStep());
    setRange(m_boxScrollBar->minimum(), m_boxScrollBar->maximum());
    setValue(m_boxScrollBar->value());
    setEnabled(maximum() > minimum());
}
