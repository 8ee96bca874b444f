#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace testsupport {

// What a message box showed, for assertions after it was answered.
struct MessageSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers the real modal dialogs the program opens, one answer per dialog, in order.
// A dialog beyond the script is closed and reported as unexpected, so a test never hangs.
class DialogScript : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(QWidget *dialog)>;

    DialogScript();

    DialogScript &then(Answer answer);
    int answered() const { return m_next; }
    bool finished() const { return m_next == m_answers.size(); }
    QStringList unexpected() const { return m_unexpected; }
    // Every answer was used and no other dialog opened.
    bool playedOut() const { return finished() && m_unexpected.isEmpty(); }
    // What went otherwise, for a failure message.
    QString report() const;

    // Answers for a file dialog: type a full path and accept (the proposed name is
    // recorded first), or cancel.
    static Answer saveAs(const QString &path, QString *proposedName = nullptr);
    static Answer cancelFileDialog();
    // Answers for a message box: press a button found by its standard role, or Esc.
    static Answer press(QMessageBox::StandardButton button, MessageSeen *seen = nullptr);
    static Answer pressEscape(MessageSeen *seen = nullptr);
    // The same by name, for tables of cases: "ok", "cancel", "yes", "no", "save" or "escape".
    static Answer answerNamed(const QString &name, MessageSeen *seen = nullptr);

private:
    void poll();

    QTimer m_timer;
    QList<Answer> m_answers;
    int m_next = 0;
    QPointer<QWidget> m_last;
    QStringList m_unexpected;
};

// Sets the dialog's combo box of that object name to the item that reads `text`.
void chooseText(QWidget *dialog, const char *comboName, const QString &text);

} // namespace testsupport
