#include "SessionKeeper.h"

#include "Prompts.h"
#include "core/Export.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>

#include <algorithm>

using namespace tarvique;

namespace {

// A save starts this long after the last change, and at the latest about this long after
// the first one not saved yet, however often the boxes change meanwhile.
constexpr int kDelayMs = 3000;
constexpr qint64 kLongestWaitMs = 10'000;
// A long box is read in slices of characters for about this long between events.
constexpr qint64 kStepMs = 10;
constexpr qint64 kSliceCharacters = qint64(16) * 1024;

std::size_t indexOf(SessionPart part)
{
    return std::size_t(part);
}

qint64 lengthOf(const QPlainTextEdit *box)
{
    return box->document()->characterCount() - 1;
}

// Up to `characters` of the box's text from `from` on, exactly as the box holds it: its
// lines joined with line breaks, every other character as it is.
QString textSlice(const QPlainTextEdit *box, qint64 from, qint64 characters)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(int(from));
    cursor.setPosition(int(std::min(lengthOf(box), from + characters)), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

BoxView viewOf(const QLineEdit *line)
{
    const qint64 position = line->cursorPosition();
    if (!line->hasSelectedText())
        return {position, position};
    const qint64 anchor = position == line->selectionStart() ? line->selectionEnd() : line->selectionStart();
    return {anchor, position};
}

BoxView viewOf(const QPlainTextEdit *box)
{
    const QTextCursor cursor = box->textCursor();
    return {cursor.anchor(), cursor.position(), box->verticalScrollBar()->value(),
            box->horizontalScrollBar()->value()};
}

void showView(QLineEdit *line, const BoxView &view)
{
    const qint64 length = line->text().size();
    const int anchor = int(std::clamp<qint64>(view.anchor, 0, length));
    const int position = int(std::clamp<qint64>(view.position, 0, length));
    if (anchor == position)
        line->setCursorPosition(position);
    else
        line->setSelection(anchor, position - anchor);
}

// The lines in view are laid out first: the horizontal scroll bar reaches only as far as
// the widest line laid out.
void layOutLinesInView(QPlainTextEdit *box)
{
    const int lines = box->viewport()->height() / std::max(1, box->fontMetrics().lineSpacing()) + 1;
    QTextBlock block = box->document()->findBlockByNumber(box->verticalScrollBar()->value());
    for (int line = 0; line < lines && block.isValid(); ++line, block = block.next())
        box->document()->documentLayout()->blockBoundingRect(block);
}

void showView(QPlainTextEdit *box, const BoxView &view)
{
    const qint64 length = lengthOf(box);
    QTextCursor cursor(box->document());
    cursor.setPosition(int(std::clamp<qint64>(view.anchor, 0, length)));
    cursor.setPosition(int(std::clamp<qint64>(view.position, 0, length)), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->verticalScrollBar()->setValue(view.vertical);
    layOutLinesInView(box);
    box->horizontalScrollBar()->setValue(view.horizontal);
}

} // namespace

// The parts handed to the writing thread, and how each write went.
struct SessionKeeper::Writing {
    QString folder;
    std::vector<Snapshot> snapshots;
    std::vector<SessionWrite> outcomes;

    void run()
    {
        for (Snapshot &snapshot : snapshots) {
            outcomes.push_back(writeSessionPart(folder, snapshot.part, snapshot.text));
            snapshot.text.clear(); // a long list's copy is let go of here, not on the window's thread
        }
    }
};

SessionKeeper::SessionKeeper(QWidget *window, const Boxes &boxes, const QString &folder)
    : m_window(window),
      m_boxes(boxes),
      m_folder(folder)
{
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &SessionKeeper::startSave);
    connect(&m_stepper, &QTimer::timeout, this, &SessionKeeper::gatherStep);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SessionKeeper::saveNow);
    window->installEventFilter(this);
    watchBoxes();
}

SessionKeeper::~SessionKeeper()
{
    saveNow();
}

// Through the boxes' own signals, which follow a box's text whatever document it holds.
void SessionKeeper::watchBoxes()
{
    const auto noting = [this](Part part) { return [this, part] { noteChange(part); }; };
    connect(m_boxes.mainKeyword, &QLineEdit::textChanged, this, noting(Part::MainKeyword));
    connect(m_boxes.mainKeyword, &QLineEdit::cursorPositionChanged, this, noting(Part::View));
    connect(m_boxes.mainKeyword, &QLineEdit::selectionChanged, this, noting(Part::View));
    for (const Part part : {Part::Keywords, Part::List}) {
        QPlainTextEdit *box = boxOf(part);
        connect(box, &QPlainTextEdit::textChanged, this, noting(part));
        connect(box, &QPlainTextEdit::cursorPositionChanged, this, noting(Part::View));
        connect(box, &QPlainTextEdit::selectionChanged, this, noting(Part::View));
        connect(box->verticalScrollBar(), &QScrollBar::valueChanged, this, noting(Part::View));
        connect(box->horizontalScrollBar(), &QScrollBar::valueChanged, this, noting(Part::View));
    }
    connect(m_boxes.list, &QPlainTextEdit::textChanged, this, [this] { m_listExported = false; });
}

// A box changing while it is read in slices makes what was read worthless: the save waits
// for the next pause instead.
void SessionKeeper::noteChange(Part part)
{
    ++m_generation[indexOf(part)];
    if (boxOf(part) && m_gathering && !m_gathering->parts.empty() && m_gathering->parts.front() == part)
        dropGathering();
    if (!isKeeping())
        return;
    if (!m_delay.isActive()) {
        m_waitingSince.start();
        m_delay.start(kDelayMs);
    } else if (m_waitingSince.elapsed() < kLongestWaitMs) {
        m_delay.start(kDelayMs);
    }
}

bool SessionKeeper::claimFolder()
{
    SessionLock claimed = claimSessionFolder(m_folder);
    switch (claimed.claim) {
    case SessionClaim::Claimed:
        m_lock = std::move(claimed.lock);
        return true;
    case SessionClaim::InUse:
        emit said(QStringLiteral("另一个 Tarvique 正在使用上次的内容，本窗口的内容不会保存。"));
        return false;
    case SessionClaim::Unwritable:
        emit said(QStringLiteral("无法保存窗口的内容：%1 不可写。").arg(QDir::toNativeSeparators(m_folder)));
        return false;
    }
    return false;
}

void SessionKeeper::restoreAndKeep()
{
    if (!claimFolder())
        return;
    QStringList damaged;
    for (const Part part : kSessionParts)
        restorePart(part, &damaged);
    // What the boxes hold now is what the files hold.
    m_written = m_generation;
    if (damaged.isEmpty())
        return;
    if (damaged.contains(QString())) {
        m_lock.reset(); // never write over a file that could not be put aside
        emit said(QStringLiteral("上次的内容无法读取，也无法改名保留，本窗口的内容不会保存。"));
        return;
    }
    emit said(QStringLiteral("上次的内容无法读取，已保留为 %1。").arg(damaged.join(QStringLiteral("、"))));
}

// A part that cannot be read is kept beside under a name of its own (an empty name in
// `damaged` when even that failed).
void SessionKeeper::restorePart(Part part, QStringList *damaged)
{
    const SessionText read = readSessionPart(m_folder, part);
    if (read.outcome == SessionRead::Read && put(part, read.text))
        return;
    if (read.outcome != SessionRead::Missing)
        damaged->append(keepAsDamaged(m_folder, part));
}

// Text put in this way leaves no step to undo. False for a view part that makes no sense.
bool SessionKeeper::put(Part part, const QString &text)
{
    switch (part) {
    case Part::MainKeyword:
        m_boxes.mainKeyword->setText(text);
        return true;
    case Part::Keywords:
    case Part::List:
        boxOf(part)->setPlainText(text);
        return true;
    case Part::View:
        m_viewToRestore = viewFromText(text);
        return m_viewToRestore.has_value();
    case Part::Project:
        m_project = text;
        return true;
    case Part::Mixer:
        m_mixer = text;
        return true;
    }
    return false;
}

// Moving the cursors and scroll bars back is no change of the boxes.
void SessionKeeper::restoreView(const SessionView &view)
{
    const bool viewWasSaved = m_written[indexOf(Part::View)] == m_generation[indexOf(Part::View)];
    showView(m_boxes.mainKeyword, view.mainKeyword);
    showView(m_boxes.keywords, view.keywords);
    showView(m_boxes.list, view.list);
    if (viewWasSaved)
        m_written[indexOf(Part::View)] = m_generation[indexOf(Part::View)];
}

void SessionKeeper::keep(bool keeping)
{
    if (keeping == isKeeping())
        return;
    if (!keeping) {
        m_delay.stop();
        dropGathering();
        finishWriting();
        m_lock.reset();
        return;
    }
    if (!claimFolder())
        return;
    // The files may hold an older session: everything is written anew.
    for (const Part part : kSessionParts)
        noteChange(part);
}

std::vector<SessionPart> SessionKeeper::changedParts() const
{
    std::vector<Part> parts;
    for (const Part part : kSessionParts) {
        if (m_generation[indexOf(part)] != m_written[indexOf(part)])
            parts.push_back(part);
    }
    return parts;
}

void SessionKeeper::startSave()
{
    emit aboutToSave();
    if (m_gathering || m_writer) {
        m_saveAgain = true;
        return;
    }
    std::vector<Part> parts = changedParts();
    if (parts.empty())
        return;
    m_gathering.emplace(Gathering{std::move(parts), {}, 0, {}});
    m_stepper.start(0);
}

void SessionKeeper::gatherStep()
{
    QElapsedTimer step;
    step.start();
    while (step.elapsed() < kStepMs) {
        if (m_gathering->parts.empty()) {
            m_stepper.stop();
            startWriting(std::move(m_gathering->taken));
            m_gathering.reset();
            return;
        }
        const Part part = m_gathering->parts.front();
        if (readSlice(part)) {
            m_gathering->taken.push_back({part, std::move(m_gathering->text), m_generation[indexOf(part)]});
            m_gathering->parts.erase(m_gathering->parts.begin());
            m_gathering->position = 0;
            m_gathering->text = QString();
        }
    }
}

// Reads the next slice of the part into the gathering; true once the part is whole.
bool SessionKeeper::readSlice(Part part)
{
    const QPlainTextEdit *box = boxOf(part);
    if (!box) {
        m_gathering->text = instantText(part);
        return true;
    }
    if (m_gathering->position == 0)
        m_gathering->text.reserve(lengthOf(box));
    const QString slice = textSlice(box, m_gathering->position, kSliceCharacters);
    m_gathering->text += slice;
    m_gathering->position += slice.size();
    return m_gathering->position >= lengthOf(box);
}

void SessionKeeper::dropGathering()
{
    m_stepper.stop();
    m_gathering.reset();
}

void SessionKeeper::startWriting(std::vector<Snapshot> snapshots)
{
    m_writing = std::make_shared<Writing>(Writing{m_folder, std::move(snapshots), {}});
    m_writer.reset(QThread::create([writing = m_writing] { writing->run(); }));
    // Unless a save at once took the outcomes first.
    connect(m_writer.get(), &QThread::finished, this, [this, writing = m_writing] {
        if (m_writing == writing)
            finishWriting();
    });
    m_writer->start();
}

void SessionKeeper::finishWriting()
{
    if (!m_writer)
        return;
    m_writer->wait();
    m_writer.reset();
    takeOutcomes(*std::exchange(m_writing, nullptr));
    if (std::exchange(m_saveAgain, false) && isKeeping())
        m_delay.start(kDelayMs);
}

// A part that failed stays changed, to be written with the next save; a text too large
// to keep is not tried again until it changes.
void SessionKeeper::takeOutcomes(const Writing &writing)
{
    bool failed = false;
    for (std::size_t at = 0; at < writing.snapshots.size(); ++at) {
        const Snapshot &snapshot = writing.snapshots[at];
        if (writing.outcomes[at] != SessionWrite::Failed)
            m_written[indexOf(snapshot.part)] = snapshot.generation;
        failed = failed || writing.outcomes[at] != SessionWrite::Written;
    }
    if (failed && !std::exchange(m_toldWriteFailed, true))
        emit said(QStringLiteral("窗口的内容无法保存到 %1。").arg(QDir::toNativeSeparators(m_folder)));
    emit saved();
}

void SessionKeeper::saveNow()
{
    emit aboutToSave();
    m_delay.stop();
    dropGathering();
    finishWriting();
    if (!isKeeping())
        return;
    std::vector<Snapshot> snapshots;
    for (const Part part : changedParts())
        snapshots.push_back({part, wholeText(part), m_generation[indexOf(part)]});
    if (snapshots.empty())
        return;
    Writing writing{m_folder, std::move(snapshots), {}};
    writing.run();
    takeOutcomes(writing);
}

QString SessionKeeper::wholeText(Part part) const
{
    const QPlainTextEdit *box = boxOf(part);
    return box ? textSlice(box, 0, lengthOf(box)) : instantText(part);
}

QString SessionKeeper::instantText(Part part) const
{
    switch (part) {
    case Part::MainKeyword:
        return m_boxes.mainKeyword->text();
    case Part::Project:
        return m_project;
    case Part::Mixer:
        return m_mixer;
    default:
        return viewText({viewOf(m_boxes.mainKeyword), viewOf(m_boxes.keywords), viewOf(m_boxes.list)});
    }
}

void SessionKeeper::keepProject(const QString &text)
{
    if (text == m_project)
        return;
    m_project = text;
    noteChange(Part::Project);
}

void SessionKeeper::keepMixer(const QString &text)
{
    if (text == m_mixer)
        return;
    m_mixer = text;
    noteChange(Part::Mixer);
}

QPlainTextEdit *SessionKeeper::boxOf(Part part) const
{
    switch (part) {
    case Part::Keywords:
        return m_boxes.keywords;
    case Part::List:
        return m_boxes.list;
    default:
        return nullptr;
    }
}

bool SessionKeeper::mayClose()
{
    return isKeeping() || m_listExported || hasNothingToExport(m_boxes.list->toPlainText())
           || confirmQuitUnexported(m_window);
}

bool SessionKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Show && m_viewToRestore)
        restoreView(*std::exchange(m_viewToRestore, std::nullopt));
    if (event->type() == QEvent::Close) {
        if (!mayClose()) {
            event->ignore();
            return true;
        }
        saveNow();
    }
    return false;
}
