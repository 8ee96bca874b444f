#pragma once

#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <QPointer>

#include <memory>
#include <vector>

class BoxHistory;

// A multi-line box of the window whose lines are exactly its paragraphs: Shift+Return
// starts a new line as Return does, and pasted or dropped line separators (U+2028,
// U+2029, CR) become line breaks, so what the box shows as a line, the line count and the
// export agree.
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);
    ~TextBox() override;

    // Undo and redo of every change, typed or made by a command (Ctrl+Z; Ctrl+Y or
    // Ctrl+Shift+Z). Nothing changes while the box is read-only.
    BoxHistory &history() { return *m_history; }
    void undoStep();
    void redoStep();
    // 清除: empties the box as one undo step.
    void clearAsStep();
    // Puts this text in place of the box's text as one undo step.
    void replaceText(const QString &text);

    // A box of keywords: files dropped on it go to filesDropped instead of their names
    // being inserted, and pasted cells of a table (text with tabs) are offered by column.
    void setTakesKeywords(bool takes) { m_takesKeywords = takes; }

    // Lines longer than this keep their shaped glyphs while they are in view.
    static constexpr int longLineLength = 10'000;

signals:
    void filesDropped(const QStringList &paths);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;

private:
    void insertPlainText(const QMimeData *source);
    void insertTable(const QString &text);
    std::vector<int> longBlocksInView() const;
    void keepGlyphsOfLongLinesInView();
    void releaseGlyphsOfLongLinesOutOfView(const std::vector<int> &inView);

    bool m_takesKeywords = false;
    // The long lines whose glyphs are kept, by block number in that document.
    QPointer<QTextDocument> m_glyphsKeptIn;
    std::vector<int> m_glyphsKeptFor;
    std::unique_ptr<BoxHistory> m_history;
};

// The main keyword's box: one line, as long as the user likes. Line breaks that come in
// with pasted or set text are tidied (tarvique::singleLine).
class KeywordLine : public QLineEdit
{
    Q_OBJECT

public:
    explicit KeywordLine(QWidget *parent = nullptr);
};

// The boxes' font: the largest pixel size of these families whose character cell (ascent
// plus descent) is at most the given height, so an 18-pixel edit shows descenders whole.
QFont fontWithCellHeight(const QStringList &families, int cellHeight);
