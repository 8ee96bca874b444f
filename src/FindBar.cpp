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
// Copying and counting give way to drawing and input after about this long.
constexpr qint64 kCountSliceNs = 10'000'000;

QToolButton *barButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

// Pieces of the text copied or counted at once: a piece copies in a few milliseconds, and
// copying the text block by block takes several times as long.
constexpr qsizetype kPieceCharacters = 1 << 17;

// The text between two positions, a character a position (a line break is U+2029).
QString textBetween(QTextDocument *document, int from, int to)
{
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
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
    connect(m_box, &QPlainTextEdit::textChanged, this, [this] {
        forgetCopy();
        restartCount();
    });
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
    forgetCopy();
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
    keepCopyCurrent();
    const int end = m_box->document()->characterCount() - 1;
    std::optional<int> hit = nearestHit(text, position, backward);
    if (!hit)
        hit = nearestHit(text, backward ? end : 0, backward);
    if (hit) {
        QTextCursor cursor(m_box->document());
        cursor.setPosition(*hit);
        cursor.setPosition(*hit + int(text.size()), QTextCursor::KeepAnchor);
        m_box->setTextCursor(cursor);
    }
    showCount();
}

// The nearest hit in the copy, from the position on or starting before it. When the part
// copied so far cannot tell, the rest is copied first.
std::optional<int> FindBar::nearestHit(const QString &text, int position, bool backward)
{
    const QStringView copy(m_copy);
    qsizetype at = -1;
    if (backward) {
        // Every hit starting before the position must lie in the copy.
        if (!copiedAll() && position + text.size() - 1 > copy.size())
            copyTheRest();
        at = position > 0 ? QStringView(m_copy).lastIndexOf(text, position - 1) : -1;
    } else {
        at = copy.indexOf(text, position);
        if (at < 0 && !copiedAll()) {
            copyTheRest();
            at = QStringView(m_copy).indexOf(text, position);
        }
    }
    return at < 0 ? std::nullopt : std::optional<int>(int(at));
}

void FindBar::forgetCopy()
{
    m_copy = QString();
    m_copied = nullptr;
    m_hits.clear();
    m_countFrom = 0;
}

// An undo or a run may show the box another document: its text is copied and counted anew.
void FindBar::keepCopyCurrent()
{
    if (m_copied == m_box->document())
        return;
    forgetCopy();
    m_copied = m_box->document();
    restartCount();
}

bool FindBar::copiedAll() const
{
    return m_copy.size() == m_box->document()->characterCount() - 1;
}

void FindBar::copyNextPiece()
{
    if (m_copy.isEmpty())
        m_copy.reserve(m_box->document()->characterCount() - 1);
    const qsizetype from = m_copy.size();
    const qsizetype to =
        std::min<qsizetype>(m_box->document()->characterCount() - 1, from + kPieceCharacters);
    m_copy += textBetween(m_box->document(), int(from), int(to));
}

// The whole text at once: its raw text is the fastest way there.
void FindBar::copyTheRest()
{
    m_copy = m_box->document()->toRawText();
}

void FindBar::restartCount()
{
    m_hits.clear();
    m_countFrom = 0;
    m_counting.stop();
    if (!isHidden())
        m_counting.start();
    showCount();
}

// Copies and counts a few pieces of the text at a time.
void FindBar::countSome()
{
    keepCopyCurrent();
    const QString text = m_text->text();
    QElapsedTimer slice;
    slice.start();
    while (slice.nsecsElapsed() < kCountSliceNs) {
        if (countNextPiece(text))
            continue;
        if (copiedAll())
            break;
        copyNextPiece();
    }
    if (!copiedAll() || m_countFrom < m_copy.size())
        return;
    m_counting.stop();
    showCount();
    emit counted();
}

// Counts the hits of the next piece of the copy; false when nothing more can be counted
// until more of the text is copied.
bool FindBar::countNextPiece(const QString &text)
{
    if (text.isEmpty()) {
        m_countFrom = m_copy.size();
        return false;
    }
    // A hit may start only where all of it is copied.
    const qsizetype countable = copiedAll() ? m_copy.size() : m_copy.size() - text.size() + 1;
    if (m_countFrom >= countable)
        return false;
    const qsizetype pieceEnd = std::min(countable, m_countFrom + kPieceCharacters);
    const QStringView reach = QStringView(m_copy).first(std::min(m_copy.size(), pieceEnd + text.size() - 1));
    qsizetype at = reach.indexOf(text, m_countFrom);
    for (; at >= 0 && at < pieceEnd; at = reach.indexOf(text, at + text.size())) {
        m_hits.push_back(int(at));
        m_countFrom = at + text.size();
    }
    m_countFrom = std::max(m_countFrom, pieceEnd);
    return true;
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
