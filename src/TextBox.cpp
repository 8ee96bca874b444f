#include "TextBox.h"

#include "core/LineList.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QValidator>

#include <limits>

namespace {

class SingleLineValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override
    {
        if (tarvique::hasLineBreak(input)) {
            input = tarvique::singleLine(input);
            position = std::min(position, int(input.size()));
        }
        return Acceptable;
    }
};

} // namespace

TextBox::TextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextBox::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText() || !tarvique::hasLineBreak(source->text())) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData plain;
    plain.setText(tarvique::withPlainLineBreaks(source->text()));
    QPlainTextEdit::insertFromMimeData(&plain);
}

KeywordLine::KeywordLine(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new SingleLineValidator(this));
}

QFont fontWithCellHeight(const QStringList &families, int cellHeight)
{
    QFont font;
    font.setFamilies(families);
    for (int pixels = cellHeight; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= cellHeight)
            break;
    }
    return font;
}
