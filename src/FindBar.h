#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// 查找 in a text box (Ctrl+F): a small bar over the box's lower edge with the text to find,
// 上一个 and 下一个, and which hit is selected of how many. Plain text, Latin case as typed (as
// 整理 keeps it). The first hit is selected at once; the hits of a long list are counted in
// pieces afterwards, so the window goes on drawing meanwhile. Esc closes the bar.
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
    bool isCounting() const { return m_counting.isActive(); }

signals:
    void counted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOverBox();
    void findFrom(int position, bool backward);
    void restartCount();
    void countSome();
    void showCount();
    void close();

    QPlainTextEdit *m_box;
    QLineEdit *m_text;
    QLabel *m_count;
    QTimer m_counting;
    int m_countedUpTo = 0;   // the position counting has reached
    std::vector<int> m_hits; // where each hit starts, in the order of the text
};
