#include "BoxHistory.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Wider than any box: a layout as wide as this is never laid out again for a box.
constexpr int kHolderWidth = 100'000;

} // namespace

BoxHistory::BoxHistory(QPlainTextEdit *box)
    : m_box(box)
{
    m_resting.setDocumentLayout(new QPlainTextDocumentLayout(&m_resting));
    m_layoutHolder.setLineWrapMode(QPlainTextEdit::NoWrap);
    m_layoutHolder.resize(kHolderWidth, 100);
    m_layoutHolder.setDocument(&m_resting);
    m_documents.push_back({newDocument()});
    watch(current());
    box->setDocument(current());
}

// The shown document goes with the box, the others here.
BoxHistory::~BoxHistory()
{
    m_documents[m_shown].document.release()->setParent(m_box);
}

std::unique_ptr<QTextDocument> BoxHistory::newDocument()
{
    const QTextDocument *shown = m_box->document();
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    adoptLayout(document.get());
    document->setDefaultFont(shown->defaultFont());
    document->setDefaultTextOption(shown->defaultTextOption());
    document->setDocumentMargin(shown->documentMargin());
    return document;
}

// A box that shows a document lays out every one of its lines again, at about 340 bytes a
// line kept after, unless the document's layout belongs to another, wider view: the holder,
// which takes it while it is still empty. The boxes do not wrap lines, so the width a
// layout was made for changes nothing they show.
void BoxHistory::adoptLayout(QTextDocument *document)
{
    m_layoutHolder.setDocument(document);
    m_layoutHolder.setDocument(&m_resting);
}

void BoxHistory::replaceDocument(std::unique_ptr<QTextDocument> next)
{
    forgetRedoDocuments();
    // Its own redo steps would come before this change when it is shown again.
    current()->clearUndoRedoStacks(QTextDocument::RedoStack);
    watch(next.get());
    m_documents.push_back({std::move(next)});
    if (m_documents.size() > kKeptDocuments) {
        m_documents.erase(m_documents.begin());
        --m_shown;
    }
    show(m_shown + 1);
}

void BoxHistory::discardReplacement()
{
    if (m_shown == 0)
        return;
    show(m_shown - 1);
    forgetRedoDocuments();
}

bool BoxHistory::canUndo() const
{
    return current()->isUndoAvailable() || m_shown > 0;
}

bool BoxHistory::canRedo() const
{
    return current()->isRedoAvailable() || m_shown + 1 < int(m_documents.size());
}

void BoxHistory::undo()
{
    if (current()->isUndoAvailable())
        m_box->undo();
    else if (m_shown > 0)
        show(m_shown - 1);
}

void BoxHistory::redo()
{
    if (current()->isRedoAvailable())
        m_box->redo();
    else if (m_shown + 1 < int(m_documents.size()))
        show(m_shown + 1);
}

void BoxHistory::show(int index)
{
    Kept &leaving = m_documents[m_shown];
    leaving.anchor = m_box->textCursor().anchor();
    leaving.position = m_box->textCursor().position();
    leaving.scroll = m_box->verticalScrollBar()->value();
    m_shown = index;
    const Kept &shown = m_documents[m_shown];
    m_box->setDocument(shown.document.get());
    QTextCursor cursor(shown.document.get());
    const int end = shown.document->characterCount() - 1;
    cursor.setPosition(std::min(shown.anchor, end));
    cursor.setPosition(std::min(shown.position, end), QTextCursor::KeepAnchor);
    m_box->setTextCursor(cursor);
    m_box->verticalScrollBar()->setValue(shown.scroll);
    emit documentShown();
}

void BoxHistory::forgetRedoDocuments()
{
    m_documents.erase(m_documents.begin() + m_shown + 1, m_documents.end());
}

// A new change to a document that was taken back to ends the way forward from it.
void BoxHistory::watch(QTextDocument *document)
{
    connect(document, &QTextDocument::undoCommandAdded, this, [this, document] {
        if (document == current())
            forgetRedoDocuments();
    });
}
