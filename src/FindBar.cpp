#include "FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr int kBarHeight = 44;
// Counting gives way to drawing and input after about this long.
constexpr qint64 kCountSliceNs = 20'000'000;

QToolButton *barButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

// Pieces of the text read at once: reading the text block by block takes several times as long.
constexpr int kPieceCharacters = 1 << 18;

// The text between two positions, a character a position (a line break is U+2029).
QString textBetween(QTextDocument *document, int from, int to)
{
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(std::min(to, document->characterCount() - 1), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// The nearest hit in the piece of text next to the position, forward or back.
std::optional<int> hitNearby(QTextDocument *document, const QString &text, int position, bool backward)
{
    const int from = backward ? std::max(0, position - kPieceCharacters) : position;
    const int to = backward ? position : position + kPieceCharacters;
    const QString piece = textBetween(document, from, to + int(text.size()) - 1);
    const qsizetype at = backward ? (position > from ? piece.lastIndexOf(text, position - from - 1) : -1)
                                  : piece.indexOf(text);
    if (at < 0)
        return std::nullopt;
    return from + int(at);
}

// The nearest hit from the position on, or starting before it. Past the piece next to the
// position the document's raw text is searched: one copy of its pieces, several times faster
// than reading it through a cursor, with the document's positions (a line break is U+2029).
std::optional<int> nearestHit(QTextDocument *document, const QString &text, int position, bool backward)
{
    if (const auto hit = hitNearby(document, text, position, backward))
        return hit;
    const QString raw = document->toRawText();
    const qsizetype at =
        backward ? (position > 0 ? raw.lastIndexOf(text, position - 1) : -1) : raw.indexOf(text, position);
    if (at < 0)
        return std::nullopt;
    return int(at);
}

bool isKey(QEvent *event, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    if (event->type() != type)
        return false;
    const auto *press = static_cast<QKeyEvent *>(event);
    return press->key() == key && (press->modifiers() & modifiers) == modifiers;
}

} // namespace

FindBar::FindBar(QPlainTextEdit *box)
    : QWidget(box->parentWidget()),
      m_box(box),
      m_text(new QLineEdit(this)),
      m_count(new QLabel(this))
{
    setObjectName(box->objectName() + QStringLiteral("Find"));
    setAutoFillBackground(true);
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setPlaceholderText(QStringLiteral("查找"));
    m_text->setToolTip(QStringLiteral("查找纯文本，区分大小写"));
    m_count->setObjectName(QStringLiteral("findCount"));
    auto *previous = barButton(QStringLiteral("上一个"), QStringLiteral("findPrevious"), this);
    auto *next = barButton(QStringLiteral("下一个"), QStringLiteral("findNext"), this);
    auto *row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(m_text, 1);
    row->addWidget(previous);
    row->addWidget(next);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 1, 2, 1);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(m_count);
    placeOverBox();
    hide();

    m_counting.setInterval(0);
    connect(&m_counting, &QTimer::timeout, this, &FindBar::countSome);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_text, &QLineEdit::returnPressed, this, &FindBar::findNext);
    connect(m_text, &QLineEdit::textEdited, this, [this] {
        findFrom(m_box->textCursor().selectionStart(), false);
        restartCount();
    });
    connect(m_box, &QPlainTextEdit::textChanged, this, &FindBar::restartCount);
    connect(m_box, &QPlainTextEdit::cursorPositionChanged, this, &FindBar::showCount);
    auto *shortcut = new QShortcut(QKeySequence::Find, box, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &FindBar::open);
    m_text->installEventFilter(this);
}

// Over the box's lower edge and its scroll bars, the width of the box.
void FindBar::placeOverBox()
{
    const QRect box = m_box->geometry();
    setGeometry(box.left(), box.bottom() + 1 - kBarHeight, box.width(), kBarHeight);
}

void FindBar::open()
{
    const QString selected = m_box->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_text->setText(selected);
    show();
    raise();
    m_text->selectAll();
    m_text->setFocus();
    restartCount();
}

void FindBar::close()
{
    m_counting.stop();
    hide();
    m_box->setFocus();
}

void FindBar::findNext()
{
    findFrom(m_box->textCursor().selectionEnd(), false);
}

void FindBar::findPrevious()
{
    findFrom(m_box->textCursor().selectionStart(), true);
}

// Selects the nearest hit from the position on, or back from it; past the end, from the
// other end of the text.
void FindBar::findFrom(int position, bool backward)
{
    const QString text = m_text->text();
    if (text.isEmpty())
        return;
    QTextDocument *document = m_box->document();
    const int end = document->characterCount() - 1;
    std::optional<int> hit = nearestHit(document, text, position, backward);
    if (!hit)
        hit = nearestHit(document, text, backward ? end : 0, backward);
    if (hit) {
        QTextCursor cursor(m_box->document());
        cursor.setPosition(*hit);
        cursor.setPosition(*hit + int(text.size()), QTextCursor::KeepAnchor);
        m_box->setTextCursor(cursor);
    }
    showCount();
}

void FindBar::restartCount()
{
    m_hits.clear();
    m_counting.stop();
    if (isHidden() || m_text->text().isEmpty()) {
        showCount();
        return;
    }
    m_countedUpTo = 0;
    m_counting.start();
    showCount();
}

// Counts the hits of a few pieces of the text at a time.
void FindBar::countSome()
{
    const QString text = m_text->text();
    QTextDocument *document = m_box->document();
    const int end = document->characterCount() - 1;
    QElapsedTimer slice;
    slice.start();
    while (m_countedUpTo < end && slice.nsecsElapsed() < kCountSliceNs) {
        const int pieceEnd = std::min(end, m_countedUpTo + kPieceCharacters);
        // The piece reaches as far past its end as a hit starting in it can.
        const QString piece = textBetween(document, m_countedUpTo, pieceEnd + int(text.size()) - 1);
        const qsizetype inPiece = pieceEnd - m_countedUpTo;
        for (qsizetype at = piece.indexOf(text); at >= 0 && at < inPiece;
             at = piece.indexOf(text, at + text.size()))
            m_hits.push_back(m_countedUpTo + int(at));
        m_countedUpTo = pieceEnd;
    }
    if (m_countedUpTo < end)
        return;
    m_counting.stop();
    showCount();
    emit counted();
}

QString FindBar::countText() const
{
    if (m_text->text().isEmpty())
        return {};
    if (isCounting())
        return QStringLiteral("正在计数…");
    if (m_hits.empty())
        return QStringLiteral("没有找到");
    const QString total = QLocale().toString(qint64(m_hits.size()));
    const QTextCursor selection = m_box->textCursor();
    const auto hit = std::lower_bound(m_hits.begin(), m_hits.end(), selection.selectionStart());
    if (hit == m_hits.end() || *hit != selection.selectionStart()
        || selection.selectedText() != m_text->text())
        return QStringLiteral("共 %1 个").arg(total);
    return QStringLiteral("第 %1 个，共 %2 个")
        .arg(QLocale().toString(qint64(hit - m_hits.begin()) + 1), total);
}

void FindBar::showCount()
{
    m_count->setText(countText());
}

// Esc belongs to the bar while its text has the focus, even when the window's own Esc would
// cancel a run.
bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_text)
        return QWidget::eventFilter(watched, event);
    if (isKey(event, QEvent::ShortcutOverride, Qt::Key_Escape)) {
        event->accept();
        return true;
    }
    if (isKey(event, QEvent::KeyPress, Qt::Key_Escape)) {
        close();
        return true;
    }
    if (isKey(event, QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier)) {
        findPrevious();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
