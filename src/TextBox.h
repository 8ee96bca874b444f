#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

// A multi-line box of the window whose lines are exactly its paragraphs: Shift+Return
// starts a new line as Return does, and pasted or dropped line separators (U+2028,
// U+2029, CR) become line breaks, so what the box shows as a line, the line count and the
// export agree.
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};

// The main keyword's box: one line, as long as the user likes. Line breaks that come in
// with pasted or set text are tidied (tarvique::singleLine).
class KeywordLine : public QLineEdit
{
    Q_OBJECT

public:
    explicit KeywordLine(QWidget *parent = nullptr);
};
