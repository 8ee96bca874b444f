#pragma once

#include <QObject>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <memory>
#include <vector>

// The undo history of a text box whose changes may be whole new texts of millions of lines.
// Typing and other small edits stay in the document's own undo steps. A change that puts a
// whole new text in the box (清除, a rewrite, a run into an empty box) shows a new document
// instead and keeps the one before, so taking it back or doing it again only shows the other
// document: nothing is copied or rebuilt. Undo goes back through the shown document's own
// steps first, then to the document before it; redo goes the other way.
class BoxHistory : public QObject
{
    Q_OBJECT

public:
    explicit BoxHistory(QPlainTextEdit *box);
    // Call while the box still stands: it keeps the document it shows.
    ~BoxHistory() override;

    // An empty document for the box with the box's font and layout settings, not shown yet.
    std::unique_ptr<QTextDocument> newDocument();
    // Shows `next` in the box as one undo step; the documents that could be redone go.
    void replaceDocument(std::unique_ptr<QTextDocument> next);
    // Takes back the last replaceDocument for good, leaving no step behind.
    void discardReplacement();

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // At most this many documents are kept for undo; the oldest go first.
    static constexpr int kKeptDocuments = 20;

signals:
    // The box shows another document (its text changed as a whole).
    void documentShown();

private:
    // A document and where the user was in it when it was last shown.
    struct Kept {
        std::unique_ptr<QTextDocument> document;
        int anchor = 0;
        int position = 0;
        int scroll = 0;
    };

    QTextDocument *current() const { return m_documents[m_shown].document.get(); }
    void adoptLayout(QTextDocument *document);
    void show(int index);
    void forgetRedoDocuments();
    void watch(QTextDocument *document);

    QPlainTextEdit *m_box;
    // Never shown: the documents' layouts take it as their main view, see adoptLayout.
    QTextDocument m_resting;
    QPlainTextEdit m_layoutHolder;
    std::vector<Kept> m_documents;
    int m_shown = 0;
};
