#pragma once

#include <QLabel>

// A line of text that shows as much as its width holds, "…" for the rest, with the whole
// text as its tool tip: a long value (an address) never widens the dialog it is in.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_text;
};
