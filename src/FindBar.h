#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// 查找 in a text box (Ctrl+F): a small bar over the box's lower edge with the text to find,
// 上一个 and 下一个, and which hit is selected of how many. Plain text, Latin case as typed (as
// 整理 keeps it). Esc closes the bar.
// From the moment it opens, the bar copies the box's text in pieces, counting the hits as it
// goes, so that the window goes on drawing; the copy is kept while the text is unchanged, and
// every search runs over it. A search that cannot wait for the rest of the text copies it at
// once.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QPlainTextEdit *box);

    // Shows the bar with the box's one-line selection as the text to find, ready for typing.
    void open();
    void findNext();
    void findPrevious();
    // 「第 3 个，共 41 个」, 「没有找到」, or while counting 「正在计数…」.
    QString countText() const;
    // Copying the text or counting its hits is under way.
    bool isCounting() const { return m_counting.isActive(); }

signals:
    // The text is copied and its hits counted.
    void counted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOverBox();
    void findFrom(int position, bool backward);
    std::optional<int> nearestHit(const QString &text, int position, bool backward);
    void forgetCopy();
    void keepCopyCurrent();
    bool copiedAll() const;
    void copyNextPiece();
    void copyTheRest();
    void restartCount();
    void countSome();
    bool countNextPiece(const QString &text);
    void showCount();
    void close();

    QPlainTextEdit *m_box;
    QLineEdit *m_text;
    QLabel *m_count;
    QTimer m_counting;
    // The box's text from its start, as its document's raw text (a line break is U+2029, at
    // the document's positions), and the document it was copied from.
    QString m_copy;
    QPointer<QTextDocument> m_copied;
    qsizetype m_countFrom = 0; // where counting searches next
    std::vector<int> m_hits;   // where each hit starts, in the order of the text
};
