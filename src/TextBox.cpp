#include "TextBox.h"

#include "BoxHistory.h"
#include "Prompts.h"
#include "core/KeywordImport.h"
#include "core/LineList.h"

#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QUrl>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace {

// The local files a drag carries; empty when it carries anything else too.
QStringList localFilesOf(const QMimeData *source)
{
    QStringList paths;
    for (const QUrl &url : source->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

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
    : QPlainTextEdit(parent),
      m_history(std::make_unique<BoxHistory>(this))
{
    // Another document shown is the box's text changed, for everyone who follows it.
    connect(m_history.get(), &BoxHistory::documentShown, this, &QPlainTextEdit::textChanged);
}

TextBox::~TextBox() = default;

void TextBox::undoStep()
{
    if (!isReadOnly())
        m_history->undo();
}

void TextBox::redoStep()
{
    if (!isReadOnly())
        m_history->redo();
}

void TextBox::clearAsStep()
{
    if (!isReadOnly() && !document()->isEmpty())
        m_history->replaceDocument(m_history->newDocument());
}

void TextBox::replaceText(const QString &text)
{
    std::unique_ptr<QTextDocument> next = m_history->newDocument();
    // The text is the step itself, not something to undo inside the new document.
    next->setUndoRedoEnabled(false);
    QTextCursor(next.get()).insertText(text);
    next->setUndoRedoEnabled(true);
    m_history->replaceDocument(std::move(next));
}

// Qt shapes a line anew each time it draws it, and an unwrapped line whole however little of
// it shows: a line of 100,000 characters costs tens of milliseconds a paint. The lines in
// view that long keep their glyphs between paints (about 33 bytes a character), and give
// them up when they leave the view.
void TextBox::paintEvent(QPaintEvent *event)
{
    keepGlyphsOfLongLinesInView();
    QPlainTextEdit::paintEvent(event);
}

std::vector<int> TextBox::longBlocksInView() const
{
    std::vector<int> numbers;
    const qreal bottom = viewport()->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (block.length() > longLineLength)
            numbers.push_back(block.blockNumber());
        if (blockBoundingGeometry(block).translated(contentOffset()).bottom() >= bottom)
            break;
    }
    return numbers;
}

void TextBox::keepGlyphsOfLongLinesInView()
{
    const std::vector<int> inView = longBlocksInView();
    releaseGlyphsOfLongLinesOutOfView(inView);
    for (const int number : inView)
        document()->findBlockByNumber(number).layout()->setCacheEnabled(true);
    m_glyphsKeptIn = document();
    m_glyphsKeptFor = inView;
}

void TextBox::releaseGlyphsOfLongLinesOutOfView(const std::vector<int> &inView)
{
    if (!m_glyphsKeptIn)
        return;
    const bool sameDocument = m_glyphsKeptIn == document();
    for (const int number : m_glyphsKeptFor) {
        if (sameDocument && std::find(inView.begin(), inView.end(), number) != inView.end())
            continue;
        const QTextBlock block = m_glyphsKeptIn->findBlockByNumber(number);
        if (!block.isValid())
            continue;
        QTextLayout *layout = block.layout();
        layout->setCacheEnabled(false);
        // An empty layout pass lets the glyphs go; the line is laid out again when shown.
        layout->beginLayout();
        layout->endLayout();
    }
}

namespace {

bool isRedoKey(QKeyEvent *event)
{
    return event->matches(QKeySequence::Redo)
           || event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)
           || event->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

} // namespace

void TextBox::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo) || isRedoKey(event)) {
        if (event->matches(QKeySequence::Undo))
            undoStep();
        else
            redoStep();
        event->accept();
        return;
    }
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

bool TextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return (m_takesKeywords && !localFilesOf(source).isEmpty())
           || QPlainTextEdit::canInsertFromMimeData(source);
}

void TextBox::dropEvent(QDropEvent *event)
{
    const QStringList files =
        m_takesKeywords && !isReadOnly() ? localFilesOf(event->mimeData()) : QStringList();
    if (files.isEmpty()) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(files);
}

void TextBox::insertFromMimeData(const QMimeData *source)
{
    // A tab or two among keyword lines leaves them lines; cells copied from a sheet have
    // the same number of tabs on most lines.
    if (m_takesKeywords && source->hasText() && tarvique::looksLikeTable(source->text(), u'\t'))
        insertTable(source->text());
    else
        insertPlainText(source);
}

void TextBox::insertPlainText(const QMimeData *source)
{
    if (!source->hasText() || !tarvique::hasLineBreak(source->text())) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData plain;
    plain.setText(tarvique::withPlainLineBreaks(source->text()));
    QPlainTextEdit::insertFromMimeData(&plain);
}

// Cells copied from a spreadsheet: the user takes the first column, every cell, or the text
// as it is.
void TextBox::insertTable(const QString &text)
{
    const tarvique::PastedTable table = tarvique::pastedTable(text);
    // The lines after the cursor stay lines of their own, as with the text as it came.
    const QString end = text.endsWith(u'\n') || text.endsWith(u'\r') ? QStringLiteral("\n") : QString();
    QMimeData chosen;
    switch (tarvique::askTablePaste(this, table.rows.size(), table.columnCount(), table.strayQuoteLine)) {
    case tarvique::TablePasteChoice::FirstColumn:
        chosen.setText(table.keywords(false).join(u'\n') + end);
        break;
    case tarvique::TablePasteChoice::EveryCell:
        chosen.setText(table.keywords(true).join(u'\n') + end);
        break;
    case tarvique::TablePasteChoice::AsIs:
        chosen.setText(text);
        break;
    case tarvique::TablePasteChoice::Cancel:
        return;
    }
    insertPlainText(&chosen);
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
