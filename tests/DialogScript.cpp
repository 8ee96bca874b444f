/*
 * Drives a test's modal dialogs by polling: every 10 ms poll() looks at the active modal widget.
 * The first time a dialog is seen, it gets the next scripted Answer, or, once the script has run
 * out, it is closed and recorded as unexpected. Answers are plain functions built by the static
 * helpers. Each checks with QVERIFY that the dialog is of the kind it expects before acting on it.
 * The count of answers used and the list of unexpected dialogs feed report() and playedOut().
 */
#include "DialogScript.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testsupport {

namespace {

void record(QMessageBox *box, MessageSeen *seen)
{
    if (!seen)
        return;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    seen->buttons = box->standardButtons();
    seen->defaultButton = box->standardButton(box->defaultButton());
}

} // namespace

DialogScript::DialogScript()
{
    // The timer runs from construction for as long as the script lives.
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &DialogScript::poll);
    m_timer.start();
}

DialogScript &DialogScript::then(Answer answer)
{
    m_answers.append(std::move(answer));
    return *this;
}

QString DialogScript::report() const
{
    // Reads, for example, "2 of 3 dialogs answered; unexpected: none".
    return QStringLiteral("%1 of %2 dialogs answered; unexpected: %3")
        .arg(m_next)
        .arg(m_answers.size())
        .arg(m_unexpected.isEmpty() ? QStringLiteral("none") : m_unexpected.join(QStringLiteral(" | ")));
}

void DialogScript::poll()
{
    QWidget *dialog = QApplication::activeModalWidget();
    // With no modal dialog showing, the last one is forgotten, so a later dialog at the same
    // address is answered anew.
    if (!dialog || !dialog->isVisible()) {
        m_last = nullptr;
        return;
    }
    // A dialog still showing after its answer is not answered twice.
    if (dialog == m_last)
        return;
    m_last = dialog;
    if (m_next < m_answers.size()) {
        // The index advances before the call, so an answer that fails still uses up its place.
        m_answers[m_next++](dialog);
        // An answer that did not fit the dialog failed the test; the dialog goes all the same.
        if (QTest::currentTestFailed() && m_last && m_last->isVisible())
            m_last->close();
        return;
    }
    auto *box = qobject_cast<QMessageBox *>(dialog);
    // A message box is reported by its text, any other dialog by its class name.
    m_unexpected.append(box ? box->text() : QString::fromLatin1(dialog->metaObject()->className()));
    dialog->close();
}

DialogScript::Answer DialogScript::saveAs(const QString &path, QString *proposedName)
{
    return [path, proposedName](QWidget *dialog) {
        // A failing QVERIFY returns from the answer, and poll() then closes the dialog.
        QVERIFY(qobject_cast<QFileDialog *>(dialog));
        // Found by object name in the line edit of Qt's own widget-based file dialog.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        if (proposedName)
            *proposedName = name->text();
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    };
}

DialogScript::Answer DialogScript::cancelFileDialog()
{
    return [](QWidget *dialog) {
        QVERIFY(qobject_cast<QFileDialog *>(dialog));
        static_cast<QDialog *>(dialog)->reject();
    };
}

DialogScript::Answer DialogScript::press(QMessageBox::StandardButton button, MessageSeen *seen)
{
    return [button, seen](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        record(box, seen);
        // A button the box lacks fails the test instead of clicking through a null pointer.
        QVERIFY(box->button(button));
        box->button(button)->click();
    };
}

DialogScript::Answer DialogScript::pressEscape(MessageSeen *seen)
{
    return [seen](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        record(box, seen);
        QTest::keyClick(box, Qt::Key_Escape);
    };
}

DialogScript::Answer DialogScript::answerNamed(const QString &name, MessageSeen *seen)
{
    static const QHash<QString, QMessageBox::StandardButton> buttons{
        {QStringLiteral("ok"), QMessageBox::Ok},
        {QStringLiteral("cancel"), QMessageBox::Cancel},
        {QStringLiteral("yes"), QMessageBox::Yes},
        {QStringLiteral("no"), QMessageBox::No},
        {QStringLiteral("save"), QMessageBox::Save}};
    if (name == QStringLiteral("escape"))
        return pressEscape(seen);
    // An unknown name maps to NoButton, which no box has, so press() fails the test.
    return press(buttons.value(name, QMessageBox::NoButton), seen);
}

void chooseText(QWidget *dialog, const char *comboName, const QString &text)
{
    auto *combo = dialog->findChild<QComboBox *>(QLatin1String(comboName));
    // A text not in the list gives index -1, which leaves no item selected.
    combo->setCurrentIndex(combo->findText(text));
}

} // namespace testsupport
