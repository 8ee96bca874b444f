#pragma once

#include "core/Session.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QThread;
class QWidget;

// Keeps the window's boxes, and the project open with them, for the next start (see
// core/Session.h). Their text, cursors and scroll positions are written a few seconds
// after they change, on a thread of their own, and when the window closes or the program
// quits; a long box is read in slices between events, so typing never waits. The next start puts them back
// before the window shows. One program keeps them at a time: a second one says so and keeps nothing. Closing
// a window whose list is neither kept nor exported since it changed asks first.
class SessionKeeper : public QObject
{
    Q_OBJECT

public:
    struct Boxes {
        QLineEdit *mainKeyword;
        QPlainTextEdit *keywords;
        QPlainTextEdit *list;
    };

    SessionKeeper(QWidget *window, const Boxes &boxes,
                  const QString &folder = tarvique::defaultSessionFolder());
    // Writes what changed, at once.
    ~SessionKeeper() override;

    // Takes the session folder and puts the last session's text into the boxes, their
    // cursors and scroll positions once the window shows; keeps the boxes from then on.
    void restoreAndKeep();
    // Starts keeping the boxes as they are now, or stops keeping them.
    void keep(bool keeping);
    bool isKeeping() const { return m_lock != nullptr; }
    // The list was exported as it is now.
    void listExported() { m_listExported = true; }
    // Writes every change not written yet, at once.
    void saveNow();
    // The open project as openProjectText() gives it, empty for none: kept with the boxes.
    void keepProject(const QString &text);
    // The project kept with the boxes restored, or since then.
    QString project() const { return m_project; }
    // The 多列组合 window's state as mixerText() gives it: kept with the boxes.
    void keepMixer(const QString &text);
    QString mixer() const { return m_mixer; }

signals:
    // A sentence for the status bar.
    void said(const QString &message);
    // A save ended: the changed parts are written, or failing that, said so.
    void saved();
    // A save starts: a part kept from outside (keepMixer) and still held back there is to
    // be handed in now.
    void aboutToSave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Part = tarvique::SessionPart;
    struct Snapshot {
        Part part;
        QString text;
        quint64 generation; // of the part when it was read
    };
    struct Writing;
    struct Gathering {
        std::vector<Part> parts; // still to read, in order
        std::vector<Snapshot> taken;
        qint64 position = 0; // in the box being read
        QString text;        // read of it so far
    };

    void watchBoxes();
    void noteChange(Part part);
    bool claimFolder();
    void restorePart(Part part, QStringList *damaged);
    bool put(Part part, const QString &text);
    void restoreView(const tarvique::SessionView &view);
    std::vector<Part> changedParts() const;
    void startSave();
    void gatherStep();
    bool readSlice(Part part);
    void dropGathering();
    void startWriting(std::vector<Snapshot> snapshots);
    void finishWriting();
    void takeOutcomes(const Writing &writing);
    QString wholeText(Part part) const;
    QString instantText(Part part) const;
    QPlainTextEdit *boxOf(Part part) const;
    bool mayClose();

    QWidget *m_window;
    Boxes m_boxes;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    static constexpr std::size_t kParts = std::size(tarvique::kSessionParts);
    std::array<quint64, kParts> m_generation{}; // changes of each part so far
    std::array<quint64, kParts> m_written{};    // the generation each part's file holds
    QTimer m_delay;
    QElapsedTimer m_waitingSince;
    QTimer m_stepper;
    std::optional<Gathering> m_gathering;
    std::unique_ptr<QThread> m_writer;
    std::shared_ptr<Writing> m_writing;
    bool m_saveAgain = false;
    std::optional<tarvique::SessionView> m_viewToRestore;
    bool m_listExported = true;
    bool m_toldWriteFailed = false;
    QString m_project;
    QString m_mixer;
};
